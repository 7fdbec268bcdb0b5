// The headless answers to the engine's questions and message display. The
// engine's window layer will show real boxes and dialogs; without it every
// message is recorded and every question takes its scripted or default answer.
#include "engine/windows/ui_services.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/engine_state.h"
#include "engine/windows/constant_change_dialog.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/export_dialog.h"
#include "engine/windows/lang_bitmaps.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/message_window.h"
#include "engine/windows/status_queue.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/message_box.h"

std::function<int(const char*)> codepage_responder;
std::function<const char*(const char*, const char*)> text_responder;
std::function<int(const char*, const std::vector<std::string>&)> list_responder;
FILE* message_echo_stream = nullptr;
void (*message_passer)(void*, const char*, size_t) = nullptr;
void* message_passer_context = nullptr;
int message_destination = MESSAGE_DESTINATION_NONE;
int (*message_window_writer)(int, const char*, const char*) = &message_window_write;
text_output* designated_message_output = nullptr;
int (*text_output_writer)(text_output*, const char*) = nullptr;
bool (*output_in_pending_container)() = nullptr;

namespace {

constexpr int MSG_NON_INTERACTIVE_QUESTION = 1884;

std::vector<shown_message>& message_record() {
  static std::vector<shown_message> record;
  return record;
}

// The highest level of the messages passed on since the last clear.
int passed_level = 0;

// The code-page list, choice 1 onwards; choice 1 is UTF-8.
struct codepage_choice {
  uint32_t codepage;
  const char* name;
};
constexpr codepage_choice CODEPAGE_CHOICES[] = {
    {65001, "Unicode UTF-8 (Trevik Standard)"},
    {1252, "ANSI Standard (ASCII + Latin)"},
    {1256, "Arabic"},
    {1257, "Baltic (Windows)"},
    {28592, "Central European"},
    {1250, "Central European (Windows)"},
    {936, "Chinese, Simplified"},
    {950, "Chinese, Traditional (BIG5)"},
    {866, "Cyrillic (DOS)"},
    {20866, "Cyrillic (KO18-R)"},
    {1251, "Cyrillic (Windows)"},
    {1253, "Greek (Windows)"},
    {1255, "Hebrew (ISO-Visual)"},
    {932, "Japanese (Shift JIS)"},
    {949, "Korean"},
    {50225, "Korean (ISO)"},
    {874, "Thai"},
    {1254, "Turkish (Windows)"},
    {1258, "Vietnamese"},
};
constexpr int CODEPAGE_CHOICE_COUNT = sizeof(CODEPAGE_CHOICES) / sizeof(CODEPAGE_CHOICES[0]);
const codepage_choice& choice_row(int choice) {
  return CODEPAGE_CHOICES[choice < 1 || choice > CODEPAGE_CHOICE_COUNT ? 0 : choice - 1];
}

constexpr int MSG_QUESTION_CAPTION = 1885;
constexpr int MSG_FIRST_BOX_CAPTION = 1886;  // levels 6 to 10: 1886 to 1890

// Interactive, a question is a task-modal box (the platform's responder
// answers it headless); its button, IDYES, IDNO or IDCANCEL.
int question_box(const std::string& question, UINT buttons) {
  ++engine_modal_count;
  int answer = utf8_message_box(question.c_str(), message_text(MSG_QUESTION_CAPTION), buttons | MB_ICONQUESTION);
  --engine_modal_count;
  return answer;
}

// 1 yes, 0 no, -1 cancel.
int ask(const char* format, va_list args, int default_answer, bool with_cancel) {
  std::string question = format_text_v(format, args);
  if (question_responder) return question_responder(question);
  if (engine_non_interactive) {
    report_message(LEVEL_PLAIN, message_text(MSG_NON_INTERACTIVE_QUESTION), question.c_str());
    return default_answer;
  }
  int answer = question_box(question, with_cancel ? MB_YESNOCANCEL : MB_YESNO);
  return answer == IDYES ? 1 : answer == IDNO ? 0 : (with_cancel ? -1 : 0);
}

bool box_open = false;

UINT box_icon(int level) {
  if (level == 6) return MB_ICONINFORMATION;
  if (level == 7) return MB_ICONEXCLAMATION;
  return MB_ICONSTOP;
}

// Below level 6: the destination, else the designated output line by line.
int show_below_box_level(int level, const char* label, const char* text) {
  if (message_destination != MESSAGE_DESTINATION_NONE)
    return message_window_writer ? message_window_writer(level, label, text) : 0;
  if (!designated_message_output || !text_output_writer) return 0;
  int lines = 0;
  const char* line = text ? text : "";
  for (;;) {
    const char* end = std::strchr(line, '\n');
    const size_t length = end ? size_t(end - line) : std::strlen(line);
    std::string shown = lines == 0 && label ? label : "";
    shown.append(line, length);
    shown += '\n';
    text_output_writer(designated_message_output, shown.c_str());
    ++lines;
    if (!end || !end[1]) break;
    line = end + 1;
  }
  return lines;
}

}  // namespace

int window_show_message(int level, const char* label, const char* text) {
  // Passed on, a message is recorded only as its level.
  shown_message* recorded = nullptr;
  if (message_passer) {
    const std::string line = shown_message_line(label ? label : "", text ? text : "");
    message_passer(message_passer_context, line.data(), line.size());
    passed_level = std::max(passed_level, level);
  } else {
    recorded = &message_record().emplace_back(shown_message{level, label ? label : "", text ? text : ""});
  }
  if (message_echo_stream) {
    if (label && *label) fprintf(message_echo_stream, "%s ", label);
    fprintf(message_echo_stream, "%s\n", text ? text : "");
  }
  if (level < 6) return show_below_box_level(level, label, text);
  // Levels 6 to 10 are boxes: interactive and not while an output window is
  // made in a pending container, or always for level 10; one at a time (a
  // message raised while a box is open is only recorded).
  const bool held = engine_non_interactive || (output_in_pending_container && output_in_pending_container());
  if (level > 10 || (held && level != 10) || box_open) {
    if (recorded) recorded->held = level <= 10;
    return 0;
  }
  std::string body = label && *label ? std::string(label) + "\n" + (text ? text : "") : (text ? text : "");
  box_open = true;
  ++engine_modal_count;
  int answer = utf8_message_box(body.c_str(), message_text(MSG_FIRST_BOX_CAPTION + level - 6), MB_OK | box_icon(level));
  --engine_modal_count;
  box_open = false;
  return answer;
}

const std::vector<shown_message>& shown_messages() { return message_record(); }
void clear_shown_messages() {
  message_record().clear();
  passed_level = 0;
}

std::string shown_message_line(const std::string& label, const std::string& text) {
  std::string line = label.empty() ? text : label + " " + text;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

int shown_messages_level() {
  int level = passed_level;
  for (const shown_message& m : message_record()) level = std::max(level, m.level);
  return level;
}
void forget_held_messages() {
  for (shown_message& m : message_record()) m.held = false;
}

int window_ask_formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = ask(format, args, 1, false);
  va_end(args);
  return answer;
}

int window_ask_formatted_cancel(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = ask(format, args, 1, true);
  va_end(args);
  return answer;
}

int window_ask_yes_no(const char* question, bool with_cancel) {
  return with_cancel ? window_ask_formatted_cancel("%s", question) : window_ask_formatted("%s", question);
}

const char* window_ask_user_text(const char* prompt, const char* default_text) {
  if (text_responder) return text_responder(prompt, default_text);
  // Interactive, the engine's text dialog asks (headless, the platform's
  // responder answers it).
  if (!engine_non_interactive) return ask_user_text_dialog(prompt, default_text);
  return default_text;
}

int window_choose_codepage(const char* title, int without_utf8) {
  if (codepage_responder) return codepage_responder(title);
  if (engine_non_interactive) return -1;
  // The list dialog shows the names, without the UTF-8 row when asked.
  const int first = without_utf8 ? 2 : 1;
  const char* names[CODEPAGE_CHOICE_COUNT];
  int count = 0;
  for (int choice = first; choice <= CODEPAGE_CHOICE_COUNT; ++choice) names[count++] = codepage_choice_name(choice);
  int chosen = ask_user_list_choice(title, names, count, 0);
  return chosen < 0 ? -1 : chosen + first;
}

uint32_t window_codepage_of_choice(int choice) { return choice_row(choice).codepage; }

int window_ask_user_list_choice(const char* title, const std::vector<std::string>& names, int) {
  if (!list_responder) return -1;
  int index = list_responder(title ? title : "", names);
  return index >= 0 && index < static_cast<int>(names.size()) ? index : -1;
}

int window_open_change_dialog(int kind, int32_t variable) {
  return kind == CHANGE_DIALOG_LOOKUPS ? open_lookup_change_dialog(variable) : open_constant_change_dialog(variable);
}

void window_set_stop_action(void (*action)()) { wip_stop_action = action; }

// Outside content's requests: asked in the host's window when the engine has
// one (its default button No), and No when nobody is there to answer. The
// non-interactive default of other questions (Yes) never applies here.
int window_ask_outside(const char* question) {
  if (question_responder) return question_responder(question) == 1 ? 1 : 0;
  if (!engine_parent_window) {
    report_message(LEVEL_PLAIN, "%s - answered No without asking", question);
    return 0;
  }
  ++engine_modal_count;
  const int answer = utf8_message_box(question, message_text(MSG_QUESTION_CAPTION),
                                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  --engine_modal_count;
  return answer == IDYES ? 1 : 0;
}

// The foundation asks through its seams; this layer answers them.
struct fill_ui_seams {
  fill_ui_seams() {
    ui_seams.show_message = window_show_message;
    ui_seams.ask_yes_no = window_ask_yes_no;
    ui_seams.ask_user_text = window_ask_user_text;
    ui_seams.choose_codepage = window_choose_codepage;
    ui_seams.codepage_of_choice = window_codepage_of_choice;
    ui_seams.ask_user_list_choice = window_ask_user_list_choice;
    ui_seams.list_dialog = ask_user_list_choice;
    ui_seams.progress_status = window_progress_status;
    ui_seams.load_font_bitmaps = load_font_bitmaps;
    ui_seams.status_text_idle = window_status_text_idle;
    ui_seams.set_stop_action = window_set_stop_action;
    ui_seams.ask_export_arguments = ask_export_arguments;
    ui_seams.open_change_dialog = window_open_change_dialog;
    ui_seams.edit_lookup = edit_lookup_by_name;
    ui_seams.ask_outside = window_ask_outside;
  }
} ui_seams_filled;
const char* codepage_choice_name(int choice) { return choice_row(choice).name; }

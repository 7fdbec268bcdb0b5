// The headless answers to the engine's questions and message display. The
// engine's window layer will show real boxes and dialogs; without it every
// message is recorded and every question takes its scripted or default answer.
#include "engine/windows/ui_services.h"

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/engine_dialogs.h"

bool engine_non_interactive = true;
std::function<int(const std::string&)> question_responder;
std::function<int(const char*)> codepage_responder;
std::function<const char*(const char*, const char*)> text_responder;
FILE* message_echo_stream = nullptr;

namespace {

constexpr int MSG_NON_INTERACTIVE_QUESTION = 1884;

std::vector<shown_message>& message_record() {
  static std::vector<shown_message> record;
  return record;
}

// Windows code pages of the code-page list, entry 1 onwards; entry 1 is UTF-8.
constexpr uint32_t CODEPAGE_LIST[] = {65001, 1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257,
                                      1258,  874,  932,  936,  949,  950,  437,  850,  866, 20866};

int ask(const char* format, va_list args, int default_answer) {
  std::string question = format_text_v(format, args);
  if (question_responder) return question_responder(question);
  if (engine_non_interactive) report_message(LEVEL_PLAIN, message_text(MSG_NON_INTERACTIVE_QUESTION),
                                             question.c_str());
  return default_answer;
}

}  // namespace

int show_message_by_level(int level, const char* label, const char* text) {
  message_record().push_back({level, label ? label : "", text ? text : ""});
  if (message_echo_stream) {
    if (label && *label) fprintf(message_echo_stream, "%s ", label);
    fprintf(message_echo_stream, "%s\n", text ? text : "");
  }
  return 0;
}

const std::vector<shown_message>& shown_messages() { return message_record(); }
void clear_shown_messages() { message_record().clear(); }

int ask_yes_no(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = ask(format, args, 1);
  va_end(args);
  return answer;
}

int ask_yes_no_cancel(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = ask(format, args, 1);
  va_end(args);
  return answer;
}

const char* ask_user_text(const char* prompt, const char* default_text) {
  if (text_responder) return text_responder(prompt, default_text);
  // Interactive, the engine's text dialog asks (headless, the platform's
  // responder answers it).
  if (!engine_non_interactive) return ask_user_text_ex(nullptr, prompt, default_text, nullptr);
  return default_text;
}

int choose_codepage(const char* title, int) {
  if (codepage_responder) return codepage_responder(title);
  return -1;
}

uint32_t codepage_of_choice(int index) {
  constexpr int count = sizeof(CODEPAGE_LIST) / sizeof(CODEPAGE_LIST[0]);
  if (index < 1 || index > count) return CODEPAGE_LIST[0];
  return CODEPAGE_LIST[index - 1];
}

int progress_status(int, const char*, ...) { return 0; }

void echo_equation_to_messages() {}

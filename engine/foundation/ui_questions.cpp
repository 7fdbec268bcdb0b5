// The foundation's side of the user-interface seams: each call goes to the
// window layer's answer when one is installed.
#include "engine/foundation/ui_questions.h"

#include <cstdarg>
#include <string>

#include "engine/foundation/report.h"

// Passes user-interface requests from the lower layers to function pointers that the window layer
// puts in one shared table. Each call tests its pointer first and falls back to a fixed result
// when it is null, so the engine runs without windows. The variadic calls either finish the text
// first (the yes/no questions) or hand on the format and arguments unexpanded (the status calls).
// Questions about outside content differ: they fall back to No, not yes.
ui_seam_table ui_seams;
bool engine_non_interactive = true;
std::function<int(const std::string&)> question_responder;

namespace {

// The text is formatted even when no seam will show it, and a null format counts as empty. The
// fallback is 1 with or without the cancel answer. The callers own the va_list and end it after
// the return.
int ask_formatted(const char* format, va_list args, bool with_cancel) {
  std::string question = format_text_v(format ? format : "", args);
  return ui_seams.ask_yes_no ? ui_seams.ask_yes_no(question.c_str(), with_cancel) : 1;
}

}  // namespace

int show_message_by_level(int level, const char* label, const char* text) {
  return ui_seams.show_message ? ui_seams.show_message(level, label, text) : 0;
}

int ask_yes_no(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = ask_formatted(format, args, false);
  va_end(args);
  return answer;
}

int ask_yes_no_cancel(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = ask_formatted(format, args, true);
  va_end(args);
  return answer;
}

int ask_outside(const char* question) {
  // Only an exact 1 counts as Yes, so a cancel (-1) or any other value becomes No. An installed
  // seam is asked first, and the responder is then not called.
  if (ui_seams.ask_outside) return ui_seams.ask_outside(question ? question : "") == 1 ? 1 : 0;
  if (question_responder) return question_responder(question ? question : "") == 1 ? 1 : 0;
  show_message_by_level(0, "", (std::string(question ? question : "") + " - answered No without asking").c_str());
  return 0;
}

const char* ask_user_text(const char* prompt, const char* default_text) {
  // Without a seam the caller gets its own default_text pointer back, not a copy, so it lives only
  // as long as the caller's text.
  return ui_seams.ask_user_text ? ui_seams.ask_user_text(prompt, default_text) : default_text;
}

int choose_codepage(const char* title, int flag) {
  return ui_seams.choose_codepage ? ui_seams.choose_codepage(title, flag) : -1;
}

uint32_t codepage_of_choice(int choice) {
  return ui_seams.codepage_of_choice ? ui_seams.codepage_of_choice(choice) : 0;
}

int ask_user_list_choice(const char* title, const std::vector<std::string>& names, int preselection) {
  return ui_seams.ask_user_list_choice ? ui_seams.ask_user_list_choice(title, names, preselection) : -1;
}

int ask_list_dialog(const char* title, const char* const* names, int count, int preselection) {
  return ui_seams.list_dialog ? ui_seams.list_dialog(title, names, count, preselection) : -1;
}

int progress_status(int code, const char* format, ...) {
  // Tested before the arguments are touched, so a dropped request costs no formatting.
  if (!ui_seams.progress_status) return 0;
  va_list args;
  va_start(args, format);
  int result = ui_seams.progress_status(code, format, args);
  va_end(args);
  return result;
}

int idle_status_text(int code, const char* format, ...) {
  if (!ui_seams.status_text_idle) return 0;
  va_list args;
  va_start(args, format);
  int result = ui_seams.status_text_idle(code, format, args);
  va_end(args);
  return result;
}

void set_status_stop_action(void (*action)()) {
  // An action set while the seam is empty is dropped, not kept for later.
  if (ui_seams.set_stop_action) ui_seams.set_stop_action(action);
}

int ask_run_export_arguments(const std::string& run, int format, std::vector<std::string>* arguments,
                             bool* browsed) {
  // On the -1 fallback neither `arguments` nor `browsed` is written.
  return ui_seams.ask_export_arguments ? ui_seams.ask_export_arguments(run, format, arguments, browsed) : -1;
}

int open_run_change_dialog(int kind, int32_t variable) {
  return ui_seams.open_change_dialog ? ui_seams.open_change_dialog(kind, variable) : 0;
}

int edit_lookup_named(const char* name) { return ui_seams.edit_lookup ? ui_seams.edit_lookup(name) : 0; }

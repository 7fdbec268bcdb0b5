#pragma once
// What the lower layers ask of the user interface, which lies above them:
// message display, yes/no questions, a text, a choice from a list, a
// code-page choice, the status line. The window
// layer fills `ui_seams` when it is linked in (engine/windows/ui_services.cpp)
// and keeps the behaviour of each call described in its own header; while a
// seam is empty a message goes nowhere, a question takes its default answer
// (yes), a text its default, a list or code-page choice none and a status
// request is dropped.
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ui_seam_table {
  int (*show_message)(int level, const char* label, const char* text) = nullptr;
  // The question is a finished text; with_cancel adds the cancel answer (-1).
  int (*ask_yes_no)(const char* question, bool with_cancel) = nullptr;
  const char* (*ask_user_text)(const char* prompt, const char* default_text) = nullptr;
  int (*choose_codepage)(const char* title, int flag) = nullptr;
  uint32_t (*codepage_of_choice)(int choice) = nullptr;
  int (*ask_user_list_choice)(const char* title, const std::vector<std::string>& names, int preselection) = nullptr;
  // The list dialog itself (a conversion's sheet among a workbook's).
  int (*list_dialog)(const char* title, const char* const* names, int count, int preselection) = nullptr;
  // The format is not yet applied: status requests that come too often are
  // dropped before any text is made.
  int (*progress_status)(int code, const char* format, va_list args) = nullptr;
  // Font set-up's bitmaps, loaded by the window layer and kept there.
  void (*load_font_bitmaps)() = nullptr;
  // A status request dropped while an interactive simulation is active, and
  // what the work-in-progress window's stop button does.
  int (*status_text_idle)(int code, const char* format, va_list args) = nullptr;
  void (*set_stop_action)(void (*action)()) = nullptr;
  // The export dialog for a run: the format chosen, with the eight export
  // arguments and whether the output was browsed for; -1 when cancelled.
  int (*ask_export_arguments)(const std::string& run, int format, std::vector<std::string>* arguments,
                              bool* browsed) = nullptr;
  // The change dialog of the coming run's constants (kind 0) or lookups
  // (kind 1), for one variable or for all (0); the lookup editor by name.
  int (*open_change_dialog)(int kind, int32_t variable) = nullptr;
  int (*edit_lookup)(const char* name) = nullptr;
  // A question about what outside content asks for (see ask_outside).
  int (*ask_outside)(const char* question) = nullptr;
};
extern ui_seam_table ui_seams;

// Shows a message by level (the window layer's rules: engine/windows/ui_services.h).
int show_message_by_level(int level, const char* label, const char* text);
// 1 yes, 0 no.
int ask_yes_no(const char* format, ...);
// 1 yes, 0 no, -1 cancel.
int ask_yes_no_cancel(const char* format, ...);
// A question about what a model, command text or package asks for and the
// user did not (native code from an untrusted folder, a file changed outside
// the model's folder): 1 only when someone answered Yes - the scripted
// responder, or the host's message box (No its default button) when the
// engine has a host window. Without either, and without the window layer,
// the answer is No, and the log says so.
int ask_outside(const char* question);
// The entered text, or null when cancelled.
const char* ask_user_text(const char* prompt, const char* default_text);
// A code-page choice (1-based row of the choice table) or -1; the code page
// of a choice.
int choose_codepage(const char* title, int flag);
uint32_t codepage_of_choice(int choice);
// The index of the chosen name, -1 when cancelled.
int ask_user_list_choice(const char* title, const std::vector<std::string>& names, int preselection);
// The same asked in the list dialog: -1 when cancelled or without the dialog.
int ask_list_dialog(const char* title, const char* const* names, int count, int preselection);
// Status requests: code -100 pumps (queued requests, then pending window
// messages, at most every 20 ms); other codes show, clear or queue a status
// text (engine/windows/status_queue.h).
int progress_status(int code, const char* format, ...);

// Non-interactive: questions answer by default and boxes do not wait.
extern bool engine_non_interactive;
// Scripted answers for tests: when set, called with the question text.
extern std::function<int(const std::string& question)> question_responder;
// A status request dropped while an interactive simulation is active; the
// stop button's action.
int idle_status_text(int code, const char* format, ...);
void set_status_stop_action(void (*action)());
// The export dialog (-1 cancelled or no dialog), the change dialogs and the
// lookup editor (0 when there are none).
int ask_run_export_arguments(const std::string& run, int format, std::vector<std::string>* arguments,
                             bool* browsed);
constexpr int CHANGE_DIALOG_CONSTANTS = 0;
constexpr int CHANGE_DIALOG_LOOKUPS = 1;
int open_run_change_dialog(int kind, int32_t variable);
int edit_lookup_named(const char* name);

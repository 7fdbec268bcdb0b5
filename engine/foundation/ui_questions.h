#pragma once
// What the foundation asks of the user interface, which lies above it:
// message display, yes/no questions, a text, a code-page choice. The window
// layer fills `ui_seams` when it is linked in (engine/windows/ui_services.cpp)
// and keeps the behaviour of each call described in its own header; while a
// seam is empty a message goes nowhere, a question takes its default answer
// (yes), a text its default and a code-page choice none.
#include <cstdint>

struct ui_seam_table {
  int (*show_message)(int level, const char* label, const char* text) = nullptr;
  // The question is a finished text; with_cancel adds the cancel answer (-1).
  int (*ask_yes_no)(const char* question, bool with_cancel) = nullptr;
  const char* (*ask_user_text)(const char* prompt, const char* default_text) = nullptr;
  int (*choose_codepage)(const char* title, int flag) = nullptr;
  uint32_t (*codepage_of_choice)(int choice) = nullptr;
};
extern ui_seam_table ui_seams;

// Shows a message by level (the window layer's rules: engine/windows/ui_services.h).
int show_message_by_level(int level, const char* label, const char* text);
// 1 yes, 0 no.
int ask_yes_no(const char* format, ...);
// 1 yes, 0 no, -1 cancel.
int ask_yes_no_cancel(const char* format, ...);
// The entered text, or null when cancelled.
const char* ask_user_text(const char* prompt, const char* default_text);
// A code-page choice (1-based row of the choice table) or -1; the code page
// of a choice.
int choose_codepage(const char* title, int flag);
uint32_t codepage_of_choice(int choice);

#pragma once
// What the engine asks of its windows and dialogs: message display, questions,
// code-page choice, progress. The engine's window layer answers these; until
// it exists, and always in tests, a headless form answers them: questions take
// their default answers and every message shown is recorded for inspection.
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/ui_questions.h"

struct text_output;

// Shows a message: levels below 6 go to the message destination, else to the
// designated message output (first line after the label, further lines as
// they are), else nowhere (the reporter has logged it); 6 to 10 are message
// boxes. Returns the box's answer, or the lines written below level 6.
// (show_message_by_level, declared with the foundation's seams.)

// Where messages below level 6 go: nowhere in particular, the engine's
// message window, or a model's error list. With a destination set they go
// to `message_window_writer`: the message window's own writer unless a test
// puts another in its place (while it is null such messages are only logged).
enum message_destination_kind { MESSAGE_DESTINATION_NONE = 0, MESSAGE_DESTINATION_WINDOW = 1,
                                MESSAGE_DESTINATION_ERROR_LIST = 2 };
extern int message_destination;
extern int (*message_window_writer)(int level, const char* label, const char* text);
// The text output that receives messages when no destination is set, or null.
extern text_output* designated_message_output;
// Appends text to a text output; the output layer, which owns text outputs,
// sets it (null: the designated output receives nothing).
extern int (*text_output_writer)(text_output* output, const char* text);
// Set by the output layer: whether an output window is being made inside a
// pending container now (message boxes below level 10 wait for it).
extern bool (*output_in_pending_container)();

// The engine's list dialog (ask_user_list_choice, declared with the
// foundation's seams): headless, the list responder's answer, else cancelled.
// progress_status, engine_non_interactive and question_responder are
// declared there too.
// ask_yes_no answers 1 yes, 0 no; in the non-interactive mode it reports the
// question at level 0 (message 1884 as format) and answers 1.
// ask_yes_no_cancel: 1 yes, 0 no, -1 cancel. ask_user_text: the entered
// text, or null when cancelled. (Declared with the foundation's seams.)
// Index of the chosen entry of the code-page list, -1 when cancelled. With
// flag 0 the list has one entry before the code pages.
int choose_codepage(const char* title, int flag);
// The Windows code page and the shown name of a code-page choice (choices
// outside 1..19 count as 1, UTF-8).
uint32_t codepage_of_choice(int choice);
const char* codepage_choice_name(int choice);

// ---- the headless side ----
struct shown_message {
  int level;
  std::string label;
  std::string text;
  // A box-level message (6 and up) that no box showed: held while the engine
  // was not interactive, or raised while another box was open.
  bool held = false;
};
// Everything shown since the last clear, in order.
const std::vector<shown_message>& shown_messages();
void clear_shown_messages();
// A message as one line of the record's text: "label text" (or the text
// alone), trailing blanks dropped, ended by a newline.
std::string shown_message_line(const std::string& label, const std::string& text);
// When set, every message shown goes to it as its line as it comes, and
// the record keeps no text of it, only its level (shown_messages_level):
// a host reporting a long command file's messages holds none of them.
extern void (*message_passer)(void* context, const char* line, size_t length);
extern void* message_passer_context;
// The highest level shown (recorded or passed on) since the last clear.
int shown_messages_level();
// Every held message counts as shown (a host has told its user).
void forget_held_messages();
extern std::function<int(const char* title)> codepage_responder;
extern std::function<const char*(const char* prompt, const char* default_text)> text_responder;
extern std::function<int(const char* title, const std::vector<std::string>& names)> list_responder;
// When set, messages shown are also written to this stream (the engine's
// standard error in command-line hosts).
extern FILE* message_echo_stream;

#pragma once
// The host windows that show the engine's tool output, the window the engine
// parents its own windows under, and the host's callback window. Windows are
// 32-bit ids of the window layer; until that layer draws, these are records
// only: what was asked of which window is kept for the interactive mode to
// repeat and for tests to read.
#include <cstdint>
#include <string>
#include <vector>

using engine_window = uint32_t;

// The window under which the engine creates its own windows.
extern engine_window engine_parent_window;
// The host window a tool command or sketch view is shown in, for the length
// of one call.
extern engine_window current_tool_window;
// The window that outputs go to during a sketch view or a CUSTOM, WORKBENCH
// or ERROR command.
extern engine_window output_target_window;
// Set while a tool command draws into a host window outside the interactive
// mode.
extern uint8_t embedded_drawing_flag;
// Set by CUSTOM, WORKBENCH and ERROR while they run, so that the window
// showing them is remembered with the command.
extern uint8_t remembered_command_ran;

// Remembers that `window` shows `text` (none: a sketch view), reusing a free
// entry.
void remember_tool_window(const char* text, engine_window window);
// Forgets one window's entry; with 0, closes the outputs of every remembered
// window and forgets them all.
void forget_tool_windows(engine_window window);
struct remembered_tool_window {
  engine_window window;  // 0: a free entry
  std::string text;
};
const std::vector<remembered_tool_window>& remembered_tool_windows();
// Exchanges the store with `other` (a call sets the store aside and puts it
// back).
void swap_remembered_tool_windows(std::vector<remembered_tool_window>* other);
// Runs the entry's command again into its window. The store is set aside
// while the command runs, so that the window it closes and fills anew does
// not change a list being walked; the entry stays.
void rerun_tool_window(const remembered_tool_window& entry);

// Kinds of notify_output_windows.
constexpr int NOTIFY_OUTPUT_CLOSE = 0;
constexpr int NOTIFY_OUTPUT_PRINT = 1;
constexpr int NOTIFY_OUTPUT_EXPORT = 2;
constexpr int NOTIFY_OUTPUT_REFRESH = 3;
// Asks the engine output windows inside `parent` to close, print, export or
// refresh. Closing in the interactive mode also forgets the parent.
void notify_output_windows(engine_window parent, int kind);
// Sends the commands to the engine output windows found inside `parent`;
// installed by the window layer when it registers its classes.
extern void (*output_window_notifier)(engine_window parent, int kind);

// The callback window (SPECIAL>CALLBACKWINDOW), 0 for none.
void set_callback_window(engine_window window);
engine_window callback_window();
// Posts WM_USER (wParam 1, lParam -1) to the callback window when one is
// registered; returns 1.
int notify_callback_window();
// Posts a message to a host window through the platform's queue; installed
// by the window layer when it registers its classes.
extern void (*host_window_poster)(engine_window window, uint32_t message, intptr_t wparam, intptr_t lparam);

// The last messages the engine posted or sent to host windows, in order (at
// most the last 64: what the platform carried, kept for a look afterwards).
struct posted_window_message {
  engine_window window;
  uint32_t message;
  intptr_t wparam;
  intptr_t lparam;
};
const std::vector<posted_window_message>& posted_window_messages();
void clear_posted_window_messages();

// Set while the interactive mode carries out a re-simulation request; a tool
// command that arrives meanwhile is refused as busy.
extern uint8_t interactive_request_in_progress;

// The message window as a text output of its own.
#include "engine/windows/message_window.h"

#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_scanf.h"
#include "engine/windows/error_list.h"
#include "engine/windows/text_view.h"
#include "engine/windows/ui_services.h"

// Sends each message either to the error list or to a single text view, which the first accepted
// message opens and later ones extend. Closing the view runs forget_window, which clears the
// shared pointer and the truncation mark, so a later message can open a fresh one.
bool message_window_hosted = false;
bool message_window_keep_position = false;
HWND message_window_parent = nullptr;

namespace {

constexpr int MSG_TRUNCATED = 1743;
constexpr int MSG_WINDOW_TITLE = 1744;

text_view* window = nullptr;
bool truncated = false;

void forget_window(text_view* view) {
  if (view == window) {
    window = nullptr;
    truncated = false;
  }
  free_text_view(view);
}

}  // namespace

text_view* message_window_now() { return window; }
bool message_window_truncated() { return truncated; }

int message_window_write(int level, const char* label, const char* text) {
  if (message_destination == MESSAGE_DESTINATION_ERROR_LIST) return error_list_write(level, label, text);
  if (!window) {
    const bool routing_notice = level == 0 && (!text || !*text);
    // In hosted mode a message up to level 7 is dropped while no window is open; once one is open,
    // this test no longer applies.
    if (message_window_hosted && level <= 7 && !routing_notice) return level;
    // The title a command file or a game gave the window, else its own.
    const char* title = message_window_title();
    window = open_text_view(title && *title ? title : message_text(MSG_WINDOW_TITLE), message_window_parent,
                            RECT{0, 0, 480, 240}, nullptr);
    if (!window) return level;
    window->close_action = forget_window;
    truncated = false;
  }
  if (truncated) return level;
  text_view_printf(0, window, message_window_keep_position ? 0 : 1, "%s%s", label ? label : "", text ? text : "");
  const int32_t used = static_cast<int32_t>(window->text.size());
  // Checked after the write, so the text can pass the limit by the last message. Without an open
  // error log the window keeps growing.
  if (used >= MESSAGE_WINDOW_LIMIT && error_log_file()) {
    text_view_printf(0, window, 1, "TRUNCATED %s", message_text(MSG_TRUNCATED));
    truncated = true;
  }
  return static_cast<int>(window->text.size());
}

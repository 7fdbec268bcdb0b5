#pragma once
// The engine's message window: one text output that messages below level 6
// go to while the engine routes messages to it. It stops growing at 120,000
// bytes while an error log is open (the log keeps everything), with a last
// line "TRUNCATED " and message 1743.
#include <cstdint>

#include "platform/win32/window.h"

struct text_view;

constexpr int32_t MESSAGE_WINDOW_LIMIT = 120001;

// The used length of the message window after the write, or the level when
// nothing was written.
int message_window_write(int level, const char* label, const char* text);
// The window now (null: none) and whether it stopped growing.
text_view* message_window_now();
bool message_window_truncated();

// Settings of the host: in hosted mode the window opens only for messages
// above level 7 or the router's empty level-0 message; with keep-position on,
// writes do not scroll to the end. Where new windows go (null: top-level).
extern bool message_window_hosted;
extern bool message_window_keep_position;
extern HWND message_window_parent;

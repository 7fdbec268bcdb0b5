#pragma once
// The host's pictures of its window: the frame as a display shows it, or one
// part of it, saved as PNG. The picture is written beside its name and
// renamed over it, so an earlier picture is replaced whole or not at all
// (a process killed mid-write or a full disk leaves it as it was).
#include <string>

#include "platform/win32/visual_types.h"

// The top-level window `frame` brought up to date, cut to `part`'s client
// area when a part is given. False when the window or the file is bad.
bool write_window_png(HWND frame, HWND part, const std::string& path);

#pragma once
// Showing a host program's windows on a display (--display). The platform
// draws every window headless; an installed presenter copies each top-level
// window's pixels to a window of the display and brings the user's mouse and
// keys back as injected input, so the programs run unchanged.
#include <string>

#include "platform/win32/window.h"

// Whether this build can show windows (it was built with the display
// libraries).
bool host_display_supported();
// "--display" or "--display=NAME": true, with the name (empty: the
// DISPLAY environment variable's).
bool host_display_option(const std::string& arg, std::string* name);
// Connects to display `name` (empty: $DISPLAY) and installs its presenter on
// the calling thread: from then on every shown top-level window appears
// there. False, with the reason, when it cannot.
bool host_display_open(const std::string& name, std::string* error);
// Removes the presenter and closes the display (its windows vanish).
void host_display_close();
// Runs the calling thread's messages as the user works, until `window` is
// gone or hidden (closed) or a WM_QUIT comes; the quit's code, else 0.
// `filter` (may be null) sees every message before it is dispatched, as a
// library's message filter does; a nonzero answer takes the message.
int host_display_run(HWND window, int (*filter)(MSG*) = nullptr);

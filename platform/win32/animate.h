#pragma once
// The animation control ("SysAnimate32", a built-in class registered with
// the standard controls). Headless it plays nothing: it records what it was
// asked (the clip, each play and stop) and draws a still placeholder. The
// ACM_* messages are rows of the message table.
#include <string>
#include <vector>

#include "platform/win32/window.h"

inline constexpr const char16_t* ANIMATE_CLASSW = u"SysAnimate32";

constexpr DWORD ACS_CENTER = 0x0001;
constexpr DWORD ACS_TRANSPARENT = 0x0002;
constexpr DWORD ACS_AUTOPLAY = 0x0004;
constexpr DWORD ACS_TIMER = 0x0008;

constexpr WORD ACN_START = 1;  // WM_COMMAND codes to the parent
constexpr WORD ACN_STOP = 2;

// What an animation control was asked, oldest first ("open <clip>",
// "play <from> <to> <repeat>", "stop", "close").
std::vector<std::string> plat_animate_record(HWND animation);

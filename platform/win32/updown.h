#pragma once
// The up-down control ("msctls_updown32", a built-in class registered with
// the standard controls): styles, accelerations and UDN_DELTAPOS. The UDM_*
// messages are rows of the message table (win32/messages.h).
#include "platform/win32/custom_draw.h"

inline constexpr const char16_t* UPDOWN_CLASSW = u"msctls_updown32";

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;  // the position is written to the buddy as text
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;   // placed inside the buddy's right edge
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;    // the previous sibling becomes the buddy
constexpr DWORD UDS_ARROWKEYS = 0x0020;    // the buddy's Up and Down keys step
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;

constexpr int UD_MAXVAL = 0x7FFF;
constexpr int UD_MINVAL = -UD_MAXVAL;

struct UDACCEL {
  UINT nSec;  // seconds held before this step applies
  UINT nInc;
};

constexpr UINT UDN_FIRST = UINT(-721);
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;  // non-zero answer refuses the step

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;    // the position before the step
  int iDelta;  // the step the user asked for (+ up or right); the parent may change it
};
using LPNMUPDOWN = NMUPDOWN*;

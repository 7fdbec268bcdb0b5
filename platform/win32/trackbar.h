#pragma once
// The trackbar ("msctls_trackbar32", a built-in class registered with the
// standard controls): its styles, scroll codes and custom-draw parts. The
// TBM_* messages are rows of the message table (win32/messages.h).
#include "platform/win32/custom_draw.h"

inline constexpr const char16_t* TRACKBAR_CLASSW = u"msctls_trackbar32";

// Styles.
constexpr DWORD TBS_AUTOTICKS = 0x0001;  // a tick at every tic frequency
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_BOTTOM = 0x0000;     // ticks below (right of a vertical bar)
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;        // ticks above (left of a vertical bar)
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_NOTHUMB = 0x0080;
constexpr DWORD TBS_TOOLTIPS = 0x0100;
constexpr DWORD TBS_REVERSED = 0x0200;
constexpr DWORD TBS_DOWNISLEFT = 0x0400;

// Scroll codes (LOWORD of WM_HSCROLL / WM_VSCROLL's wParam; HIWORD is the
// 16-bit position for TB_THUMBTRACK and TB_THUMBPOSITION).
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// Custom-draw parts (NMCUSTOMDRAW::dwItemSpec), drawn in the order channel,
// ticks, thumb.
constexpr DWORD_PTR TBCD_TICS = 0x0001;
constexpr DWORD_PTR TBCD_THUMB = 0x0002;
constexpr DWORD_PTR TBCD_CHANNEL = 0x0003;

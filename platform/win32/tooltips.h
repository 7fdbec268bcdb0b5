#pragma once
// The tooltip control ("tooltips_class32", a built-in class registered with
// the standard controls): its tools, flags, notification records and
// delays. The TTM_* messages are rows of the message table
// (win32/messages.h).
#include "platform/win32/window.h"

inline constexpr const char16_t* TOOLTIPS_CLASSW = u"tooltips_class32";

// Styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;  // also over inactive windows (always so headless)
constexpr DWORD TTS_NOPREFIX = 0x02;   // "&" shown as it stands

// Tool flags.
constexpr UINT TTF_IDISHWND = 0x0001;  // uId is the tool's window; its whole area is the tool
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_DI_SETITEM = 0x8000;  // TTN_NEEDTEXT: keep the text given

// The text is asked for with TTN_NEEDTEXT each time the tip shows.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(intptr_t(-1)))

// Notifications (WM_NOTIFY to the tool's window).
constexpr UINT TTN_FIRST = UINT(-520);
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;  // -530
constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTW;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;  // -521
constexpr UINT TTN_POP = TTN_FIRST - 2;   // -522

// TTM_SETDELAYTIME / TTM_GETDELAYTIME.
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

struct TTTOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;      // the window that holds the tool and gets its notifications
  UINT_PTR uId;   // the tool's id, or its window with TTF_IDISHWND
  RECT rect;      // the tool's area in `hwnd` (without TTF_IDISHWND)
  HINSTANCE hinst;
  LPWSTR lpszText;  // the text, a string id (with hinst), or LPSTR_TEXTCALLBACKW
  LPARAM lParam;
  void* lpReserved;
};
using TOOLINFOW = TTTOOLINFOW;
using LPTOOLINFOW = TTTOOLINFOW*;

// TTN_NEEDTEXT's record: the owner sets lpszText (a text, or a string id
// with hinst) or fills szText.
struct NMTTDISPINFOW {
  NMHDR hdr;  // idFrom: the tool's id (its window with TTF_IDISHWND)
  LPWSTR lpszText;
  char16_t szText[80];
  HINSTANCE hinst;
  int uFlags;
  LPARAM lParam;
};
using TOOLTIPTEXTW = NMTTDISPINFOW;
using LPNMTTDISPINFOW = NMTTDISPINFOW*;

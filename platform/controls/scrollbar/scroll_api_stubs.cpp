// Placeholder until the scroll bars are built (replaced by scroll_api*.cpp).
#include "platform/win32/controls.h"

// Defines the public scroll-bar functions so that they do nothing: arguments are ignored, output
// pointers are left unwritten, and the result is 0 or FALSE.
int SetScrollInfo(HWND, int, LPCSCROLLINFO, BOOL) { return 0; }
BOOL GetScrollInfo(HWND, int, LPSCROLLINFO) { return FALSE; }
int SetScrollPos(HWND, int, int, BOOL) { return 0; }
int GetScrollPos(HWND, int) { return 0; }
BOOL SetScrollRange(HWND, int, int, int, BOOL) { return FALSE; }
BOOL GetScrollRange(HWND, int, INT*, INT*) { return FALSE; }
BOOL ShowScrollBar(HWND, int, BOOL) { return FALSE; }
BOOL EnableScrollBar(HWND, UINT, UINT) { return FALSE; }

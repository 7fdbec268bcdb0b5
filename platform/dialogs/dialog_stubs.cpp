// Placeholder until the dialog manager is built.
#include "platform/win32/dialogs.h"

// -1 is the value by which DialogBox calls report failure, so a caller does not take it for a
// button's id.
INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) { return -1; }
HWND CreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) { return nullptr; }
INT_PTR DialogBoxParamW(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM) { return -1; }
HWND CreateDialogParamW(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM) { return nullptr; }
BOOL EndDialog(HWND, INT_PTR) { return FALSE; }
// Messages still get the window defaults, so a window whose procedure relies on this one can be
// created, moved and closed.
LRESULT DefDlgProcW(HWND hwnd, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, m, w, l); }
// FALSE tells a message loop that the message was not consumed, so the loop goes on to translate
// and dispatch it.
BOOL IsDialogMessageW(HWND, LPMSG) { return FALSE; }
HWND GetNextDlgTabItem(HWND, HWND, BOOL) { return nullptr; }
HWND GetNextDlgGroupItem(HWND, HWND, BOOL) { return nullptr; }
BOOL SetDlgItemTextW(HWND, int, LPCWSTR) { return FALSE; }
UINT GetDlgItemTextW(HWND, int, LPWSTR, int) { return 0; }
BOOL SetDlgItemInt(HWND, int, UINT, BOOL) { return FALSE; }
UINT GetDlgItemInt(HWND, int, BOOL*, BOOL) { return 0; }
BOOL CheckDlgButton(HWND, int, UINT) { return FALSE; }
// 0 is BST_UNCHECKED, so a button reads as not checked.
UINT IsDlgButtonChecked(HWND, int) { return 0; }
BOOL CheckRadioButton(HWND, int, int, int) { return FALSE; }
LRESULT SendDlgItemMessageW(HWND, int, UINT, WPARAM, LPARAM) { return 0; }
BOOL MapDialogRect(HWND, LPRECT) { return FALSE; }

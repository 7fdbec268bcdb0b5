#pragma once
// The dialog manager: dialogs built from in-memory DLGTEMPLATE bytes (the
// engine's language-file templates, the modules' resource tables), the
// dialog class "#32770" with its default procedure, keyboard navigation
// (IsDialogMessageW) and the item helpers. Modal dialogs run in the modal-loop
// service (window/modal_loop.h), so the scripted responder can answer them.
#include "platform/win32/controls.h"
#include "platform/win32/window.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Window-word space a dialog class reserves (the DWLP_* slots of window.h).
constexpr int DLGWINDOWEXTRA = 30;

// DM_GETDEFID answers DC_HASDEFID << 16 | id when there is a default button.
constexpr WORD DC_HASDEFID = 0x534B;

// Item classes given as ordinals in a template (0xFFFF, then one of these).
constexpr WORD DLG_CLASS_BUTTON = 0x0080;
constexpr WORD DLG_CLASS_EDIT = 0x0081;
constexpr WORD DLG_CLASS_STATIC = 0x0082;
constexpr WORD DLG_CLASS_LISTBOX = 0x0083;
constexpr WORD DLG_CLASS_SCROLLBAR = 0x0084;
constexpr WORD DLG_CLASS_COMBOBOX = 0x0085;

// The fixed parts of a template. Both are 2-byte packed in memory: the
// header is followed by the menu, class and caption (each 0x0000, 0xFFFF
// and an ordinal, or a UTF-16 text with its 0), then, with DS_SETFONT, the
// point size and the face; every item starts on a 4-byte boundary and is
// followed by its class, its text and a creation-data count.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;  // item count
  short x;
  short y;
  short cx;
  short cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

// Modal: the result of EndDialog, or -1 when the template is bad, a class is
// unknown or the dialog cannot be made (GetLastError tells which).
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                LPARAM init_param);
// Modeless: the dialog window, or null.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                LPARAM init_param);
// Templates by number or name from the module's resource table (RT_DIALOG).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init_param);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init_param);
inline INT_PTR DialogBoxIndirectW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParamW(instance, tmpl, owner, proc, 0);
}
inline HWND CreateDialogIndirectW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParamW(instance, tmpl, owner, proc, 0);
}
inline INT_PTR DialogBoxW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParamW(instance, name, owner, proc, 0);
}
inline HWND CreateDialogW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParamW(instance, name, owner, proc, 0);
}
// Ends a modal dialog's loop with `result` (the dialog is destroyed when its
// loop returns), or hides a modeless one. FALSE for a window that is not a
// dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Keyboard navigation for a modeless dialog's messages; TRUE when handled.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Items.
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
// Dialog units to pixels by the dialog's font (its base units).
BOOL MapDialogRect(HWND dialog, LPRECT rect);

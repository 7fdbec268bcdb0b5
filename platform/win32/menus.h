#pragma once
// Menus with Win32 names (platform/menus/): menu objects with string,
// separator and pop-up items, module menu templates, the window's system
// menu, and pop-up menus tracked modally through the scripted responder
// (kind "menu": a rule's `menu ID` chooses the command).
#include "platform/win32/window.h"

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_END = 0x0080;  // in templates

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and every pop-up menu it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `item` is the command id, or with MF_POPUP the pop-up menu's handle;
// MF_SEPARATOR ignores both texts and ids.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
// RemoveMenu keeps a pop-up menu alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// -1 for a pop-up item or a position past the end; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
// The item's text (by command searches the pop-up menus too); its length.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
// The previous state (MF_CHECKED or MF_UNCHECKED / MF_GRAYED | MF_DISABLED
// bits), or (DWORD)-1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The item's flags; for a pop-up item also its item count in bits 8-15.
// (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The window's own copy of the system menu (Restore, Move, Size, Minimize,
// Maximize, a separator, Close), made on first request; `revert` TRUE
// drops the copy and returns null.
HMENU GetSystemMenu(HWND window, BOOL revert);
// A module's menu template (RT_MENU).
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);
HMENU LoadMenuIndirectW(const void* menu_template);
// The window's menu bar.
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);

// Modal: sends WM_INITMENUPOPUP (the menu, position 0, whether it is a
// system menu) to the owner, asks the responder which command to take (it
// sends WM_INITMENUPOPUP for each pop-up menu on the way to the command
// first), and drops a command that is not an enabled item. The command then
// goes to the owner as a posted WM_COMMAND (WM_SYSCOMMAND from a system
// menu), or with TPM_RETURNCMD is the result and nothing is posted.
// Without TPM_RETURNCMD the result is TRUE (FALSE for a bad menu or owner).
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* unused);

// Opens the window's system menu as Alt+Space does (DefWindowProcW's
// SC_KEYMENU with ' '): the chosen item arrives as WM_SYSCOMMAND.
void plat_track_system_menu(HWND window);

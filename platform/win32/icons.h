#pragma once
// Icons and cursors with Win32 names: objects of the drawing layer made of
// an AND mask and a colour (XOR) image with a hotspot. The stock cursors and
// icons are built in; module resources and icon files come with the
// resource tables.
#include <cstdint>

#include "platform/win32/loader.h"
#include "platform/win32/visual_types.h"

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(uintptr_t(WORD(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((uintptr_t(p) >> 16) == 0)
#endif

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

// Stock cursors and icons when `module` is null; 0 otherwise for now.
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
// Copies the bitmaps: the caller keeps and deletes its own. A null colour
// bitmap means a monochrome icon whose mask holds the AND half above the
// XOR half.
HICON CreateIconIndirect(const ICONINFO* info);
// New bitmaps the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
HICON CopyIcon(HICON icon);
HCURSOR CopyCursor(HCURSOR cursor);
// Stock cursors and icons are never destroyed (TRUE, nothing happens).
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background, UINT flags);
// HCURSOR and HICON are one type on Windows; here they are two, so the
// functions that take either have both forms.
inline BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info) {
  return GetIconInfo(make_handle<HICON>(handle_id(cursor)), info);
}
inline BOOL DrawIcon(HDC dc, int x, int y, HCURSOR cursor) {
  return DrawIcon(dc, x, y, make_handle<HICON>(handle_id(cursor)));
}
inline BOOL DrawIconEx(HDC dc, int x, int y, HCURSOR cursor, int width, int height, UINT step, HBRUSH background,
                       UINT flags) {
  return DrawIconEx(dc, x, y, make_handle<HICON>(handle_id(cursor)), width, height, step, background, flags);
}

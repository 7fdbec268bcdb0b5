#pragma once
// Types of the visual layer: geometry, colours and the handles of windows and
// drawing objects. Handles are 32-bit ids into typed tables (with a
// generation count, so a stale handle fails cleanly instead of reaching a
// new object); scripts and commands carry them as decimal text.
#include "platform/win32/types.h"

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// 0x00bbggrr
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }

// Handles: distinct types over 32-bit ids, 0 is none.
#define DELVO_DECLARE_HANDLE(name) \
  struct name##__ {};              \
  using name = name##__*;
// The pointer types above only name the handle kinds; the value inside is the
// 32-bit id (never dereferenced). handle_id / make_handle convert.
DELVO_DECLARE_HANDLE(HWND)
DELVO_DECLARE_HANDLE(HDC)
DELVO_DECLARE_HANDLE(HGDIOBJ)
DELVO_DECLARE_HANDLE(HPEN)
DELVO_DECLARE_HANDLE(HBRUSH)
DELVO_DECLARE_HANDLE(HFONT)
DELVO_DECLARE_HANDLE(HBITMAP)
DELVO_DECLARE_HANDLE(HRGN)
DELVO_DECLARE_HANDLE(HPALETTE)
DELVO_DECLARE_HANDLE(HICON)
DELVO_DECLARE_HANDLE(HCURSOR)
DELVO_DECLARE_HANDLE(HMENU)
#undef DELVO_DECLARE_HANDLE

template <class H>
inline uint32_t handle_id(H h) {
  return uint32_t(reinterpret_cast<uintptr_t>(h));
}
template <class H>
inline H make_handle(uint32_t id) {
  return reinterpret_cast<H>(uintptr_t(id));
}

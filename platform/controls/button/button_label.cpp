// A button's label: its text (with "&" prefixes, one line or wrapped with
// BS_MULTILINE) or its BS_ICON / BS_BITMAP image, placed after the
// alignment bits and embossed when the button is disabled.
#include <vector>

#include "platform/controls/button/button_internal.h"

namespace plat_button {

namespace {

// BS_CENTER is BS_LEFT and BS_RIGHT together, so masking with it separates all four cases; with
// neither bit set the style makes no choice and the caller's default applies.
UINT horizontal(DWORD style, UINT fallback) {
  switch (style & BS_CENTER) {
    case BS_LEFT: return DT_LEFT;
    case BS_RIGHT: return DT_RIGHT;
    case BS_CENTER: return DT_CENTER;
    default: return fallback;
  }
}

// Works like horizontal(): BS_VCENTER is the BS_TOP and BS_BOTTOM bits together.
UINT vertical(DWORD style, UINT fallback) {
  switch (style & BS_VCENTER) {
    case BS_TOP: return DT_TOP;
    case BS_BOTTOM: return DT_BOTTOM;
    case BS_VCENTER: return DT_VCENTER;
    default: return fallback;
  }
}

// The box of size (w, h) aligned inside `area`.
RECT place(const RECT& area, int w, int h, UINT hz, UINT vt) {
  RECT r{area.left, area.top, area.left + w, area.top + h};
  // DT_LEFT needs no shift. A box 40 wide centred in an area 100 wide moves by 30; one 120 wide
  // moves by -10 and sticks out equally on both sides.
  if (hz == DT_CENTER) OffsetRect(&r, (area.right - area.left - w) / 2, 0);
  else if (hz == DT_RIGHT) OffsetRect(&r, area.right - area.left - w, 0);
  if (vt == DT_VCENTER) OffsetRect(&r, 0, (area.bottom - area.top - h) / 2);
  else if (vt == DT_BOTTOM) OffsetRect(&r, 0, area.bottom - area.top - h);
  return r;
}

// Returns false, leaving *size alone, when there is no image or its handle cannot be queried.
bool image_size(const data& d, SIZE* size) {
  if (!d.image) return false;
  BITMAP info{};
  if (d.image_type == IMAGE_BITMAP) {
    if (!GetObjectW(make_handle<HBITMAP>(uint32_t(d.image)), sizeof info, &info)) return false;
    *size = SIZE{info.bmWidth, info.bmHeight};
    return true;
  }
  // GetIconInfo makes new bitmaps that the caller owns, so both are deleted below whether or not a
  // size was found.
  ICONINFO ii{};
  if (!GetIconInfo(make_handle<HICON>(uint32_t(d.image)), &ii)) return false;
  bool ok = false;
  // The colour bitmap has the icon's real height. A monochrome icon has only a mask, twice as
  // high: a 32 by 64 mask means a 32 by 32 icon.
  if (ii.hbmColor && GetObjectW(ii.hbmColor, sizeof info, &info)) {
    *size = SIZE{info.bmWidth, info.bmHeight};
    ok = true;
  } else if (ii.hbmMask && GetObjectW(ii.hbmMask, sizeof info, &info)) {
    *size = SIZE{info.bmWidth, info.bmHeight / 2};  // AND half above the XOR half
    ok = true;
  }
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return ok;
}

RECT draw_image(HDC dc, const data& d, const RECT& area, UINT hz, UINT vt, bool disabled) {
  SIZE size{};
  // The empty box tells the caller that nothing was drawn, so paint_mark() leaves out the focus
  // rectangle.
  if (!image_size(d, &size)) return RECT{area.left, area.top, area.left, area.top};
  const RECT at = place(area, size.cx, size.cy, hz, vt);
  const UINT kind_flag = d.image_type == IMAGE_ICON ? DST_ICON : DST_BITMAP;
  if (disabled) {
    DrawStateW(dc, nullptr, nullptr, LPARAM(d.image), 0, at.left, at.top, size.cx, size.cy, kind_flag | DSS_DISABLED);
  } else if (d.image_type == IMAGE_ICON) {
    DrawIconEx(dc, at.left, at.top, make_handle<HICON>(uint32_t(d.image)), size.cx, size.cy, 0, nullptr, DI_NORMAL);
  } else {
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, make_handle<HBITMAP>(uint32_t(d.image)));
    BitBlt(dc, at.left, at.top, size.cx, size.cy, src, 0, 0, SRCCOPY);
    // Takes the button's bitmap out of the memory context before that is deleted; the bitmap
    // itself is kept for the next paint.
    SelectObject(src, old);
    DeleteDC(src);
  }
  return at;
}

// Text drawn twice for the disabled look: highlight one pixel down and
// right, then shadow (DrawStateW's embossing, which draws one line only).
void draw_embossed(HDC dc, const std::u16string& text, RECT r, UINT format) {
  const COLORREF keep = GetTextColor(dc);
  RECT low = r;
  OffsetRect(&low, 1, 1);
  // The highlight goes first so that the shadow copy covers it where they overlap.
  SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
  DrawTextW(dc, text.c_str(), int(text.size()), &low, format);
  SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
  DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
  SetTextColor(dc, keep);
}

}  // namespace

std::u16string text_of(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  // One extra element holds the terminator; the string is then built from the count actually
  // copied.
  std::vector<char16_t> buffer(size_t(n) + 1);
  const int got = GetWindowTextW(hwnd, buffer.data(), n + 1);
  return std::u16string(buffer.data(), size_t(got > 0 ? got : 0));
}

RECT draw_label(HWND hwnd, HDC dc, const RECT& area, UINT default_h, UINT default_v, bool disabled) {
  const DWORD style = style_of(hwnd);
  const UINT hz = horizontal(style, default_h);
  const UINT vt = vertical(style, default_v);
  data* d = get(hwnd);
  RECT none{area.left, area.top, area.left, area.top};
  if (!d) return none;
  if (style & (BS_ICON | BS_BITMAP)) {
    const UINT wanted = (style & BS_ICON) ? IMAGE_ICON : IMAGE_BITMAP;
    // An image of the other type draws nothing, and the text does not take its place. BS_ICON wins
    // if both bits are set.
    if (d->image_type != wanted) return none;
    return draw_image(dc, *d, area, hz, vt, disabled);
  }
  const std::u16string text = text_of(hwnd);
  if (text.empty()) return none;
  const bool multiline = (style & BS_MULTILINE) != 0;
  const int width = area.right - area.left;
  // Measure, then place the measured box; wrapped lines keep the whole
  // width so that each line takes the horizontal alignment.
  RECT calc{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &calc,
            DT_CALCRECT | (multiline ? DT_WORDBREAK : DT_SINGLELINE) | hz);
  const int tw = calc.right - calc.left, th = calc.bottom - calc.top;
  RECT box = place(area, tw, th, hz, vt);
  RECT target = box;
  UINT format = DT_NOCLIP;
  if (multiline) {
    // The measured box fixes the top, but DrawTextW aligns the lines across the full area. A
    // single line is already placed, hence DT_LEFT in the other branch.
    target.left = area.left;
    target.right = area.right;
    format |= DT_WORDBREAK | hz;
  } else {
    format |= DT_SINGLELINE | DT_LEFT;
  }
  if (disabled) draw_embossed(dc, text, target, format);
  else DrawTextW(dc, text.c_str(), int(text.size()), &target, format);
  // Returns the measured box, not the widened target, because paint_mark() puts its focus
  // rectangle around it.
  return box;
}

}  // namespace plat_button

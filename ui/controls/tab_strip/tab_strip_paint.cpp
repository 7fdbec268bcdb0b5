// Painting the tab strip (see tab_strip.h): everything is drawn in the
// working frame into a bitmap, which is copied to the window as it is or,
// for a vertical strip, turned a quarter turn counter-clockwise.
#include <algorithm>

#include "platform/win32/gdi.h"
#include "ui/controls/tab_strip/tab_strip.h"

namespace {

// Mirrored (right-to-left) layout.
constexpr DWORD kLayoutRtl = 0x00400000;

// The six 8 x 7 glyphs, one byte a row (bit 7 the leftmost pixel): first,
// previous, next, last, close, and a solid block.
constexpr BYTE kGlyphs[6][7] = {
    {0x00, 0x44, 0x4C, 0x5C, 0x4C, 0x44, 0x00},  // first: a bar and a left arrow
    {0x00, 0x08, 0x18, 0x38, 0x18, 0x08, 0x00},  // previous
    {0x00, 0x20, 0x30, 0x38, 0x30, 0x20, 0x00},  // next
    {0x00, 0x44, 0x64, 0x74, 0x64, 0x44, 0x00},  // last: a right arrow and a bar
    {0x00, 0x44, 0x28, 0x10, 0x28, 0x44, 0x00},  // close
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
};

void Line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1) {
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
  ::SelectObject(dc, old);
}

void Glyph(HDC dc, int glyph, const CRect& button, COLORREF colour) {
  const int x0 = button.left + (button.Width() - 8) / 2;
  const int y0 = button.top + (button.Height() - 7) / 2;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      if (kGlyphs[glyph][y] & (0x80 >> x)) ::SetPixel(dc, x0 + x, y0 + y, colour);
}

}  // namespace

void CCustomTabCtrl::DrawTab(HDC dc, const CCustomTabCtrlItem& item, BOOL selected) {
  if (item.nShape == 0 || !item.rgn) return;
  COLORREF fill = m_colours.back, text = m_colours.text;
  if (item.bSelected || item.bHighlighted) {
    fill = m_colours.backSelected;
    text = m_colours.textSelected;
  } else if (item.bDisabled) {
    fill = m_colours.backDisabled;
    text = m_colours.textDisabled;
  }
  HBRUSH brush = ::CreateSolidBrush(fill);
  ::FillRgn(dc, item.rgn, brush);
  ::DeleteObject(brush);
  HPEN dark = ::CreatePen(PS_SOLID, 1, m_colours.outlineDark);
  HPEN light = ::CreatePen(PS_SOLID, 1, m_colours.outlineLight);
  const int L = item.rcOutline.left, T = item.rcOutline.top, R = item.rcOutline.right, B = item.rcOutline.bottom;
  const int h = B - T;
  const bool top = OnTop();
  // The side away from the page and the side that faces it.
  const int far_y = top ? T : B, near_y = top ? B : T;
  if (item.nShape >= 3) {
    Line(dc, dark, L, near_y, L + h / 2, far_y);
    Line(dc, dark, R - h / 2, far_y, R, near_y);
    Line(dc, light, L + h / 2, far_y, R - h / 2, far_y);
    if (!selected) Line(dc, light, R - h / 2 - 1, far_y, R - 1, near_y);
    CRect label(L + h / 2, T + 2, R - h / 2, B - 2);
    HGDIOBJ old = ::SelectObject(dc, (selected || item.bHighlighted) ? m_fontBold.m_hObject : m_font.m_hObject);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (GetExStyle() & kLayoutRtl) format |= DT_RTLREADING;
    ::DrawTextW(dc, item.strText.GetString(), item.strText.GetLength(), &label, format);
    ::SelectObject(dc, old);
    // The strip with the focus marks its selected tab's label.
    if (selected && ::GetFocus() == m_hWnd) ::DrawFocusRect(dc, &label);
  } else {
    Line(dc, dark, L, far_y, L + h / 2, near_y);
    if (!selected) Line(dc, light, L - 1, far_y, L + h / 2 - 1, near_y);
  }
  ::DeleteObject(dark);
  ::DeleteObject(light);
}

void CCustomTabCtrl::DrawButtons(HDC dc) {
  if (m_buttonAreaEnd <= m_buttonAreaStart) return;
  const int H = WorkingSize().cy;
  HPEN light = ::CreatePen(PS_SOLID, 1, m_colours.outlineLight);
  HGDIOBJ old_pen = ::SelectObject(dc, light);
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, m_buttonAreaStart, 0, m_buttonAreaEnd, H);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(light);
  // Without a theme the glyphs take the button text colour in every state.
  const COLORREF glyph = ::GetSysColor(COLOR_BTNTEXT);
  const bool mirrored = (GetExStyle() & kLayoutRtl) != 0;
  const int glyphs[TSB_COUNT] = {mirrored ? 2 : 1, mirrored ? 1 : 2, mirrored ? 3 : 0, mirrored ? 0 : 3, 4};
  for (int b = 0; b < TSB_COUNT; ++b) {
    if (m_buttonState[b] == 0) continue;
    CRect r = m_buttonRect[b];
    ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (m_buttonState[b] == 3 ? DFCS_PUSHED : 0));
    Glyph(dc, glyphs[b], r, glyph);
  }
}

void CCustomTabCtrl::Paint(HDC target) {
  const CSize ws = WorkingSize();
  const int W = ws.cx, H = ws.cy;
  if (W <= 0 || H <= 0) return;
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, W, H);
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  RECT all{0, 0, W, H};
  HBRUSH back = ::CreateSolidBrush(m_colours.background);
  ::FillRect(dc, &all, back);
  ::DeleteObject(back);

  for (int i = 0; i < GetItemCount(); ++i)
    if (i != m_nSel) DrawTab(dc, *m_items[size_t(i)], FALSE);
  if (ValidIndex(m_nSel)) DrawTab(dc, *m_items[size_t(m_nSel)], TRUE);
  DrawButtons(dc);

  // The page side of the tabs, open under the selected tab.
  HPEN dark = ::CreatePen(PS_SOLID, 1, m_colours.outlineDark);
  const int y = OnTop() ? H - 1 : 0;
  const CCustomTabCtrlItem* sel = GetItem(m_nSel);
  if (sel && sel->nShape != 0) {
    Line(dc, dark, m_tabsStart, y, std::max(m_tabsStart, int(sel->rcOutline.left)), y);
    if (sel->rcOutline.right < m_tabsEnd) Line(dc, dark, sel->rcOutline.right, y, m_tabsEnd, y);
  } else {
    Line(dc, dark, m_tabsStart, y, m_tabsEnd, y);
  }
  // Where a dragged tab would go: a small triangle pointing down along the
  // top edge.
  if (m_nDragSource != CTCHT_NOWHERE && m_dragStarted && m_dragCursor && m_nDropTarget >= 0 && GetItemCount() > 0) {
    const int count = GetItemCount();
    int x = m_nDropTarget < count ? int(m_items[size_t(m_nDropTarget)]->rcText.left) - H / 4 - 3
                                  : int(m_items[size_t(count - 1)]->rcText.right) + H / 4 - 3;
    x = std::min(x, W - 7);
    HGDIOBJ old = ::SelectObject(dc, dark);
    for (int row = 0; row < 4; ++row) {
      ::MoveToEx(dc, x + row, 1 + row, nullptr);
      ::LineTo(dc, x + 7 - row, 1 + row);
    }
    ::SelectObject(dc, old);
  }
  ::DeleteObject(dark);

  if (IsVertical()) {
    CRect client;
    GetClientRect(&client);
    const POINT corners[3] = {{0, client.Height()}, {0, 0}, {client.Width(), client.Height()}};
    ::PlgBlt(target, corners, dc, 0, 0, W, H, nullptr, 0, 0);
  } else {
    ::BitBlt(target, 0, 0, W, H, dc, 0, 0, SRCCOPY);
  }
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// Painting the edit control: the background and text colours from the
// parent's WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled),
// grey text when disabled, the selection in the highlight colours while
// focused (always with ES_NOHIDESEL), and the caret as a 1-pixel inverted
// line while focused. The caret does not blink, so pictures are the same
// every time.
#include <algorithm>

#include "platform/controls/edit/edit_state.h"

namespace plat_edit {

namespace {

std::u16string shown(const edit_state* st, size_t from, size_t to) {
  if (!st->password_char) return st->text.substr(from, to - from);
  std::u16string out;
  for (size_t i = from; i < to; ++i)
    if (!(i > from && is_low(st->text[i]) && is_high(st->text[i - 1]))) out.push_back(st->password_char);
  return out;
}

// Draws text[from, to) of a line whose extents are `x` and whose text starts
// at `x0`: the runs between tabs, in pieces the text functions take, leaving
// out what lies beyond the formatting rectangle's sides.
void draw_run(HDC dc, const edit_state* st, const line& l, const std::vector<int>& x, int x0, size_t from, size_t to,
              int y) {
  constexpr size_t chunk = 4096;
  const std::u16string& t = st->text;
  while (from < to) {
    if (!st->password_char && t[from] == u'\t') {
      ++from;
      continue;
    }
    size_t end = from;
    while (end < to && end - from < chunk && (st->password_char || t[end] != u'\t')) ++end;
    if (end < to && end > from + 1) end = from + whole_prefix(std::u16string_view(t).substr(from), end - from);
    int left = x0 + x[from - l.start];
    if (left >= st->rect.right) return;
    if (x0 + x[end - l.start] > st->rect.left) {
      std::u16string s = shown(st, from, end);
      TextOutW(dc, left, y, s.data(), int(s.size()));
    }
    from = end;
  }
}

HBRUSH control_brush(HWND hwnd, HDC dc, bool static_look) {
  UINT message = static_look ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HWND parent = GetParent(hwnd);
  LRESULT r = parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)) : 0;
  if (!r) r = DefWindowProcW(hwnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
  return reinterpret_cast<HBRUSH>(r);
}

}  // namespace

void paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  edit_state* st = state_of(hwnd);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  HBRUSH brush = st ? control_brush(hwnd, dc, !enabled || (st->style & ES_READONLY)) : nullptr;
  st = state_of(hwnd);  // the parent may have destroyed the control meanwhile
  if (!st) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  if (brush) FillRect(dc, &client, brush);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  COLORREF text_colour = GetTextColor(dc);
  HGDIOBJ old_font = SelectObject(dc, st->font ? st->font : reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  int old_mode = SetBkMode(dc, TRANSPARENT);

  size_t lo = sel_lo(st), hi = sel_hi(st);
  bool show_sel = lo != hi && (st->focused || (st->style & ES_NOHIDESEL));
  int saved = SaveDC(dc);
  IntersectClipRect(dc, st->rect.left, st->rect.top, st->rect.right, st->rect.bottom);
  for (size_t li = multiline(st) ? st->first_line : 0; li < st->lines.size(); ++li) {
    int y = st->rect.top + (int(li) - int(multiline(st) ? st->first_line : 0)) * st->line_height;
    if (y >= st->rect.bottom) break;
    const line& l = st->lines[li];
    size_t a = l.start, b = l.start + l.len;
    size_t s1 = std::clamp(lo, a, b), s2 = std::clamp(hi, a, b);
    if (!show_sel) s1 = s2 = b;
    std::vector<int> x = line_extents(st, a, l.len);
    int x0 = line_left(st, li);
    SetTextColor(dc, text_colour);
    draw_run(dc, st, l, x, x0, a, s1, y);
    draw_run(dc, st, l, x, x0, s2, b, y);
    if (s2 > s1) {
      RECT r{x0 + x[s1 - a], y, x0 + x[s2 - a], y + st->line_height};
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      draw_run(dc, st, l, x, x0, s1, s2, y);
    }
  }
  RestoreDC(dc, saved);
  if (st->focused) {
    POINT p = pos_point(st, st->caret);
    if (p.y + st->line_height > st->rect.top && p.y < st->rect.bottom) PatBlt(dc, p.x, p.y, 1, st->line_height, DSTINVERT);
  }
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

}  // namespace plat_edit

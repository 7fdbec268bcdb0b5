// Drawing the grid: cells with their colours, text and lines, fixed cells
// raised, the focus cell framed; on screen, into any context and on pages.
#include <algorithm>

#include "platform/grid/grid_ctrl.h"

namespace {

constexpr int text_margin = 3;
constexpr COLORREF line_colour = RGB(192, 192, 192);

// FillRect leaves out the right and bottom edges, so a strip one pixel wide at r.right - 1 lands
// on the last pixel column inside the cell.
void strip(HDC dc, int x, int y, int w, int h, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, b);
  DeleteObject(b);
}

}  // namespace

// Paints in layers: background, edges or grid lines, text, then the focus frame. Each layer may
// cover the one before, so their order matters.
void CGridCtrl::draw_cell(HDC dc, int row, int col, const RECT& r, bool printing) const {
  const grid_cell& c = rows_[size_t(row)][size_t(col)];
  const bool fixed = row < fixed_rows_ || col < fixed_cols_;
  const bool plain = printing && !print_as_shown_;
  COLORREF back = c.back != CLR_DEFAULT_GRID ? c.back : GetSysColor(fixed ? COLOR_BTNFACE : COLOR_WINDOW);
  COLORREF fore = c.fore != CLR_DEFAULT_GRID ? c.fore : GetSysColor(COLOR_WINDOWTEXT);
  // Fixed cells keep their own look inside a selection, and a printed page shows neither selection
  // nor focus.
  if (!printing && !fixed && selection_ && IsCellSelected(row, col)) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  // Unless print_as_shown_ is set, a page ignores the cells' own colours and prints black on
  // white, with light grey behind fixed cells.
  if (plain) back = fixed ? RGB(224, 224, 224) : RGB(255, 255, 255), fore = RGB(0, 0, 0);
  const int w = r.right - r.left, h = r.bottom - r.top;
  strip(dc, r.left, r.top, w, h, back);
  if (fixed) {
    // Raised: light top and left, shadow right and bottom.
    strip(dc, r.left, r.top, w, 1, RGB(255, 255, 255));
    strip(dc, r.left, r.top, 1, h, RGB(255, 255, 255));
    strip(dc, r.right - 1, r.top, 1, h, GetSysColor(COLOR_BTNSHADOW));
    strip(dc, r.left, r.bottom - 1, w, 1, GetSysColor(COLOR_BTNSHADOW));
  } else {
    // The lines use the cell's own last column and row of pixels, so neighbouring cells do not
    // draw a double line.
    if (grid_lines_ & GVL_VERT) strip(dc, r.right - 1, r.top, 1, h, line_colour);
    if (grid_lines_ & GVL_HORZ) strip(dc, r.left, r.bottom - 1, w, 1, line_colour);
  }
  if (!c.text.empty()) {
    HFONT f = font_for(c, font_);
    HGDIOBJ old = f ? SelectObject(dc, f) : HGDIOBJ{};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore);
    RECT t{r.left + text_margin, r.top + 1, r.right - text_margin, r.bottom - 1};
    DrawTextW(dc, c.text.c_str(), int(c.text.size()), &t, c.format | DT_NOPREFIX);
    if (f) SelectObject(dc, old);
    // A font made for a cell of its own is deleted after the old one is selected back, since a
    // font must not be deleted while a context holds it.
    if (c.has_font && f) DeleteObject(f);
  }
  if (!printing && focus_ == grid_cell_id{row, col}) {
    strip(dc, r.left, r.top, w, 2, RGB(0, 0, 0));
    strip(dc, r.left, r.bottom - 2, w, 2, RGB(0, 0, 0));
    strip(dc, r.left, r.top, 2, h, RGB(0, 0, 0));
    strip(dc, r.right - 2, r.top, 2, h, RGB(0, 0, 0));
  }
}

// The indexes need not be consecutive: positions add up from the sizes of the listed rows and
// columns, which lets Draw skip scrolled ones and OnPrint repeat the fixed rows.
void CGridCtrl::draw_range(HDC dc, const std::vector<int>& rows, const std::vector<int>& cols, int x0, int y0,
                           bool printing) const {
  int y = y0;
  for (int row : rows) {
    int x = x0;
    for (int col : cols) {
      const RECT r{x, y, x + widths_[size_t(col)], y + heights_[size_t(row)]};
      if (r.right > r.left && r.bottom > r.top) draw_cell(dc, row, col, r, printing);
      x = r.right;
    }
    y += heights_[size_t(row)];
  }
}

void CGridCtrl::Draw(HDC dc) {
  const int cw = client_width(), ch = client_height();
  strip(dc, 0, 0, cw, ch, grid_back_);
  if (font_) SelectObject(dc, font_);
  std::vector<int> rows, cols;
  int y = 0;
  // Scrolled rows are left out below the fixed ones: with one fixed row and v_pos_ at 3, row 4
  // follows row 0. The last row taken may be cut off by the client edge.
  for (int r = 0; r < GetRowCount() && y < ch; ++r) {
    if (r >= fixed_rows_ && r < fixed_rows_ + v_pos_) continue;
    rows.push_back(r);
    y += heights_[size_t(r)];
  }
  int x = 0;
  for (int c = 0; c < GetColumnCount() && x < cw; ++c) {
    if (c >= fixed_cols_ && c < fixed_cols_ + h_pos_) continue;
    cols.push_back(c);
    x += widths_[size_t(c)];
  }
  draw_range(dc, rows, cols, 0, 0, false);
}

// Stores each page's first row in page_starts_, which OnPrint reads, so this must run before the
// first page is printed.
int CGridCtrl::OnBeginPrinting(HDC, const RECT& page) {
  page_starts_.clear();
  int fixed = 0;
  for (int r = 0; r < fixed_rows_; ++r) fixed += heights_[size_t(r)];
  const int room = std::max(int(page.bottom - page.top) - fixed, 1);
  // Starting full makes the first row below the fixed ones open page 1.
  int used = room;
  for (int r = fixed_rows_; r < GetRowCount(); ++r) {
    // A row taller than a page still gets a page of its own.
    if (used + heights_[size_t(r)] > room) {
      page_starts_.push_back(r);
      used = 0;
    }
    used += heights_[size_t(r)];
  }
  // With no rows below the fixed ones there is still one page to print.
  if (page_starts_.empty()) page_starts_.push_back(fixed_rows_);
  return int(page_starts_.size());
}

void CGridCtrl::OnPrint(HDC dc, int page, const RECT& area) {
  if (page < 1 || page > int(page_starts_.size())) return;
  std::vector<int> rows, cols;
  for (int r = 0; r < fixed_rows_; ++r) rows.push_back(r);
  // Pages count from 1 but page_starts_ from 0, so index page is the start of the next page; the
  // last page runs to the final row.
  const int end = page < int(page_starts_.size()) ? page_starts_[size_t(page)] : GetRowCount();
  for (int r = page_starts_[size_t(page - 1)]; r < end; ++r) rows.push_back(r);
  int x = 0;
  for (int c = 0; c < GetColumnCount() && x < area.right - area.left; ++c) {
    cols.push_back(c);
    x += widths_[size_t(c)];
  }
  // Saving and restoring the context undoes the clipping and the font, so one page's clip does not
  // narrow the next.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  if (font_) SelectObject(dc, font_);
  draw_range(dc, rows, cols, area.left, area.top, true);
  RestoreDC(dc, saved);
}

void CGridCtrl::OnEndPrinting(HDC) { page_starts_.clear(); }

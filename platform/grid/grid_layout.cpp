// Sizes, scrolling by rows and columns, hit testing, focus and selection.
#include <algorithm>
#include <cstring>

#include "platform/grid/grid_ctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

// Works out cell sizes, which cells are in view and where they lie. Scroll positions count whole
// rows and columns after the fixed ones, not pixels, so hit testing and rectangles skip the rows
// from fixed_rows_ up to fixed_rows_ + v_pos_, and columns likewise. A key moves the focus and a
// scroll code moves a position; both then pass through clamp_positions, which stops at the last
// full page, and update_scroll_bars, which passes range, page and position to the window.
// Automatic sizing measures text through a cache shared by all cells.
constexpr int cell_margin = 3;

}  // namespace

int CGridCtrl::client_width() const {
  RECT r{};
  // Without a window the rectangle stays zero, so the width is 0. A client rectangle starts at (0,
  // 0), which makes its right edge the width.
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r.right;
}

int CGridCtrl::client_height() const {
  RECT r{};
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r.bottom;
}

BOOL CGridCtrl::SetRowHeight(int row, int height) {
  // Height 0 is allowed and hides the row: GetCellFromPt can then never hit it.
  if (row < 0 || row >= GetRowCount() || height < 0) return FALSE;
  heights_[size_t(row)] = height;
  update_scroll_bars();
  invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= GetColumnCount() || width < 0) return FALSE;
  widths_[size_t(col)] = width;
  update_scroll_bars();
  invalidate();
  return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const { return row >= 0 && row < GetRowCount() ? heights_[size_t(row)] : 0; }
int CGridCtrl::GetColumnWidth(int col) const {
  return col >= 0 && col < GetColumnCount() ? widths_[size_t(col)] : 0;
}

HFONT CGridCtrl::font_for(const grid_cell& c, HFONT fallback) const {
  // A cell with its own font gets a newly created one that the caller must delete; the fallback is
  // shared and must not be deleted.
  return c.has_font ? CreateFontIndirectW(&c.font) : fallback;
}

SIZE CGridCtrl::text_extent(HDC dc, const grid_cell& c) const {
  // The key: the cell's own font (or none: the grid's, which clears the
  // cache when it changes), its format, then its text.
  std::u16string key;
  key.reserve(2 + (c.has_font ? sizeof(LOGFONTW) / 2 : 0) + c.text.size() + 1);
  // The 32-bit format is split into two 16-bit units so that no flag is lost from the key.
  key.push_back(char16_t(c.format & 0xFFFF));
  key.push_back(char16_t(c.format >> 16));
  if (c.has_font) {
    const size_t at = key.size();
    // Rounds the font's byte size up to whole 16-bit units, so the copy below always fits.
    key.resize(at + (sizeof(LOGFONTW) + 1) / 2);
    std::memcpy(&key[at], &c.font, sizeof(LOGFONTW));
  }
  key.push_back(u'\n');
  key += c.text;
  if (const auto known = extents_.find(key); known != extents_.end()) return known->second;
  // Bounds the cache by emptying it whole at 4096 entries; lost sizes are simply measured again.
  if (extents_.size() >= 4096) extents_.clear();
  HFONT base = font_ ? font_ : HFONT(nullptr);
  HFONT f = font_for(c, base);
  HGDIOBJ old = f ? SelectObject(dc, f) : HGDIOBJ{};
  RECT r{0, 0, 0, 0};
  // A blank cell is measured as one space, so it still gets the height of a line.
  const std::u16string text = c.text.empty() ? u" " : c.text;
  // DT_CALCRECT only measures. Word wrap and the ellipsis are taken out because the rectangle
  // starts with no width and the text's full extent is wanted.
  DrawTextW(dc, text.c_str(), int(text.size()), &r, (c.format & ~(DT_WORDBREAK | DT_END_ELLIPSIS)) | DT_CALCRECT);
  // The old font must go back before the delete below, since a font should not be deleted while
  // selected into a context.
  if (f) SelectObject(dc, old);
  if (c.has_font && f) DeleteObject(f);
  // The margin counts on both sides: text of 40 by 14 gives 46 by 20.
  const SIZE size{r.right - r.left + 2 * cell_margin, r.bottom - r.top + 2 * cell_margin};
  extents_.emplace(std::move(key), size);
  return size;
}

BOOL CGridCtrl::AutoSizeRow(int row) {
  if (row < 0 || row >= GetRowCount()) return FALSE;
  HDC dc = CreateCompatibleDC(HDC{});
  if (font_) SelectObject(dc, font_);
  int h = 0;
  for (const grid_cell& c : rows_[size_t(row)]) h = std::max<int>(h, text_extent(dc, c).cy);
  DeleteDC(dc);
  // At least one pixel, even for a row that has no cells.
  heights_[size_t(row)] = std::max(h, 1);
  update_scroll_bars();
  invalidate();
  return TRUE;
}

BOOL CGridCtrl::AutoSizeColumn(int col) {
  if (col < 0 || col >= GetColumnCount()) return FALSE;
  HDC dc = CreateCompatibleDC(HDC{});
  if (font_) SelectObject(dc, font_);
  int w = 0;
  for (const auto& row : rows_) w = std::max<int>(w, text_extent(dc, row[size_t(col)]).cx);
  DeleteDC(dc);
  widths_[size_t(col)] = std::max(w, 1);
  update_scroll_bars();
  invalidate();
  return TRUE;
}

void CGridCtrl::AutoSizeRows() {
  for (int r = 0; r < GetRowCount(); ++r) AutoSizeRow(r);
}

void CGridCtrl::AutoSizeColumns() {
  for (int c = 0; c < GetColumnCount(); ++c) AutoSizeColumn(c);
}

void CGridCtrl::AutoSize() {
  // The order does not affect the result, as text_extent drops word wrap and so heights do not
  // depend on column widths.
  AutoSizeColumns();
  AutoSizeRows();
}

void CGridCtrl::ExpandRowsToFit(BOOL expand_fixed) {
  const int first = expand_fixed ? 0 : fixed_rows_;
  const int n = GetRowCount() - first;
  if (n <= 0) return;
  int used = 0;
  // Fixed rows count as used space even when they are not to be stretched.
  for (int r = 0; r < GetRowCount(); ++r) used += heights_[size_t(r)];
  const int spare = client_height() - used;
  // Rows only grow here; a table already as tall as the window or taller is left alone.
  if (spare <= 0) return;
  // The remainder goes to the first rows, one pixel each.
  for (int i = 0; i < n; ++i) heights_[size_t(first + i)] += spare / n + (i < spare % n ? 1 : 0);
  update_scroll_bars();
  invalidate();
}

void CGridCtrl::ExpandColumnsToFit(BOOL expand_fixed) {
  const int first = expand_fixed ? 0 : fixed_cols_;
  const int n = GetColumnCount() - first;
  if (n <= 0) return;
  int used = 0;
  for (int c = 0; c < GetColumnCount(); ++c) used += widths_[size_t(c)];
  const int spare = client_width() - used;
  if (spare <= 0) return;
  // Whole shares first, then one extra pixel for the first columns: 17 spare pixels over 5 columns
  // give 4, 4, 3, 3, 3.
  for (int i = 0; i < n; ++i) widths_[size_t(first + i)] += spare / n + (i < spare % n ? 1 : 0);
  update_scroll_bars();
  invalidate();
}

// How many scrollable rows, from scroll position `from_pos`, fit wholly
// below the fixed rows (at least one, when any is left).
int CGridCtrl::visible_rows(int from_pos) const {
  int y = 0;
  for (int r = 0; r < fixed_rows_; ++r) y += heights_[size_t(r)];
  int n = 0;
  for (int r = fixed_rows_ + from_pos; r < GetRowCount(); ++r) {
    y += heights_[size_t(r)];
    // With 20 pixels of fixed rows, a window of 100 and rows of 30, the sums run 50, 80, 110, so
    // two rows fit.
    if (y > client_height()) break;
    ++n;
  }
  return std::max(n, from_pos + fixed_rows_ < GetRowCount() ? 1 : 0);
}

int CGridCtrl::visible_cols(int from_pos) const {
  int x = 0;
  for (int c = 0; c < fixed_cols_; ++c) x += widths_[size_t(c)];
  int n = 0;
  for (int c = fixed_cols_ + from_pos; c < GetColumnCount(); ++c) {
    x += widths_[size_t(c)];
    if (x > client_width()) break;
    ++n;
  }
  return std::max(n, from_pos + fixed_cols_ < GetColumnCount() ? 1 : 0);
}

// The largest positions that still fill the window from the end.
void CGridCtrl::clamp_positions() {
  const int rows = GetRowCount() - fixed_rows_, cols = GetColumnCount() - fixed_cols_;
  int last_v = 0, last_h = 0;
  if (rows > 0) {
    // The last page: walk back from the end while rows fit.
    int y = 0, fixed = 0, n = 0;
    for (int r = 0; r < fixed_rows_; ++r) fixed += heights_[size_t(r)];
    for (int r = GetRowCount() - 1; r >= fixed_rows_; --r) {
      y += heights_[size_t(r)];
      // The test on n lets the last row count even when it is taller than the window, so it can
      // still be scrolled to.
      if (fixed + y > client_height() && n > 0) break;
      ++n;
    }
    // Ten scrollable rows of 20 under a fixed row of 20 in a window of 100: four fit, so the last
    // position is 6.
    last_v = rows - n;
  }
  if (cols > 0) {
    int x = 0, fixed = 0, n = 0;
    for (int c = 0; c < fixed_cols_; ++c) fixed += widths_[size_t(c)];
    for (int c = GetColumnCount() - 1; c >= fixed_cols_; --c) {
      x += widths_[size_t(c)];
      if (fixed + x > client_width() && n > 0) break;
      ++n;
    }
    last_h = cols - n;
  }
  // Callers may leave the position negative or far too large and rely on this to bring it back.
  v_pos_ = std::clamp(v_pos_, 0, std::max(last_v, 0));
  h_pos_ = std::clamp(h_pos_, 0, std::max(last_h, 0));
}

void CGridCtrl::update_scroll_bars() {
  // With redraw off nothing is clamped or reported, so code that needs valid positions calls
  // clamp_positions itself.
  if (!hwnd_ || !redraw_) return;
  clamp_positions();
  const int rows = GetRowCount() - fixed_rows_, cols = GetColumnCount() - fixed_cols_;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(rows - 1, 0);
  // When all rows fit from the top, the page is made larger than the range, which tells the bar
  // there is nothing to scroll. Otherwise it is the number of rows in view now, which varies with
  // their heights.
  si.nPage = UINT(rows > 0 && visible_rows(0) < rows ? visible_rows(v_pos_) : rows + 1);
  si.nPos = v_pos_;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  si.nMax = std::max(cols - 1, 0);
  si.nPage = UINT(cols > 0 && visible_cols(0) < cols ? visible_cols(h_pos_) : cols + 1);
  si.nPos = h_pos_;
  SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
}

void CGridCtrl::on_scroll(int bar, WORD code) {
  const bool vertical = bar == SB_VERT;
  int& pos = vertical ? v_pos_ : h_pos_;
  // At least 1, so a page step always moves the position.
  const int page = std::max(vertical ? visible_rows(pos) : visible_cols(pos), 1);
  switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // Just a number beyond any real position; clamp_positions turns it into the last page.
    case SB_BOTTOM: pos = 1 << 30; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The message's 16 bits would cut a long grid short: ask the bar.
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(hwnd_, bar, &si);
      pos = si.nTrackPos;
      break;
    }
    // Other codes leave before the edit is closed, so they do not disturb it.
    default: return;
  }
  // Scrolling commits the open edit, unlike shape changes, which drop it.
  EndEditing(TRUE);
  clamp_positions();
  update_scroll_bars();
  invalidate();
}

BOOL CGridCtrl::GetCellRect(int row, int col, RECT* rect) const {
  if (!IsValid(row, col) || !rect) return FALSE;
  // Rows scrolled away have no rectangle, and the sums below leave them out: with one fixed row,
  // v_pos_ 3 and rows of 20, row 4 starts at y 20.
  if (row >= fixed_rows_ && row < fixed_rows_ + v_pos_) return FALSE;
  if (col >= fixed_cols_ && col < fixed_cols_ + h_pos_) return FALSE;
  int y = 0, x = 0;
  for (int r = 0; r < row; ++r)
    if (r < fixed_rows_ || r >= fixed_rows_ + v_pos_) y += heights_[size_t(r)];
  for (int c = 0; c < col; ++c)
    if (c < fixed_cols_ || c >= fixed_cols_ + h_pos_) x += widths_[size_t(c)];
  *rect = RECT{x, y, x + widths_[size_t(col)], y + heights_[size_t(row)]};
  // A cell partly in view counts as in view. For one past the right or bottom edge the answer is
  // FALSE, yet the rectangle has been filled.
  return x < client_width() && y < client_height();
}

grid_cell_id CGridCtrl::GetCellFromPt(POINT p) const {
  grid_cell_id id;
  int y = 0;
  // Stops once the rows start below the point, so a long table is not walked to its end.
  for (int r = 0; r < GetRowCount() && y <= p.y; ++r) {
    if (r >= fixed_rows_ && r < fixed_rows_ + v_pos_) continue;
    if (p.y >= y && p.y < y + heights_[size_t(r)]) id.row = r;
    y += heights_[size_t(r)];
  }
  int x = 0;
  for (int c = 0; c < GetColumnCount() && x <= p.x; ++c) {
    if (c >= fixed_cols_ && c < fixed_cols_ + h_pos_) continue;
    if (p.x >= x && p.x < x + widths_[size_t(c)]) id.col = c;
    x += widths_[size_t(c)];
  }
  // A point that hits a row but no column, or the reverse, gives the invalid cell rather than half
  // an index.
  return id.valid() ? id : grid_cell_id{};
}

void CGridCtrl::EnsureVisible(int row, int col) {
  if (!IsValid(row, col)) return;
  // Fixed rows do not scroll, so there is nothing to bring into view for them.
  if (row >= fixed_rows_) {
    // A row above the view becomes the top one; for a row below, the loop advances one row at a
    // time. It ends at the latest when the row is on top, since visible_rows counts at least one
    // row while any is left.
    if (row < fixed_rows_ + v_pos_) v_pos_ = row - fixed_rows_;
    while (row >= fixed_rows_ + v_pos_ + visible_rows(v_pos_)) ++v_pos_;
  }
  if (col >= fixed_cols_) {
    if (col < fixed_cols_ + h_pos_) h_pos_ = col - fixed_cols_;
    while (col >= fixed_cols_ + h_pos_ + visible_cols(h_pos_)) ++h_pos_;
  }
  clamp_positions();
  update_scroll_bars();
  invalidate();
}

BOOL CGridCtrl::SetFocusCell(int row, int col) {
  // The pair (-1, -1) clears the focus; other invalid cells are refused. Unlike move_focus, this
  // neither scrolls, changes the selection nor notifies the parent.
  if (row == -1 && col == -1) {
    focus_ = grid_cell_id{};
    invalidate();
    return TRUE;
  }
  if (!IsValid(row, col)) return FALSE;
  focus_ = grid_cell_id{row, col};
  invalidate();
  return TRUE;
}

void CGridCtrl::EnableSelection(BOOL on) {
  selection_ = on;
  // Runs for both settings, so switching selection on also starts with nothing selected.
  ResetSelectedRange();
}

BOOL CGridCtrl::SetSelectedRange(int min_row, int min_col, int max_row, int max_col) {
  if (!selection_ || !IsValid(min_row, min_col) || !IsValid(max_row, max_col)) return FALSE;
  // The corners may come in any order: (5, 3) and (2, 7) become (2, 3) to (5, 7), as
  // IsCellSelected needs.
  sel_min_ = grid_cell_id{std::min(min_row, max_row), std::min(min_col, max_col)};
  sel_max_ = grid_cell_id{std::max(min_row, max_row), std::max(min_col, max_col)};
  invalidate();
  return TRUE;
}

void CGridCtrl::ResetSelectedRange() {
  sel_min_ = sel_max_ = grid_cell_id{};
  invalidate();
}

BOOL CGridCtrl::IsCellSelected(int row, int col) const {
  return sel_min_.valid() && row >= sel_min_.row && row <= sel_max_.row && col >= sel_min_.col &&
         col <= sel_max_.col;
}

void CGridCtrl::move_focus(int row, int col) {
  // The upper bound is raised to fixed_rows_ because std::clamp needs low <= high. With no
  // scrollable rows the result is then past the end, and IsValid below rejects it.
  row = std::clamp(row, fixed_rows_, std::max(GetRowCount() - 1, fixed_rows_));
  col = std::clamp(col, fixed_cols_, std::max(GetColumnCount() - 1, fixed_cols_));
  // A key pressed at the table's edge clamps back to the same cell, so the parent gets no
  // notification.
  if (!IsValid(row, col) || focus_ == grid_cell_id{row, col}) return;
  focus_ = grid_cell_id{row, col};
  if (selection_) SetSelectedRange(row, col, row, col);
  EnsureVisible(row, col);
  // Sent last, so the parent finds focus, selection and scroll position already up to date.
  notify(GVN_SELCHANGED, row, col);
}

void CGridCtrl::on_key(UINT vk) {
  // A negative key state means the key is down.
  const bool ctrl = GetKeyState(int(VK_CONTROL)) < 0;
  // Without a focus, movement is reckoned from the first scrollable cell, so Down goes to the row
  // after it.
  int row = focus_.valid() ? focus_.row : fixed_rows_, col = focus_.valid() ? focus_.col : fixed_cols_;
  const int page = std::max(visible_rows(v_pos_), 1);
  switch (vk) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT: --col; break;
    case VK_RIGHT: ++col; break;
    case VK_PRIOR: row -= page; break;
    case VK_NEXT: row += page; break;
    case VK_HOME: col = fixed_cols_; if (ctrl) row = fixed_rows_; break;
    case VK_END: col = GetColumnCount() - 1; if (ctrl) row = GetRowCount() - 1; break;
    case VK_F2:
    case VK_RETURN:
      if (focus_.valid()) EditCell(focus_.row, focus_.col);
      // Editing keys leave here, so they do not move the focus.
      return;
    default: return;
  }
  if (!focus_.valid() && (vk == VK_UP || vk == VK_LEFT)) row = fixed_rows_, col = fixed_cols_;
  // Row and column may be out of range here, as after Page Up near the top; move_focus clamps them
  // to the scrollable cells.
  move_focus(row, col);
}

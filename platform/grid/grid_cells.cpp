// The grid's shape and cells: rows and columns, fixed counts, items.
#include <algorithm>

#include "platform/grid/grid_ctrl.h"

// Keeps the table as one vector of cells per row, a height per row and a width per column; the
// length of the width list is the column count, so shape changes must alter rows and size lists
// together. Calls that add or remove rows or columns first close an open edit without committing
// it, then adjust the fixed counts, and end by refreshing the scroll bars and repainting. Cell
// setters check the index, write one cell and redraw that cell, apart from SetItemData, which
// redraws nothing. Readers of single values answer empty or zero for a cell outside the table.
BOOL CGridCtrl::DeleteAllItems() {
  EndEditing(FALSE);
  rows_.clear();
  heights_.clear();
  widths_.clear();
  fixed_rows_ = fixed_cols_ = 0;
  v_pos_ = h_pos_ = 0;
  focus_ = sel_min_ = sel_max_ = grid_cell_id{};
  update_scroll_bars();
  invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetRowCount(int rows) {
  if (rows < 0) return FALSE;
  EndEditing(FALSE);
  // Added rows get one default cell per column, so each row stays as long as widths_: with 5
  // columns, going from 2 to 4 rows adds two rows of 5 cells.
  rows_.resize(size_t(rows), std::vector<grid_cell>(widths_.size()));
  heights_.resize(size_t(rows), default_height_);
  fixed_rows_ = std::min(fixed_rows_, rows);
  if (focus_.row >= rows) focus_ = grid_cell_id{};
  // Needed besides update_scroll_bars, which returns before its own clamping when there is no
  // window or redraw is off.
  clamp_positions();
  update_scroll_bars();
  invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int cols) {
  if (cols < 0) return FALSE;
  EndEditing(FALSE);
  // With no rows this does nothing; widths_ alone then carries the column count, and SetRowCount
  // sizes later rows from it.
  for (auto& row : rows_) row.resize(size_t(cols));
  widths_.resize(size_t(cols), default_width_);
  fixed_cols_ = std::min(fixed_cols_, cols);
  if (focus_.col >= cols) focus_ = grid_cell_id{};
  clamp_positions();
  update_scroll_bars();
  invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int rows) {
  if (rows < 0) return FALSE;
  // Growing the table first keeps the fixed count from exceeding the row count; SetRowCount also
  // closes an open edit, which happens here only in that case.
  if (rows > GetRowCount()) SetRowCount(rows);
  fixed_rows_ = rows;
  // v_pos_ counts from the first row after the fixed ones, so a new fixed count changes its upper
  // limit.
  clamp_positions();
  update_scroll_bars();
  invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int cols) {
  if (cols < 0) return FALSE;
  if (cols > GetColumnCount()) SetColumnCount(cols);
  fixed_cols_ = cols;
  clamp_positions();
  update_scroll_bars();
  invalidate();
  return TRUE;
}

int CGridCtrl::InsertRow(LPCWSTR heading, int before) {
  EndEditing(FALSE);
  // The heading goes into column 0, so a grid without columns gets one first.
  if (GetColumnCount() == 0) SetColumnCount(1);
  // Any index out of range means the end: with 4 rows, -1, 4 and 9 all insert at 4.
  if (before < 0 || before > GetRowCount()) before = GetRowCount();
  rows_.insert(rows_.begin() + before, std::vector<grid_cell>(widths_.size()));
  heights_.insert(heights_.begin() + before, default_height_);
  if (heading) rows_[size_t(before)][0].text = heading;
  // A row put among the fixed rows becomes fixed too: with 2 fixed rows, inserting at 1 makes 3,
  // while inserting at 2 adds a scrollable row.
  if (before < fixed_rows_) ++fixed_rows_;
  update_scroll_bars();
  invalidate();
  return before;
}

int CGridCtrl::InsertColumn(LPCWSTR heading, UINT format, int before) {
  EndEditing(FALSE);
  // Row 0 must exist to take the heading, and without rows there would be no cell to hold the
  // format.
  if (GetRowCount() == 0) SetRowCount(1);
  if (before < 0 || before > GetColumnCount()) before = GetColumnCount();
  for (auto& row : rows_) {
    grid_cell c;
    c.format = format;
    row.insert(row.begin() + before, c);
  }
  widths_.insert(widths_.begin() + before, default_width_);
  if (heading) rows_[0][size_t(before)].text = heading;
  if (before < fixed_cols_) ++fixed_cols_;
  update_scroll_bars();
  invalidate();
  return before;
}

BOOL CGridCtrl::DeleteRow(int row) {
  if (row < 0 || row >= GetRowCount()) return FALSE;
  EndEditing(FALSE);
  rows_.erase(rows_.begin() + row);
  heights_.erase(heights_.begin() + row);
  // Keeps the remaining fixed rows fixed; otherwise the first scrollable row would slide into the
  // fixed part.
  if (row < fixed_rows_) --fixed_rows_;
  if (focus_.row >= GetRowCount()) focus_ = grid_cell_id{};
  clamp_positions();
  update_scroll_bars();
  invalidate();
  return TRUE;
}

BOOL CGridCtrl::DeleteColumn(int col) {
  if (col < 0 || col >= GetColumnCount()) return FALSE;
  EndEditing(FALSE);
  for (auto& row : rows_) row.erase(row.begin() + col);
  widths_.erase(widths_.begin() + col);
  if (col < fixed_cols_) --fixed_cols_;
  if (focus_.col >= GetColumnCount()) focus_ = grid_cell_id{};
  clamp_positions();
  update_scroll_bars();
  invalidate();
  return TRUE;
}

// The pointer leads into the row's own storage, so it must not be kept across calls that insert,
// delete or resize rows or columns.
const grid_cell* CGridCtrl::GetCell(int row, int col) const {
  return IsValid(row, col) ? &rows_[size_t(row)][size_t(col)] : nullptr;
}

BOOL CGridCtrl::SetItem(const GV_ITEM* item) {
  if (!item || !IsValid(item->row, item->col)) return FALSE;
  grid_cell& c = rows_[size_t(item->row)][size_t(item->col)];
  // Only fields named in the mask are written; the cell keeps its other values.
  if (item->mask & GVIF_TEXT) c.text = item->strText;
  if (item->mask & GVIF_OTHERTEXT) c.other_text = item->strOtherText;
  if (item->mask & GVIF_PARAM) c.data = item->lParam;
  if (item->mask & GVIF_STATE) c.state = item->nState;
  if (item->mask & GVIF_FORMAT) c.format = item->nFormat;
  if (item->mask & GVIF_BKCLR) c.back = item->crBkClr;
  if (item->mask & GVIF_FGCLR) c.fore = item->crFgClr;
  // Both assignments belong to the if; without has_font the stored font would be ignored when the
  // cell is measured.
  if (item->mask & GVIF_FONT) c.font = item->lfFont, c.has_font = true;
  RedrawCell(item->row, item->col);
  return TRUE;
}

BOOL CGridCtrl::GetItem(GV_ITEM* item) const {
  if (!item || !IsValid(item->row, item->col)) return FALSE;
  const grid_cell& c = rows_[size_t(item->row)][size_t(item->col)];
  if (item->mask & GVIF_TEXT) item->strText = c.text;
  if (item->mask & GVIF_OTHERTEXT) item->strOtherText = c.other_text;
  if (item->mask & GVIF_PARAM) item->lParam = c.data;
  // This is the stored state alone; GetItemState also adds the fixed, focused and selected bits.
  if (item->mask & GVIF_STATE) item->nState = c.state;
  if (item->mask & GVIF_FORMAT) item->nFormat = c.format;
  if (item->mask & GVIF_BKCLR) item->crBkClr = c.back;
  if (item->mask & GVIF_FGCLR) item->crFgClr = c.fore;
  if (item->mask & GVIF_FONT) item->lfFont = c.font;
  return TRUE;
}

BOOL CGridCtrl::SetItemText(int row, int col, LPCWSTR text) {
  if (!IsValid(row, col)) return FALSE;
  // Null text empties the cell.
  rows_[size_t(row)][size_t(col)].text = text ? text : u"";
  RedrawCell(row, col);
  return TRUE;
}

std::u16string CGridCtrl::GetItemText(int row, int col) const {
  const grid_cell* c = GetCell(row, col);
  return c ? c->text : std::u16string();
}

std::u16string CGridCtrl::GetItemOtherText(int row, int col) const {
  const grid_cell* c = GetCell(row, col);
  return c ? c->other_text : std::u16string();
}

BOOL CGridCtrl::SetItemState(int row, int col, UINT state) {
  if (!IsValid(row, col)) return FALSE;
  // Replaces the whole state, so a caller who wants to add one flag must combine it with the old
  // value first.
  rows_[size_t(row)][size_t(col)].state = state;
  RedrawCell(row, col);
  return TRUE;
}

UINT CGridCtrl::GetItemState(int row, int col) const {
  const grid_cell* c = GetCell(row, col);
  if (!c) return 0;
  UINT s = c->state;
  // Fixed, focused and selected are worked out from the grid's counts, focus and range at each
  // call, so they follow changes there without any cell being rewritten.
  if (row < fixed_rows_ || col < fixed_cols_) s |= GVIS_FIXED;
  if (focus_ == grid_cell_id{row, col}) s |= GVIS_FOCUSED;
  if (IsCellSelected(row, col)) s |= GVIS_SELECTED;
  return s;
}

BOOL CGridCtrl::SetItemData(int row, int col, LPARAM data) {
  if (!IsValid(row, col)) return FALSE;
  rows_[size_t(row)][size_t(col)].data = data;
  return TRUE;
}

LPARAM CGridCtrl::GetItemData(int row, int col) const {
  const grid_cell* c = GetCell(row, col);
  return c ? c->data : 0;
}

BOOL CGridCtrl::SetItemFormat(int row, int col, UINT format) {
  if (!IsValid(row, col)) return FALSE;
  rows_[size_t(row)][size_t(col)].format = format;
  RedrawCell(row, col);
  return TRUE;
}

BOOL CGridCtrl::SetItemBkColour(int row, int col, COLORREF colour) {
  if (!IsValid(row, col)) return FALSE;
  rows_[size_t(row)][size_t(col)].back = colour;
  RedrawCell(row, col);
  return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int row, int col, COLORREF colour) {
  if (!IsValid(row, col)) return FALSE;
  rows_[size_t(row)][size_t(col)].fore = colour;
  RedrawCell(row, col);
  return TRUE;
}

BOOL CGridCtrl::SetItemFont(int row, int col, const LOGFONTW* font) {
  if (!IsValid(row, col)) return FALSE;
  grid_cell& c = rows_[size_t(row)][size_t(col)];
  // Null returns the cell to the grid's font; the old LOGFONTW stays in place but is not consulted
  // while the flag is off.
  c.has_font = font != nullptr;
  if (font) c.font = *font;
  RedrawCell(row, col);
  return TRUE;
}

#pragma once
// The grid control: a headless window of the class "MFCGridCtrl" that shows
// a table of cells, each with a shown text and a second text, layout flags,
// colours, a font, a state and a pointer-sized data value; fixed rows and
// columns that do not scroll; scrolling by whole rows and columns (so a
// position never depends on the 16 bits a scroll message carries); keyboard
// navigation, selection and in-place editing reported to the parent through
// WM_NOTIFY; and its outputs: a narrow text file, the clipboard text, and
// pages drawn into any context for printing.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

// Item description masks.
constexpr UINT GVIF_TEXT = 0x0001;
constexpr UINT GVIF_IMAGE = 0x0002;
constexpr UINT GVIF_PARAM = 0x0004;
constexpr UINT GVIF_STATE = 0x0008;
constexpr UINT GVIF_BKCLR = 0x0010;
constexpr UINT GVIF_FGCLR = 0x0020;
constexpr UINT GVIF_FORMAT = 0x0040;
constexpr UINT GVIF_FONT = 0x0080;
constexpr UINT GVIF_OTHERTEXT = 0x0100;

// Item states.
constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_DROPHILITED = 0x0004;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;

// Grid lines.
constexpr int GVL_NONE = 0;
constexpr int GVL_HORZ = 1;
constexpr int GVL_VERT = 2;
constexpr int GVL_BOTH = 3;

// Notifications (WM_NOTIFY, an NM_GRIDVIEW). A non-zero answer to
// GVN_BEGINLABELEDIT refuses the edit; a non-zero answer to
// GVN_ENDLABELEDIT puts the cell's old text back.
constexpr int GVN_BEGINLABELEDIT = -175;
constexpr int GVN_ENDLABELEDIT = -176;
constexpr int GVN_SELCHANGED = -101;
constexpr int GRID_NM_CLICK = -2;

// The colour that means "the grid's own choice".
constexpr COLORREF CLR_DEFAULT_GRID = 0xFF000000;

struct NM_GRIDVIEW {
  NMHDR hdr;
  int iRow;
  int iColumn;
};

struct GV_ITEM {
  int row = 0, col = 0;
  UINT mask = 0;
  UINT nState = 0;
  UINT nFormat = 0;
  COLORREF crBkClr = CLR_DEFAULT_GRID, crFgClr = CLR_DEFAULT_GRID;
  LPARAM lParam = 0;
  LOGFONTW lfFont{};
  std::u16string strText, strOtherText;
};

struct grid_cell_id {
  int row = -1, col = -1;
  bool valid() const { return row >= 0 && col >= 0; }
  bool operator==(const grid_cell_id&) const = default;
};

struct grid_cell {
  std::u16string text, other_text;
  UINT state = 0;
  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  COLORREF back = CLR_DEFAULT_GRID, fore = CLR_DEFAULT_GRID;
  bool has_font = false;
  LOGFONTW font{};
  LPARAM data = 0;
};

class CGridCtrl {
 public:
  CGridCtrl();
  ~CGridCtrl();
  CGridCtrl(const CGridCtrl&) = delete;
  CGridCtrl& operator=(const CGridCtrl&) = delete;

  // Makes the window (class "MFCGridCtrl") as a child of `parent`.
  BOOL Create(const RECT& rect, HWND parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
  HWND GetSafeHwnd() const { return hwnd_; }
  // The grid object of a window of the class, or null.
  static CGridCtrl* FromHandle(HWND hwnd);

  // Shape.
  BOOL DeleteAllItems();
  BOOL SetRowCount(int rows);
  BOOL SetColumnCount(int cols);
  BOOL SetFixedRowCount(int rows);
  BOOL SetFixedColumnCount(int cols);
  int GetRowCount() const { return int(rows_.size()); }
  int GetColumnCount() const { return int(widths_.size()); }
  int GetFixedRowCount() const { return fixed_rows_; }
  int GetFixedColumnCount() const { return fixed_cols_; }
  // A new row (column) before `before` (-1: at the end), its heading cell
  // (column 0 / row 0) holding the text; the index, or -1.
  int InsertRow(LPCWSTR heading, int before = -1);
  int InsertColumn(LPCWSTR heading, UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int before = -1);
  BOOL DeleteRow(int row);
  BOOL DeleteColumn(int col);

  // Cells.
  BOOL SetItem(const GV_ITEM* item);
  BOOL GetItem(GV_ITEM* item) const;
  BOOL SetItemText(int row, int col, LPCWSTR text);
  std::u16string GetItemText(int row, int col) const;
  std::u16string GetItemOtherText(int row, int col) const;
  BOOL SetItemState(int row, int col, UINT state);
  UINT GetItemState(int row, int col) const;
  BOOL SetItemData(int row, int col, LPARAM data);
  LPARAM GetItemData(int row, int col) const;
  BOOL SetItemFormat(int row, int col, UINT format);
  BOOL SetItemBkColour(int row, int col, COLORREF colour);
  BOOL SetItemFgColour(int row, int col, COLORREF colour);
  BOOL SetItemFont(int row, int col, const LOGFONTW* font);
  const grid_cell* GetCell(int row, int col) const;
  BOOL IsValid(int row, int col) const { return row >= 0 && col >= 0 && row < GetRowCount() && col < GetColumnCount(); }

  // Sizes.
  BOOL SetRowHeight(int row, int height);
  BOOL SetColumnWidth(int col, int width);
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  BOOL AutoSizeRow(int row);
  BOOL AutoSizeColumn(int col);
  void AutoSizeRows();
  void AutoSizeColumns();
  void AutoSize();
  // Stretches the rows (columns) so that together they fill the window;
  // fixed ones too when asked.
  void ExpandRowsToFit(BOOL expand_fixed = TRUE);
  void ExpandColumnsToFit(BOOL expand_fixed = TRUE);

  // Look and switches.
  void SetGridLines(int lines) { grid_lines_ = lines; invalidate(); }
  int GetGridLines() const { return grid_lines_; }
  void SetGridBkColor(COLORREF c) { grid_back_ = c; invalidate(); }
  COLORREF GetGridBkColor() const { return grid_back_; }
  void SetColumnResize(BOOL on) { column_resize_ = on; }
  void SetRowResize(BOOL on) { row_resize_ = on; }
  void EnableDragAndDrop(BOOL on) { drag_drop_ = on; }
  void SetListMode(BOOL on) { list_mode_ = on; }
  void SetHeaderSort(BOOL on) { header_sort_ = on; }
  void EnableSelection(BOOL on);
  void SetEditable(BOOL on) { editable_ = on; }
  void EnablePrintAsShown(BOOL on) { print_as_shown_ = on; }
  BOOL GetColumnResize() const { return column_resize_; }
  BOOL GetRowResize() const { return row_resize_; }
  BOOL GetDragAndDrop() const { return drag_drop_; }
  BOOL GetListMode() const { return list_mode_; }
  BOOL GetHeaderSort() const { return header_sort_; }
  BOOL IsSelectable() const { return selection_; }
  BOOL GetPrintAsShown() const { return print_as_shown_; }

  // Redraw.
  void SetRedraw(BOOL allow, BOOL reset_scrollbars = FALSE);
  BOOL RedrawRow(int row);
  BOOL RedrawColumn(int col);
  BOOL RedrawCell(int row, int col);

  // Focus and selection.
  grid_cell_id GetFocusCell() const { return focus_; }
  BOOL SetFocusCell(int row, int col);
  BOOL SetSelectedRange(int min_row, int min_col, int max_row, int max_col);
  void ResetSelectedRange();
  BOOL IsCellSelected(int row, int col) const;
  // Scrolls so the cell is in view.
  void EnsureVisible(int row, int col);
  // The first scrollable row and column in view.
  int GetTopRow() const { return fixed_rows_ + v_pos_; }
  int GetLeftColumn() const { return fixed_cols_ + h_pos_; }
  // The cell's rectangle in client coordinates (false when not in view).
  BOOL GetCellRect(int row, int col, RECT* rect) const;
  grid_cell_id GetCellFromPt(POINT client) const;

  // Editing.
  BOOL EditCell(int row, int col, char16_t first_char = 0);
  BOOL IsEditing() const { return editor_ != nullptr; }
  HWND GetEditor() const { return editor_; }
  void EndEditing(BOOL commit);

  // Outputs. The file is narrow text (code page 1252), cells joined by the
  // separator, each row ending in CR LF; with `quote`, fields holding the
  // separator, a quote or a line end are quoted with their quotes doubled.
  BOOL Save(const std::string& native_path, char16_t separator = u',', BOOL quote = FALSE) const;
  std::string SaveText(char16_t separator = u',', BOOL quote = FALSE) const;
  // The clipboard block: cells joined by tabs, rows by CR LF, code page
  // 1252, a closing zero byte.
  std::string CopyText() const;
  BOOL CopyAll();

  // Printing: pages of whole rows (fixed rows repeated on each), columns
  // cut to the page width. OnBeginPrinting answers the page count.
  int OnBeginPrinting(HDC dc, const RECT& page);
  void OnPrint(HDC dc, int page, const RECT& area);
  void OnEndPrinting(HDC dc);
  // The whole grid through the print dialog: FALSE when cancelled or when
  // the job fails. The job is named `app_title`, else after the first
  // parent window with a title.
  BOOL Print(const std::u16string& app_title = u"");
  std::u16string PrintJobName(const std::u16string& app_title) const;

  // Drawing into any context: the cells in view at (0, 0).
  void Draw(HDC dc);

 private:
  friend LRESULT grid_window_proc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT grid_editor_proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT notify(int code, int row, int col);
  void invalidate();
  void update_scroll_bars();
  void on_scroll(int bar, WORD code);
  void on_key(UINT vk);
  void move_focus(int row, int col);
  void clamp_positions();
  int visible_rows(int from_pos) const;
  int visible_cols(int from_pos) const;
  int client_width() const;
  int client_height() const;
  SIZE text_extent(HDC dc, const grid_cell& c) const;
  void draw_cell(HDC dc, int row, int col, const RECT& r, bool printing) const;
  void draw_range(HDC dc, const std::vector<int>& rows, const std::vector<int>& cols, int x0, int y0,
                  bool printing) const;
  HFONT font_for(const grid_cell& c, HFONT fallback) const;

  HWND hwnd_{};
  HWND editor_{};
  LONG_PTR editor_proc_ = 0;
  grid_cell_id editing_;
  std::vector<std::vector<grid_cell>> rows_;
  std::vector<int> heights_, widths_;
  int fixed_rows_ = 0, fixed_cols_ = 0;
  int default_height_ = 20, default_width_ = 64;
  int v_pos_ = 0, h_pos_ = 0;  // scroll positions in rows and columns
  int grid_lines_ = GVL_BOTH;
  COLORREF grid_back_ = RGB(128, 128, 128);
  BOOL column_resize_ = TRUE, row_resize_ = TRUE, drag_drop_ = FALSE, list_mode_ = FALSE, header_sort_ = FALSE,
       selection_ = TRUE, editable_ = TRUE, print_as_shown_ = FALSE;
  bool redraw_ = true;
  grid_cell_id focus_;
  grid_cell_id sel_min_, sel_max_;
  HFONT font_{};
  // Extents measured for sizing, by font, format and text: a table refilled
  // at every step of a run sizes the same texts again and again.
  mutable std::unordered_map<std::u16string, SIZE> extents_;
  // Printing.
  int print_rows_per_page_first_ = 0;
  std::vector<int> page_starts_;
};

void plat_register_grid_class();

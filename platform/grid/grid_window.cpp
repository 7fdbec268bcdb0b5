// The grid's window: its class, messages, mouse and keys, and in-place
// editing through a child edit control.
#include <mutex>

#include "platform/grid/grid_ctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/window/classes.h"

namespace {

constexpr char16_t grid_class[] = u"MFCGridCtrl";
constexpr int editor_id = 1;

}  // namespace

// Ties a window to its CGridCtrl. WM_NCCREATE stores the object's pointer in the first extra slot
// and an ownership flag in the second, and WM_NCDESTROY undoes the tie.
LRESULT grid_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CGridCtrl* grid = CGridCtrl::FromHandle(hwnd);
  if (message == WM_NCCREATE) {
    const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // Create passes its own object as the creation parameter; a null one means the window was not
    // made through Create.
    grid = static_cast<CGridCtrl*>(cs->lpCreateParams);
    // A window made by class name alone owns a grid object of its own.
    const bool owned = grid == nullptr;
    if (owned) grid = new CGridCtrl;
    grid->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(grid));
    SetWindowLongPtrW(hwnd, int(sizeof(void*)), owned ? 1 : 0);
  }
  // No grid is found before WM_NCCREATE, nor once the destructor has cleared the slot.
  if (!grid) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    const bool owned = GetWindowLongPtrW(hwnd, int(sizeof(void*))) != 0;
    SetWindowLongPtrW(hwnd, 0, 0);
    // With hwnd_ cleared before the delete, the destructor sees no window and does not destroy
    // this one a second time.
    grid->hwnd_ = HWND{};
    grid->editor_ = HWND{};
    if (owned) delete grid;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return grid->on_message(message, wparam, lparam);
}

// The editor's own keys: Enter and Tab keep the text, Esc drops it.
LRESULT grid_editor_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND owner = GetParent(hwnd);
  CGridCtrl* grid = CGridCtrl::FromHandle(owner);
  const WNDPROC base = grid ? reinterpret_cast<WNDPROC>(grid->editor_proc_) : nullptr;
  if (!grid || !base) return DefWindowProcW(hwnd, message, wparam, lparam);
  // Claims all keys, so that a dialog does not take Enter, Esc or Tab before the editor sees them.
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && (wparam == VK_RETURN || wparam == VK_ESCAPE || wparam == VK_TAB)) {
    // EndEditing destroys this edit control, so the message must not be passed on to it
    // afterwards.
    grid->EndEditing(wparam != VK_ESCAPE);
    return 0;
  }
  // The same key presses also arrive as characters, which must not reach the edit control as
  // typing.
  if (message == WM_CHAR && (wparam == u'\r' || wparam == 27 || wparam == u'\t')) return 0;
  // Losing the focus keeps the text. EndEditing clears editor_ before it destroys the control, so
  // the focus loss caused by that fails this test and does not end the edit twice. The control
  // handles the message first, while it still exists.
  if (message == WM_KILLFOCUS && grid->editor_ == hwnd) {
    const LRESULT r = CallWindowProcW(base, hwnd, message, wparam, lparam);
    grid->EndEditing(TRUE);
    return r;
  }
  return CallWindowProcW(base, hwnd, message, wparam, lparam);
}

void plat_register_grid_class() {
  static std::once_flag once;
  // The constructor calls this for each grid, but the class is registered once.
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive, and a double click could not open the
    // editor.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = grid_window_proc;
    // Room for two slots: the grid's pointer and the flag saying that the window owns it.
    wc.cbWndExtra = int(2 * sizeof(void*));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = grid_class;
    plat_register_builtin_class(wc);
  });
}

CGridCtrl::CGridCtrl() { plat_register_grid_class(); }

CGridCtrl::~CGridCtrl() {
  if (hwnd_) {
    HWND h = hwnd_;
    // Clearing the slot first keeps the messages sent by DestroyWindow away from this
    // half-destroyed object, and keeps WM_NCDESTROY from deleting it again.
    SetWindowLongPtrW(h, 0, 0);
    hwnd_ = HWND{};
    DestroyWindow(h);
  }
}

CGridCtrl* CGridCtrl::FromHandle(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  WCHAR name[32] = {};
  GetClassNameW(hwnd, name, 32);
  // The class is checked before the slot is read, because another class's window may keep
  // something else there, or have no extra bytes at all.
  if (std::u16string(name) != grid_class) return nullptr;
  return reinterpret_cast<CGridCtrl*>(GetWindowLongPtrW(hwnd, 0));
}

BOOL CGridCtrl::Create(const RECT& r, HWND parent, UINT id, DWORD style) {
  if (hwnd_) return FALSE;
  // hwnd_ is set by grid_window_proc during this call, when WM_NCCREATE arrives, not from the
  // returned handle.
  HWND h = CreateWindowExW(0, grid_class, nullptr, style | WS_CHILD | WS_HSCROLL | WS_VSCROLL, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, reinterpret_cast<HMENU>(uintptr_t(id)),
                           nullptr, this);
  if (!h) return FALSE;
  update_scroll_bars();
  return TRUE;
}

void CGridCtrl::invalidate() {
  if (hwnd_ && redraw_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// While redraw_ is off, invalidate and RedrawCell do nothing. Turning it on brings the scroll bars
// up to date and repaints the whole grid, which covers the changes made meanwhile.
void CGridCtrl::SetRedraw(BOOL allow, BOOL reset_scrollbars) {
  redraw_ = allow;
  if (!allow) return;
  if (reset_scrollbars) v_pos_ = h_pos_ = 0;
  update_scroll_bars();
  invalidate();
}

BOOL CGridCtrl::RedrawCell(int row, int col) {
  RECT r;
  if (!hwnd_ || !redraw_ || !GetCellRect(row, col, &r)) return FALSE;
  InvalidateRect(hwnd_, &r, FALSE);
  return TRUE;
}

// The result says only whether the row exists; the answers of the single RedrawCell calls are
// dropped.
BOOL CGridCtrl::RedrawRow(int row) {
  if (row < 0 || row >= GetRowCount()) return FALSE;
  for (int c = 0; c < GetColumnCount(); ++c) RedrawCell(row, c);
  return TRUE;
}

BOOL CGridCtrl::RedrawColumn(int col) {
  if (col < 0 || col >= GetColumnCount()) return FALSE;
  for (int r = 0; r < GetRowCount(); ++r) RedrawCell(r, col);
  return TRUE;
}

// Sends the notification and waits for the parent's answer, or gives 0 without a window or parent.
// The handler may change or even destroy the grid, so callers check again before they use a cell.
LRESULT CGridCtrl::notify(int code, int row, int col) {
  if (!hwnd_) return 0;
  HWND parent = GetParent(hwnd_);
  if (!parent) return 0;
  NM_GRIDVIEW nm{};
  nm.hdr.hwndFrom = hwnd_;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(hwnd_));
  nm.hdr.code = UINT(code);
  nm.iRow = row;
  nm.iColumn = col;
  return SendMessageW(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
}

BOOL CGridCtrl::EditCell(int row, int col, char16_t first_char) {
  if (!hwnd_ || !editable_ || !IsValid(row, col) || row < fixed_rows_ || col < fixed_cols_) return FALSE;
  // editor_ and editing_ describe a single edit, so one still open is committed before another
  // starts.
  EndEditing(TRUE);
  // Read-only cells never edit; whether a cell may be edited otherwise is
  // the parent's answer.
  if (rows_[size_t(row)][size_t(col)].state & GVIS_READONLY) return FALSE;
  // The cell is scrolled into view before its rectangle is asked for, since the editor is placed
  // there.
  EnsureVisible(row, col);
  // The handle is kept in a local so that it can be tested after the parent's handler without
  // touching members of a grid that may be gone.
  HWND self = hwnd_;
  if (notify(GVN_BEGINLABELEDIT, row, col) != 0 || !IsWindow(self)) return FALSE;
  RECT r;
  if (!GetCellRect(row, col, &r)) return FALSE;
  // A typed character replaces the text and the caret goes behind it. Without one the old text is
  // shown fully selected, so the first key typed overwrites it.
  const std::u16string text = first_char ? std::u16string(1, first_char) : rows_[size_t(row)][size_t(col)].text;
  editor_ = CreateWindowExW(0, u"Edit", text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, hwnd_, reinterpret_cast<HMENU>(uintptr_t(editor_id)),
                            nullptr, nullptr);
  if (!editor_) return FALSE;
  editing_ = grid_cell_id{row, col};
  if (font_) SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
  // The edit control's own procedure is kept for grid_editor_proc, which passes on what it does
  // not handle.
  editor_proc_ = SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(grid_editor_proc));
  SetFocus(editor_);
  if (first_char) SendMessageW(editor_, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
  else SendMessageW(editor_, EM_SETSEL, 0, -1);
  return TRUE;
}

void CGridCtrl::EndEditing(BOOL commit) {
  if (!editor_) return;
  HWND editor = editor_;
  // Cleared before the control is destroyed: the messages this causes can lead back here, and that
  // second call then returns at once.
  editor_ = HWND{};
  const grid_cell_id cell = editing_;
  editing_ = grid_cell_id{};
  const int n = GetWindowTextLengthW(editor);
  // GetWindowTextW also writes a closing zero, so the buffer is one longer than the text and is
  // cut back afterwards.
  std::u16string text(size_t(n) + 1, u'\0');
  GetWindowTextW(editor, text.data(), n + 1);
  text.resize(size_t(n));
  // Must be read before the control goes. The grid takes the focus back only if the editor had it,
  // so a click into another window keeps the focus there.
  const bool had_focus = GetFocus() == editor;
  DestroyWindow(editor);
  if (had_focus && hwnd_) SetFocus(hwnd_);
  if (!commit || !IsValid(cell.row, cell.col)) return;
  grid_cell& c = rows_[size_t(cell.row)][size_t(cell.col)];
  const std::u16string old = c.text;
  // The new text is stored before the parent is told, so its handler can read it from the cell; a
  // non-zero answer puts the old text back.
  c.text = text;
  HWND self = hwnd_;
  // The cell is looked up afresh, because the handler may have changed the number of rows or
  // columns.
  if (notify(GVN_ENDLABELEDIT, cell.row, cell.col) != 0 && IsWindow(self) && IsValid(cell.row, cell.col))
    rows_[size_t(cell.row)][size_t(cell.col)].text = old;
  invalidate();
}

LRESULT CGridCtrl::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Draw(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    // Draw fills the whole client area itself; reporting the background as erased avoids a flash
    // before it.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      update_scroll_bars();
      invalidate();
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      extents_.clear();
      if (lparam) invalidate();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL: on_scroll(SB_VERT, LOWORD(wparam)); return 0;
    case WM_HSCROLL: on_scroll(SB_HORZ, LOWORD(wparam)); return 0;
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
      // Each notch scrolls three lines: a delta of -240 makes -2 notches and so six steps down.
      for (int i = 0; i < 3 * (notches < 0 ? -notches : notches); ++i) on_scroll(SB_VERT, notches < 0 ? SB_LINEDOWN : SB_LINEUP);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      const grid_cell_id id = GetCellFromPt(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      // A click on a fixed cell or outside the cells leaves the focus where it is, but the parent
      // is still notified.
      if (id.valid() && id.row >= fixed_rows_ && id.col >= fixed_cols_) move_focus(id.row, id.col);
      notify(GRID_NM_CLICK, id.row, id.col);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const grid_cell_id id = GetCellFromPt(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (id.valid()) EditCell(id.row, id.col);
      return 0;
    }
    case WM_KEYDOWN: on_key(UINT(wparam)); return 0;
    case WM_CHAR:
      // Tab moves nothing in the grid: its parent's (a dialog takes it
      // before it gets here; a screen control walks its Tab order).
      if (wparam == u'\t') {
        HWND parent = GetParent(hwnd_);
        return parent ? SendMessageW(parent, WM_CHAR, wparam, lparam) : 0;
      }
      // Control characters and Delete (0x7F) start no edit; other characters open the focus cell
      // with that character as its first text.
      if (focus_.valid() && wparam >= 0x20 && wparam != 0x7F) EditCell(focus_.row, focus_.col, char16_t(wparam));
      return 0;
    default: return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

// The subscripted value editor (see subscript_dialog.h).
#include "ui/controls/editor_dialogs/subscript_dialog.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/grid/grid_ctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/icons.h"
#include "ui/controls/control.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"
#include "ui/core/delvo_resources.h"
#include "ui/core/parameters.h"

namespace {

constexpr float kNA = -1.298074e33f;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 145;
// The frame being sized by the user (lParam: its rectangle, changed in place).
constexpr UINT kWmSizing = 0x0214;

using subscript_table = std::map<uint32_t, tagSUBSCRIPT>;

// The project's subscript table (CommandProc 103/3), or null.
const subscript_table* SubscriptTable() {
  // Stays null if the command does not fill it in. An empty table is treated like a missing one,
  // so callers need a single test. The table belongs to the project and is not freed here.
  const subscript_table* table = nullptr;
  ControlServices().CommandProc(103, 3, &table);
  return table && !table->empty() ? table : nullptr;
}

// A cell's text as a number; a text that is not one is 0.
double ParseNumber(const CString& text) {
  // strtod takes the longest numeric start, so "12abc" gives 12 and "abc" gives 0. It also accepts
  // "inf" and "nan", which WriteCells has to filter out.
  const std::string narrow = text.ToUtf8();
  char* end = nullptr;
  const double value = std::strtod(narrow.c_str(), &end);
  return end == narrow.c_str() ? 0.0 : value;
}

}  // namespace

CSubscriptDlg::CSubscriptDlg(const CString& text, CControl* button, CWnd* parent)
    : CDialog(IDD, parent), m_strVariable(text), m_pButton(button) {
  // "<width,height>" or "<width,height,format>" after the variable.
  const int n = text.GetLength();
  const int open = text.ReverseFind(u'<');
  if (n > 0 && text[n - 1] == u'>' && open >= 0) {
    // The length leaves out both angle brackets. For "Cost[A,B]<400,300,%.2f>" `open` is 9 and the
    // inner text is "400,300,%.2f", giving width 400, height 300 and format "%.2f"; the variable
    // becomes "Cost[A,B]".
    const CString inner = text.Mid(open + 1, n - open - 2);
    m_strVariable = text.Left(open);
    const int first = inner.Find(u',');
    // A suffix without a comma gives no size.
    if (first >= 0) {
      const int second = inner.Find(u',', first + 1);
      // atoi gives 0 for text that is no number, and OnInitDialog takes a size of 0 or less as
      // "keep the template's".
      m_nDialogWidth = std::atoi(inner.Left(first).ToUtf8().c_str());
      const CString height = second >= 0 ? inner.Mid(first + 1, second - first - 1) : inner.Mid(first + 1);
      m_nDialogHeight = std::atoi(height.ToUtf8().c_str());
      if (second >= 0) {
        // Only a pattern with one floating conversion is used.
        const CString format = inner.Mid(second + 1);
        CString probe;
        if (probe.FormatNumber(format.GetString(), 1.0)) m_strFormat = format;
      }
    }
  }
}

// Defined here, where the grid's full type is known, because destroying m_grid deletes the grid it
// owns.
CSubscriptDlg::~CSubscriptDlg() = default;

// Fills two arrays in step: names[i] is what the model is asked for, shown[i] what the user reads.
// Both hold at least one entry on return, since a subscript with no matching range stands for
// itself as a single element. FillCombinations relies on that when it indexes the first element of
// each list.
void CSubscriptDlg::Elements(const CString& range, CStringArray* names, CStringArray* shown) const {
  names->RemoveAll();
  shown->RemoveAll();
  // The table is fetched anew for each call instead of keeping its pointer. m_bHasTable must be
  // set first, or every range would look like a single element. Elements come in the order of the
  // map's keys.
  if (const subscript_table* table = m_bHasTable ? SubscriptTable() : nullptr)
    for (const auto& [key, entry] : *table)
      if (entry.strRange.CompareNoCase(range) == 0) names->Add(entry.strElement);
  if (names->IsEmpty()) names->Add(range);
  for (INT_PTR i = 0; i < names->GetSize(); ++i) {
    CString mapped;
    shown->Add(MapSubscriptTextWithActions((*names)[i], &mapped) == 1 ? mapped : (*names)[i]);
  }
}

void CSubscriptDlg::FillCombinations() {
  CWnd* box = GetDlgItem(IDC_COMBINATION);
  m_arrCombinations.RemoveAll();
  // The last two subscripts become the grid's columns and rows, so only those before them are
  // combined. The caller makes sure there are at least three.
  const INT_PTR leading = m_arrSubscripts.GetSize() - 2;
  std::vector<std::vector<CString>> names, shown;
  for (INT_PTR i = 0; i < leading; ++i) {
    CStringArray n, sh;
    Elements(m_arrSubscripts[i], &n, &sh);
    names.emplace_back(n.GetData(), n.GetData() + n.GetSize());
    shown.emplace_back(sh.GetData(), sh.GetData() + sh.GetSize());
  }
  // Every combination, the first subscript varying slowest.
  std::vector<size_t> at(names.size(), 0);
  for (;;) {
    CString reference, label;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) {
        reference += u",";
        label += u",";
      }
      // The reference names the model's own elements; the box shows them
      // as mapped for display.
      reference += names[i][at[i]];
      label += shown[i][at[i]];
    }
    // The reference and its label are added at the same position. OnCombinationChanged uses the
    // box's index to look up this array, so the box must keep the order of insertion and not sort.
    m_arrCombinations.Add(reference);
    if (box) box->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.GetString()));
    // Counts like an odometer: the last index goes up, and one that runs out returns to 0 and
    // carries to its left. With 2 and 3 elements the order is 0,0 0,1 0,2 1,0 1,1 1,2; then the
    // carry passes the first index, i becomes -1 and the loop ends.
    ptrdiff_t i = ptrdiff_t(names.size()) - 1;
    while (i >= 0 && ++at[size_t(i)] >= names[size_t(i)].size()) at[size_t(i--)] = 0;
    if (i < 0) break;
  }
  m_nCombination = 0;
  if (box) box->SendMessage(CB_SETCURSEL, 0);
}

// Builds the grid first, then splits the variable into subscripts and fills headings and cells.
// The early returns leave a grid without elements, for which CellReference gives no name.
BOOL CSubscriptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_grid = std::make_unique<CGridCtrl>();
  m_grid->Create(CRect(10, 10, 570, 155), GetSafeHwnd(), IDC_GRID, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
  CRect client;
  GetClientRect(&client);
  // The starting point for OnSize, which ignores size messages while this is still 0 by 0. It must
  // be set before the dialog is resized below, so that the controls follow that change.
  m_clientSize = CSize(client.Width(), client.Height());
  if (HICON icon = ::LoadIconW(DelvoResourceModule(), MAKEINTRESOURCEW(IDI_ICON))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  CWnd* box = GetDlgItem(IDC_COMBINATION);
  if (m_strVariable.IsEmpty()) {
    if (box) box->ShowWindow(SW_HIDE);
    return TRUE;
  }
  SetWindowText(m_strVariable.GetString());
  const int bracket = m_strVariable.Find(u'[');
  if (bracket >= 0) {
    CString piece;
    const CString rest = m_strVariable.Mid(bracket + 1);
    // Runs one step past the end so that the last piece is also stored when the closing bracket is
    // missing. "Cost[ A, B ]" gives "A" and "B"; empty pieces are dropped.
    for (int i = 0; i <= rest.GetLength(); ++i) {
      const bool cut = i == rest.GetLength() || rest[i] == u',' || rest[i] == u']';
      if (!cut) {
        piece += rest[i];
        continue;
      }
      piece.Trim();
      if (!piece.IsEmpty()) m_arrSubscripts.Add(piece);
      piece.Empty();
    }
  }
  if (m_arrSubscripts.IsEmpty()) {
    if (box) box->ShowWindow(SW_HIDE);
    return TRUE;
  }
  // Set before the first use of Elements, which reads it.
  m_bHasTable = SubscriptTable() != nullptr;
  const INT_PTR count = m_arrSubscripts.GetSize();
  if (count < 3) {
    if (box) box->ShowWindow(SW_HIDE);
  } else {
    if (!m_bHasTable) return TRUE;
    FillCombinations();
  }
  m_grid->SetEditable(TRUE);
  CStringArray row_shown, col_shown;
  // The last subscript runs down the rows and the one before it across the columns: for
  // "Cost[Site,Month]" the months are rows and the sites columns.
  Elements(m_arrSubscripts[count - 1], &m_rowElements, &row_shown);
  if (count >= 2) {
    Elements(m_arrSubscripts[count - 2], &m_colElements, &col_shown);
  } else {
    // With one subscript its own text heads the single value column; CellReference leaves the
    // column out of the name in that case.
    m_colElements.RemoveAll();
    m_colElements.Add(m_arrSubscripts[0]);
    col_shown.Add(m_arrSubscripts[0]);
  }
  // Row 0 and column 0 hold the headings, so element i sits at grid position i + 1; CellReference
  // subtracts the 1 again.
  m_grid->SetRowCount(int(m_rowElements.GetSize()) + 1);
  m_grid->SetColumnCount(int(m_colElements.GetSize()) + 1);
  m_grid->SetFixedRowCount(1);
  m_grid->SetFixedColumnCount(1);
  for (INT_PTR r = 0; r < row_shown.GetSize(); ++r) m_grid->SetItemText(int(r) + 1, 0, row_shown[r].GetString());
  for (INT_PTR c = 0; c < col_shown.GetSize(); ++c) m_grid->SetItemText(0, int(c) + 1, col_shown[c].GetString());
  ReadCells();
  // Without the combination box the grid takes over its space, growing from 145 to 165 high.
  if (count < 3) {
    CRect r(10, 10, 570, 175);
    ::MoveWindow(m_grid->GetSafeHwnd(), r.left, r.top, r.Width(), r.Height(), TRUE);
  }
  m_grid->AutoSizeColumns();
  // Either size may be given alone; the other keeps the window's present value. The resize comes
  // after the grid is placed, so OnSize stretches the grid by the difference.
  if (m_nDialogWidth > 0 || m_nDialogHeight > 0) {
    CRect window;
    GetWindowRect(&window);
    MoveWindow(0, 0, m_nDialogWidth > 0 ? m_nDialogWidth : window.Width(),
               m_nDialogHeight > 0 ? m_nDialogHeight : window.Height(), TRUE);
    CenterWindow();
  }
  return TRUE;
}

// Puts the subscripts back in the variable's own order: combination, column, row. Combination "A",
// column "B" and row "C" of Cost give "Cost[A,B,C]". A heading or a position outside the elements
// gives an empty string. The combination comes from m_nCombination, so the result changes with the
// box.
CString CSubscriptDlg::CellReference(int row, int col) const {
  const CString name = m_strVariable.Left(m_strVariable.Find(u'['));
  const INT_PTR count = m_arrSubscripts.GetSize();
  if (row < 1 || row > m_rowElements.GetSize() || col < 1 || col > m_colElements.GetSize()) return CString();
  const CString& R = m_rowElements[row - 1];
  const CString& C = m_colElements[col - 1];
  if (count == 1) return name + u"[" + R + u"]";
  if (count == 2) return name + u"[" + C + u"," + R + u"]";
  const CString K = m_nCombination >= 0 && m_nCombination < m_arrCombinations.GetSize()
                        ? m_arrCombinations[m_nCombination]
                        : CString();
  return name + u"[" + K + u"," + C + u"," + R + u"]";
}

void CSubscriptDlg::ReadCells() {
  if (!m_grid) return;
  const int rows = m_grid->GetRowCount(), cols = m_grid->GetColumnCount();
  // Sized like the whole grid, headings included, so that grid positions index it directly.
  m_shown.assign(size_t(std::max(rows, 0)), std::vector<CString>(size_t(std::max(cols, 0))));
  for (int r = 1; r < rows; ++r)
    for (int c = 1; c < cols; ++c) {
      float value = 0.0f;
      ControlServices().GetValue(ExpandStringVariables(CellReference(r, c)), &value);
      CString text;
      text.FormatNumber(m_strFormat.GetString(), double(value));
      m_grid->SetItemText(r, c, text.GetString());
      // WriteCells compares against this text. With format "%.2f" a value of 1.23456 shows as
      // "1.23"; left untouched, it keeps its full precision in the model.
      m_shown[size_t(r)][size_t(c)] = text;
    }
  ::InvalidateRect(m_grid->GetSafeHwnd(), nullptr, TRUE);
}

// Sends the changed cells to the model and returns how many were set. It must run while
// m_nCombination still names the combination on screen.
int CSubscriptDlg::WriteCells() {
  if (!m_grid) return 0;
  // Takes over the text of a cell still being edited; otherwise that last entry would be missed.
  if (m_grid->IsEditing()) m_grid->EndEditing(TRUE);
  int written = 0;
  const int rows = m_grid->GetRowCount(), cols = m_grid->GetColumnCount();
  for (int r = 1; r < rows; ++r)
    for (int c = 1; c < cols; ++c) {
      const CString text(m_grid->GetItemText(r, c).c_str());
      // A cell left as it was shown is not set again: its text is the
      // value rounded to the display format.
      if (size_t(r) < m_shown.size() && size_t(c) < m_shown[size_t(r)].size() && text == m_shown[size_t(r)][size_t(c)])
        continue;
      const float value = float(ParseNumber(text));
      m_shown[size_t(r)][size_t(c)] = text;
      // Rejects "inf" and "nan" as well as numbers too large for a float, such as 1e39. A cleared
      // cell parses as 0 and is written as 0.
      if (value == kNA || !std::isfinite(value)) continue;
      ControlServices().SetValueAndLog(ExpandStringVariables(CellReference(r, c)), value, FALSE);
      ++written;
    }
  // The other controls are told once after the whole pass, not for each cell, and only when a
  // value was set and the button asks for it.
  if (written && m_pButton && m_pButton->m_prop.bUpdateOthers)
    NotifyAllControls(m_pButton, NOTIFY_VALUE_CHANGED, 0, nullptr, nullptr);
  return written;
}

void CSubscriptDlg::OnCombinationChanged() {
  CWnd* box = GetDlgItem(IDC_COMBINATION);
  if (!box) return;
  const int selected = int(box->SendMessage(CB_GETCURSEL));
  // Choosing the same combination again does nothing, so pending edits stay in the grid.
  if (selected < 0 || selected == m_nCombination) return;
  // Written before the index changes, because CellReference would otherwise put these edits under
  // the new combination. ReadCells then replaces both the cells and the texts they are compared
  // with.
  WriteCells();
  m_nCombination = selected;
  ReadCells();
}

// Writes only the combination on screen; those left earlier were written when the box changed.
void CSubscriptDlg::OnOK() {
  WriteCells();
  EndDialog(IDOK);
}

// Moves the right and bottom edges whichever edge is dragged: with left 100 and right 250, right
// becomes 300.
void CSubscriptDlg::OnSizing(RECT* rect) {
  if (rect->right - rect->left < kMinWidth) rect->right = rect->left + kMinWidth;
  if (rect->bottom - rect->top < kMinHeight) rect->bottom = rect->top + kMinHeight;
}

void CSubscriptDlg::OnSize(int width, int height) {
  if (m_clientSize.cx == 0 && m_clientSize.cy == 0) return;
  // The change since the last size, not since the start. A client width going from 600 to 650
  // makes the grid 50 wider and moves the OK button 50 to the right.
  const int dx = width - m_clientSize.cx, dy = height - m_clientSize.cy;
  m_clientSize = CSize(width, height);
  auto shift = [&](HWND w, bool grow) {
    if (!w) return;
    RECT r;
    ::GetWindowRect(w, &r);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
    // parent's client area.
    POINT tl{r.left, r.top};
    ::ScreenToClient(GetSafeHwnd(), &tl);
    const int w0 = r.right - r.left, h0 = r.bottom - r.top;
    if (grow) ::MoveWindow(w, tl.x, tl.y, w0 + dx, h0 + dy, TRUE);
    else ::MoveWindow(w, tl.x + dx, tl.y + dy, w0, h0, TRUE);
  };
  if (m_grid) shift(m_grid->GetSafeHwnd(), true);
  for (int id : {int(IDOK), IDC_SIZE_GRIP, IDC_COMBINATION}) {
    CWnd* item = GetDlgItem(id);
    // The combination box is moved only while it is in use; the other two items always follow the
    // corner.
    if (item && (id != IDC_COMBINATION || item->IsWindowVisible())) shift(item->GetSafeHwnd(), false);
  }
  Invalidate(TRUE);
}

LRESULT CSubscriptDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kWmSizing:
      OnSizing(reinterpret_cast<RECT*>(lparam));
      // TRUE tells Windows that the rectangle was handled, so the changed edges take effect.
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = kMinWidth;
      info->ptMinTrackSize.y = kMinHeight;
      return 0;
    }
    case WM_SIZE: {
      // The base class handles the new size first; the controls are then moved to fit it.
      const LRESULT result = CDialog::WindowProc(message, wparam, lparam);
      OnSize(LOWORD(lparam), HIWORD(lparam));
      return result;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDC_COMBINATION && HIWORD(wparam) == CBN_SELCHANGE) {
        OnCombinationChanged();
        return 0;
      }
      break;
    case WM_DESTROY:
      // Destroys the grid's window while the dialog's own still exists; the grid object itself
      // lives on until the dialog object is destroyed.
      if (m_grid && m_grid->GetSafeHwnd()) ::DestroyWindow(m_grid->GetSafeHwnd());
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wparam, lparam);
}

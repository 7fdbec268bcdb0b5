/*
 * Edits a list of text entries through a grid, where row 0 holds the headings and row n shows
 * entry n - 1. That pairing carries the whole page: adding or deleting must change m_entries and
 * the grid together, and EntryOfRow is the one place that turns a row into an entry. OnCommand
 * serves the buttons and the alignment list, acting on the focused row, while OnNotify takes over
 * what is typed into a cell. The owner puts copies into m_entries before the sheet runs and reads
 * them back from there.
 */
#include "anim/kinds/jump_text_page.h"

#include <cmath>
#include <cstdlib>

#include "anim/animkit_app.h"
#include "common/colour_dialogs.h"

namespace {

// The first line of a text (what a grid cell shows).
CString first_line(const CString& text) {
  // Lines are taken to end in a carriage return; a text without one is shown whole.
  const int cr = text.Find(u'\r');
  return cr < 0 ? text : text.Left(cr);
}

}  // namespace

CAnimTextPage::CAnimTextPage() : CAnimPage(IDD_TEXT_RANGES) {}

// Entries still in the list belong to the page. The button pictures are freed here too, as
// BM_SETIMAGE leaves them with the sender.
CAnimTextPage::~CAnimTextPage() {
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete m_entries[i];
  for (HBITMAP b : m_buttons)
    if (b) DeleteObject(b);
}

// The heading row, a negative row and a row past the last entry all give null, so callers can pass
// a focus row unchecked.
CJumpText* CAnimTextPage::EntryOfRow(int row) const {
  return row >= 1 && row <= m_entries.GetSize() ? m_entries[row - 1] : nullptr;
}

void CAnimTextPage::FillRow(int row) {
  const CJumpText* e = EntryOfRow(row);
  if (!e) return;
  CString heading, low, high;
  heading.Format(u"Range %d", row);
  low.Format(u"%.3f", e->m_dMin);
  high.Format(u"%.3f", e->m_dMax);
  m_grid.SetItemText(row, 0, heading);
  m_grid.SetItemText(row, 1, first_line(e->m_strText));
  m_grid.SetItemText(row, 2, low);
  m_grid.SetItemText(row, 3, high);
}

// Needed after a deletion: the rows below move up but bring their old numbers with them.
void CAnimTextPage::Renumber() {
  for (int row = 1; row < m_grid.GetRowCount(); ++row) {
    CString heading;
    heading.Format(u"Range %d", row);
    m_grid.SetItemText(row, 0, heading);
  }
  m_grid.RedrawColumn(0);
}

BOOL CAnimTextPage::OnInitDialog() {
  CAnimPage::OnInitDialog();
  RECT place{};
  if (HWND frame = ::GetDlgItem(m_hWnd, IDC_TEXT_GRID)) {
    ::GetWindowRect(frame, &place);
    // The window rectangle is in screen coordinates and the grid is placed in the page's own, so
    // both corners are converted.
    POINT corners[2] = {{place.left, place.top}, {place.right, place.bottom}};
    ::MapWindowPoints(nullptr, m_hWnd, corners, 2);
    place = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    ::ShowWindow(frame, SW_HIDE);
  }
  // The hidden frame keeps its identifier, so the grid gets another: 2190 + 100 = 2290.
  m_grid.Create(place, m_hWnd, IDC_TEXT_GRID + 100);
  m_grid.SetColumnCount(4);
  // One more than the entries, for the headings: three entries make four rows.
  m_grid.SetRowCount(int(m_entries.GetSize()) + 1);
  m_grid.SetFixedRowCount(1);
  m_grid.SetFixedColumnCount(1);
  m_grid.SetItemText(0, 1, u"TEXT");
  m_grid.SetItemText(0, 2, u"MIN.");
  m_grid.SetItemText(0, 3, u"MAX.");
  m_grid.SetColumnWidth(1, 170);
  m_grid.SetColumnWidth(2, 60);
  m_grid.SetColumnWidth(3, 60);
  for (int row = 1; row <= m_entries.GetSize(); ++row) FillRow(row);
  // The four row buttons take their pictures from one strip, its grey
  // showing the button's face.
  HBITMAP strip = LoadBitmapW(AnimResourceModule(), MAKEINTRESOURCEW(IDB_TEXT_ROW_BUTTONS));
  if (strip) {
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HGDIOBJ old_from = SelectObject(from, strip);
    // Picture i starts at x = 14 * i in the strip, and belongs to the control IDC_TEXT_NEW_ROW +
    // i. The four identifiers must therefore stay consecutive and in the strip's order.
    for (int i = 0; i < 4; ++i) {
      m_buttons[i] = CreateCompatibleBitmap(screen, 14, 14);
      HGDIOBJ old_to = SelectObject(to, m_buttons[i]);
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
          const COLORREF c = GetPixel(from, i * 14 + x, y);
          SetPixel(to, x, y, c == RGB(128, 128, 128) ? GetSysColor(COLOR_BTNFACE) : c);
        }
      // The bitmap is taken out of the drawing context before the button gets it, since a bitmap
      // can be selected into only one context at a time.
      SelectObject(to, old_to);
      if (HWND button = ::GetDlgItem(m_hWnd, IDC_TEXT_NEW_ROW + i))
        ::SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_buttons[i]));
    }
    SelectObject(from, old_from);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    DeleteObject(strip);
  }
  if (HWND list = ::GetDlgItem(m_hWnd, IDC_TEXT_ALIGNMENT))
    for (int i = 0; i < 7; ++i) ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(JumpTextAlignmentName(i)));
  return TRUE;
}

// Row 0 is the headings and never an entry, which lets 0 stand for "no row" in the result.
int CAnimTextPage::FocusedRowOrSay() {
  const grid_cell_id focus = m_grid.GetFocusCell();
  if (focus.valid() && EntryOfRow(focus.row)) return focus.row;
  AfxMessageBox(u"A row must be selected first!", MB_OK);
  return 0;
}

void CAnimTextPage::ShowAlignmentOfFocus() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_TEXT_ALIGNMENT);
  const CJumpText* e = EntryOfRow(m_grid.GetFocusCell().row);
  // An index of -1 clears the list's selection when no entry has the focus. Otherwise m_nAlignment
  // serves directly as the list index, because the names were added in that order.
  if (list) ::SendMessageW(list, CB_SETCURSEL, e ? WPARAM(e->m_nAlignment) : WPARAM(-1), 0);
}

BOOL CAnimTextPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  // The page's own buttons and choices change the texts too.
  if (code != BN_CLICKED && !(id == IDC_TEXT_ALIGNMENT && code == CBN_SELCHANGE))
    return CAnimPage::OnCommand(wparam, lparam);
  AnimNoteChange(this, IsShown(), wparam);
  if (id == IDC_TEXT_ALIGNMENT && code == CBN_SELCHANGE) {
    const int row = FocusedRowOrSay();
    if (row) {
      const LRESULT chosen = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TEXT_ALIGNMENT), CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL answers -1 when nothing is chosen; that is not stored.
      if (chosen >= 0) EntryOfRow(row)->m_nAlignment = int(chosen);
    } else {
      // Refused: the list goes back to showing what it showed.
      ShowAlignmentOfFocus();
    }
    return TRUE;
  }
  // The count includes the headings, so before an addition it is also the number of the row to
  // come: with three entries it is 4, and the fourth entry goes to row 4.
  const int rows = m_grid.GetRowCount();
  const int focus = m_grid.GetFocusCell().row;
  switch (id) {
    case IDC_TEXT_NEW_ROW: {
      // The entry is added before FillRow, which looks it up by row and does nothing if it is not
      // there.
      m_entries.Add(new CJumpText);
      m_grid.SetRowCount(rows + 1);
      FillRow(rows);
      return TRUE;
    }
    // The entry leaves the array and its row leaves the grid in the same step; otherwise each
    // later row would show one entry and edit another.
    case IDC_TEXT_DELETE_ROW: {
      CJumpText* e = EntryOfRow(focus);
      if (!e) return TRUE;
      delete e;
      m_entries.RemoveAt(focus - 1);
      m_grid.DeleteRow(focus);
      Renumber();
      return TRUE;
    }
    case IDC_TEXT_PREVIOUS_ROW:
    case IDC_TEXT_NEXT_ROW: {
      const int to = id == IDC_TEXT_NEXT_ROW ? focus + 1 : focus - 1;
      // Stops at both ends: row 0 is the headings and `rows` is one past the last entry.
      if (to < 1 || to >= rows) return TRUE;
      m_grid.SetFocusCell(to, 1);
      m_grid.SetSelectedRange(to, 1, to, 3);
      ShowAlignmentOfFocus();
      return TRUE;
    }
    case IDC_TEXT_FONT: {
      const int row = FocusedRowOrSay();
      if (!row) return TRUE;
      CJumpText* e = EntryOfRow(row);
      CFontDialogEx dialog(&e->m_font, CF_SCREENFONTS | CF_EFFECTS);
      // Without this flag the dialog would ignore the font passed in and not start from the
      // entry's own.
      dialog.m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
      dialog.m_cf.rgbColors = e->m_crText;
      if (dialog.DoModal() == IDOK) {
        dialog.GetCurrentFont(&e->m_font);
        e->m_crText = dialog.GetColor();
      }
      return TRUE;
    }
    case IDC_TEXT_BACK_COLOUR: {
      const int row = FocusedRowOrSay();
      if (row) ChooseDelvoColour(this, EntryOfRow(row)->m_crBackground);
      return TRUE;
    }
    default:
      return CAnimPage::OnCommand(wparam, lparam);
  }
}

BOOL CAnimTextPage::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // The cast comes before the sender is known, so only the common header is read until the grid is
  // confirmed as the source.
  auto* header = reinterpret_cast<NM_GRIDVIEW*>(lparam);
  if (!header || header->hdr.hwndFrom != m_grid.GetSafeHwnd()) return CAnimPage::OnNotify(wparam, lparam, result);
  if (header->hdr.code == UINT(GRID_NM_CLICK) || header->hdr.code == UINT(GVN_SELCHANGED)) {
    ShowAlignmentOfFocus();
    return FALSE;
  }
  if (header->hdr.code != UINT(GVN_ENDLABELEDIT)) return CAnimPage::OnNotify(wparam, lparam, result);
  CJumpText* e = EntryOfRow(header->iRow);
  if (!e) return FALSE;
  // For the two bounds, strtod takes the leading number: "12abc" gives 12. An infinite or
  // undefined result is stored as 0.
  const CString cell(m_grid.GetItemText(header->iRow, header->iColumn).c_str());
  if (header->iColumn == 1) {
    // The cell shows only the first line, so accepting it would drop the others without notice. On
    // refusal the first line is put back, and the result of 1 reports the edit as rejected.
    if (e->m_strText.Find(u'\r') >= 0 &&
        AfxMessageBox(u"This text entry is multi-line do you wish\nto replace it with this single line entry? ",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
      m_grid.SetItemText(header->iRow, 1, first_line(e->m_strText));
      *result = 1;
      return TRUE;
    }
    e->m_strText = cell;
  } else if (header->iColumn == 2 || header->iColumn == 3) {
    // Numbers with their fractions (a text without one reads 0).
    const double v = std::strtod(cell.ToUtf8().c_str(), nullptr);
    (header->iColumn == 2 ? e->m_dMin : e->m_dMax) = std::isfinite(v) ? v : 0.0;
  }
  // The cell keeps what was typed; the form with three decimals comes from FillRow alone.
  return FALSE;
}

/*
 * Edits the project's numbered strings in a two-column grid and saves them when the dialog is
 * confirmed. OnInitDialog builds the grid and fills it from the file; after that the grid alone
 * holds the entries, so adding and deleting change nothing on disk. OnOK collects the rows again
 * and writes them. Row 0 is the heading, which is why the loops over entries start at row 1. The
 * flag m_bMarked carries the file's stored form from the read to the write.
 */
#include "prop/string_table/string_table_dlg.h"

#include "platform/framework/afx_commctrl.h"
#include "platform/win32/files.h"
#include "prop/pages/page_services.h"
#include "prop/string_table/string_table_file.h"
#include "prop/widgets/icon_button.h"
#include "prop/widgets/image_strip.h"

CDlgStringTable::CDlgStringTable() : CDialog(178, nullptr) {}
CDlgStringTable::~CDlgStringTable() = default;

INT_PTR CDlgStringTable::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

LRESULT CDlgStringTable::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Makes this module's state current for the message, so that resources are looked up here and
  // not in the host program.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    // An exception must not travel out through the system's window dispatch, so the message is
    // answered with 0 instead.
    return 0;
  }
}

BOOL CDlgStringTable::OnInitDialog() {
  CDialog::OnInitDialog();
  // The grid takes the place of its placeholder in the template.
  HWND place = ::GetDlgItem(m_hWnd, 1203);
  // Used as it is when the template has no placeholder.
  RECT r{0, 0, 100, 100};
  if (place) {
    ::GetWindowRect(place, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::DestroyWindow(place);
  }
  // The grid takes over the placeholder's ID, so the placeholder has to be destroyed first.
  m_grid.Create(r, m_hWnd, 1203);
  m_grid.SetColumnCount(2);
  m_grid.SetRowCount(1);
  m_grid.SetFixedRowCount(1);
  m_grid.SetFixedColumnCount(1);
  m_grid.SetColumnWidth(0, 40);
  m_grid.SetColumnWidth(1, 320);
  m_grid.SetItemText(0, 0, u"ID");
  m_grid.SetItemText(0, 1, u"String");
  CImageList images;
  LoadImageStrip(130, 14, RGB(255, 255, 255), 4, &images);
  m_add = std::make_unique<CIconButton>();
  m_delete = std::make_unique<CIconButton>();
  if (HWND add = ::GetDlgItem(m_hWnd, 1187)) {
    m_add->SubclassWindow(add);
    m_add->SetIcon(images.ExtractIcon(0), 14, 12);
  }
  if (HWND del = ::GetDlgItem(m_hWnd, 1186)) {
    m_delete->SubclassWindow(del);
    m_delete->SetIcon(images.ExtractIcon(1), 14, 12);
  }
  CString folder;
  PropRequest(104, 20, &folder);
  m_strFolder = folder;
  // Without a project folder there is nothing to read or save: the dialog still opens, but with
  // the grid, add and delete disabled.
  if (m_strFolder.IsEmpty()) {
    for (int id : {1187, 1186}) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    ::EnableWindow(m_grid.GetSafeHwnd(), FALSE);
    return TRUE;
  }
  std::vector<string_table_entry> entries;
  // On failure, a missing file included, the entries are empty and the grid keeps just its
  // heading.
  if (!ReadStringTable(m_strFolder + u"stringtable.txt", &entries, &m_bMarked)) {
    AfxMessageBox(u"Unable to open stringtable.txt for reading.", MB_OK);
  }
  for (const string_table_entry& e : entries) {
    const int row = m_grid.InsertRow(e.id);
    m_grid.SetItemText(row, 0, e.id);
    m_grid.SetItemText(row, 1, e.text);
    m_grid.SetItemFormat(row, 1, DT_NOPREFIX | DT_WORDBREAK);
  }
  return TRUE;
}

void CDlgStringTable::OnAdd() {
  std::vector<string_table_entry> entries;
  // The texts are left empty because the numbering looks at the IDs alone. With IDs 3 and 7 the
  // new row gets 8.
  for (int row = 1; row < m_grid.GetRowCount(); ++row)
    entries.push_back({CString(m_grid.GetItemText(row, 0).c_str()), CString()});
  // One above the highest number in the table, so that no two entries
  // share one.
  CString id;
  id.Format(u"%d", NextStringTableId(entries));
  const int row = m_grid.InsertRow(id);
  m_grid.SetItemText(row, 0, id);
  m_grid.SetItemFormat(row, 1, DT_NOPREFIX | DT_WORDBREAK);
}

void CDlgStringTable::OnDelete() {
  int selected = -1;
  for (int row = 1; row < m_grid.GetRowCount(); ++row)
    for (int col = 0; col < m_grid.GetColumnCount(); ++col)
      if (m_grid.GetItemState(row, col) & (GVIS_SELECTED | GVIS_FOCUSED)) {
        // A focused cell counts as selected, so clicking one cell is enough to choose its row.
        // Cells in two different rows cancel the deletion.
        if (selected >= 0 && selected != row) return;  // cells of several rows
        selected = row;
      }
  if (selected < 1) return;
  if (AfxMessageBox(u"Do you want to delete the selected string?", MB_YESNO) != IDYES) return;
  m_grid.DeleteRow(selected);
  ::InvalidateRect(m_grid.GetSafeHwnd(), nullptr, TRUE);
}

void CDlgStringTable::OnRemoveAll() {
  if (m_grid.GetRowCount() < 2) return;
  if (AfxMessageBox(u"Are you sure you want to\nremove all of the strings?", MB_YESNO) != IDYES) return;
  // One row remains, the heading.
  m_grid.SetRowCount(1);
}

BOOL CDlgStringTable::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
    if (id == 1187) {
      OnAdd();
      return TRUE;
    }
    if (id == 1186) {
      OnDelete();
      return TRUE;
    }
    if (id == 1204) {
      OnRemoveAll();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wparam, lparam);
}

void CDlgStringTable::OnOK() {
  CString folder;
  PropRequest(104, 20, &folder);
  // The folder is requested again here; when it is empty the dialog closes without touching a
  // file.
  if (folder.IsEmpty()) {
    EndDialog(IDOK);
    return;
  }
  const CString path = folder + u"stringtable.txt";
  std::vector<string_table_entry> entries;
  for (int row = 1; row < m_grid.GetRowCount(); ++row)
    entries.push_back({CString(m_grid.GetItemText(row, 0).c_str()), CString(m_grid.GetItemText(row, 1).c_str())});
  // An empty table is stored as no file at all, not as one with a bare "[strings]" line.
  if (entries.empty()) {
    ::DeleteFileW(path);
  } else if (!WriteStringTable(path, entries, m_bMarked)) {
    AfxMessageBox(u"Unable to open file for Writing.", MB_OK);
  }
  EndDialog(IDOK);
}

int RunStringTableEditor() {
  CDlgStringTable dialog;
  return int(dialog.DoModal());
}

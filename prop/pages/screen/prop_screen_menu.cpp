/*
 * Edits the custom menu, whose categories hold a title, items and their commands, and which lives
 * in a file of its own, not in the screen's record. Loading reads the file into m_menu and shows
 * the category m_nCategory; each edit changes m_menu and then calls Changed, which marks the menu
 * and tries to save at once. SaveIfChanged runs again on the next load, when the page is left and
 * when its window is destroyed, so a failed write gets further attempts. List box rows, items and
 * commands share one index.
 */
#include "prop/pages/screen/prop_screen_menu.h"

#include "common/screen_settings.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "prop/pages/page_services.h"
#include "prop/widgets/list_box_edit.h"

namespace {
constexpr int category_list = 1180, title_box = 1181, use_menu = 1182, item_list = 1183;
}  // namespace

CString CPropScreenMenu::MenuPath() {
  CString folder;
  // An empty result stands for "no file" to the callers. The file name is appended directly, so
  // the folder has to come with its closing separator.
  if (PropRequest(104, 23, &folder) <= 0 || folder.IsEmpty()) return CString();
  return folder + u"custom.menu";
}

bool CPropScreenMenu::InPackage() { return PropRequest(104, 131, nullptr) == 1; }

BOOL CPropScreenMenu::OnInitDialog() {
  CBaseListPage::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  // Rows become 9 pixels taller than the list box's own height, so 16 would become 25; the
  // in-place edit is drawn inside the row.
  const LRESULT height = ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  ::SendMessageW(list, LB_SETITEMHEIGHT, 0, height + 9);
  HWND categories = ::GetDlgItem(m_hWnd, category_list);
  ::SendMessageW(categories, CB_RESETCONTENT, 0, 0);
  // The combo box shows the fixed default titles, and the user's own title appears only in the
  // title box. The chosen index is used directly as m_nCategory, so the entries must stay in this
  // order.
  for (const char16_t* title : CDelvoCustomMenu::default_titles)
    ::SendMessageW(categories, CB_ADDSTRING, 0, LPARAM(title));
  ::SendMessageW(categories, CB_SETCURSEL, WPARAM(m_nCategory), 0);
  m_menu.Reset();
  return TRUE;
}

void CPropScreenMenu::LoadFromRecord() {
  if (!m_hWnd || !GetTypedScreenProps()) return;
  // What the previous screen's showing changed is kept first.
  SaveIfChanged();
  const CString path = MenuPath();
  // A missing file is no error: the menu is then simply what Reset leaves.
  const bool exists = !path.IsEmpty() && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
  SetCheck(use_menu, PropRequest(104, 118, nullptr) == 1);
  ::SendMessageW(::GetDlgItem(m_hWnd, item_list), LB_RESETCONTENT, 0, 0);
  // A change that could not be written is kept (the menu is the project's,
  // not the screen's), not replaced by the file's older menu.
  if (!m_bChanged || !m_bLoaded) {
    // Reached on the first load and whenever no change is pending. Reset comes first so that
    // nothing of the previously loaded menu remains when there is no file.
    m_menu.Reset();
    // A damaged file (absurd counts among them) is refused whole: the menu
    // shows empty and the file stays as it is until the user changes the menu.
    if (exists) m_menu.Load(path);
    m_bChanged = false;
  }
  // Until this is set SaveIfChanged does nothing, so a menu that was never read cannot overwrite
  // the file.
  m_bLoaded = true;
  EnableControls();
  ShowCategory();
}

void CPropScreenMenu::ShowCategory() {
  // Corrected before the index is used to reach a category.
  if (m_nCategory < 0 || m_nCategory >= CDelvoCustomMenu::category_count) m_nCategory = 0;
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  CUSTOM_MENU_CATEGORY& category = Current();
  for (INT_PTR i = 0; i < category.arrItems.GetSize(); ++i)
    ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(category.arrItems[i].GetString()));
  ::SendMessageW(::GetDlgItem(m_hWnd, category_list), CB_SETCURSEL, WPARAM(m_nCategory), 0);
  // Setting the text raises EN_CHANGE before SetItemText returns, so the count must cover the
  // call. A count, unlike a flag, also works when a load is already under way.
  ++m_nLoading;  // the title shown is no edit
  SetItemText(title_box, category.strTitle);
  --m_nLoading;
}

void CPropScreenMenu::EnableControls() {
  const BOOL on = IsChecked(use_menu);
  for (int id : {category_list, title_box, item_list, 1187, 1186, 1188, 1189}) EnableItem(id, on);
}

// Saving happens on each edit, so typing in the title box writes the file at every changed
// character.
void CPropScreenMenu::Changed() {
  m_bChanged = true;
  SaveIfChanged();
}

void CPropScreenMenu::SaveIfChanged() {
  if (!m_bChanged || !m_bLoaded) return;
  // Inside a package the screen folder is no place on disk.
  if (InPackage()) {
    // The mark is dropped without writing, so the edits last only until the next load resets the
    // menu.
    m_bChanged = false;
    return;
  }
  const CString path = MenuPath();
  // Without a path nothing is reported, and the change stays marked for a later save.
  if (path.IsEmpty()) return;
  CFileException error;
  if (m_menu.Save(path, &error)) {
    m_bChanged = false;
    // The screen is marked only after the file has been written.
    MarkScreenModified();
    return;
  }
  // The user hears which file could not be written and why; the change
  // stays marked, so that the next save writes it.
  AfxMessageBox(error.GetMessageText(), MB_OK | MB_ICONSTOP);
}

int CPropScreenMenu::SelectedRow() const {
  return int(::SendMessageW(::GetDlgItem(m_hWnd, item_list), LB_GETCURSEL, 0, 0));
}

COMMAND CPropScreenMenu::GetCurrentCommand() {
  const int row = SelectedRow();
  if (row >= 0 && row < Current().arrCommands.GetSize()) return Current().arrCommands[row];
  // Type -1 with nSubType 0 stands for no command; a new item starts with the same pair.
  COMMAND none;
  none.nSubType = 0;
  none.Type = -1;
  return none;
}

BOOL CPropScreenMenu::OnKillActive() {
  SaveIfChanged();
  return CBaseListPage::OnKillActive();
}

BOOL CPropScreenMenu::OnCommand(WPARAM wparam, LPARAM lparam) {
  // The in-place edit hands back the item's command, then its text.
  if (wparam == LBE_COMMITTED && lparam) {
    // The result goes to the row selected now. Command and text arrive as two messages, and each
    // is saved by itself.
    const int row = SelectedRow();
    if (row >= 0 && row < Current().arrCommands.GetSize()) {
      Current().arrCommands[row] = *reinterpret_cast<const COMMAND*>(lparam);
      Changed();
    }
    return TRUE;
  }
  if (wparam == LBE_TYPE_TEXT && lparam) {
    const int row = SelectedRow();
    if (row >= 0 && row < Current().arrItems.GetSize()) {
      const CString text(reinterpret_cast<const char16_t*>(lparam));
      Current().arrItems[row] = text;
      // A list box cannot change a row's text, so the row is deleted and inserted again. That
      // loses the selection, which is set again because SelectedRow depends on it.
      HWND list = ::GetDlgItem(m_hWnd, item_list);
      ::SendMessageW(list, LB_DELETESTRING, WPARAM(row), 0);
      ::SendMessageW(list, LB_INSERTSTRING, WPARAM(row), LPARAM(text.GetString()));
      ::SendMessageW(list, LB_SETCURSEL, WPARAM(row), 0);
      Changed();
    }
    return TRUE;
  }
  return CBaseListPage::OnCommand(wparam, lparam);
}

BOOL CPropScreenMenu::OnControlCommand(int id, int code, HWND) {
  // Without a screen selected the page's own controls are reported as handled and change nothing;
  // other ids are passed on as unhandled.
  if (!GetTypedScreenProps()) return id == category_list || id == title_box || id == use_menu || id == item_list ||
                                     (id >= 1186 && id <= 1189);
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  if (id == category_list && code == CBN_SELENDOK) {
    const int chosen = int(::SendMessageW(::GetDlgItem(m_hWnd, category_list), CB_GETCURSEL, 0, 0));
    if (chosen >= 0) m_nCategory = chosen;
    ShowCategory();
    return TRUE;
  }
  if (id == title_box && code == EN_CHANGE) {
    const CString title = ItemText(title_box);
    // EN_CHANGE can come without a real difference; the comparison avoids a needless write of the
    // file.
    if (title != Current().strTitle) {
      Current().strTitle = title;
      Changed();
    }
    return TRUE;
  }
  if (id == use_menu && code == BN_CLICKED) {
    // The pointer argument carries the check state itself, not an address.
    PropRequest(104, 117, reinterpret_cast<void*>(intptr_t(IsChecked(use_menu))));
    EnableControls();
    return TRUE;
  }
  if (id == item_list && code == LBN_DBLCLK) {
    const int row = SelectedRow();
    if (row < 0) return TRUE;
    RECT r{};
    ::SendMessageW(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
    ::InflateRect(&r, -2, -2);
    // The edit gets the selected row's command and this page as the receiver of its LBE_ messages,
    // which OnCommand handles.
    auto* edit = new CListBoxEdit(GetCurrentCommand(), this, 2);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, CWnd::FromHandle(list), 1)) return TRUE;
    edit->SetWindowText(Current().arrItems[row]);
    edit->SetFocus();
    edit->SetLimitText(256);
    return TRUE;
  }
  // A quick second press on a list button counts as a press.
  if (code == BN_DOUBLECLICKED && id >= 1186 && id <= 1189) code = BN_CLICKED;
  if (code != BN_CLICKED) return FALSE;
  const int row = SelectedRow();
  const int count = int(Current().arrItems.GetSize());
  switch (id) {
    case 1187: {
      COMMAND command;
      command.nSubType = 0;
      command.Type = -1;
      const CString text = CDelvoCustomMenu::NextItemText();
      m_menu.AddItem(m_nCategory, text, command);
      ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(text.GetString()));
      Changed();
      return TRUE;
    }
    case 1186:
      // The row leaves the list box only if the menu gave up its item, which keeps both the same
      // length.
      if (m_menu.RemoveItem(m_nCategory, row)) {
        ::SendMessageW(list, LB_DELETESTRING, WPARAM(row), 0);
        Changed();
      }
      return TRUE;
    case 1188:
    case 1189: {
      // Moves stop at the ends and do not wrap: with 3 items, moving row 2 down gives 3 and
      // returns.
      const int to = id == 1188 ? row - 1 : row + 1;
      if (row < 0 || to < 0 || to >= count) return TRUE;
      // The menu is changed first, so the text for the list box can be read from its new place.
      // The index counts rows after the deletion.
      m_menu.MoveItem(m_nCategory, row, to);
      ::SendMessageW(list, LB_DELETESTRING, WPARAM(row), 0);
      ::SendMessageW(list, LB_INSERTSTRING, WPARAM(to), LPARAM(Current().arrItems[to].GetString()));
      ::SendMessageW(list, LB_SETCURSEL, WPARAM(to), 0);
      Changed();
      return TRUE;
    }
    default: return FALSE;
  }
}

LRESULT CPropScreenMenu::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The last chance to write a pending change, taken before the base class handles the message.
  if (message == WM_DESTROY) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // No exception may leave the window procedure, and the base class must see WM_DESTROY even
    // when saving fails.
    try {
      SaveIfChanged();
    } catch (...) {
    }
  }
  return CBaseListPage::WindowProc(message, wparam, lparam);
}

/*
 * Lets one combo box edit either of two name fields, with a pair of radios choosing which. Load
 * shows the simulation name, OnRadio swaps the shown text, and OnCommand routes a page's
 * notifications and stores names through Field. No state is kept here: the checked radio in the
 * window is the sole record of the choice, so the page must hold all three controls.
 */
#include "prop/pages/controls/parameter_binding.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"

namespace {

void set_text(CWnd* page, int id, const CString& text) {
  if (HWND item = ::GetDlgItem(page->GetSafeHwnd(), id)) ::SetWindowTextW(item, text);
}

void check(CWnd* page, bool game) {
  ::CheckDlgButton(page->GetSafeHwnd(), CParameterBinding::simulation_id, game ? BST_UNCHECKED : BST_CHECKED);
  ::CheckDlgButton(page->GetSafeHwnd(), CParameterBinding::game_id, game ? BST_CHECKED : BST_UNCHECKED);
}

bool game_checked(CWnd* page) { return ::IsDlgButtonChecked(page->GetSafeHwnd(), CParameterBinding::game_id) != 0; }

}  // namespace

void CParameterBinding::Load(CWnd* page, const CString& simulation) {
  if (!page || !page->GetSafeHwnd()) return;
  set_text(page, combo_id, simulation);
  // Each load goes back to the simulation radio, so edits after it reach the simulation field
  // until the user picks the game radio.
  check(page, false);
}

void CParameterBinding::OnRadio(CWnd* page, const CString& simulation, const CString& game) {
  if (!page || !page->GetSafeHwnd()) return;
  const bool is_game = game_checked(page);
  set_text(page, combo_id, is_game ? game : simulation);
  check(page, is_game);
}

// Without a page window the answer is the simulation field.
CString* CParameterBinding::Field(CWnd* page, CString* simulation, CString* game) {
  return page && page->GetSafeHwnd() && game_checked(page) ? game : simulation;
}

CString CParameterBinding::ComboText(CWnd* page, int code) {
  HWND combo = ::GetDlgItem(page->GetSafeHwnd(), combo_id);
  if (!combo) return CString();
  CString text;
  // CBN_SELCHANGE arrives before the edit part has taken the new text, so the chosen entry is read
  // from the list. With no entry selected, the window text below is used.
  if (code == CBN_SELCHANGE) {
    const int index = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (index >= 0) {
      // The length leaves out the terminator: a name of 4 characters needs a buffer of 5.
      const int length = int(::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0));
      ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text.GetBuffer(length + 1)));
      text.ReleaseBuffer();
      return text;
    }
  }
  const int length = ::GetWindowTextLengthW(combo);
  ::GetWindowTextW(combo, text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
  return text;
}

bool CParameterBinding::StoresName(int id, int code) {
  return id == combo_id && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE);
}

int CParameterBinding::OnCommand(CWnd* page, int id, int code, CString* simulation, CString* game) {
  if (id == simulation_id || id == game_id) {
    if (code == BN_CLICKED && simulation && game) OnRadio(page, *simulation, *game);
    return 1;
  }
  if (!StoresName(id, code)) return 0;
  // Without a record the notification still counts as handled, so the page does not look at it
  // further.
  if (!simulation || !game) return 1;
  *Field(page, simulation, game) = ComboText(page, code);
  return 2;
}

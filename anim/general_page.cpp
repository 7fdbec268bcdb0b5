/*
 * Edits where an animation's run value takes its time from: a typed number or one of three engine
 * times. Each click on either check box reads the controls into the members and then shows and
 * enables the edit box or the list to match. The members are plain copies that CAnimBase loads and
 * stores.
 */
#include "anim/general_page.h"

#include "anim/anim_page.h"

CGeneralDialog::CGeneralDialog() : CPropertyPage(IDD_ANIM_GENERAL) {}

BOOL CGeneralDialog::OnInitDialog() {
  // The entries must exist before the base class runs the data exchange, which selects one by
  // index.
  if (HWND list = ::GetDlgItem(m_hWnd, IDC_GENERAL_TIME_CHOICE)) {
    // GetValueAtTime uses m_nTimeChoice as an index into the engine's three times, so this order
    // must agree with theirs.
    for (const char16_t* item : {u"Initial Time", u"Final Time", u"Special Time"})
      ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  CPropertyPage::OnInitDialog();
  // Comes after the base call because it reads the controls back, and they must hold the settings
  // by then.
  ApplyChoices();
  return TRUE;
}

void CGeneralDialog::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, IDC_GENERAL_USE_RUN_VALUE, m_bUseRunValue);
  DDX_Text(dx, IDC_GENERAL_DISPLAY_TIME, m_fDisplayTime);
  DDX_CBIndex(dx, IDC_GENERAL_TIME_CHOICE, m_nTimeChoice);
  DDX_Check(dx, IDC_GENERAL_TIME_FROM_ENGINE, m_bTimeFromEngine);
}

BOOL CGeneralDialog::OnSetActive() {
  shown_ = true;
  return CPropertyPage::OnSetActive();
}

BOOL CGeneralDialog::OnCommand(WPARAM wparam, LPARAM lparam) {
  AnimNoteChange(this, shown_, wparam);
  const int id = LOWORD(wparam);
  if (HIWORD(wparam) == BN_CLICKED && (id == IDC_GENERAL_USE_RUN_VALUE || id == IDC_GENERAL_TIME_FROM_ENGINE)) {
    ApplyChoices();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wparam, lparam);
}

void CGeneralDialog::ApplyChoices() {
  // If the typed time cannot be read, the controls keep their present state.
  if (!UpdateData(TRUE)) return;
  auto item = [&](int id) { return ::GetDlgItem(m_hWnd, id); };
  HWND edit = item(IDC_GENERAL_DISPLAY_TIME), list = item(IDC_GENERAL_TIME_CHOICE);
  if (m_bUseRunValue) {
    ::EnableWindow(item(IDC_GENERAL_TIME_LABEL), TRUE);
    ::EnableWindow(item(IDC_GENERAL_TIME_FROM_ENGINE), TRUE);
    // Edit box and list lie in the same place, so exactly one is shown: the list when the engine
    // supplies the time.
    const bool engine = m_bTimeFromEngine != 0;
    ::ShowWindow(edit, engine ? SW_HIDE : SW_SHOW);
    ::EnableWindow(edit, !engine);
    ::ShowWindow(list, engine ? SW_SHOW : SW_HIDE);
    ::EnableWindow(list, engine);
    return;
  }
  // Off: everything greyed, the visible one of edit box and list stays. At
  // the opening both still show, one over the other, as the template makes
  // them: only the one time from engine chooses stays.
  auto shows = [](HWND w) { return (::GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; };
  if (shows(edit) && shows(list))
    ::ShowWindow(m_bTimeFromEngine ? edit : list, SW_HIDE);
  // The box that turns the run value on is left out of this list, so it can be ticked again.
  for (int id : {IDC_GENERAL_TIME_LABEL, IDC_GENERAL_TIME_CHOICE, IDC_GENERAL_DISPLAY_TIME,
                 IDC_GENERAL_TIME_FROM_ENGINE})
    ::EnableWindow(item(id), FALSE);
}

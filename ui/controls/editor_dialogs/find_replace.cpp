// The find and replace dialog (see find_replace.h).
#include "ui/controls/editor_dialogs/find_replace.h"

#include "platform/framework/afx_dataexchange.h"
#include "platform/win32/controls.h"

// Collects a search text, a replacement and a case flag, and leaves the replacing itself to the
// caller. Replace All is the button that accepts the input: it moves the fields into the members,
// ends the dialog with IDOK and adds the search text to a list shared by all instances, which
// fills the find box next time.
CFindReplace::CFindReplace(CWnd* parent) : CDialog(IDD, parent) {}

CStringArray& CFindReplace::RememberedTexts() {
  static CStringArray texts;
  return texts;
}

// Serves both directions: members to controls on opening, controls to members in UpdateData(TRUE).
void CFindReplace::DoDataExchange(CDataExchange* dx) {
  DDX_CBString(dx, IDC_FIND, m_strFind);
  DDX_CBString(dx, IDC_REPLACE, m_strReplace);
  DDX_Check(dx, IDC_CASE, m_bCaseSensitive);
}

BOOL CFindReplace::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* box = GetDlgItem(IDC_FIND)) {
    const CStringArray& texts = RememberedTexts();
    for (INT_PTR i = 0; i < texts.GetSize(); ++i)
      box->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].GetString()));
  }
  return TRUE;
}

BOOL CFindReplace::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  if (id == IDC_REPLACE_ALL && HIWORD(wparam) == BN_CLICKED) {
    // A failed exchange keeps the dialog open and remembers nothing.
    if (!UpdateData(TRUE)) return TRUE;
    EndDialog(IDOK);
    // Remembered once, compared with case.
    CStringArray& texts = RememberedTexts();
    bool known = false;
    for (INT_PTR i = 0; i < texts.GetSize() && !known; ++i) known = texts[i] == m_strFind;
    if (!known) texts.Add(m_strFind);
    return TRUE;
  }
  // Find, Replace and Whole word are not offered (disabled in the template).
  if (id == IDC_FIND_NEXT || id == IDC_REPLACE_ONE || id == IDC_WHOLE_WORD) return TRUE;
  return CDialog::OnCommand(wparam, lparam);
}

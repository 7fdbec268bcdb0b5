/*
 * Routes clicks on a property page to the colour and parameter dialogs and swaps edit boxes with
 * parameter buttons. A page registers its controls with the Add and Set methods, and OnCommand
 * looks each clicked id up in those lists. The lists keep pointers to the settings, not copies, so
 * the settings must outlive the page's use of them.
 */
#include "anim/anim_page.h"

#include "anim/select_parameter.h"
#include "common/colour_dialogs.h"

CAnimPage::CAnimPage(UINT template_id) : CPropertyPage(template_id) {}

void CAnimPage::AddColourButton(int id, COLORREF* colour) { colours_.push_back({id, colour}); }

void CAnimPage::AddParameterButton(int edit, int button, CString* name) { parameters_.push_back({edit, button, name}); }

void CAnimPage::SetUseParametersCheck(int id, int* use) {
  use_check_ = id;
  use_ = use;
}

void CAnimPage::AddBoundParameters(int lower_edit, int lower_button, CString* lower, int upper_edit, int upper_button,
                                   CString* upper, int* use) {
  AddParameterButton(lower_edit, lower_button, lower);
  AddParameterButton(upper_edit, upper_button, upper);
  SetUseParametersCheck(IDC_ANIM_USE_PARAMETERS, use);
}

BOOL CAnimPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ApplyParameterButtons();
  return TRUE;
}

BOOL CAnimPage::OnSetActive() {
  // Filling the controls also raises change notifications; until this flag is set, AnimNoteChange
  // ignores them and Apply stays unlit.
  shown_ = true;
  return CPropertyPage::OnSetActive();
}

void AnimNoteChange(CPropertyPage* page, bool shown, WPARAM wparam) {
  const UINT code = HIWORD(wparam);
  if (shown && (code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == BN_CLICKED))
    page->SetModified(TRUE);
}

void CAnimPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  if (use_) DDX_Check(dx, use_check_, *use_);
}

void CAnimPage::ApplyParameterButtons() {
  // Without a registered check box, or before the window exists, there is nothing to swap.
  if (!use_ || !m_hWnd) return;
  for (const parameter_button& p : parameters_) {
    if (HWND edit = ::GetDlgItem(m_hWnd, p.edit)) ::ShowWindow(edit, *use_ ? SW_HIDE : SW_SHOW);
    if (HWND button = ::GetDlgItem(m_hWnd, p.button)) ::ShowWindow(button, *use_ ? SW_SHOW : SW_HIDE);
  }
}

BOOL CAnimPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  AnimNoteChange(this, shown_, wparam);
  if (HIWORD(wparam) != BN_CLICKED) return CPropertyPage::OnCommand(wparam, lparam);
  const int id = LOWORD(wparam);
  // When the exchange fails, the flag may not match the box, so the controls stay as they are.
  if (use_ && id == use_check_) {
    // The page's data first (the flag among it), then the swap.
    if (UpdateData(TRUE)) ApplyParameterButtons();
    return TRUE;
  }
  for (const colour_button& c : colours_) {
    if (c.id != id) continue;
    UpdateData(TRUE);
    ChooseDelvoColour(this, *c.colour);
    return TRUE;
  }
  for (const parameter_button& p : parameters_) {
    if (p.button != id) continue;
    ChooseParameter(this, *p.name);
    return TRUE;
  }
  // Reached when no registered control claimed the click; what the page declines goes on to the
  // framework.
  if (OnPageButton(id)) return TRUE;
  return CPropertyPage::OnCommand(wparam, lparam);
}

// Entries 5 and 2 give 2 and 5; 3 and 3 give 2 and 4, so that equal entries still span a range.
void AnimOrderBounds(double a, double b, double* lower, double* upper) {
  if (a == b) {
    *lower = a - 1.0;
    *upper = a + 1.0;
    return;
  }
  *lower = a < b ? a : b;
  *upper = a < b ? b : a;
}

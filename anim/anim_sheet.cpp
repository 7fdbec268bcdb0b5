/*
 * Runs a property sheet and calls the commit callback after an IDOK close or a successful Apply.
 */
#include "anim/anim_sheet.h"

CAnimSheet::CAnimSheet(const char16_t* caption, CWnd* parent, std::function<void()> commit)
    : CPropertySheet(caption, parent, 0), commit_(std::move(commit)) {}

INT_PTR CAnimSheet::Run() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const INT_PTR result = DoModal();
  if (result == IDOK && commit_) commit_();
  return result;
}

BOOL CAnimSheet::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == ID_APPLY_NOW) {
    // The pages take the Apply before the commit copies their settings; returning TRUE keeps the
    // base class from handling the click again.
    if (PressButton(PSBTN_APPLYNOW) && commit_) commit_();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wparam, lparam);
}

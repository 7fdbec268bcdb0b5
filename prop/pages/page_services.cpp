/*
 * Gives the pages their way to the sheet, the selected object's records and the host application.
 * The getters climb from PropApp to its sheet and read the sheet's pointers at each call, so
 * nothing is cached here and a new selection shows at once. Edits go out as WM_PROP_EXCHANGE
 * messages to the control's or the screen's window, while requests pass through PropRequest to the
 * application.
 */
#include "prop/pages/page_services.h"

#include "common/colour_dialogs.h"
#include "common/general_container.h"
#include "platform/framework/afx_commdlg.h"
#include "prop/app/prop_app.h"
#include "prop/sheet/prop_sheet.h"

CPropSheet* GetPropSheet() { return PropApp() ? PropApp()->GetPropSheet() : nullptr; }

PROP_CONTROL* GetControlProps() {
  CPropSheet* sheet = GetPropSheet();
  return sheet ? sheet->m_pControlProps : nullptr;
}

PROP_SCREEN* GetScreenProps() {
  CPropSheet* sheet = GetPropSheet();
  return sheet ? sheet->m_pScreenProps : nullptr;
}

CWnd* GetControlWindow() {
  CPropSheet* sheet = GetPropSheet();
  return sheet ? sheet->m_pControlWnd : nullptr;
}

int GetObjectType() {
  CPropSheet* sheet = GetPropSheet();
  return sheet ? sheet->m_nObjectType : 0;
}

PROP_FILL* GetControlAppearance() {
  PROP_CONTROL* props = GetControlProps();
  return props ? static_cast<PROP_FILL*>(props->pAppearance) : nullptr;
}

void* GetControlTypeProps() {
  PROP_CONTROL* props = GetControlProps();
  return props ? props->pTypeData : nullptr;
}

PROP_SCREEN* GetTypedScreenProps() {
  const int type = GetObjectType();
  return type == 1 || type == 22 ? GetScreenProps() : nullptr;
}

int GetControlId() {
  CWnd* window = GetControlWindow();
  if (!window || !::IsWindow(window->GetSafeHwnd())) return -1;
  return ::GetDlgCtrlID(window->GetSafeHwnd());
}

CString GetControlIdText() {
  CString text;
  text.Format(u"%d", GetControlId());
  return text;
}

void ApplyToControl(LPARAM code) {
  CWnd* window = GetControlWindow();
  if (!window || !::IsWindow(window->GetSafeHwnd())) return;
  // An exception from the exchange ends here and the screen is not marked modified. Unwinding
  // destroys the guard, so hide-on-deactivate is switched on again in that case too.
  try {
    CKeepSheetShown keep;
    ::SendMessageW(window->GetSafeHwnd(), WM_PROP_EXCHANGE, 1, code);
  } catch (...) {
    return;
  }
  MarkScreenModified();
}

void MarkScreenModified() {
  CPropSheet* sheet = GetPropSheet();
  if (!sheet || !sheet->m_pScreenWnd || !::IsWindow(sheet->m_pScreenWnd->GetSafeHwnd())) return;
  ::SendMessageW(sheet->m_pScreenWnd->GetSafeHwnd(), WM_PROP_EXCHANGE, 3, 0);
}

// The shift by one matters when choosing codes: 0 sends 1, 1 sends 2 and 3 sends 4, while wParam 3
// is what MarkScreenModified sends.
void NotifyScreen(int code) {
  CPropSheet* sheet = GetPropSheet();
  if (!sheet || !sheet->m_pScreenWnd || !::IsWindow(sheet->m_pScreenWnd->GetSafeHwnd())) return;
  {
    // What the screen shows while it reloads (a message) must not hide the sheet.
    CKeepSheetShown keep;
    ::SendMessageW(sheet->m_pScreenWnd->GetSafeHwnd(), WM_PROP_EXCHANGE, WPARAM(code + 1), 0);
  }
  MarkScreenModified();
}

void ShowDlgItem(CWnd* page, int id, int show) {
  if (!page || !page->GetSafeHwnd()) return;
  // Only the value 1 shows the item. SW_SHOW is 5, so passing that constant would hide it.
  if (HWND item = ::GetDlgItem(page->GetSafeHwnd(), id)) ::ShowWindow(item, show == 1 ? SW_SHOW : SW_HIDE);
}

void FillParameterCombo(CWnd*, CComboBox* combo, int flag) {
  if (flag != 0 || !combo || !combo->GetSafeHwnd()) return;
  PropRequest(103, 4, static_cast<CWnd*>(combo));
}

void FillVariableCombo(CWnd*, CComboBox* combo, int all) {
  if (!combo || !combo->GetSafeHwnd()) return;
  GENERALCONTAINER request;
  // The pointer is converted to CWnd* before it becomes a void*, because the receiver can only
  // cast it back to the type it was stored as.
  request.pData = static_cast<CWnd*>(combo);
  PropRequest(103, all ? 10 : 5, &request);
}

bool ChooseFontAndColour(CWnd* parent, LOGFONTW* font, COLORREF* colour) {
  if (!font || !colour) return false;
  CKeepSheetShown keep;
  CFontDialogEx dialog(font, CF_EFFECTS | CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, parent);
  // Set before DoModal so that the dialog opens on the caller's colour; CF_EFFECTS is the flag
  // that makes it use this field.
  dialog.m_cf.rgbColors = *colour;
  if (dialog.DoModal() != IDOK) return false;
  dialog.GetCurrentFont(font);
  *colour = dialog.GetColor();
  return true;
}

int PropRequest(int code, intptr_t sub_code, void* data) {
  return PropApp() ? PropApp()->CallCommandProc(code, sub_code, data) : -1;
}

CKeepSheetShown::CKeepSheetShown() {
  if (PropApp()) PropApp()->SetHideOnDeactivate(FALSE);
}

// Turns hiding on outright instead of restoring an earlier setting, so these scopes must not be
// nested.
CKeepSheetShown::~CKeepSheetShown() {
  if (PropApp()) PropApp()->SetHideOnDeactivate(TRUE);
}

void PropKeepShown(bool keep) {
  if (PropApp()) PropApp()->SetHideOnDeactivate(keep ? FALSE : TRUE);
}

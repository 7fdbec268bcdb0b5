/*
 * Edits one of the control's looks at a time, chosen by the condition list 1436. LoadCondition
 * fills the page for a condition; the handlers find the same look again through Look, change it
 * and call ApplyToControl. The condition and group settings belong to the whole control and go to
 * its PROP_CONTROL instead. The font colour swatch is painted from m_swatchColour when its static
 * asks for a brush.
 */
#include "prop/pages/common/prop_appearance.h"

#include <cmath>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/metrics.h"
#include "prop/pages/page_services.h"

namespace {

bool one_of(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}


}  // namespace

CPropAppearance::~CPropAppearance() {
  if (m_swatch) ::DeleteObject(m_swatch);
}

int CPropAppearance::LookOfCondition(int condition) { return condition == 1 ? 2 : condition == 2 ? 1 : 0; }
bool CPropAppearance::ShowsFill(int type) { return one_of(type, {2, 3, 4, 5, 6, 9, 10, 11, 18, 20, 21}); }
// Each type here is also in ShowsFill, so its picker is shown but stays disabled.
bool CPropAppearance::FillLocked(int type) { return one_of(type, {6, 11, 20, 21}); }

BOOL CPropAppearance::OnInitDialog() {
  CBasePage::OnInitDialog();
  if (HWND picker = ::GetDlgItem(m_hWnd, 1014)) m_picker.SubclassWindow(picker);
  if (CComboBox* list = Combo(1436)) {
    list->ResetContent();
    list->AddString(u"Normal");
    list->AddString(u"Button was the last one clicked");
    list->SetCurSel(0);
  }
  return TRUE;
}

int CPropAppearance::Condition() const {
  HWND list = ::GetDlgItem(m_hWnd, 1436);
  const int selected = list ? int(::SendMessageW(list, CB_GETCURSEL, 0, 0)) : 0;
  // CB_ERR (-1), no selection, counts as the normal condition.
  return selected < 0 ? 0 : selected;
}

PROP_FILL* CPropAppearance::Look() {
  PROP_FILL* looks = GetControlAppearance();
  return looks ? &looks[LookOfCondition(Condition())] : nullptr;
}

void CPropAppearance::LoadFromRecord() { LoadCondition(0); }

void CPropAppearance::LoadCondition(int condition) {
  PROP_FILL* looks = GetControlAppearance();
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !looks || !props) return;
  PROP_FILL& look = looks[LookOfCondition(condition)];
  const int type = GetObjectType();
  EnableItem(1437, type == 3);
  SetCheck(1437, props->bActOnConditions);
  SetCheck(1492, props->bInGroup);
  CString group;
  group.Format(u"%u", unsigned(props->nGroupKey));
  SetItemText(1490, group);
  const BOOL acting = props->bActOnConditions == 1;
  for (int id : {1020, 1436, 1488, 1490, 1492}) EnableItem(id, acting);
  const bool fill = ShowsFill(type);
  for (int id : {1015, 1014, 1012}) ShowDlgItem(this, id, fill ? 1 : 0);
  if (fill) {
    if (m_picker.GetSafeHwnd()) m_picker.SetColour(look.clrFill);
    EnableItem(1014, !FillLocked(type) && !look.fDefaultClr);
  }
  if (look.pFont) {
    SetItemText(1006, CString(look.pFont->lf.lfFaceName));
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    CString size;
    // A negative lfHeight gives the character height in pixels: -13 at 96 dpi is 13 * 72 / 96 =
    // 9.75, shown as 10 points. A dpi of 0 is replaced by 96, which avoids a division by zero.
    size.Format(u"%d", int(std::lround(double(-look.pFont->lf.lfHeight) * 72.0 / double(dpi ? dpi : 96))));
    SetItemText(1008, size);
    // Kept in a member because the painting comes later, when the invalidated static sends
    // WM_CTLCOLORSTATIC.
    m_swatchColour = look.pFont->colour;
    if (HWND swatch = ::GetDlgItem(m_hWnd, 1010)) ::InvalidateRect(swatch, nullptr, TRUE);
  }
  for (int id = 1005; id <= 1011; ++id) ShowDlgItem(this, id, 1);
  SetCheck(1012, look.fDefaultClr);
  if (CComboBox* list = Combo(1436)) list->SetCurSel(condition);
}

void CPropAppearance::OnColourChosen(COLORREF colour) {
  PROP_FILL* look = Look();
  if (!look) return;
  // A plain RGB COLORREF has a zero top byte. A larger value, such as CLR_DEFAULT (0xFF000000), is
  // stored as the button face colour.
  look->clrFill = colour > 0xFFFFFF ? ::GetSysColor(COLOR_BTNFACE) : colour;
  ApplyToControl();
}

BOOL CPropAppearance::OnControlCommand(int id, int code, HWND) {
  PROP_CONTROL* props = GetControlProps();
  if (id == 1436 && code == CBN_SELCHANGE) {
    LoadCondition(Condition());
    return TRUE;
  }
  if (id == 1490 && code == EN_CHANGE) {
    if (!props) return TRUE;
    props->nGroupKey = ItemInt(1490);
    ApplyToControl();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (!props) return TRUE;
  switch (id) {
    case 1437:
      if (props->bActOnConditions != IsChecked(1437)) {
        props->bActOnConditions = IsChecked(1437);
        ApplyToControl();
      }
      for (int item : {1020, 1436, 1488, 1490}) EnableItem(item, props->bActOnConditions);
      EnableItem(1492, TRUE);
      return TRUE;
    case 1492:
      if (props->bInGroup != IsChecked(1492)) {
        props->bInGroup = IsChecked(1492);
        ApplyToControl();
      }
      return TRUE;
    case 1012: {
      PROP_FILL* look = Look();
      if (!look) return TRUE;
      if (look->fDefaultClr != IsChecked(1012)) {
        look->fDefaultClr = IsChecked(1012);
        ApplyToControl();
      }
      // Same rule as in LoadCondition: the picker is usable only for an unlocked type with the
      // default colour off.
      EnableItem(1014, !look->fDefaultClr && !FillLocked(GetObjectType()));
      return TRUE;
    }
    case 1011: {
      PROP_FILL* look = Look();
      if (!look || !look->pFont) return TRUE;
      if (ChooseFontAndColour(this, &look->pFont->lf, &look->pFont->colour)) {
        // The dialog was given the look's own font data, so the page is filled again to show it.
        // LoadFromRecord would jump back to the normal condition.
        LoadCondition(Condition());
        ApplyToControl();
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

LRESULT CPropAppearance::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      // A colour reported while the record is being loaded is no choice by the user and must not
      // be written back.
      if (!Loading()) OnColourChosen(COLORREF(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      if (::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == 1010) {
        // The static paints with the returned brush after this call, so the page keeps it alive
        // until the next request or the destructor.
        if (m_swatch) ::DeleteObject(m_swatch);
        m_swatch = ::CreateSolidBrush(m_swatchColour);
        return LRESULT(m_swatch);
      }
      break;
    default: break;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}

/*
 * Connects three pages to controls whose working object is made elsewhere. For animations and
 * custom controls, the record holds addresses of library entries: one lists the kinds for the
 * combo box, another creates an object for the kind chosen. Choosing another kind releases the old
 * object and stores the new name and object. The settings button lets the object edit itself, and
 * the control is updated only if it returns 1. The media page has no such object and stores just a
 * list index.
 */
#include "prop/pages/controls/prop_plugin_pages.h"

#include "common/anim_base.h"
#include "common/custom_base.h"
#include "common/display_control_records.h"
#include "platform/win32/controls.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/controls/parameter_binding.h"
#include "prop/pages/page_services.h"
#include "prop/sheet/prop_sheet.h"

namespace {

// The kinds a library lists, into a combo box.
template <class ListFn>
void fill_kinds(HWND page, int id, void** entry) {
  // Two levels can be null: the record may have no address for the entry, and the entry itself may
  // not be set. In both cases the combo box stays as it is.
  if (!entry || !*entry) return;
  CStringArray names;
  const int count = reinterpret_cast<ListFn>(*entry)(&names);
  // The library's count is not relied on alone; the loop also stops at the names really delivered.
  for (int i = 0; i < count && i < names.GetSize(); ++i) ComboAdd(page, id, names[i]);
}

// Selects the first entry that begins with `name`, without regard to case.
void select_prefix(HWND page, int id, const CString& name) {
  // An empty name leaves the selection alone. Otherwise the search starts at the top (-1), so with
  // "Bar" stored, an entry "Bar chart" listed before "Bar" is the one selected.
  HWND combo = ::GetDlgItem(page, id);
  if (!combo || name.IsEmpty()) return;
  ::SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(name.GetString()));
}

}  // namespace

// ---- Animation ------------------------------------------------------------------

namespace {
constexpr int anim_kinds = 1129, anim_settings = 1130;
PROP_ANIMATION* anim_record() { return GetTypedProps<PROP_ANIMATION>(14); }
}  // namespace

BOOL CPropAnim::OnInitDialog() {
  CBasePage::OnInitDialog();
  FillVariableCombo(this, Combo(CParameterBinding::combo_id), 0);
  if (PROP_ANIMATION* record = anim_record()) {
    select_prefix(m_hWnd, CParameterBinding::combo_id, record->strVariable);
    fill_kinds<anim_list_names_fn>(m_hWnd, anim_kinds, record->ppfnListNames);
    select_prefix(m_hWnd, anim_kinds, record->strKind);
  }
  return TRUE;
}

void CPropAnim::LoadFromRecord() {
  PROP_ANIMATION* record = anim_record();
  if (!m_hWnd || !record) return;
  // The kinds are added only while the list is empty. Loading happens more than once, and filling
  // again would repeat each name.
  if (::SendMessageW(::GetDlgItem(m_hWnd, anim_kinds), CB_GETCOUNT, 0, 0) == 0)
    fill_kinds<anim_list_names_fn>(m_hWnd, anim_kinds, record->ppfnListNames);
  select_prefix(m_hWnd, anim_kinds, record->strKind);
  // The text is set directly instead of selected, so a variable that is not in the list is shown
  // too.
  SetItemText(CParameterBinding::combo_id, record->strVariable);
}

BOOL CPropAnim::OnControlCommand(int id, int code, HWND control) {
  PROP_ANIMATION* record = anim_record();
  if (id == CParameterBinding::combo_id && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
    if (!record) return TRUE;
    // When CBN_SELCHANGE arrives the edit part still holds the old text, so the choice is read
    // from the list. For typing, or with no row selected, the box's own text is right.
    record->strVariable = code == CBN_SELCHANGE && ::SendMessageW(control, CB_GETCURSEL, 0, 0) >= 0
                              ? CParameterBinding::ComboText(this, code)
                              : ItemText(CParameterBinding::combo_id);
    ApplyToControl();
    return TRUE;
  }
  if (id == anim_kinds && code == CBN_SELCHANGE) {
    if (!record) return TRUE;
    const CString kind = ComboSelectedText(m_hWnd, anim_kinds);
    // Choosing the current kind again must not go on, since that would replace the object and lose
    // the settings made in it.
    if (kind.IsEmpty() || kind.CompareNoCase(record->strKind) == 0) return TRUE;
    if (record->pAnimation) record->pAnimation->Release();
    // Cleared before the library is asked, so that without a create entry the record holds null
    // and not the released object.
    record->pAnimation = nullptr;
    record->strKind = kind;
    if (record->ppfnCreate && *record->ppfnCreate)
      record->pAnimation = reinterpret_cast<anim_create_fn>(*record->ppfnCreate)(kind.GetString());
    ApplyToControl();
    return TRUE;
  }
  if (id == anim_settings && code == BN_CLICKED) {
    if (!record) return TRUE;
    int accepted = 0;
    {
      CKeepSheetShown keep;
      // Without an object, accepted stays 0 and the control is not touched. The inner block ends
      // the keep-shown guard before the control is updated.
      if (record->pAnimation) accepted = record->pAnimation->EditProperties(GetPropSheet());
    }
    if (accepted == 1) ApplyToControl();
    return TRUE;
  }
  return FALSE;
}

// ---- Custom control -------------------------------------------------------------

namespace {
constexpr int custom_kinds = 1184, custom_settings = 1185;
PROP_CUSTOM* custom_record() { return GetTypedProps<PROP_CUSTOM>(15); }
}  // namespace

BOOL CPropCustom::OnInitDialog() {
  CBasePage::OnInitDialog();
  if (PROP_CUSTOM* record = custom_record()) {
    fill_kinds<custom_list_names_fn>(m_hWnd, custom_kinds, record->ppfnListNames);
    select_prefix(m_hWnd, custom_kinds, record->strKind);
  }
  return TRUE;
}

void CPropCustom::LoadFromRecord() {
  PROP_CUSTOM* record = custom_record();
  if (!m_hWnd || !record) return;
  // As on the animation page, a list already filled in OnInitDialog is not filled a second time.
  if (::SendMessageW(::GetDlgItem(m_hWnd, custom_kinds), CB_GETCOUNT, 0, 0) == 0)
    fill_kinds<custom_list_names_fn>(m_hWnd, custom_kinds, record->ppfnListNames);
  select_prefix(m_hWnd, custom_kinds, record->strKind);
}

BOOL CPropCustom::OnControlCommand(int id, int code, HWND) {
  PROP_CUSTOM* record = custom_record();
  if (id == custom_kinds && code == CBN_SELCHANGE) {
    if (!record) return TRUE;
    const CString kind = ComboSelectedText(m_hWnd, custom_kinds);
    if (kind.IsEmpty() || kind.CompareNoCase(record->strKind) == 0) return TRUE;
    // The old object is released and its pointer cleared before the new one is made, so the record
    // never keeps a released object, even if nothing can be created.
    if (record->pCustom) static_cast<CCustomBase*>(record->pCustom)->Release();
    record->pCustom = nullptr;
    record->strKind = kind;
    // The library is handed the control itself (a window of one base).
    if (record->ppfnCreate && *record->ppfnCreate)
      record->pCustom = reinterpret_cast<custom_create_fn>(*record->ppfnCreate)(
          kind.GetString(), reinterpret_cast<CControl*>(GetControlWindow()));
    ApplyToControl();
    return TRUE;
  }
  if (id == custom_settings && code == BN_CLICKED) {
    if (!record) return TRUE;
    int changed = 0;
    {
      CKeepSheetShown keep;
      if (record->pCustom) changed = static_cast<CCustomBase*>(record->pCustom)->EditSettings(GetPropSheet());
    }
    if (changed == 1) ApplyToControl();
    return TRUE;
  }
  return FALSE;
}

// ---- Media ----------------------------------------------------------------------

namespace {
constexpr int player_kinds = 1277, player_settings = 1276;
}  // namespace

BOOL CPropVideo::OnInitDialog() {
  CBasePage::OnInitDialog();
  ::SendMessageW(::GetDlgItem(m_hWnd, player_kinds), CB_RESETCONTENT, 0, 0);
  ComboAdd(m_hWnd, player_kinds, u"Windows Media Player");
  return TRUE;
}

void CPropVideo::LoadFromRecord() {
  auto* kind = GetTypedProps<int>(17);
  if (!m_hWnd || !kind) return;
  // The record is a plain int that holds the row in this list, so the order in which OnInitDialog
  // adds the players is part of the stored value.
  ComboSelect(m_hWnd, player_kinds, *kind);
}

BOOL CPropVideo::OnControlCommand(int id, int code, HWND) {
  if (id == player_kinds && code == CBN_SELCHANGE) {
    auto* kind = GetTypedProps<int>(17);
    if (!kind) return TRUE;
    const int at = ComboSelection(m_hWnd, player_kinds);
    // A negative result means no selection, and the stored kind is then kept.
    if (at >= 0) *kind = at;
    ApplyToControl();
    return TRUE;
  }
  if (id == player_settings && code == BN_CLICKED) {
    CKeepSheetShown keep;
    return TRUE;
  }
  return FALSE;
}

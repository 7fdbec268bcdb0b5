/*
 * Two property pages that copy a screen record into dialog controls and write each change straight
 * back into it. LoadFromRecord fills the controls and ends with EnableControls; OnControlCommand
 * takes the controls' notifications, stores the values, refreshes the enabled state where a check
 * box or list choice can alter it, and reports the change. The record is fetched anew through
 * GetTypedScreenProps on each call and may be null, in which case a recognised command is
 * swallowed without storing. Lookups of screens and scripts, and the opening of a template, go out
 * through PropRequest.
 */
#include "prop/pages/screen/prop_screen_settings.h"

#include "common/general_container.h"
#include "common/screen_settings.h"
#include "platform/win32/controls.h"
#include "prop/pages/page_services.h"
#include "prop/sheet/prop_sheet.h"

namespace {

constexpr int use_template = 1342, parent_list = 1348, open_template = 1485, copy_all = 1343;
constexpr int copy_embedded = 1350;
// The copy boxes in record order, the embedded objects' last.
constexpr int copy_boxes[] = {1343, 1344, 1345, 1346, 1347, 1349, 1350};

// Maps a check box id to its field in the record, so that loading and storing can share one loop
// over copy_boxes. An id not listed falls through to fCopyEmbedded, so a new box needs its own
// case here as well as an entry in copy_boxes.
int* copy_field(PROP_SCREEN* r, int id) {
  switch (id) {
    case 1343: return &r->fCopyAll;
    case 1344: return &r->fCopyBackgrounds;
    case 1345: return &r->fCopyControls;
    case 1346: return &r->fCopyActivation;
    case 1347: return &r->fCopyDeactivation;
    case 1349: return &r->fCopyDrawObjects;
    default: return &r->fCopyEmbedded;
  }
}

// The text of a combo box: its selected entry, or what its edit holds.
CString combo_text(HWND combo) {
  // A list choice is read from the list itself, because during CBN_SELCHANGE and CBN_SELENDOK the
  // edit part still shows the old text. CB_GETCURSEL gives -1 when no entry is selected, and then
  // the typed text counts.
  const int selected = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  CString text;
  if (selected >= 0) {
    const int length = int(::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(selected), 0));
    ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(selected), LPARAM(text.GetBuffer(length + 1)));
  } else {
    const int length = ::GetWindowTextLengthW(combo);
    ::GetWindowTextW(combo, text.GetBuffer(length + 1), length + 1);
  }
  text.ReleaseBuffer();
  return text;
}

bool mini_kind(const PROP_SCREEN* record) {
  return record->nScreenKind == 1 || record->nScreenKind == 2 || record->nScreenKind == 3;
}

}  // namespace

// ---- Template Screen ------------------------------------------------------------

void CPropScreenTemplate::LoadFromRecord() {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!m_hWnd || !record) return;
  HWND list = ::GetDlgItem(m_hWnd, parent_list);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  SetCheck(use_template, record->fUseTemplate);
  for (int id : copy_boxes) SetCheck(id, *copy_field(record, id));
  // The screens of the folder the screen lives in, then the common ones.
  CStringArray names;
  CString pattern(u"\\*.QNN");
  GENERALCONTAINER own;
  own.pList = &names;
  own.pData = &pattern;
  PropRequest(104, mini_kind(record) ? 81 : 80, &own);
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    ::SendMessageW(list, CB_ADDSTRING, 0, LPARAM(names[i].GetString()));
  if (!record->strTemplateScreen.IsEmpty())
    ::SendMessageW(list, CB_SELECTSTRING, WPARAM(-1), LPARAM(record->strTemplateScreen.GetString()));
  CString common_pattern(u"\\*.qnn");
  GENERALCONTAINER common;
  common.pName = CWnd::FromHandle(list);
  common.pData = &common_pattern;
  PropRequest(104, 77, &common);
  EnableControls();
}

void CPropScreenTemplate::EnableControls() {
  const BOOL use = IsChecked(use_template);
  const BOOL all = IsChecked(copy_all);
  EnableItem(copy_all, use);
  EnableItem(parent_list, use);
  // With "copy all" ticked the single boxes are greyed but keep their ticks, and StoreAll goes on
  // saving them.
  for (int id : {1344, 1345, 1346, 1347, 1349}) EnableItem(id, use && !all);
  // This box is greyed on every pass; its value still travels from the record to the box and back
  // in StoreAll.
  EnableItem(copy_embedded, FALSE);
}

void CPropScreenTemplate::StoreAll(PROP_SCREEN* record) {
  record->fUseTemplate = IsChecked(use_template);
  for (int id : copy_boxes) *copy_field(record, id) = IsChecked(id);
  record->strTemplateScreen = combo_text(::GetDlgItem(m_hWnd, parent_list));
}

BOOL CPropScreenTemplate::OnControlCommand(int id, int code, HWND) {
  PROP_SCREEN* record = GetTypedScreenProps();
  const bool box = id == use_template || (id >= 1343 && id <= 1347) || id == 1349 || id == copy_embedded;
  const bool list = id == parent_list && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE);
  if ((box && code == BN_CLICKED) || list) {
    if (!record) return TRUE;
    StoreAll(record);
    EnableControls();
    NotifyScreen(3);
    return TRUE;
  }
  if (id == open_template && code == BN_CLICKED) {
    if (!record) return TRUE;
    // The local copy keeps the name's text valid for the whole request, even if the record changes
    // meanwhile.
    const CString name = record->strTemplateScreen;
    PropRequest(2, 0, const_cast<char16_t*>(name.GetString()));
    CPropSheet* sheet = GetPropSheet();
    // Only the sheet this page sits in is closed; its WM_CLOSE handler hides it and keeps the
    // pages alive.
    if (sheet && ::GetParent(m_hWnd) == sheet->GetSafeHwnd()) sheet->SendMessage(WM_CLOSE, 0, 0);
    return TRUE;
  }
  return FALSE;
}

// ---- Advanced -------------------------------------------------------------------

namespace {

constexpr int title_box = 1392, title_table = 1411, open_script = 1395, open_before = 1398;
constexpr int close_script = 1401, close_before = 1403, override_close = 1405, override_script = 1407;
constexpr int override_label = 1409;
constexpr int script_boxes[] = {open_script, close_script, override_script};

CString* script_field(PROP_SCREEN* r, int id) {
  return id == open_script ? &r->strOpenScript : id == close_script ? &r->strCloseScript : &r->strOverrideCloseScript;
}

}  // namespace

void CPropScreenAdvanced::LoadFromRecord() {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!m_hWnd || !record) return;
  for (int id : script_boxes) {
    HWND box = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    if (id == open_script) ::SendMessageW(box, CB_SETHORIZONTALEXTENT, 200, 0);
    if (PropRequest(102, 1, reinterpret_cast<void*>(box)) > 0) {
      ::SetWindowTextW(box, script_field(record, id)->GetString());
    } else {
      ::EnableWindow(box, FALSE);
    }
  }
  SetCheck(open_before, record->fOpenScriptFirst);
  SetCheck(close_before, record->fCloseScriptFirst);
  SetCheck(override_close, record->fOverrideClose);
  SetCheck(title_table, record->fStringTable);
  SetItemText(title_box, record->strTitle);
  EnableControls(record);
}

// The override check box is open for screen kinds 1 to 3 only, while the script box and its label
// follow the tick alone, so this has to run after the tick has been set.
void CPropScreenAdvanced::EnableControls(const PROP_SCREEN* record) {
  EnableItem(override_close, mini_kind(record));
  const BOOL overriding = IsChecked(override_close);
  EnableItem(override_script, overriding);
  EnableItem(override_label, overriding);
}

BOOL CPropScreenAdvanced::OnControlCommand(int id, int code, HWND) {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (id == title_box && code == EN_CHANGE) {
    if (!record) return TRUE;
    record->strTitle = ItemText(title_box);
    MarkScreenModified();
    return TRUE;
  }
  const bool script = id == open_script || id == close_script || id == override_script;
  if (script && code == CBN_EDITCHANGE) {
    if (!record) return TRUE;
    // During CBN_EDITCHANGE the edit part already holds the new text, so plain ItemText will do
    // here.
    for (int box : script_boxes) *script_field(record, box) = ItemText(box);
    MarkScreenModified();
    return TRUE;
  }
  if (script && code == CBN_SELENDOK) {
    if (!record) return TRUE;
    for (int box : script_boxes) {
      HWND combo = ::GetDlgItem(m_hWnd, box);
      // A box without a selected entry is skipped, so its field keeps the typed text. With indexes
      // 2, -1 and -1, for instance, only strOpenScript is written.
      if (::SendMessageW(combo, CB_GETCURSEL, 0, 0) >= 0) *script_field(record, box) = combo_text(combo);
    }
    EnableControls(record);
    MarkScreenModified();
    return TRUE;
  }
  if ((id == open_before || id == close_before || id == override_close || id == title_table) && code == BN_CLICKED) {
    if (!record) return TRUE;
    record->fOpenScriptFirst = IsChecked(open_before);
    record->fCloseScriptFirst = IsChecked(close_before);
    record->fOverrideClose = IsChecked(override_close);
    record->fStringTable = IsChecked(title_table);
    EnableControls(record);
    MarkScreenModified();
    return TRUE;
  }
  return FALSE;
}

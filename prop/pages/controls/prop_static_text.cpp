/*
 * Edits a text control's wording and alignment. The text and the string table flag live in the
 * general PROP_CONTROL block, the alignment in the control's own record, so each handler checks
 * the one it needs. Text can be typed in the box or written in the CDlgDescription dialog, whose
 * button is enabled while the string table is off.
 */
#include "prop/pages/controls/prop_static_text.h"

#include "prop/commands/dialog_text.h"
#include "prop/pages/controls/parameter_dlgs.h"
#include "prop/pages/page_services.h"

namespace {

// The static text's own record: its alignment first.
struct static_text_record {
  DWORD m_dwTextAlign;
};

static_text_record* record() { return GetTypedProps<static_text_record>(12); }

}  // namespace

BOOL CPropStaticText::OnInitDialog() {
  CBasePage::OnInitDialog();
  for (const char16_t* a : {u"Left", u"Centre", u"Right"}) ComboAdd(m_hWnd, 1163, a);
  return TRUE;
}

void CPropStaticText::LoadFromRecord() {
  PROP_CONTROL* props = GetControlProps();
  static_text_record* text = record();
  if (!m_hWnd || !props || !text) return;
  // The list position is the stored value: Left 0, Centre 1, Right 2.
  ComboSelect(m_hWnd, 1163, int(text->m_dwTextAlign));
  SetItemText(1162, props->strWindowText);
  SetCheck(1165, props->bStringTable_other);
  EnableItem(1164, !props->bStringTable_other);
}

BOOL CPropStaticText::OnControlCommand(int id, int code, HWND) {
  // PROP_CONTROL is not specific to one kind of control, so the type is checked first; a control
  // of another type gives null and its text is left alone.
  PROP_CONTROL* props = GetObjectType() == 12 ? GetControlProps() : nullptr;
  static_text_record* text = record();
  if (id == 1162 && code == EN_CHANGE) {
    if (!props) return TRUE;
    const CString typed = ItemText(1162);
    if (typed != props->strWindowText) {
      props->strWindowText = typed;
      ApplyToControl();
    }
    return TRUE;
  }
  if (id == 1163 && code == CBN_SELCHANGE) {
    if (!text) return TRUE;
    text->m_dwTextAlign = DWORD(ComboSelection(m_hWnd, 1163));
    ApplyToControl();
    return TRUE;
  }
  if (id == 1165 && code == BN_CLICKED) {
    if (!props) return TRUE;
    props->bStringTable_other = IsChecked(1165);
    EnableItem(1164, !props->bStringTable_other);
    ApplyToControl();
    return TRUE;
  }
  if (id == 1164 && code == BN_CLICKED) {
    if (!props) return TRUE;
    CKeepSheetShown keep;
    CDlgDescription dialog(this);
    if (dialog.DoModal() == IDOK) {
      props->strWindowText = dialog.m_strDescription;
      // SetItemText raises EN_CHANGE, and the count marks it as the page's own change.
      ++m_nLoading;
      SetItemText(1162, props->strWindowText);
      --m_nLoading;
      ApplyToControl();
    }
    return TRUE;
  }
  return FALSE;
}

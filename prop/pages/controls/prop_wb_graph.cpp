/*
 * Edits the tool record of a selected object of type 13: its variable, its tool, and whether the
 * tools come from the workbench or the custom set. The record is fetched anew for each load and
 * each notification, so the page holds no copy. A load writes the record into the controls and
 * rebuilds the tool list; a user's action goes the other way, into the record first and then to
 * the control through ApplyToControl.
 */
#include "prop/pages/controls/prop_wb_graph.h"

#include "common/display_control_records.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/controls/parameter_binding.h"
#include "prop/pages/page_services.h"

namespace {

constexpr int variable_combo = CParameterBinding::combo_id, tool_list = 1166, use_workbench = 1167,
              custom_graph = 1168;
// The ">" belongs to the stored text: is_kind compares whole strings, so "CUSTOM" without it
// matches neither kind.
constexpr char16_t workbench_kind[] = u"WORKBENCH>", custom_kind[] = u"CUSTOM>";

PROP_TOOLVIEW* tool_record() { return GetTypedProps<PROP_TOOLVIEW>(13); }

bool is_kind(const CString& kind, const char16_t* name) { return kind.CompareNoCase(name) == 0; }

// The first entry (in the list's sorted order) that begins with `name`,
// case ignored; -1 for none. An empty name names no tool.
int find_prefix(HWND list, const CString& name) {
  if (name.IsEmpty()) return -1;
  const int count = int(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    CString text;
    const int length = int(::SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(i), 0));
    // Too short to begin with the name, so its text is not fetched. This also skips a CB_ERR (-1)
    // length, since the name has at least one character here.
    if (length < name.GetLength()) continue;
    ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text.GetBuffer(length + 1)));
    text.ReleaseBuffer();
    if (text.Left(name.GetLength()).CompareNoCase(name) == 0) return i;
  }
  return -1;
}

}  // namespace

BOOL CPropWBGraph::OnInitDialog() {
  CBasePage::OnInitDialog();
  FillVariableCombo(this, Combo(variable_combo), 0);
  return TRUE;
}

void CPropWBGraph::LoadFromRecord() {
  PROP_TOOLVIEW* record = tool_record();
  if (!m_hWnd || !record) return;
  SetItemText(variable_combo, record->strVariable);
  SetCheck(use_workbench, record->bUseWorkbenchVariable ? 1 : 0);
  SetCheck(custom_graph, is_kind(record->strCategory, custom_kind) ? 1 : 0);
  FillToolList(record);
}

// A category of neither kind leaves the list empty, the two variable controls as they were and the
// record's tool untouched.
void CPropWBGraph::FillToolList(PROP_TOOLVIEW* record) {
  HWND list = ::GetDlgItem(m_hWnd, tool_list);
  if (!list) return;
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  CStringArray names;
  if (is_kind(record->strCategory, custom_kind)) {
    PropRequest(109, 18, &names);
    EnableItem(use_workbench, FALSE);
    EnableItem(variable_combo, FALSE);
    if (!IsChecked(custom_graph)) SetCheck(custom_graph, 1);
  } else if (is_kind(record->strCategory, workbench_kind)) {
    PropRequest(109, 19, &names);
    EnableItem(variable_combo, !record->bUseWorkbenchVariable);
    EnableItem(use_workbench, TRUE);
  }
  // The answer's count is not trusted: the names in the array are listed
  // (a refused request fills none).
  for (INT_PTR i = 0; i < names.GetSize(); ++i) ComboAdd(m_hWnd, tool_list, names[i].GetString());
  const int found = find_prefix(list, record->strTool);
  if (found >= 0) {
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(found), 0);
  } else if (::SendMessageW(list, CB_GETCOUNT, 0, 0) > 0) {
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    // The fallback is stored too, so that record and list agree. It is not applied from here; the
    // custom-graph handler does that after refilling.
    record->strTool = ComboSelectedText(m_hWnd, tool_list);
  }
}

BOOL CPropWBGraph::OnControlCommand(int id, int code, HWND control) {
  PROP_TOOLVIEW* record = tool_record();
  if (id == variable_combo && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
    if (!record) return TRUE;
    if (code == CBN_SELCHANGE) {
      if (::SendMessageW(control, CB_GETCURSEL, 0, 0) < 0) return TRUE;
      // During CBN_SELCHANGE the combo box's edit field still holds the previous text, so ItemText
      // would store the old variable.
      record->strVariable = CParameterBinding::ComboText(this, code);
    } else {
      record->strVariable = ItemText(variable_combo);
    }
    ApplyToControl();
    return TRUE;
  }
  if (id == tool_list && code == CBN_SELENDOK) {
    if (!record || ::SendMessageW(control, CB_GETCURSEL, 0, 0) < 0) return TRUE;
    record->strTool = ComboSelectedText(m_hWnd, tool_list);
    ApplyToControl();
    return TRUE;
  }
  if (id == use_workbench && code == BN_CLICKED) {
    if (!record) return TRUE;
    record->bUseWorkbenchVariable = IsChecked(use_workbench) ? 1 : 0;
    EnableItem(variable_combo, !record->bUseWorkbenchVariable);
    ApplyToControl();
    return TRUE;
  }
  if (id == custom_graph && code == BN_CLICKED) {
    if (!record) return TRUE;
    if (IsChecked(custom_graph)) {
      record->strCategory = custom_kind;
      // An empty name matches no entry, so FillToolList takes the first custom graph and stores
      // it; with no graphs the name stays empty.
      record->strTool.Empty();
    } else {
      record->strCategory = workbench_kind;
      record->strTool = u"Graph";
    }
    FillToolList(record);
    ApplyToControl();
    return TRUE;
  }
  return FALSE;
}

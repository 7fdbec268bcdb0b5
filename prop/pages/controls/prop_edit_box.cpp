/*
 * Edits an edit box's PROP_EDITBOX on two pages: the main one for style, variable, type, time and
 * run, and an advanced one for limits, spin and graph link. Loads copy the record into the
 * controls, and notifications parse a control, store the value in the record and, for many fields,
 * call ApplyToControl. What the user can reach depends on the style and the variable type.
 * ApplyStyleRule ends with ApplyVarTypeRule, so a call to it refreshes both rules. Combo positions
 * are stored as numbers, so the order of the text tables is part of the record's meaning.
 */
#include "prop/pages/controls/prop_edit_box.h"

#include <cstdlib>

#include "common/value_control_records.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "prop/commands/basic_command_dlgs.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/controls/parameter_binding.h"
#include "prop/pages/controls/parameter_dlgs.h"
#include "prop/pages/page_services.h"

namespace {

// decimals_caption serves two boxes: it labels decimals_box for types 1 and 2 and max_length_box
// for types 3 and 4.
constexpr int style_list = 1057, align_list = 1042, decimals_caption = 1083, decimals_box = 1046;
constexpr int max_length_box = 1053, all_combinations = 1285, multi_line = 1288, time_caption = 1314;
constexpr int time_box = 1312, time_list = 1315, special_time = 1313, run_kind = 1572, run_list = 1377;
constexpr int run_name = 1317, var_type_list = 1453;

// An entry's position plus 7 is nEditStyle: "Set parameter" is 7, "QDF Value" 15, "Link to graph"
// 16. Inserting or moving an entry would change what stored records mean.
const char16_t* const styles[] = {u"Set parameter", u"Show parameter", u"Game interval", u"Show Messages",
                                  u"Show value -1",  u"Show value -2",  u"Show value -3", u"Show value -4",
                                  u"QDF Value",      u"Link to graph",  u"Set Trevik Special Time"};
// The position is nTimeSource itself, so "Custom Time" is 3, the value ApplyStyleRule tests for.
const char16_t* const times[] = {u"Initial Time",    u"Final Time",      u"Special Time",
                                 u"Custom Time",     u"1st dataset val", u"Last dataset val"};
const char16_t* const runs[] = {u"Top Loaded", u"2nd", u"3rd", u"4th", u"5th", u"6th",
                                u"7th",        u"8th", u"9th", u"10th", u"Last loaded"};
// The position plus 1 is nVarType, from 1 for "Integer" to 4 for "Delvo String".
const char16_t* const var_types[] = {u"Integer", u"Float", u"Trevik String", u"Delvo String"};
// The position is stored directly as nGraphAction.
const char16_t* const actions[] = {u"Set Display Time", u"Set X Axis Min",    u"Set X Axis Max",   u"Set LH Y Axis Min",
                                   u"Set LH Y Axis Max", u"Set RH Y Axis Min", u"Set RH Y Axis Max"};

// The text alignment bits of the block's style word.
constexpr DWORD align_centre = 1, align_right = 2;

// Takes the whole text or nothing: "1.5" and "1.5 " give 1.5, while "" and "1.5x" return false and
// leave *value alone, so callers keep the stored number.
bool read_float(const CString& text, float* value) {
  const std::string narrow = text.ToUtf8();
  char* end = nullptr;
  const float v = std::strtof(narrow.c_str(), &end);
  if (end == narrow.c_str()) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *value = v;
  return true;
}

// Needs just a leading number, unlike read_float: "12ab" gives 12. Text without leading digits
// returns false and leaves *value alone.
bool read_int(const CString& text, int* value) {
  const std::string narrow = text.ToUtf8();
  char* end = nullptr;
  const long v = std::strtol(narrow.c_str(), &end, 10);
  if (end == narrow.c_str()) return false;
  *value = int(v);
  return true;
}

CString float_text(float v) {
  CString t;
  // %g gives up to six significant digits and drops trailing zeros, so a float 0.1 shows as "0.1".
  t.Format(u"%g", double(v));
  return t;
}

// The entry count comes from the array's type, so a table can grow without a separate count.
// Emptying the combo first keeps repeated loads from doubling the entries.
template <size_t N>
void refill(HWND page, int id, const char16_t* const (&entries)[N]) {
  ::SendMessageW(::GetDlgItem(page, id), CB_RESETCONTENT, 0, 0);
  for (const char16_t* e : entries) ComboAdd(page, id, e);
}

}  // namespace

// ---- Edit Box ---------------------------------------------------------------------

PROP_EDITBOX* CPropEditBox::Record() { return GetTypedProps<PROP_EDITBOX>(5); }

BOOL CPropEditBox::OnInitDialog() {
  CBasePage::OnInitDialog();
  FillVariableCombo(this, Combo(CParameterBinding::combo_id), 0);
  ::CheckDlgButton(m_hWnd, CParameterBinding::simulation_id, BST_CHECKED);
  // Filled once here, since LoadFromRecord does not empty this list as it does the others.
  for (const char16_t* a : {u"Left", u"Centre", u"Right"}) ComboAdd(m_hWnd, align_list, a);
  ApplyStyleRule();
  return TRUE;
}

void CPropEditBox::LoadFromRecord() {
  PROP_EDITBOX* record = Record();
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !record || !props) return;
  // Emptying a combo drops its selection, so the lists are rebuilt before the ComboSelect calls
  // below.
  refill(m_hWnd, run_list, runs);
  refill(m_hWnd, time_list, times);
  refill(m_hWnd, style_list, styles);
  refill(m_hWnd, var_type_list, var_types);
  ::SendMessageW(::GetDlgItem(m_hWnd, run_kind), CB_RESETCONTENT, 0, 0);
  for (const char16_t* k : {u"QDF Num", u"QDF Name"}) ComboAdd(m_hWnd, run_kind, k);
  ComboSelect(m_hWnd, run_kind, record->nRunSource);
  SetItemText(run_name, record->strRunName);
  CParameterBinding::Load(this, record->strParameter);
  // Undoes the offset of the table: style 15 selects entry 8, "QDF Value".
  ComboSelect(m_hWnd, style_list, record->nEditStyle - 7);
  ComboSelect(m_hWnd, var_type_list, record->nVarType - 1);
  ComboSelect(m_hWnd, time_list, record->nTimeSource);
  ComboSelect(m_hWnd, run_list, record->nRunToShow);
  SetItemInt(decimals_box, record->nDecimalPlaces);
  SetItemInt(max_length_box, record->nMaxStringLen);
  CString time;
  time.Format(u"%f", double(record->fDisplayTime));
  SetItemText(time_box, time);
  SetCheck(special_time, record->bUseSpecialTime);
  SetCheck(multi_line, record->bAllowTextWrap);
  ApplyVarTypeRule();
  // Centre is tested first, so it wins if both bits are set; neither bit means left.
  ComboSelect(m_hWnd, align_list, (props->dwStyle & align_centre) ? 1 : (props->dwStyle & align_right) ? 2 : 0);
  // Comes after run_kind has been selected, because the rule for style 15 reads that combo and not
  // the record.
  ApplyStyleRule();
}

void CPropEditBox::ApplyVarTypeRule() {
  PROP_EDITBOX* record = Record();
  if (!record) return;
  switch (record->nVarType) {
    case 1:
    case 2:
      SetItemText(decimals_caption, u"Decimal places:");
      ShowDlgItem(this, decimals_box, 1);
      ShowDlgItem(this, max_length_box, 0);
      ShowDlgItem(this, all_combinations, 1);
      ShowDlgItem(this, multi_line, 0);
      // An integer shows the decimals box greyed out; a float can edit it.
      EnableItem(decimals_caption, record->nVarType == 2);
      EnableItem(decimals_box, record->nVarType == 2);
      break;
    case 3:
    case 4:
      SetItemText(decimals_caption, u"Max Len:");
      EnableItem(decimals_caption, TRUE);
      ShowDlgItem(this, decimals_box, 0);
      EnableItem(decimals_box, FALSE);
      ShowDlgItem(this, max_length_box, 1);
      // The two check boxes take turns: type 3 shows the combinations box, type 4 the multi-line
      // box.
      ShowDlgItem(this, all_combinations, record->nVarType == 3);
      ShowDlgItem(this, multi_line, record->nVarType == 4);
      break;
    // Other type values leave the controls as they are.
    default: break;
  }
}

void CPropEditBox::ApplyStyleRule() {
  PROP_EDITBOX* record = Record();
  if (!record) return;
  const int style = record->nEditStyle;
  auto set = [&](std::initializer_list<int> ids, BOOL on) {
    for (int id : ids) EnableItem(id, on);
  };
  // By the style table these are "Game interval", "Show Messages", "Link to graph" and "Set Trevik
  // Special Time": the variable, time and run controls are disabled but not hidden.
  if (style == 9 || style == 10 || style == 16 || style == 17) {
    set({CParameterBinding::combo_id, all_combinations, special_time, time_caption, time_box, time_list, run_list,
         run_kind, run_name},
        FALSE);
    if (style == 10) set({decimals_caption, decimals_box}, FALSE);
    if (style == 16) EnableItem(decimals_box, TRUE);
  } else if (style == 15) {
    // Style 15 does not keep time source 3. The record itself is changed to source 0 with the
    // special time off, and both controls are updated to match, so calling this rule can alter
    // data as well as the display.
    if (record->nTimeSource == 3) {
      record->nTimeSource = 0;
      ComboSelect(m_hWnd, time_list, 0);
      record->bUseSpecialTime = 0;
      SetCheck(special_time, 0);
    }
    set({CParameterBinding::combo_id, all_combinations, run_list, run_kind}, TRUE);
    // The flag swaps the two time controls: the list of named times when set, the number box when
    // not.
    const int special = record->bUseSpecialTime ? 1 : 0;
    ShowDlgItem(this, time_list, special);
    EnableItem(time_list, special);
    ShowDlgItem(this, time_box, !special);
    EnableItem(time_box, !special);
    set({special_time, time_caption}, TRUE);
    // With nothing selected, kind matches neither 0 nor 1 and both run controls are hidden.
    const int kind = ComboSelection(m_hWnd, run_kind);
    // The run list and the run name share one place: at most one shows.
    ShowDlgItem(this, run_list, kind == 0);
    EnableItem(run_list, kind == 0);
    ShowDlgItem(this, run_name, kind == 1);
    EnableItem(run_name, kind == 1);
  } else {
    ShowDlgItem(this, time_list, 0);
    set({time_box, special_time, time_caption}, FALSE);
    set({all_combinations, decimals_box, decimals_caption, CParameterBinding::combo_id}, TRUE);
    set({run_list, run_kind, run_name}, FALSE);
    ShowDlgItem(this, run_name, 0);
  }
  ApplyVarTypeRule();
}

void CPropEditBox::FillParametersForStyle(int style) {
  CComboBox* combo = Combo(CParameterBinding::combo_id);
  // Styles 8 and 11 to 14 list variables; 7, 9, 10 and 15 list parameters; 16 and 17 leave the
  // list untouched.
  if (style == 8 || (style >= 11 && style <= 14)) {
    FillVariableCombo(this, combo, 0);
  } else if (style != 16 && style != 17) {
    FillParameterCombo(this, combo, 0);
  }
}

void CPropEditBox::FormChanged() {
  ApplyVarTypeRule();
  ApplyToControl();
  ApplyStyleRule();
}

BOOL CPropEditBox::OnControlCommand(int id, int code, HWND) {
  PROP_EDITBOX* record = Record();
  PROP_CONTROL* props = GetControlProps();
  if (const int stored = CParameterBinding::OnCommand(this, id, code, record ? &record->strParameter : nullptr,
                                                     record ? &record->strGameParameter : nullptr)) {
    // A name picked from the list is applied at once. Typed text is stored at each change but not
    // applied, which spares the control an update per keystroke.
    if (stored == 2 && code == CBN_SELCHANGE) ApplyToControl();
    return TRUE;
  }
  const bool chosen = code == CBN_SELCHANGE;
  if (id == style_list && chosen) {
    if (!record) return TRUE;
    const int at = ComboSelection(m_hWnd, style_list);
    if (at < 0) return TRUE;
    record->nEditStyle = at + 7;
    FillParametersForStyle(record->nEditStyle);
    // Runs before ApplyToControl because it may correct the time fields for style 15, and the
    // control should get the corrected record.
    ApplyStyleRule();
    SetItemText(CParameterBinding::combo_id, record->strParameter);
    ApplyToControl();
    return TRUE;
  }
  if (id == align_list && chosen) {
    if (!record || !props) return TRUE;
    // Both bits are cleared first, so going from right (2) to centre gives 1 and not 3. Left needs
    // no bit.
    props->dwStyle &= ~(align_centre | align_right);
    const int at = ComboSelection(m_hWnd, align_list);
    if (at == 1) props->dwStyle |= align_centre;
    if (at == 2) props->dwStyle |= align_right;
    ApplyToControl();
    return TRUE;
  }
  if (id == all_combinations && code == BN_CLICKED) {
    // Changes which names the combo offers; the record is not touched.
    FillVariableCombo(this, Combo(CParameterBinding::combo_id), IsChecked(all_combinations));
    return TRUE;
  }
  // Without a record, notifications from the page's own controls are claimed so that nothing below
  // dereferences null; other IDs are reported as not handled.
  if (!record) return id == decimals_box || id == time_box || id == run_name || id == special_time ||
                      id == time_list || id == run_list || id == var_type_list || id == multi_line ||
                      id == max_length_box || id == run_kind;
  // Read when the box loses focus, so a half-typed number is not applied. Text that does not parse
  // leaves the record unchanged.
  if (id == decimals_box && code == EN_KILLFOCUS) {
    int places = 0;
    if (read_int(ItemText(decimals_box), &places)) {
      record->nDecimalPlaces = places;
      ApplyToControl();
    }
    return TRUE;
  }
  if (id == time_box && code == EN_CHANGE) {
    float time = 0;
    // Runs at each change of the text, so states such as an empty box or a lone "-" do occur; they
    // fail to parse and the last good time stays.
    if (read_float(ItemText(time_box), &time)) {
      record->fDisplayTime = time;
      ApplyToControl();
    }
    return TRUE;
  }
  if (id == run_name && code == EN_KILLFOCUS) {
    record->strRunName = ItemText(run_name);
    ApplyToControl();
    return TRUE;
  }
  if (id == max_length_box && code == EN_CHANGE) {
    int length = 0;
    if (!read_int(ItemText(max_length_box), &length)) return TRUE;
    record->nMaxStringLen = length;
    FormChanged();
    return TRUE;
  }
  // The conditional below selects the field to assign to, so both fields need to keep the same
  // type.
  if ((id == special_time || id == multi_line) && code == BN_CLICKED) {
    (id == special_time ? record->bUseSpecialTime : record->bAllowTextWrap) = IsChecked(id);
    FormChanged();
    return TRUE;
  }
  if ((id == time_list || id == run_list || id == var_type_list) && chosen) {
    const int at = ComboSelection(m_hWnd, id);
    // No selection stores nothing; otherwise -1 would end up in the record, or 0 as a variable
    // type.
    if (at < 0) return TRUE;
    if (id == time_list) record->nTimeSource = at;
    if (id == run_list) record->nRunToShow = at;
    if (id == var_type_list) record->nVarType = at + 1;
    FormChanged();
    return TRUE;
  }
  if (id == run_kind && chosen) {
    const int at = ComboSelection(m_hWnd, run_kind);
    if (at < 0) return TRUE;
    record->nRunSource = at;
    // Swaps the run list and the run name box for the new kind, which it reads from the combo.
    ApplyStyleRule();
    ApplyToControl();
    return TRUE;
  }
  return FALSE;
}

// ---- Advanced -----------------------------------------------------------------------

namespace {
constexpr int graph_group = 1354, id_caption = 1065, id_box = 1064, id_more = 1239, action_caption = 1352;
constexpr int action_list = 1353, spin = 1068, increment_caption = 1082, increment_box = 1081;
constexpr int use_parameters = 1070, min_caption = 1074, min_box = 1073, min_more = 1078, max_caption = 1077;
constexpr int max_box = 1076, max_more = 1080, commas = 1231;
}  // namespace

void CPropEditBoxAdv::ApplyEnabling(const PROP_EDITBOX* record) {
  const bool text = record->nVarType == 4;
  auto set = [&](std::initializer_list<int> ids, bool on) {
    // Type 4 overrides the other conditions: each control set through this lambda is then
    // disabled.
    for (int id : ids) EnableItem(id, on && !text);
  };
  set({spin, use_parameters, commas}, true);
  set({increment_caption, increment_box}, record->bUseSpin != 0);
  set({graph_group, id_caption, id_box, id_more, action_caption, action_list}, record->nEditStyle == 16);
  set({min_more, max_more}, record->bUseParams != 0);
  set({min_box, max_box, min_caption, max_caption}, record->bUseParams == 0);
}

void CPropEditBoxAdv::LoadFromRecord() {
  auto* record = GetTypedProps<PROP_EDITBOX>(5);
  if (!m_hWnd || !record) return;
  // Filled on the first load and skipped later, which avoids duplicate entries.
  if (::SendMessageW(::GetDlgItem(m_hWnd, action_list), CB_GETCOUNT, 0, 0) == 0)
    for (const char16_t* a : actions) ComboAdd(m_hWnd, action_list, a);
  SetItemInt(id_box, record->nLinkID);
  SetItemText(increment_box, float_text(record->fDelta));
  SetItemText(min_box, float_text(record->MinValue));
  SetItemText(max_box, float_text(record->MaxValue));
  SetCheck(spin, record->bUseSpin);
  SetCheck(use_parameters, record->bUseParams);
  SetCheck(commas, record->bShowCommas);
  ComboSelect(m_hWnd, action_list, record->nGraphAction);
  // Works from the record and not from the check boxes, so it needs no particular order among the
  // lines above.
  ApplyEnabling(record);
}

void CPropEditBoxAdv::ChooseLimitParameter(bool minimum) {
  auto* record = GetTypedProps<PROP_EDITBOX>(5);
  if (!record) return;
  // A reference into the record: assigning to it after IDOK stores the name, and leaving the
  // dialog otherwise changes nothing.
  CString& field = minimum ? record->strMinParam : record->strMaxParam;
  {
    // The inner block ends the dialog and keep before ApplyToControl runs.
    CKeepSheetShown keep;
    CParameterDlg dialog(172, this, 5, field, 0);
    if (dialog.DoModal() != IDOK) return;
    field = dialog.m_strName;
  }
  ApplyToControl();
  // The limit is read from the record again after ApplyToControl, so the box shows the value the
  // record holds by then.
  SetItemText(minimum ? min_box : max_box, float_text(minimum ? record->MinValue : record->MaxValue));
}

BOOL CPropEditBoxAdv::OnControlCommand(int id, int code, HWND) {
  auto* record = GetTypedProps<PROP_EDITBOX>(5);
  // The number boxes are stored when they lose focus. A failed parse returns early, leaving the
  // record and the control alone.
  if (code == EN_KILLFOCUS && (id == id_box || id == increment_box || id == min_box || id == max_box)) {
    if (!record) return TRUE;
    const CString text = ItemText(id);
    if (id == id_box) {
      int v = 0;
      if (!read_int(text, &v)) return TRUE;
      record->nLinkID = v;
    } else {
      float v = 0;
      if (!read_float(text, &v)) return TRUE;
      (id == increment_box ? record->fDelta : id == min_box ? record->MinValue : record->MaxValue) = v;
    }
    ApplyToControl();
    return TRUE;
  }
  if (id == action_list && code == CBN_SELCHANGE) {
    if (!record) return TRUE;
    const int at = ComboSelection(m_hWnd, action_list);
    if (at >= 0) record->nGraphAction = at;
    ApplyToControl();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (!record) return TRUE;
  switch (id) {
    case spin:
      record->bUseSpin = IsChecked(spin);
      // A spin button steps whole numbers.
      if (record->bUseSpin) record->nVarType = 1;
      break;
    case use_parameters: record->bUseParams = IsChecked(use_parameters); break;
    case commas: record->bShowCommas = IsChecked(commas); break;
    case id_more: {
      // The chooser starts from the current ID, and the record changes just when it reports a
      // choice.
      int chosen = record->nLinkID;
      CKeepSheetShown keep;
      if (ChooseControlId(4, this, &chosen)) {
        record->nLinkID = chosen;
        SetItemInt(id_box, chosen);
      }
      return TRUE;
    }
    case min_more: ChooseLimitParameter(true); return TRUE;
    case max_more: ChooseLimitParameter(false); return TRUE;
    default: return FALSE;
  }
  // Follows the switch because it reads the flags just stored: checking use_parameters enables the
  // two buttons and disables the number boxes.
  ApplyEnabling(record);
  ApplyToControl();
  return TRUE;
}

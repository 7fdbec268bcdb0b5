/*
 * Runs an edit box that shows a model value, a string variable, a stored run's value or a message
 * log, and sends what the user types back to the model. Values come in through UpdateOthers, which
 * reads the number, and ShowValue, which formats it. Typing comes in through OnChar and goes out
 * in CommitText, on Enter or when the focus leaves. m_bEdited ties the two paths together: typing
 * and pasting set it, ShowText clears it, and a number is committed only while it is set. The edit
 * style decides which source and which target apply.
 */
#include "ui/controls/edit_box/edit_box.h"

#include <cstdlib>
#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/run_data.h"
#include "ui/controls/spin_button/spin_button.h"
#include "ui/controls/text_macros.h"

IMPLEMENT_SERIAL(CEditBox, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {

// CommitText writes and UpdateOthers reads kinds 9 and 17 under these names, so both must use the
// same text.
constexpr char16_t SIM_STEPS[] = u"\u00AB\u00ABDELVO\u00BBsim steps\u00BB";
constexpr char16_t SPECIAL_TIME[] = u"\u00AB\u00ABDELVO\u00BBSPECIAL TIME\u00BB";

// Shared by all edit boxes. A warning or a script during a commit can move the focus, and the
// focus loss would start another commit inside the first.
bool g_committing = false;

}  // namespace

// One switch for the whole process, handed out by reference so that LimitValue can turn it off.
bool& EditBoxRangeCheck() {
  static bool check = true;
  return check;
}

CEditBox::CEditBox() { ResetDefaults(); }

CEditBox::CEditBox(CPoint point) {
  ResetDefaults();
  nLeft = point.x;
  nTop = point.y;
  nWidth = 60;
  nHeight = 15;
  ApplyPlacementDefaults(u"editbox", true, false);
}

CEditBox::~CEditBox() { DeleteSpinButton(); }

// The base defaults come first because the lines after them override some. pTypeData points into
// this very object, so it must not be taken over from another box.
void CEditBox::ResetDefaults() {
  CControlText::ResetDefaults();
  m_edit = PROP_EDITBOX();
  m_prop.pTypeData = &m_edit;
  m_prop.dwStyle |= WS_BORDER;
  m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  for (PROP_FILL& f : m_fill) f.clrFill = RGB(255, 255, 255);
  m_prop.strHelpString = u"0";
  ReadUpdateOthersDefault(u"editbox", 1);
}

bool CEditBox::IsReadOnlyKind() const {
  // Kinds 11 to 15 show a past or stored value: what the user could type
  // there has no constant to go to.
  return m_edit.nEditStyle == 8 || (m_edit.nEditStyle >= 11 && m_edit.nEditStyle <= 15);
}

// Reading in UpdateOthers and writing in CommitText and OnSpinDelta both ask here, so a box reads
// back the variable it wrote when the engine's status switches it to the game parameter.
CString CEditBox::ActiveParameter() {
  if (ControlServices().GetEngineStatus() == 5 && !m_edit.strGameParameter.IsEmpty()) return m_edit.strGameParameter;
  return m_edit.strParameter;
}

int CEditBox::SetValue(const CString& name, float* value, BOOL no_balance) {
  const int result = SetModelValue(this, name, value ? *value : CONTROL_NA, no_balance);
  // Calls the base version by name: the override in this class would read the value again in the
  // middle of the write.
  CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
  return result;
}

// --- showing

// The shown value lives in the window only: the record's caption is not
// rewritten by every update (a saved screen keeps what its designer set).
void CEditBox::ShowText(const CString& text) {
  if (GetSafeHwnd()) {
    CString now;
    GetWindowText(now);
    // An unchanged text is not set again, which spares a repaint and leaves the caret where it is.
    if (now != text) SetWindowText(text);
  } else {
    m_prop.strWindowText = text;
  }
  // Text put in by the program is not typed text; without this the next focus loss would commit
  // the rounded display.
  m_bEdited = false;
}

CString CEditBox::GetControlText() {
  CString text = m_prop.strWindowText;
  if (GetSafeHwnd()) GetWindowText(text);
  return text;
}

void CEditBox::ShowNotAvailable() {
  // The stored number goes too. Kind 15 calls ShowText directly instead and keeps its number.
  m_edit.value = CONTROL_NA;
  ShowText(u"N/A");
}

CString CEditBox::FormatValue(float value) {
  const control_globals& g = ControlGlobals();
  // The number of places comes from the file: kept within what a float
  // can show.
  const int places = m_edit.nDecimalPlaces < 0 ? 0 : (m_edit.nDecimalPlaces > 20 ? 20 : m_edit.nDecimalPlaces);
  CString text;
  // Whole-number variables and zero are shown without decimals: with two places 0 gives "0" and
  // 1234.5 gives "1234.50". The point is exchanged before the thousands are grouped, so that
  // grouping sees the user's separator.
  if (m_edit.nVarType == 1 || value == 0.0f) {
    text.Format(u"%.f", double(value));
  } else {
    text.Format(u"%.*f", places, double(value));
    text.Replace(u".", g.decimal_separator);
  }
  if (m_edit.bShowCommas) text = GroupThousands(text);
  // Only a box with a window has a width to fit. When 1234.5 with two places is too wide, it is
  // shown as "1.23e+03".
  if (GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    if (MeasureText(text, &m_cfont).cx - 4 > client.Width()) {
      // The scientific form uses the user's decimal separator too, so that
      // the text reads back as the number it shows.
      text.Format(u"%.*e", places, double(value));
      text.Replace(u".", g.decimal_separator);
    }
  }
  return text;
}

void CEditBox::ShowValue() {
  control_services& s = ControlServices();
  if (IsStringType()) {
    CString text;
    s.GetStringVariable(m_edit.strParameter, &text);
    CString now = m_prop.strWindowText;
    if (GetSafeHwnd()) GetWindowText(now);
    // Replaced only when it differs by more than case, so a refresh does not disturb a text being
    // typed.
    if (now.CompareNoCase(text) != 0) ShowText(text);
    m_bEdited = false;
    return;
  }
  float value = m_edit.value;
  if (m_edit.nEditStyle == 15) {
    CString run = m_edit.strRunName;
    // A run is chosen by name, with index -1, or by number. Number 10 stands for the last one:
    // with four runs loaded the index is 3, and with none it is -1.
    int index = m_edit.nRunSource == 1 ? -1 : m_edit.nRunToShow;
    if (m_edit.nRunSource != 1 && m_edit.nRunToShow == 10) {
      // The last loaded run.
      CStringArray runs;
      GetRunList(&runs);
      index = static_cast<int>(runs.GetSize()) - 1;
    }
    float time = m_edit.fDisplayTime;
    int kind = 3;
    // The special time replaces the fixed display time by one of three axis values; a source
    // outside 0 to 2 takes the first.
    if (m_edit.bUseSpecialTime) {
      float axis[3] = {0, 0, 0};
      s.EngineOperation(20, axis);
      const int source = m_edit.nTimeSource;
      time = source >= 0 && source <= 2 ? axis[source] : axis[0];
      kind = source;
    }
    const CString* name = m_edit.nRunSource == 1 ? &run : nullptr;
    if (GetRunValue(m_edit.strParameter, &value, &time, name, &index, kind) != 1) {
      ShowText(u"N/A");
      return;
    }
  }
  if (value == CONTROL_NA) {
    if (m_edit.nEditStyle == 15) {
      ShowText(u"N/A");
    } else {
      ShowNotAvailable();
    }
    return;
  }
  ShowText(FormatValue(value));
}

void CEditBox::AppendMessage(const CString& text) {
  if (m_edit.nEditStyle != 10 || !GetSafeHwnd()) return;
  CString all;
  GetWindowText(all);
  // CreateControlWindow sets ES_AUTOHSCROLL, so lines do not wrap and visible lines can be counted
  // by newlines. With "a", "bb" and "c" in the log and the third line on top, two newlines are
  // passed and only "c" is kept.
  int first = static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE, 0, 0));
  // The lines scrolled out of sight go.
  int cut = 0;
  for (int i = 0; i < first; ++i) {
    const int next = all.Find(u'\n', cut < 2 ? 2 : cut);
    if (next < 0) break;
    cut = next + 1;
  }
  all = all.Mid(cut);
  all.TrimLeft();
  all += text + u"\r\n";
  SetWindowText(all);
  // Scrolls by the full line count, which reaches the end from any position: the edit control
  // stops at its last line.
  SendMessage(EM_LINESCROLL, 0, SendMessage(EM_GETLINECOUNT, 0, 0));
}

// --- limits and commits

float CEditBox::LimitValue(float value, BOOL warn) {
  control_services& s = ControlServices();
  if (m_edit.bUseParams) {
    // A limit's variable without a value keeps the limit stored: NA would
    // be stored over it, and shown and saved as a number.
    float v = CONTROL_NA;
    GetModelValue(m_edit.strMaxParam, &v);
    if (v != CONTROL_NA) m_edit.MaxValue = v;
    v = CONTROL_NA;
    GetModelValue(m_edit.strMinParam, &v);
    if (v != CONTROL_NA) m_edit.MinValue = v;
  }
  // Equal limits mean no limits. With 0 and 100, a value of 150 gives 100 and -5 gives 0; with 5
  // and 5 both come back unchanged.
  if (m_edit.MinValue == m_edit.MaxValue || !EditBoxRangeCheck()) return value;
  float limited = value;
  if (value < m_edit.MinValue) limited = m_edit.MinValue;
  if (value > m_edit.MaxValue) limited = m_edit.MaxValue;
  control_globals& g = ControlGlobals();
  // range_warning is set after the first warning and not cleared here, so further values are still
  // limited, but silently.
  if (limited != value && warn && !g.range_warning) {
    CString limits;
    limits.Format(u"Please enter a number between %.1f and %.1f.", double(m_edit.MinValue), double(m_edit.MaxValue));
    CString variable;
    variable.Format(u"INFO: Variable to be changed : %s", m_edit.strParameter.GetString());
    const int never_again = s.ShowWarningWithCheck(u"Number out of range", limits, variable, CString(),
                                                   u"Do not show this warning again");
    g.range_warning = 1;
    // Ticked: no edit box limits or warns again while the library is loaded.
    if (never_again == 1) EditBoxRangeCheck() = false;
  }
  return limited;
}

void CEditBox::WarnOutsideLimits(float value) {
  // LimitValue serves first as a silent test and then to warn; its limited result is dropped,
  // since the model's value stays. A value back inside the limits clears the memory, so the next
  // one outside can warn again.
  if (LimitValue(value, FALSE) == value) {
    m_fWarnedValue = CONTROL_NA;
    return;
  }
  // A run refreshes the box at every saved time: one warning for the value,
  // whether this box showed it or another box of the same pass did.
  if (value == m_fWarnedValue) return;
  // Noted before the warning opens, so a refresh with the same value in the meantime returns
  // early.
  m_fWarnedValue = value;
  LimitValue(value, TRUE);
}

void CEditBox::CommitText() {
  if (g_committing || m_edit.nEditStyle == 10) return;
  // Clears the flag on every way out; one return that left it set would stop all edit boxes from
  // committing.
  struct guard {
    guard() { g_committing = true; }
    ~guard() { g_committing = false; }
  } busy;
  CString text = m_prop.strWindowText;
  if (GetSafeHwnd()) GetWindowText(text);
  // A string is committed without looking at m_bEdited. The text travels in strValueText and the
  // number passed along is only the one already held.
  if (IsStringType()) {
    m_prop.strWindowText = text;
    m_edit.strValueText = text;
    m_edit.nValueKind = m_edit.nVarType;
    float na = m_edit.value;
    SetValue(ActiveParameter(), &na, FALSE);
    return;
  }
  // Only a text the user changed is a new value: the shown text is the
  // value rounded, grouped or in scientific form, and reading it back
  // would write a value nobody typed.
  if (!m_bEdited) return;
  // Cleared before anything can return or open a warning, so the same typing is not committed
  // twice.
  m_bEdited = false;
  if (text.CompareNoCase(u"N/A") == 0) return;
  const control_globals& g = ControlGlobals();
  std::string kept;
  const bool one_char_separator = g.decimal_separator.GetLength() == 1;
  // Keeps what strtod understands, writes the decimal separator as a point and drops the rest,
  // grouping included. With a comma as decimal separator "1.234,5" becomes "1234.5". An emptied
  // box reads as 0.
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') kept += char(c);
    else if (c == u'-' || c == u'e' || c == u'E' || c == u'+') kept += char(c);
    else if (one_char_separator && c == g.decimal_separator[0]) kept += '.';
  }
  const float typed = static_cast<float>(std::strtod(kept.c_str(), nullptr));
  // Nothing new was entered: the typed form, such as "5.0", is only put back into the box's own
  // format, without a write to the model or a run of the script.
  if (typed == m_edit.value) {
    ShowValue();
    return;
  }
  m_edit.value = LimitValue(typed, TRUE);
  ShowValue();
  const int kind = m_edit.nEditStyle;
  // Kind 16 writes no variable but steers the linked control, which may be on another screen.
  if (kind == 16) {
    CControl* target = nullptr;
    if (CControlDocument* doc = GetDocument()) target = doc->FindControlOnAnyScreen(m_edit.nLinkID);
    if (target && (target->GetControlType() == CTL_GRAPH || target->GetControlType() == CTL_DELVOGRAPH)) {
      static const int actions[] = {15, 17, 18, 19, 20, 27, 28};
      // The action is an index into the table: 2 gives command 18, and an index outside 0 to 6
      // falls back to 15.
      const int a = m_edit.nGraphAction >= 0 && m_edit.nGraphAction <= 6 ? actions[m_edit.nGraphAction] : 15;
      COMMAND command;
      command.Type = 1;
      command.nSubType = a;
      command.strCmd.Format(u"%d,%d", static_cast<int>(m_edit.value), m_edit.nLinkID);
      ControlServices().GraphCommand(target, CString(), command, FALSE, CString());
    } else if (target && target->GetControlType() == CTL_MODELVIEW && m_edit.value >= 0) {
      COMMAND command;
      command.Type = 9;
      command.nSubType = 3;
      // Views are numbered from 1 while the box counts from 0, so typing 0 asks for view 1.
      // Negative numbers are stopped by the condition above.
      command.strCmd.Format(u"%d,%d", static_cast<int>(m_edit.value) + 1, m_edit.nLinkID);
      CModel::ExecuteViewCommand(command, GetControlDocument(this));
    }
  } else if (kind == 9) {
    SetValue(SIM_STEPS, &m_edit.value, FALSE);
  } else if (kind == 17) {
    SetValue(SPECIAL_TIME, &m_edit.value, FALSE);
  } else if (!m_edit.strParameter.IsEmpty() && !IsReadOnlyKind()) {
    SetValue(ActiveParameter(), &m_edit.value, FALSE);
  }
  // Runs last, so the script finds the new value in place. It still runs inside the guard, so edit
  // boxes it touches do not commit.
  RunControlScript(this, CString());
}

// --- refreshing

int CEditBox::UpdateOthers(int code) {
  const float before = m_edit.value;
  const int kind = m_edit.nEditStyle;
  // The message log has no variable to refresh from.
  if (kind == 10) return 1;
  if (kind == 15) {
    // For NOTIFY_VALUE_CHANGED the shown text is left alone, here and below; number kinds still
    // take in the new value.
    if (code != NOTIFY_VALUE_CHANGED) ShowValue();
  } else if (!IsStringType()) {
    if (m_edit.bUseParams) {
      // As in LimitValue: a variable without a value keeps the limit stored.
      auto take = [](const CString& name, float* limit) {
        float v = CONTROL_NA;
        if (!name.IsEmpty()) GetValueWithReferences(name, &v);
        if (v != CONTROL_NA) *limit = v;
      };
      take(m_edit.strMaxParam, &m_edit.MaxValue);
      take(m_edit.strMinParam, &m_edit.MinValue);
    }
    float v = CONTROL_NA;
    if (kind == 9) {
      GetModelValue(SIM_STEPS, &v);
    } else if (kind == 17) {
      GetModelValue(SPECIAL_TIME, &v);
    } else if (kind >= 11 && kind <= 14) {
      // Kinds 11 to 14 map to watched values 1 to 4, so kind 13 asks for number 3. RegisterInGroup
      // has announced the variable before.
      ControlServices().GetWatchedValue(kind - 10, m_edit.strParameter, &v);
    } else {
      GetValueWithReferences(ActiveParameter(), &v);
    }
    // The box shows the value the model uses: one a button or a command
    // set outside the limits is not limited here (the run goes on with it),
    // only warned about.
    m_edit.value = v;
    // Code 100 refreshes without a warning, and a missing value has nothing to compare with the
    // limits.
    if (code != 100 && v != CONTROL_NA) WarnOutsideLimits(v);
    if (code != NOTIFY_VALUE_CHANGED) ShowValue();
  } else if (code != NOTIFY_VALUE_CHANGED) {
    ShowValue();
  }
  // Only a changed number forces a repaint at once; an equal one costs nothing.
  if (m_edit.value != before && GetSafeHwnd()) RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return 1;
}

BOOL CEditBox::OnVariableChanged(const CString& name) {
  if (name.CompareNoCase(m_edit.strParameter) != 0) return 1;
  float v = CONTROL_NA;
  GetValueWithReferences(name, &v);
  // ShowValue works from m_edit.value, so the number is stored first. Unlike UpdateOthers, this
  // neither fetches nor checks the limits.
  if (v != m_edit.value) {
    m_edit.value = v;
    ShowValue();
  }
  return 1;
}

// --- windows

BOOL CEditBox::CreateControlWindow(CWnd* parent, const char16_t*) {
  m_prop.dwStyle |= ES_AUTOHSCROLL;
  // Windows fixes ES_MULTILINE when an edit control is created. It must be settled here, before
  // the base creates the window, and a later change needs a new window, as ApplyStyles makes.
  if (m_edit.nEditStyle == 10 || m_edit.bAllowTextWrap) {
    m_prop.dwStyle |= ES_MULTILINE;
  } else {
    m_prop.dwStyle &= ~static_cast<DWORD>(ES_MULTILINE);
  }
  if (IsReadOnlyKind()) m_prop.dwStyle |= ES_READONLY;
  const BOOL ok = CControlText::CreateControlWindow(parent, u"EDIT");
  // Comes after the window exists, because placing the spin button also narrows the edit window.
  if (ok == 1) UpdateSpinButton();
  return ok == 1 ? TRUE : FALSE;
}

void CEditBox::RegisterInGroup() {
  CControlText::RegisterInGroup();
  if (m_edit.nEditStyle == 10) {
    ShowText(CString());
    return;
  }
  // Announced before the first refresh, when UpdateOthers asks for the watched value. Until then
  // the number kinds show N/A.
  if (m_edit.nEditStyle >= 11 && m_edit.nEditStyle <= 14) ControlServices().WatchValue(m_edit.strParameter);
  if (!IsStringType()) ShowNotAvailable();
}

void CEditBox::ApplyStyles(BOOL quiet) {
  if (IsReadOnlyKind()) {
    m_prop.dwStyle |= ES_READONLY;
  } else {
    m_prop.dwStyle &= ~static_cast<DWORD>(ES_READONLY);
  }
  // The shown value lives in the window, which is destroyed below, so the text is saved first and
  // put back into the new window at the end.
  CString kept = m_prop.strWindowText;
  if (GetSafeHwnd()) GetWindowText(kept);
  CControlText::ApplyStyles(TRUE);
  (void)quiet;
  // The parent can be asked for only while the window exists. Without a window, only the styles
  // change and the spin button is removed.
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  DeleteSpinButton();
  if (!parent) return;
  DestroyWindow();
  CreateControlWindow(parent, nullptr);
  MarkDocumentModified();
  ShowText(kept);
}

void CEditBox::SizeToContent() {
  const CRect old = GetControlRect();
  CString text = m_prop.strWindowText;
  if (GetSafeHwnd()) GetWindowText(text);
  const CSize size = MeasureText(text, &m_cfont);
  CRect rect = old;
  const bool edge = (m_prop.dwStyleEx & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) != 0;
  // Only the height follows the text. With text 16 high and the top at 100, the bottom is 118 with
  // an edge and 114 without.
  rect.bottom = rect.top + size.cy + (edge ? 2 : -2);
  MoveControl(rect, FALSE);
  // The old area is repainted with a margin of 10, since a box that shrinks uncovers part of its
  // parent.
  CRect area = old;
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
  MarkDocumentModified();
}

HBRUSH CEditBox::OnControlColor(CDC* dc) {
  // Only a transparent box lets the screen show through: its window is
  // painted over the screen beneath it each time. An opaque one that drew
  // no background would draw its text over what it showed before.
  HBRUSH brush = (m_prop.dwStyleEx & WS_EX_TRANSPARENT) ? make_handle<HBRUSH>(handle_id(::GetStockObject(HOLLOW_BRUSH)))
                                                         : CControlFill::OnControlColor(dc);
  if (dc) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
  }
  return brush;
}

// --- the spin button

void CEditBox::UpdateSpinButton() {
  if (!m_edit.bUseSpin) {
    DeleteSpinButton();
    return;
  }
  // An existing spin button is kept and only given its new range and position. When creation
  // fails, DeleteSpinButton clears the pointer, so a later call tries again.
  if (!m_pSpin) {
    m_pSpin = new CSpinButton(this);
    if (!m_pSpin->Create(GetControlRect())) {
      DeleteSpinButton();
      return;
    }
    PlaceSpinButton();
  }
  // The names of the limit variables are dropped from the record when they are not in use.
  if (!m_edit.bUseParams) {
    m_edit.strMinParam.Empty();
    m_edit.strMaxParam.Empty();
  }
  // The spin control works in whole numbers: limits of 0.5 and 9.8 become 0 and 9. The box's own
  // number keeps its fraction, and one outside the limits starts at the minimum.
  m_pSpin->SetRange(static_cast<int>(m_edit.MinValue), static_cast<int>(m_edit.MaxValue));
  if (m_edit.value < m_edit.MinValue || m_edit.value > m_edit.MaxValue) m_edit.value = m_edit.MinValue;
  m_pSpin->SendMessage(UDM_SETPOS, 0, static_cast<int16_t>(static_cast<int>(m_edit.value)));
}

void CEditBox::PlaceSpinButton() {
  if (!m_pSpin || !m_pSpin->GetSafeHwnd()) return;
  RECT spin{};
  ::GetWindowRect(m_pSpin->GetSafeHwnd(), &spin);
  const int width = spin.right - spin.left;
  const CRect box = GetControlRect();
  // Both share the control's rectangle: in a box from 100 to 160 with a spin button 16 wide, the
  // button starts at 144 and the edit window is left 44 wide.
  m_pSpin->MoveWindow(box.right - width, box.top, width, box.Height() + 1, TRUE);
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, nullptr, 0, 0, box.Width() - width, box.Height(),
                                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box owns the spin button. Its window goes before the object, and the cleared pointer lets
// this be called again, as from the destructor.
void CEditBox::DeleteSpinButton() {
  if (!m_pSpin) return;
  if (m_pSpin->GetSafeHwnd()) m_pSpin->DestroyWindow();
  delete m_pSpin;
  m_pSpin = nullptr;
}

void CEditBox::OnSpinDelta(int steps) {
  const CString name = ActiveParameter();
  float v = m_edit.value;
  // The model may have moved on since the last refresh, so the step starts from its present value;
  // the box's own number is the fallback. From 5 with a step of 0.5, -3 steps give 3.5, limited
  // without a warning.
  GetValueWithReferences(name, &v);
  m_edit.value = LimitValue(v + m_edit.fDelta * static_cast<float>(steps), FALSE);
  SetValue(name, &m_edit.value, FALSE);
  // Reads the value back, so the box shows what the model took.
  UpdateOthers(NOTIFY_REFRESH_SELF);
}

// --- verbs

int CEditBox::SetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData) {
    // The verb comes in pData and its argument in pName; a missing argument counts as an empty
    // text.
    const CString& verb = *static_cast<CString*>(container->pData);
    const CString arg = container->pName ? *static_cast<CString*>(container->pName) : CString();
    const std::string a = arg.ToUtf8();
    // Text that does not begin with a number gives 0, and "12abc" gives 12.
    const int number = std::atoi(a.c_str());
    const float real = static_cast<float>(std::atof(a.c_str()));
    struct text_verb {
      const char16_t* verb;
      CString PROP_EDITBOX::*field;
    };
    // Each table pairs a verb with the field it sets, so a new verb needs only a row in the table
    // of its field's type. Verbs change the record alone: a new wrap setting, for example, reaches
    // the window when it is next created.
    static const text_verb texts[] = {
        {u"ChangeParameter", &PROP_EDITBOX::strParameter},
        {u"ChangeSimParameter", &PROP_EDITBOX::strParameter},
        {u"ChangeGameParameter", &PROP_EDITBOX::strGameParameter},
        {u"ChangeMaxParameter", &PROP_EDITBOX::strMaxParam},
        {u"ChangeMinParameter", &PROP_EDITBOX::strMinParam},
    };
    for (const text_verb& v : texts)
      if (verb.CompareNoCase(v.verb) == 0) {
        m_edit.*v.field = arg;
        return 1;
      }
    struct int_verb {
      const char16_t* verb;
      int PROP_EDITBOX::*field;
    };
    static const int_verb ints[] = {
        {u"SetMaxStringLen", &PROP_EDITBOX::nMaxStringLen},
        {u"SetAllowTextWrap", &PROP_EDITBOX::bAllowTextWrap},
        {u"SetDecimalPlaces", &PROP_EDITBOX::nDecimalPlaces},
        {u"SetLinkID", &PROP_EDITBOX::nLinkID},
        {u"SetShowCommas", &PROP_EDITBOX::bShowCommas},
        {u"SetShowTrevikSpecialTime", &PROP_EDITBOX::bUseSpecialTime},
        {u"SetQDFFileToShow", &PROP_EDITBOX::nRunToShow},
        {u"SetUseSpin", &PROP_EDITBOX::bUseSpin},
        {u"SetUseParams", &PROP_EDITBOX::bUseParams},
    };
    for (const int_verb& v : ints)
      if (verb.CompareNoCase(v.verb) == 0) {
        m_edit.*v.field = number;
        return 1;
      }
    struct float_verb {
      const char16_t* verb;
      float PROP_EDITBOX::*field;
    };
    static const float_verb floats[] = {
        {u"SetMinValue", &PROP_EDITBOX::MinValue},
        {u"SetMaxValue", &PROP_EDITBOX::MaxValue},
        {u"SetSpinButtonIncrement", &PROP_EDITBOX::fDelta},
        {u"SetDisplayTime", &PROP_EDITBOX::fDisplayTime},
    };
    for (const float_verb& v : floats)
      if (verb.CompareNoCase(v.verb) == 0) {
        m_edit.*v.field = real;
        return 1;
      }
  }
  // Verbs found in none of the tables are left to the base class.
  return CControlText::SetControlProperty(container);
}

void CEditBox::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CEditBox*>(target)) {
    // The value kind and text are the target's running state, not its design, so they survive the
    // copy. A target that is not an edit box gets only the base properties.
    const int kind = t->m_edit.nValueKind;
    const CString text = t->m_edit.strValueText;
    t->m_edit = m_edit;
    t->m_edit.nValueKind = kind;
    t->m_edit.strValueText = text;
  }
  CControlText::CopyProperties(target, offset, dx, dy);
}

// --- input

void CEditBox::StoreStringText() {
  CString text;
  if (GetSafeHwnd()) GetWindowText(text);
  // Catches text that came in whole, as by pasting: with a limit of 8, ten characters are cut to
  // eight in the window as well, so that box and variable agree.
  if (m_edit.nMaxStringLen >= 0 && text.GetLength() > m_edit.nMaxStringLen) {
    text = text.Left(m_edit.nMaxStringLen);
    SetWindowText(text);
  }
  ControlServices().SetStringVariable(m_edit.strParameter, text);
}

LRESULT CEditBox::OnChar(WPARAM ch, LPARAM lparam) {
  // Tab walks the screen's Tab order as out of every control; neither kind
  // of box takes it as text (a number box dropped it and kept the focus).
  if (ch == VK_TAB) return CControlText::WindowProc(WM_CHAR, ch, lparam);
  const bool editable = !(GetStyle() & ES_READONLY);
  const control_globals& g = ControlGlobals();
  // With Ctrl held, V arrives as character 0x16. The command does the pasting, so the character
  // goes no further.
  if (!IsDesignMode() && (::GetKeyState(VK_CONTROL) & 0x8000) && (ch == 0x16 || ch == u'V' || ch == u'v')) {
    ExecuteControlCommand(u"Copy From Clipboard", this);
    return 0;
  }
  if (IsStringType()) {
    if (ch == VK_RETURN && editable) {
      CommitText();
      return CControlText::WindowProc(WM_CHAR, ch, lparam);
    }
    CString text;
    GetWindowText(text);
    LRESULT r = 0;
    // Backspace must pass even when the text is full, or it could never be shortened by that key.
    if (text.GetLength() < m_edit.nMaxStringLen || ch == VK_BACK) {
      r = CControlText::WindowProc(WM_CHAR, ch, lparam);
      m_bEdited = true;
    }
    // Called after the base has handled the key, so the new character is already in the text that
    // is stored.
    StoreStringText();
    return r;
  }
  // Enter commits a number and is then swallowed, so it does not reach the edit control as a
  // character.
  if (ch == VK_RETURN) {
    if (editable) CommitText();
    return 0;
  }
  const char16_t c = static_cast<char16_t>(ch);
  bool pass = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == VK_BACK || c == u'e' ||
              c == u'E';
  // Grouping characters may be typed because CommitText drops them again.
  if (g.thousands_separator.GetLength() == 1 && c == g.thousands_separator[0]) pass = true;
  if (g.decimal_separator.GetLength() == 1 && c == g.decimal_separator[0]) {
    CString text;
    GetWindowText(text);
    // A second decimal separator is refused: after "1.5" another point does nothing.
    pass = text.Find(g.decimal_separator) < 0;
  }
  if (!pass) return 0;
  const LRESULT r = CControlText::WindowProc(WM_CHAR, ch, lparam);
  if (editable) m_bEdited = true;
  return r;
}

LRESULT CEditBox::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CHAR: return OnChar(wparam, lparam);
    case WM_KEYUP:
      // Keys such as Delete change the text without a WM_CHAR, so the string is stored on release
      // too. Enter in an editable box is left out because OnChar has committed it.
      if (IsStringType() && !(wparam == VK_RETURN && !(GetStyle() & ES_READONLY))) StoreStringText();
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // The base handles the focus loss first and the window may be gone afterwards, hence the
      // check. In design mode nothing goes to the model.
      if (GetSafeHwnd() && !IsDesignMode()) CommitText();
      return r;
    }
    case WM_PASTE: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // Set after the base has pasted, so that CommitText takes the new text as typed; a read-only
      // box cannot have changed.
      m_bEdited = !(GetStyle() & ES_READONLY);
      return r;
    }
    case WM_MOVE:
    case WM_SIZE: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // Placing the spin narrows this window: not again from inside.
      static bool placing = false;
      if (!placing) {
        placing = true;
        PlaceSpinButton();
        placing = false;
      }
      return r;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == 57637) return 0;  // Paste from a menu: swallowed
      break;
    default: break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

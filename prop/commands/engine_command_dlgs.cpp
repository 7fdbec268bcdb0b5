/*
 * Three dialogs that turn a stored command text into controls and back. Each constructor parses
 * the text into members, OnInitDialog fills the lists and then shows the members, OnOK reads the
 * controls back, and GetCommand writes text, subtype and type number from the members after the
 * window has closed. The subtype decides how the text is parsed, so both must be stored together.
 * In the graph and tool texts the control ID comes last, and the formats written must stay in step
 * with the constructors that read them.
 */
#include "prop/commands/engine_command_dlgs.h"

#include "common/general_container.h"
#include "platform/framework/afx_dataexchange.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "prop/app/prop_app.h"
#include "prop/commands/basic_command_dlgs.h"
#include "prop/commands/command_types.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/page_services.h"

namespace {

// The request carries the combo box itself in pData; `request` lives only for the duration of the
// call.
void fill_variables(HWND dialog, int id, int sub = 5) {
  GENERALCONTAINER request;
  request.pData = CWnd::FromHandle(::GetDlgItem(dialog, id));
  PropRequest(103, sub, &request);
}

// The TRUE makes the value signed, so -1 appears as -1 despite the cast to UINT.
void set_int(HWND dialog, int id, int value) { ::SetDlgItemInt(dialog, id, UINT(value), TRUE); }
// An empty box or one without a leading number reads as 0.
int get_int(HWND dialog, int id) { return LeadingInt(DlgText(dialog, id)); }
void set_check(HWND dialog, int id, int on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
int checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) ? 1 : 0; }
void enable(HWND dialog, int id, bool on) {
  if (HWND item = ::GetDlgItem(dialog, id)) ::EnableWindow(item, on);
}
void show(HWND dialog, int id, bool on) {
  if (HWND item = ::GetDlgItem(dialog, id)) ::ShowWindow(item, on ? SW_SHOW : SW_HIDE);
}
// %g drops trailing zeros and keeps six significant digits, so -1.0 appears as -1 and 0.1 as 0.1.
CString float_text(float v) {
  CString t;
  t.Format(u"%g", double(v));
  return t;
}

}  // namespace

// ---- engine application command ----------------------------------------------

CTrvappDlg::CTrvappDlg(const COMMAND& command, CWnd* parent)
    : CBaseCmdDlg(163, parent), m_strText(command.strCmd), m_bApplyProcessing(command.nSubType) {}

BOOL CTrvappDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  FillSyntaxList(static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(m_hWnd, 1208))), 0);
  ComboSelect(m_hWnd, 1208, 0);
  // Row 1 holds the templates of group 0, FILE>, which was just selected in 1208.
  FillSyntaxList(static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(m_hWnd, 1195))), 1);
  ComboSelect(m_hWnd, 1195, 0);
  for (const char16_t* kind : {u"Parameters (no subscripts)", u"Parameters (with subscripts)", u"Subscript ranges",
                               u"Constants (with subscripts)"})
    ComboAdd(m_hWnd, 1482, kind);
  // m_nNameKind starts at 8, the number that belongs to entry 0, so the names listed agree with
  // the kind selected next.
  FillNames();
  ComboSelect(m_hWnd, 1482, 0);
  SetDlgText(m_hWnd, 1196, m_strText);
  set_check(m_hWnd, 1464, m_bApplyProcessing);
  return TRUE;
}

void CTrvappDlg::ReadValues() {
  m_strText = DlgText(m_hWnd, 1196);
  m_bApplyProcessing = checked(m_hWnd, 1464);
}

void CTrvappDlg::FillNames() {
  // The list is emptied before the request so that names of the kind shown before do not stay in
  // it.
  GENERALCONTAINER request;
  request.pData = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1125));
  ::SendDlgItemMessageW(m_hWnd, 1125, CB_RESETCONTENT, 0, 0);
  PropRequest(103, m_nNameKind, &request);
}

BOOL CTrvappDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1208 && code == CBN_SELCHANGE) {
    const int group = ComboSelection(m_hWnd, 1208);
    // The + 1 skips row 0, which holds the groups themselves. Choosing LOG>, index 3, loads row 4
    // and selects CREATE|{filename}. IFTHENELSE loads an empty row, so nothing is selected in 1195
    // and the add button below appends the group text alone.
    if (FillSyntaxList(static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(m_hWnd, 1195))), group + 1) > 0)
      ComboSelect(m_hWnd, 1195, 0);
    return TRUE;
  }
  if (id == 1482 && code == CBN_SELCHANGE) {
    const int kind = ComboSelection(m_hWnd, 1482);
    // "Constants (with subscripts)" has no list of its own: the list stays
    // of the kind chosen before.
    if (kind == 0) m_nNameKind = 8;
    if (kind == 1) m_nNameKind = 10;
    if (kind == 2) m_nNameKind = 11;
    FillNames();
    return TRUE;
  }
  if (code == BN_CLICKED && (id == 1197 || id == 1198 || id == 1200)) {
    // The edit box is read first so that what the user typed there is kept; the new piece always
    // goes to the end. SIMULATE> with its RUNNAME entry appends SIMULATE>RUNNAME|{runname}, button
    // 1198 appends & and button 1200 the name in 1125.
    ReadValues();
    if (id == 1197) m_strText += ComboSelectedText(m_hWnd, 1208) + ComboSelectedText(m_hWnd, 1195);
    if (id == 1198) m_strText += u"&";
    if (id == 1200) m_strText += DlgText(m_hWnd, 1125);
    SetDlgText(m_hWnd, 1196, m_strText);
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CTrvappDlg::OnOK() {
  // Must come before the base call, because GetCommand later has only the members to work from.
  ReadValues();
  CBaseCmdDlg::OnOK();
}

void CTrvappDlg::GetCommand(COMMAND* command) {
  // The subtype carries the tick of box 1464, and the constructor takes it from there.
  command->nSubType = m_bApplyProcessing;
  command->strCmd = m_strText;
  command->Type = 7;
}

// ---- Graph command ------------------------------------------------------------

const char16_t* const CGraphDlg::Actions[32] = {
    u"Export",          u"Load",          u"Only show parameter", u"Page - first",   u"Page - last",
    u"Page - next",     u"Page - previous", u"Parameter - add",   u"Parameter - remove", u"Print",
    u"Properties",      u"Save",          u"Settings",            u"Table",          u"Time base",
    u"Time interval",   u"Update",        u"Set X Min",           u"Set X Max",      u"Set Y Min",
    u"Set Y Max",       u"Set X Axis Automatic", u"Set Y Axis Automatic", u"Set Number of Pages", u"Set Labels",
    u"Copy To Clipboard (BMP)", u"Reset Graph", u"Set RHS Y Min", u"Set RHS Y Max", u"Save Graph As",
    u"Remove All",      u"Set Title"};

namespace {
// Actions whose text holds a whole number before the graph ID. The constructor, Text and
// UpdateEnabling share this test, so an action added here is parsed, written and enabled alike.
bool value_action(int a) { return a == 15 || (a >= 17 && a <= 20) || a == 23 || a == 27 || a == 28; }
constexpr int table_controls[] = {1336, 1413, 1414, 1552, 1553, 1554, 1555, 1556, 1558, 1417, 1419, 1421, 1423};
}  // namespace

// m_nAction is set before the body runs because the same text means different things for different
// actions. An empty text leaves the defaults of the class in place.
CGraphDlg::CGraphDlg(const COMMAND& command, CWnd* parent) : CBaseCmdDlg(167, parent), m_nAction(command.nSubType) {
  const CString& text = command.strCmd;
  if (text.IsEmpty()) return;
  const int last = text.ReverseFind(u',');
  // A text without a comma is the graph ID alone, as Text writes it for actions such as Print.
  if (last < 0) {
    m_nGraphId = LeadingInt(text);
    return;
  }
  m_nGraphId = LeadingInt(text.Mid(last + 1));
  const CString head = text.Left(last);
  switch (m_nAction) {
    case 7: {
      // The last comma outside quotes separates the parameter from the axis flag. For "a,b",1,4
      // the ID 4 is already cut off, and the head splits into the parameter "a,b" with its quotes
      // and the flag 1.
      int cut = -1;
      bool quoted = false;
      for (int i = 0; i < head.GetLength(); ++i) {
        if (head[i] == u'"') quoted = !quoted;
        if (head[i] == u',' && !quoted) cut = i;
      }
      if (cut < 0) {
        m_strParameter = head;
      } else {
        m_strParameter = head.Left(cut);
        m_bRhsAxis = LeadingInt(head.Mid(cut + 1));
      }
      break;
    }
    case 13: {
      CStringArray f;
      // The fields are taken by place: format, width, height, full name, title, time range with
      // its two ends, export range with its two ends, transpose. The graph ID behind them was read
      // above. A shorter text leaves the later members at their defaults, such as a height of 344.
      SplitUnquoted(text, u',', &f);
      const INT_PTR n = f.GetSize();
      if (n > 0) m_strFormat = f[0].IsEmpty() ? CString(u"%.2f") : f[0];
      if (n > 1) m_nTableWidth = LeadingInt(f[1]);
      if (n > 2) m_nTableHeight = LeadingInt(f[2]);
      if (n > 3) m_bFullName = LeadingInt(f[3]);
      if (n > 4) {
        CString title = f[4];
        // Text puts the title in quotes, which protect commas inside it; they are taken off here
        // so that they do not pile up with each edit.
        if (title.GetLength() >= 2 && title[0] == u'"' && title[title.GetLength() - 1] == u'"')
          title = title.Mid(1, title.GetLength() - 2);
        m_strRowTitle = title;
      }
      if (n > 5) m_bUseTimeRange = LeadingInt(f[5]);
      if (n > 6) m_fTimeFrom = LeadingFloat(f[6]);
      if (n > 7) m_fTimeTo = LeadingFloat(f[7]);
      if (n > 8) m_bUseExportRange = LeadingInt(f[8]);
      if (n > 9) m_fExportFrom = LeadingFloat(f[9]);
      if (n > 10) m_fExportTo = LeadingFloat(f[10]);
      if (n > 11) m_bTranspose = LeadingInt(f[11]);
      break;
    }
    // A savelist named in the text was chosen with "Use Savelist" ticked.
    case 10:
      m_strSavelist = head;
      m_bUseSavelist = head.IsEmpty() ? 0 : 1;
      break;
    case 30: break;
    case 31: m_strTitle = head; break;
    default:
      if (value_action(m_nAction)) {
        m_nValue = LeadingInt(head);
      } else {
        m_strParameter = head;
      }
      break;
  }
}

// Writes the layout that the constructor reads for the same action. Actions without a branch of
// their own, such as Export or Remove All, store only the graph ID.
CString CGraphDlg::Text() const {
  CString t;
  const int a = m_nAction;
  if (a == 1 || a == 2 || a == 8 || a == 14) {
    t.Format(u"%s,%d", m_strParameter.GetString(), m_nGraphId);
  } else if (a == 7) {
    t.Format(u"%s,%d,%d", m_strParameter.GetString(), m_bRhsAxis, m_nGraphId);
  } else if (a == 10) {
    t.Format(u"%s,%d", m_strSavelist.GetString(), m_nGraphId);
  } else if (a == 31) {
    t.Format(u"%s,%d", m_strTitle.GetString(), m_nGraphId);
  } else if (value_action(a)) {
    t.Format(u"%d,%d", m_nValue, m_nGraphId);
  } else if (a == 13) {
    // The user's number format goes in as an argument, so its percent sign is not interpreted
    // here. With the default values and graph 5 the text is
    // %.2f,590,344,0,"",0,-1.000000,-1.000000,0,-1.000000,-1.000000,0,5.
    t.Format(u"%s,%d,%d,%d,\"%s\",%d,%f,%f,%d,%f,%f,%d,%d", m_strFormat.GetString(), m_nTableWidth, m_nTableHeight,
             m_bFullName, m_strRowTitle.GetString(), m_bUseTimeRange, double(m_fTimeFrom), double(m_fTimeTo),
             m_bUseExportRange, double(m_fExportFrom), double(m_fExportTo), m_bTranspose, m_nGraphId);
  } else {
    t.Format(u"%d", m_nGraphId);
  }
  return t;
}

BOOL CGraphDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  fill_variables(m_hWnd, 1125);
  if (ComboSelectText(m_hWnd, 1125, m_strParameter) < 0) ComboSelect(m_hWnd, 1125, 0);
  // The savelists of the model folder, listed without making it the
  // current folder.
  CString model;
  if (PropRequest(104, 16, &model) > 0 && !model.IsEmpty()) {
    WIN32_FIND_DATAW found;
    // The pattern is joined on without a separator, so the folder text must end in one. Folders
    // and read-only files are left out, and the entries are bare file names without the path.
    HANDLE h = ::FindFirstFileW((model + u"*.lst").GetString(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
          ComboAdd(m_hWnd, 1311, found.cFileName);
      } while (::FindNextFileW(h, &found));
      ::FindClose(h);
    }
  }
  ::SendDlgItemMessageW(m_hWnd, 1212, CB_RESETCONTENT, 0, 0);
  for (const char16_t* a : Actions) ComboAdd(m_hWnd, 1212, a);
  // The order matters: Show selects by position and text, so the lists must be filled first, and
  // UpdateEnabling begins by reading the controls, so before Show it would overwrite the parsed
  // members with blank values.
  Show();
  UpdateEnabling();
  return TRUE;
}

// Show and Read pair the same controls with the same members, except for the parameter in 1125,
// which OnInitDialog selects. A new control needs a line in both, or its value is lost at the
// first Read.
void CGraphDlg::Show() {
  ComboSelect(m_hWnd, 1212, m_nAction);
  set_int(m_hWnd, 1215, m_nGraphId);
  set_int(m_hWnd, 1148, m_nValue);
  set_check(m_hWnd, 1309, m_bUseSavelist);
  set_check(m_hWnd, 1457, m_bRhsAxis);
  ComboSelectText(m_hWnd, 1311, m_strSavelist);
  SetDlgText(m_hWnd, 1336, m_strFormat);
  set_check(m_hWnd, 1552, m_bFullName);
  SetDlgText(m_hWnd, 1553, m_strRowTitle);
  set_int(m_hWnd, 1413, m_nTableWidth);
  set_int(m_hWnd, 1414, m_nTableHeight);
  set_check(m_hWnd, 1555, m_bUseTimeRange);
  SetDlgText(m_hWnd, 1417, float_text(m_fTimeFrom));
  SetDlgText(m_hWnd, 1419, float_text(m_fTimeTo));
  set_check(m_hWnd, 1556, m_bUseExportRange);
  SetDlgText(m_hWnd, 1421, float_text(m_fExportFrom));
  SetDlgText(m_hWnd, 1423, float_text(m_fExportTo));
  set_check(m_hWnd, 1558, m_bTranspose);
  SetDlgText(m_hWnd, 1476, m_strTitle);
}

// Disabled and hidden controls are read too, so values entered for one action survive a switch to
// another and back. The savelist comes only from a selected entry, while the parameter is the text
// of the box.
void CGraphDlg::Read() {
  m_nAction = ComboSelection(m_hWnd, 1212);
  m_strParameter = DlgText(m_hWnd, 1125);
  m_nGraphId = get_int(m_hWnd, 1215);
  m_nValue = get_int(m_hWnd, 1148);
  m_bUseSavelist = checked(m_hWnd, 1309);
  m_bRhsAxis = checked(m_hWnd, 1457);
  m_strSavelist = ComboSelectedText(m_hWnd, 1311);
  m_strFormat = DlgText(m_hWnd, 1336);
  m_bFullName = checked(m_hWnd, 1552);
  m_strRowTitle = DlgText(m_hWnd, 1553);
  m_nTableWidth = get_int(m_hWnd, 1413);
  m_nTableHeight = get_int(m_hWnd, 1414);
  m_bUseTimeRange = checked(m_hWnd, 1555);
  m_fTimeFrom = LeadingFloat(DlgText(m_hWnd, 1417));
  m_fTimeTo = LeadingFloat(DlgText(m_hWnd, 1419));
  m_bUseExportRange = checked(m_hWnd, 1556);
  m_fExportFrom = LeadingFloat(DlgText(m_hWnd, 1421));
  m_fExportTo = LeadingFloat(DlgText(m_hWnd, 1423));
  m_bTranspose = checked(m_hWnd, 1558);
  m_strTitle = DlgText(m_hWnd, 1476);
}

void CGraphDlg::UpdateEnabling() {
  // Takes the action and the range ticks from the controls, so the rules below follow what is on
  // the screen.
  Read();
  const int a = m_nAction;
  show(m_hWnd, 1125, true);
  show(m_hWnd, 1476, false);
  SetDlgText(m_hWnd, 1264, u"Parameter");
  // Starts from the state without a table and then opens what the action needs, so nothing stays
  // enabled from the action chosen before.
  for (int id : table_controls) enable(m_hWnd, id, false);
  enable(m_hWnd, 1457, a == 7);
  const bool parameter = a == 1 || a == 2 || a == 7 || a == 8 || a == 14;
  if (a == 13) {
    for (int id : table_controls) enable(m_hWnd, id, true);
    // The pairs of range limits follow their own ticks even for the Table action; this overrides
    // the loop just above.
    enable(m_hWnd, 1417, m_bUseTimeRange);
    enable(m_hWnd, 1419, m_bUseTimeRange);
    enable(m_hWnd, 1421, m_bUseExportRange);
    enable(m_hWnd, 1423, m_bUseExportRange);
  }
  enable(m_hWnd, 1264, parameter);
  enable(m_hWnd, 1125, parameter);
  enable(m_hWnd, 1309, a == 10);
  enable(m_hWnd, 1311, a == 10);
  // The value box takes input only for the actions whose text holds it: a
  // number typed there for another action would be dropped unseen.
  enable(m_hWnd, 1148, value_action(a));
  // For an action without a value the label keeps its former wording, while the box beside it is
  // disabled.
  if (a == 15) {
    SetDlgText(m_hWnd, 1265, u"&Time interval:");
  } else if ((a >= 17 && a <= 20) || a == 27 || a == 28) {
    SetDlgText(m_hWnd, 1265, u"Min/Max value:");
  } else if (a == 23) {
    SetDlgText(m_hWnd, 1265, u"Number of points per page:");
  } else if (a == 31) {
    SetDlgText(m_hWnd, 1264, u"Title");
    enable(m_hWnd, 1264, true);
    // The title box takes the place of the parameter list for Set Title; the calls at the top undo
    // this for other actions.
    show(m_hWnd, 1125, false);
    show(m_hWnd, 1476, true);
  }
}

BOOL CGraphDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1212 && code == CBN_SELCHANGE) {
    UpdateEnabling();
    return TRUE;
  }
  if (id == 1239 && code == BN_CLICKED) {
    // A copy is passed so that m_nGraphId changes only after a choice. The number must also go
    // into box 1215, because OnOK reads the ID from there.
    int chosen = m_nGraphId;
    if (ChooseControlId(0, this, &chosen)) {
      m_nGraphId = chosen;
      set_int(m_hWnd, 1215, chosen);
    }
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CGraphDlg::OnOK() {
  Read();
  // Returning without EndDialog keeps the dialog open for correction. An empty or non-numeric ID
  // box also reads as 0 and ends up here.
  if (m_nGraphId == 0) {
    AfxMessageBox(u"You must select a valid graph ID number", MB_OK);
    return;
  }
  if (m_nAction == 10 && m_bUseSavelist && m_strSavelist.IsEmpty()) {
    AfxMessageBox(u"You must select a valid savelist.", MB_OK);
    return;
  }
  EndDialog(IDOK);
}

void CGraphDlg::GetCommand(COMMAND* command) {
  command->nSubType = m_nAction;
  command->strCmd = Text();
  command->Type = 1;
}

// ---- engine tool command ------------------------------------------------------

CTrevikToolCmdDlg::CTrevikToolCmdDlg(const COMMAND& command, CWnd* parent)
    : CBaseCmdDlg(181, parent), m_nAction(command.nSubType) {
  const CString& text = command.strCmd;
  if (text.IsEmpty()) return;
  const int last = text.ReverseFind(u',');
  // Without a comma the whole text is read as the tool ID.
  if (last <= 0) {
    m_nToolId = LeadingInt(text);
    return;
  }
  // The ID follows the last comma. ChangeTool,WORKBENCH>Graph,1,Sales,5 gives ID 5; the first word
  // is then dropped, leaving WORKBENCH>Graph as tool, 1 as workbench flag and Sales as parameter.
  // ChangeVAR,1,Sales,5 has no tool, so the flag comes first.
  m_nToolId = LeadingInt(text.Mid(last + 1));
  if (m_nAction != 1 && m_nAction != 2) return;
  CString rest = text.Left(last);
  const int first = rest.Find(u',');
  rest = first >= 0 ? rest.Mid(first + 1) : CString();
  if (m_nAction == 1) {
    const int comma = rest.Find(u',');
    m_strTool = comma >= 0 ? rest.Left(comma) : rest;
    rest = comma >= 0 ? rest.Mid(comma + 1) : CString();
  }
  const int comma = rest.Find(u',');
  m_bUseWorkbench = LeadingInt(comma >= 0 ? rest.Left(comma) : rest);
  // The parameter is whatever remains, so it may hold commas itself; a tool name ends at its first
  // comma.
  m_strParameter = comma >= 0 ? rest.Mid(comma + 1) : CString();
}

void CTrevikToolCmdDlg::FillTools() {
  ::SendDlgItemMessageW(m_hWnd, 1240, CB_RESETCONTENT, 0, 0);
  PropRequest(104, 65, CWnd::FromHandle(::GetDlgItem(m_hWnd, 1240)));
  // The tick in 1168 decides which names are requested and which prefix they get, so it must be
  // set before this method runs. The prefix becomes part of the stored tool name.
  const bool custom = checked(m_hWnd, 1168);
  CStringArray names;
  PropRequest(109, custom ? 18 : 19, &names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    ComboAdd(m_hWnd, 1240, CString(custom ? u"CUSTOM>" : u"WORKBENCH>") + names[i]);
  // m_strTool must hold the wanted tool before the call; if the new list lacks it, the first entry
  // is selected.
  if (ComboSelectText(m_hWnd, 1240, m_strTool) < 0) ComboSelect(m_hWnd, 1240, 0);
}

void CTrevikToolCmdDlg::UpdateEnabling() {
  // Reads the action from the combo box, so the selection in 1237 has to be made first.
  m_nAction = ComboSelection(m_hWnd, 1237);
  enable(m_hWnd, 1240, m_nAction == 1);
  enable(m_hWnd, 1241, m_nAction == 1 || m_nAction == 2);
}

BOOL CTrevikToolCmdDlg::OnInitDialog() {
  // Placed by the framework, not over the sheet.
  CDialog::OnInitDialog();
  fill_variables(m_hWnd, 1242);
  for (const char16_t* a : {u"Export", u"Change tool", u"Change variable"}) ComboAdd(m_hWnd, 1237, a);
  ComboSelect(m_hWnd, 1237, m_nAction);
  set_int(m_hWnd, 1238, m_nToolId);
  set_check(m_hWnd, 1241, m_bUseWorkbench);
  // A custom graph chosen before is listed again, with the box that lists
  // them ticked: else the list would not hold it and OK would store another.
  set_check(m_hWnd, 1168, m_strTool.Left(7) == u"CUSTOM>");
  if (m_strParameter.IsEmpty()) ComboSelect(m_hWnd, 1242, 0);
  FillTools();
  // A parameter that is not in the variable list is written as text, and OnOK picks it up again
  // through DlgText.
  if (!m_strParameter.IsEmpty() && ComboSelectText(m_hWnd, 1242, m_strParameter) < 0)
    SetDlgText(m_hWnd, 1242, m_strParameter);
  UpdateEnabling();
  return TRUE;
}

BOOL CTrevikToolCmdDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1237 && code == CBN_SELCHANGE) {
    UpdateEnabling();
    return TRUE;
  }
  if (id == 1168 && code == BN_CLICKED) {
    // The choice is remembered before the list is rebuilt, so FillTools can select it again if it
    // is still listed.
    m_strTool = ComboSelectedText(m_hWnd, 1240);
    FillTools();
    return TRUE;
  }
  if (id == 1241 && code == BN_CLICKED) {
    m_bUseWorkbench = checked(m_hWnd, 1241);
    return TRUE;
  }
  if (id == 1239 && code == BN_CLICKED) {
    int chosen = m_nToolId;
    // The 1 stands where the Graph dialog passes 0; the chosen ID is shown in 1238, which OnOK
    // reads.
    if (ChooseControlId(1, this, &chosen)) {
      m_nToolId = chosen;
      set_int(m_hWnd, 1238, chosen);
    }
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CTrevikToolCmdDlg::OnOK() {
  m_nAction = ComboSelection(m_hWnd, 1237);
  m_nToolId = get_int(m_hWnd, 1238);
  m_bUseWorkbench = checked(m_hWnd, 1241);
  m_strTool = ComboSelectedText(m_hWnd, 1240);
  m_strParameter = DlgText(m_hWnd, 1242);
  EndDialog(IDOK);
}

// The word in front is for the text only: the constructor skips it and goes by nSubType.
// ChangeTool writes tool, flag, parameter and ID, and ChangeVAR the same without the tool;
// changing this order means changing the constructor as well.
void CTrevikToolCmdDlg::GetCommand(COMMAND* command) {
  command->nSubType = m_nAction;
  command->Type = 8;
  switch (m_nAction) {
    case 0: command->strCmd.Format(u"Export,%d", m_nToolId); break;
    case 1:
      command->strCmd.Format(u"ChangeTool,%s,%d,%s,%d", m_strTool.GetString(), m_bUseWorkbench,
                             m_strParameter.GetString(), m_nToolId);
      break;
    case 2:
      command->strCmd.Format(u"ChangeVAR,%d,%s,%d", m_bUseWorkbench, m_strParameter.GetString(), m_nToolId);
      break;
    default: command->strCmd.Format(u"%d", m_nToolId); break;
  }
}

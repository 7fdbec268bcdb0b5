/*
 * Shows the output of an engine tool in the control's window by sending engine operation 11 a
 * command, this window and an argument. Sizing, restyling, control events and commands that change
 * the tool or variable lead to UpdateTool or RunTool, which fill m_request, clear the window
 * through RefreshTool and then call SendRequest. m_tool holds what is stored and copied with the
 * control; m_request holds the latest call, whose argument UpdateOthers can use again.
 */
#include "ui/controls/tool_view/tool_view.h"

#include <cstdlib>

#include "common/general_container.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/hosted_content.h"
#include "ui/controls/text_macros.h"

// VERSIONABLE_SCHEMA lets records with another schema number through to Serialize, which decides
// by the file version what to read.
IMPLEMENT_SERIAL(CWBGraph, CControl, VERSIONABLE_SCHEMA | 20)

namespace {
constexpr char16_t SET_WORKBENCH[] = u"SPECIAL>SETWBITEM|";

bool StartsNoCase(const CString& text, const char16_t* prefix) {
  const CString p(prefix);
  return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()).CompareNoCase(p) == 0;
}

// Engine states in which a custom graph shows the run in progress.
bool ShowsWorkInProgress(int status) {
  switch (status) {
    case 1: case 5: case 17: case 21: case 33: case 37: return true;
    default: return false;
  }
}
}  // namespace

CWBGraph::CWBGraph() { ResetDefaults(); }

CWBGraph::~CWBGraph() = default;

// pTypeData points at a member of this object, so it must be this control's own m_tool and not
// another's.
void CWBGraph::ResetDefaults() {
  CControl::ResetDefaults();
  m_tool = PROP_TOOLVIEW();
  m_request = TOOLVIEW_REQUEST();
  m_prop.pTypeData = &m_tool;
  m_bSuspended = 0;
}

void CWBGraph::PlaceAt(CPoint point) {
  m_prop.dwStyle |= WS_BORDER;
  nLeft = point.x;
  nTop = point.y;
  nWidth = 250;
  nHeight = 200;
}

CString CWBGraph::GetControlText() {
  return u"TREVIK (" + m_tool.strTool + u"): " + (m_tool.bUseWorkbenchVariable ? CString(u"WB Parameter") : m_tool.strVariable);
}

// Checks nothing: the caller must have set window, argument and command in m_request first.
void CWBGraph::SendRequest() {
  DELVOTOOLREQUEST request;
  request.strCommand = m_request.strCommand;
  request.hWindow = m_request.hWndTool;
  request.nExtra = m_request.nToolArg;
  ControlServices().EngineOperation(11, &request);
}

// The command stays empty, which makes this a clearing request. m_request is not touched, so
// callers may fill it before or after this call.
void CWBGraph::RefreshTool() {
  if (!GetSafeHwnd()) return;
  DELVOTOOLREQUEST request;
  request.hWindow = m_hWnd;
  request.nExtra = 0;
  ControlServices().EngineOperation(11, &request);
}

// Unlike UpdateTool, this does not test design mode, m_bSuspended or bBusy, and it leaves the
// workbench variable alone.
void CWBGraph::RunTool(int arg) {
  RefreshTool();
  m_request.hWndTool = GetSafeHwnd();
  m_request.nToolArg = arg;
  m_request.strCommand = m_tool.strCategory + m_tool.strTool;
  SendRequest();
}

void CWBGraph::UpdateTool() {
  if (IsDesignMode() || m_bSuspended || !GetSafeHwnd() || m_request.bBusy) return;
  control_services& s = ControlServices();
  const int status = s.EngineOperation(14, nullptr);
  m_request.hWndTool = m_hWnd;
  // Set before the variable is switched, so that an UpdateTool started from within the calls
  // below, say by a WM_SIZE, returns at the guard instead of switching the variable a second time.
  m_request.bBusy = 1;
  m_request.nToolArg = 0;
  m_request.strCommand = m_tool.strCategory + m_tool.strTool;
  CString variable = m_tool.strVariable;
  CString source = variable;
  // Macros are expanded into a local copy: m_tool keeps the text as written, and the next update
  // expands it afresh.
  ProcessControlText(&variable, &source, m_prop.bStringTable_other, nullptr);
  CString previous;
  bool fetched = false;
  if (ShowsWorkInProgress(status) && m_tool.strCategory.CompareNoCase(u"CUSTOM>") == 0) {
    m_request.nToolArg = m_prop.bWIPT;
  } else if (!m_tool.bUseWorkbenchVariable) {
    // Read before the variable is replaced, as it is needed again after the tool has run. At most
    // 255 characters are kept.
    previous = s.GetEngineInfo(13).Left(255);
    fetched = true;
    if (!variable.IsEmpty()) {
      CString command = CString(SET_WORKBENCH) + variable;
      s.CommandProc(7, 0, const_cast<char16_t*>(command.GetString()));
    }
  }
  if (!m_tool.strTool.IsEmpty()) {
    RefreshTool();
    // From status 7 on the argument is 0 whatever was chosen above: a custom graph sends bWIPT at
    // status 5 but 0 at status 17.
    if (status >= 7) m_request.nToolArg = 0;
    SendRequest();
    // This has to follow SendRequest, or the tool would not run on the control's own variable.
    if (!m_tool.bUseWorkbenchVariable) {
      CString command = CString(SET_WORKBENCH) + (fetched ? previous : CString());
      s.CommandProc(7, 0, const_cast<char16_t*>(command.GetString()));
    }
  }
  m_request.bBusy = 0;
}

// At status 7 nothing is run, yet the answer is still 1.
int CWBGraph::UpdateOthers(int) {
  // No other control hears of it.
  if (ControlServices().GetEngineStatus() == 7) return 1;
  if (m_tool.bUseWorkbenchVariable) {
    // The request as it stands, aimed at this window with the current tool.
    if (GetSafeHwnd()) RunTool(m_request.nToolArg);
  } else {
    UpdateTool();
  }
  return 1;
}

// The argument chosen here counts only for views of the workbench variable; UpdateTool works out
// its own. Codes not listed run nothing, and the answer is 0 in every case.
int CWBGraph::OnControlProc(int code, void*) {
  int arg = 0;
  switch (code) {
    case 0: case 3: case 5: case 6: arg = m_prop.bWIPT; break;
    case 2: case 4: case 7: case 8: arg = 0; break;
    default: return 0;
  }
  // A view of its own variable runs the tool on that variable (as an update
  // does), not on whatever the workbench variable happens to be.
  if (!m_tool.bUseWorkbenchVariable) {
    UpdateTool();
    return 0;
  }
  RunTool(arg);
  return 0;
}

int CWBGraph::DoWBGraphCommand(const COMMAND& command, CControlDocument* doc) {
  const CString& text = command.strCmd;
  const int last_comma = text.ReverseFind(u',');
  // The identifier follows the last comma, or is the whole text when there is none. It is looked
  // up in `doc` first, then in the main view's document.
  const int id = std::atoi((last_comma >= 0 ? text.Mid(last_comma + 1) : text).ToUtf8().c_str());
  CControl* found = doc ? doc->FindControlOnAnyScreen(id, CTL_TREVIKTOOL) : nullptr;
  if (!found) {
    CControlView* main = CControlView::GetMainView();
    if (main && main->GetScreenDoc()) found = main->GetScreenDoc()->FindControlOnAnyScreen(id, CTL_TREVIKTOOL);
  }
  auto* tool = dynamic_cast<CWBGraph*>(found);
  if (!tool) return 0;
  const int first_comma = text.Find(u',');
  const CString verb = first_comma >= 0 ? text.Left(first_comma) : text;
  int action = -1;
  // The verb in the text wins over nSubType, which is used only when no verb matches and it lies
  // in 0 to 2.
  if (StartsNoCase(verb, u"ChangeTool")) action = 1;
  else if (StartsNoCase(verb, u"ChangeVAR")) action = 2;
  else if (StartsNoCase(verb, u"Export")) action = 0;
  else if (command.nSubType >= 0 && command.nSubType <= 2) action = command.nSubType;
  else return -1;
  // The fields between the verb and the identifier.
  CStringArray fields;
  // "ChangeVAR,0,birth rate,12" leaves the fields "0" and "birth rate" for control 12; "Export,12"
  // has a single comma and so no fields.
  if (first_comma >= 0 && last_comma > first_comma)
    SplitString(text.Mid(first_comma + 1, last_comma - first_comma - 1), u',', &fields);
  // Without a flag field both members stay as they were; a flag with no name after it empties the
  // variable. Fields "0", "a" and "b" with `at` 0 give the variable "a,b".
  auto take_flag_and_variable = [&](INT_PTR at) {
    if (fields.GetSize() <= at) return;
    tool->m_tool.bUseWorkbenchVariable = std::atoi(fields[at].ToUtf8().c_str()) ? 1 : 0;
    // The variable is everything after the flag up to the identifier's
    // comma (a name may hold commas).
    CString rest;
    for (INT_PTR i = at + 1; i < fields.GetSize(); ++i) rest += (i > at + 1 ? u"," : u"") + fields[i];
    tool->m_tool.strVariable = rest;
  };
  switch (action) {
    case 0: {
      if (!tool->GetSafeHwnd()) return 1;
      DELVOTOOLREQUEST request;
      request.strCommand = u"EXPORT>TR1";
      request.hWindow = tool->GetSafeHwnd();
      ControlServices().EngineOperation(11, &request);
      return 1;
    }
    case 1: {
      if (!fields.IsEmpty()) {
        const CString& command_text = fields[0];
        const int gt = command_text.Find(u'>');
        if (gt >= 0) {
          // The ">" stays with the category, so joining category and tool gives the command back:
          // "CUSTOM>Sales" splits into "CUSTOM>" and "Sales".
          tool->m_tool.strCategory = command_text.Left(gt + 1);
          tool->m_tool.strTool = command_text.Mid(gt + 1);
        }
      }
      take_flag_and_variable(1);
      tool->UpdateTool();
      return 1;
    }
    default:
      take_flag_and_variable(0);
      tool->UpdateTool();
      return 1;
  }
}

void CWBGraph::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  // m_request and m_bSuspended are not copied, as they describe the state of one control. A target
  // of another class gets only the base part.
  if (auto* t = dynamic_cast<CWBGraph*>(target)) {
    t->m_tool.bUseWorkbenchVariable = m_tool.bUseWorkbenchVariable;
    t->m_tool.strCategory = m_tool.strCategory;
    t->m_tool.strTool = m_tool.strTool;
    t->m_tool.strVariable = m_tool.strVariable;
    t->m_tool.strReserved = m_tool.strReserved;
  }
  CControl::CopyProperties(target, offset, dx, dy);
}

BOOL CWBGraph::CreateControlWindow(CWnd* parent, const char16_t* cls) {
  return CControl::CreateControlWindow(parent, cls) == 1 ? TRUE : FALSE;
}

void CWBGraph::SetDesignMode(BOOL design) {
  CControl::SetDesignMode(design);
  if (!design || !GetSafeHwnd()) return;
  // A new window drops what the engine drew into the old one.
  CWnd* parent = GetParent();
  // The parent is fetched before this call because a destroyed window can no longer name it.
  // Without a parent no new window is made.
  DestroyWindow();
  if (parent) CreateControlWindow(parent, nullptr);
}

void CWBGraph::RegisterInGroup() {
  CControl::RegisterInGroup();
  // Only the stacking order changes: the two flags make Windows ignore the four zeros.
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWBGraph::ApplyStyles(BOOL quiet) {
  CControl::ApplyStyles(quiet);
  UpdateTool();
}

LRESULT CWBGraph::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) {
    FillWithWindowColour(m_hWnd, reinterpret_cast<HDC>(wparam));
    return 1;
  }
  if (message == WM_SIZE) {
    // The base class handles the new size before the tool is run again. Returning 1 for
    // WM_ERASEBKGND above tells Windows that the background is done.
    const LRESULT r = CControl::WindowProc(message, wparam, lparam);
    UpdateTool();
    return r;
  }
  return CControl::WindowProc(message, wparam, lparam);
}

void CWBGraph::Serialize(CArchive& ar) {
  CControl::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_tool.bUseWorkbenchVariable << m_tool.strCategory << m_tool.strTool << m_tool.strVariable;
    SerializeReservedLists(ar);
    return;
  }
  const PROP_CONTROL& p = m_prop;
  // Below version 20 reading stops here and m_tool keeps the values it had.
  if (p.nFileVersion < 20) return;
  ar >> m_tool.bUseWorkbenchVariable >> m_tool.strCategory >> m_tool.strTool >> m_tool.strVariable;
  // Both conditions must hold: version 51 with build 331 skips the lists. Reads must match what
  // the record holds, or every later value in the archive shifts.
  if (p.nFileVersion > 50 && p.nBuild >= 332) SerializeReservedLists(ar);
}

// The oldest records (file version 19 or lower).
void CWBGraph::SerializeLegacy(CArchive& ar) {
  // The help number is stored as an integer here and kept as text, 12 becoming "12". The category
  // is not read, so strCategory keeps its value.
  int help = 0;
  ar >> help >> nControlID;
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  ar >> m_tool.bUseWorkbenchVariable >> m_tool.strTool >> m_tool.strVariable;
}

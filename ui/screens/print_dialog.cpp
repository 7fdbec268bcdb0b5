// The "Print Graph" dialog (see print_dialog.h).
#include "ui/screens/print_dialog.h"

#include "common/general_container.h"
#include "platform/win32/controls.h"
#include "ui/controls/control.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_services.h"
#include "ui/controls/table/table.h"
#include "ui/core/delvo_resources.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_view.h"

namespace {

// A graph's own print (action 9) or export (action 0), through the
// library's graph actions: the graph controls stand above the screens.
int GraphAction(CControl* graph, int action) {
  COMMAND command;
  command.nSubType = action;
  command.Type = 1;
  return ControlServices().GraphCommand(graph, CString(), command, FALSE, CString());
}

// "PRINT>TR1" or "EXPORT>TR1" into a model view's or tool view's window.
int ToolCommand(CControl* control, const char16_t* command) {
  DELVOTOOLREQUEST request;
  request.strCommand = command;
  request.hWindow = control->GetSafeHwnd();
  request.nExtra = 0;
  return ControlServices().EngineOperation(11, &request);
}

}  // namespace

// Print and Export have no case of their own for CTL_GRAPH and CTL_DELVOGRAPH: those two fall to
// the default branch and GraphAction. A type added here needs its own case there too, unless the
// graph action suits it.
bool IsPrintableControlType(int type) {
  return type == CTL_GRAPH || type == CTL_MODELVIEW || type == CTL_TREVIKTOOL || type == CTL_TABLE ||
         type == CTL_DELVOGRAPH;
}

CPrintDlg::CPrintDlg(CScreenView* view) : CDialog(IDD, view), m_pView(view) {}

// Runs once per document, so entries from several screens pile up. Each control goes into
// m_objects in the same step as its list entry, and Selected relies on both having the same index,
// so the list box must keep the order of insertion.
void CPrintDlg::AddControls(CControlDocument* doc) {
  if (!doc) return;
  CWnd* list = GetDlgItem(IDC_OBJECTS);
  CControlsArray& controls = doc->Controls();
  for (INT_PTR i = 0; i < controls.GetSize(); ++i) {
    CControl* c = controls[i];
    if (!IsPrintableControlType(c->GetControlType())) continue;
    CString text = c->GetControlText();
    if (text.IsEmpty()) text = u"Untitled Graph";
    m_objects.push_back(c);
    if (list) list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
}

BOOL CPrintDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A second initialisation starts from an empty vector, in step with the fresh list box.
  m_objects.clear();
  CScreenDoc* doc = m_pView ? m_pView->GetScreenDoc() : nullptr;
  // A tab page's document lists its owner's controls.
  if (doc && doc->m_pOuterDocument) doc = doc->m_pOuterDocument;
  AddControls(doc);
  for (CControlDocument* mini : MiniScreenDocs()) AddControls(mini);
  if (!m_objects.empty()) {
    if (CWnd* list = GetDlgItem(IDC_OBJECTS)) list->SendMessage(LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  // With nothing to print, the message comes first and the dialog then ends itself with IDCANCEL,
  // before the user can choose anything.
  ControlServices().MessageBox(DelvoResourceString(61516), u"", MB_OK);
  EndDialog(IDCANCEL);
  return TRUE;
}

CControl* CPrintDlg::Selected() {
  CWnd* list = GetDlgItem(IDC_OBJECTS);
  // LB_GETCURSEL answers -1 when no entry is selected, the same value used for a missing list, so
  // one range check covers both.
  const int at = list ? static_cast<int>(list->SendMessage(LB_GETCURSEL, 0, 0)) : -1;
  if (at < 0 || at >= static_cast<int>(m_objects.size())) return nullptr;
  return m_objects[static_cast<size_t>(at)];
}

// Without a selection this only closes the dialog. After a table it returns early; each other kind
// reaches the EndDialog at the bottom.
void CPrintDlg::Print() {
  CControl* c = Selected();
  if (!c) {
    EndDialog(IDOK);
    return;
  }
  switch (c->GetControlType()) {
    case CTL_TABLE:
      // The dialog stays open for the next table.
      if (auto* table = dynamic_cast<CDelvoTableControl*>(c)) table->PrintTable();
      return;
    case CTL_MODELVIEW:
    case CTL_TREVIKTOOL: ToolCommand(c, u"PRINT>TR1"); break;
    default: GraphAction(c, 9); break;
  }
  EndDialog(IDOK);
}

// Unlike Print, this closes the dialog for tables as well; a table is exported by copying it to
// the clipboard.
void CPrintDlg::Export() {
  CControl* c = Selected();
  if (c) {
    switch (c->GetControlType()) {
      case CTL_TABLE:
        if (auto* table = dynamic_cast<CDelvoTableControl*>(c)) table->CopyToClipboard();
        break;
      case CTL_MODELVIEW:
      case CTL_TREVIKTOOL: ToolCommand(c, u"EXPORT>TR1"); break;
      default: GraphAction(c, 0); break;
    }
  }
  EndDialog(IDOK);
}

// LOWORD holds the id of the control or command. The two buttons are handled here and go no
// further; other ids, such as IDCANCEL, are left to the base class.
BOOL CPrintDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  switch (LOWORD(wparam)) {
    case IDC_PRINT: Print(); return TRUE;
    case IDC_EXPORT: Export(); return TRUE;
    default: return CDialog::OnCommand(wparam, lparam);
  }
}

/*
 * Shows one of the engine's views in a control's window. The view number (counted from 1), the
 * zoom and the scroll bar setting are kept in m_view, and Refresh sends them with the window
 * handle to the engine, which does the drawing. Selecting and stepping change that state and then
 * call Refresh. Button commands arrive through ExecuteViewCommand, which finds the control by its
 * ID, and scripts select a view by name through SetControlProperty.
 */
#include "ui/controls/model_view/model_view.h"

#include <cstdlib>

#include "common/general_container.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/hosted_content.h"
#include "ui/core/delvo_resources.h"

IMPLEMENT_SERIAL(CModel, CControl, VERSIONABLE_SCHEMA | 20)

namespace {
constexpr int ZOOM_STEP = 20;
constexpr int ZOOM_MIN = 20;
constexpr int ZOOM_MAX = 300;

void ShowMessage(UINT id) { ControlServices().MessageBox(DelvoResourceString(id), CString(), MB_OK); }
}  // namespace

CModel::CModel() { ResetDefaults(); }

CModel::~CModel() = default;

void CModel::ResetDefaults() {
  CControl::ResetDefaults();
  m_view = PROP_MODELVIEW();
  m_prop.pTypeData = &m_view;
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
  m_prop.bWIPT = 1;
}

void CModel::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 250;
  nHeight = 200;
}

CString CModel::GetControlText() {
  CString text;
  text.Format(u"VIEW: no. %d", m_view.nView);
  return text;
}

void CModel::Refresh() {
  // The handle is taken anew each time, as the window may have been made again since. Without a
  // window nothing is sent, but the state stays and is used by the next Refresh.
  m_view.hWndView = GetSafeHwnd();
  if (!m_view.hWndView) return;
  DELVOSKETCHREQUEST request;
  request.nView = m_view.nView;
  request.nOption1 = m_view.bShowScrollbars;
  request.nOption2 = m_view.nZoom;
  request.hWindow = m_view.hWndView;
  ControlServices().EngineOperation(10, &request);
}

int CModel::SelectView(int index) {
  if (index < 0) return 0;
  // The index counts from 0 and the view number from 1, so index 0 shows view 1.
  m_view.nView = index + 1;
  Refresh();
  return 1;
}

// Past either end the number is put back, a message is shown and 0 returned: with 5 views, a step
// forward from 5 gives 6 and goes back to 5.
int CModel::StepView(BOOL forward) {
  const int views = ControlServices().CommandProc(104, 19, nullptr);
  m_view.nView += forward ? 1 : -1;
  if (m_view.nView > views) {
    m_view.nView = views;
    ShowMessage(61513);
    return 0;
  }
  if (m_view.nView <= 0) {
    m_view.nView = 1;
    ShowMessage(61511);
    return 0;
  }
  Refresh();
  return 1;
}

// Keeps the zoom within 20 and 300. From 100 a step in gives 120 and redraws; from 290 it gives
// 310, which becomes 300 with a message and a return of 0.
int CModel::StepZoom(BOOL in) {
  m_view.nZoom += in ? ZOOM_STEP : -ZOOM_STEP;
  if (m_view.nZoom >= ZOOM_MAX) {
    m_view.nZoom = ZOOM_MAX;
    ShowMessage(61514);
    return 0;
  }
  if (m_view.nZoom <= ZOOM_MIN) {
    m_view.nZoom = ZOOM_MIN;
    ShowMessage(61515);
    return 0;
  }
  Refresh();
  return 1;
}

// The request names this control's window, so without one there is no view to address and nothing
// is sent.
void CModel::SendToolCommand(const char16_t* command) {
  if (!GetSafeHwnd()) return;
  DELVOTOOLREQUEST request;
  request.strCommand = command;
  request.hWindow = m_hWnd;
  request.nExtra = 0;
  ControlServices().EngineOperation(11, &request);
}

void CModel::ShowHidden(BOOL more) { SendToolCommand(more ? u"SKETCH>SHOWHIDDEN|SK|+" : u"SKETCH>SHOWHIDDEN|SK|-"); }

// Returns 0 when no model view has the ID, -1 for an unknown subtype and otherwise 1, even when a
// step stopped at its limit.
int CModel::ExecuteViewCommand(const COMMAND& command, CControlDocument* doc) {
  // "view, id" or "id": the identifier after the first comma, else the text.
  const CString& text = command.strCmd;
  const int comma = text.Find(u',');
  // In "3, 120" the control is 120, as atoi skips the space; in "120" the whole text is the ID.
  const int id = std::atoi((comma >= 0 ? text.Mid(comma + 1) : text).ToUtf8().c_str());
  auto* view = doc ? dynamic_cast<CModel*>(doc->FindControlOnAnyScreen(id, CTL_MODELVIEW)) : nullptr;
  if (!view) {
    ControlServices().MessageBox(u"Error : The control is not linked to a valid model view!", CString(), MB_OK);
    return 0;
  }
  switch (command.nSubType) {
    case 0: view->Refresh(); break;
    case 1: view->StepView(TRUE); break;
    case 2: view->StepView(FALSE); break;
    case 3:
      // View n counted from 1; nothing without a view number.
      if (comma >= 0) {
        const int number = std::atoi(text.Left(comma).ToUtf8().c_str());
        // "3, 120" selects index 2, which is view 3 again. Text that is no number reads as 0 and
        // is ignored above.
        if (number >= 1) view->SelectView(number - 1);
      }
      break;
    case 4: view->StepZoom(TRUE); break;
    case 5: view->StepZoom(FALSE); break;
    case 6: view->SendToolCommand(u"SKETCH>SHOWBEHAVIOR|SK|1"); break;
    case 7: view->SendToolCommand(u"SKETCH>SHOWBEHAVIOR|SK|0"); break;
    case 8: view->ShowHidden(TRUE); break;
    case 9: view->ShowHidden(FALSE); break;
    case 10: view->SendToolCommand(u"SKETCH>FLEXITUNEVISIBLE|SK|1"); break;
    case 11: view->SendToolCommand(u"SKETCH>FLEXITUNEVISIBLE|SK|0"); break;
    case 12: view->SendToolCommand(u"SKETCH>RUNVISIBLE|SK|O"); break;
    default: return -1;
  }
  return 1;
}

int CModel::SetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData &&
      static_cast<CString*>(container->pData)->CompareNoCase(u"SelectModelViewByName") == 0) {
    const CString name = container->pName ? *static_cast<CString*>(container->pName) : CString();
    CStringArray views;
    ControlServices().EngineOperation(17, &views);
    // A view's position in the engine's list is its index, so the second name found selects view
    // 2. Case is ignored, and an unknown name changes nothing and returns 0.
    for (INT_PTR i = 0; i < views.GetSize(); ++i)
      if (views[i].CompareNoCase(name) == 0) return SelectView(static_cast<int>(i));
    return 0;
  }
  return CControl::SetControlProperty(container);
}

void CModel::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CModel*>(target)) {
    // Copied field by field, because the record also holds the window handle, which has to stay
    // the target's own.
    t->m_view.nView = m_view.nView;
    t->m_view.bShowScrollbars = m_view.bShowScrollbars;
    t->m_view.nZoom = m_view.nZoom;
    t->m_view.nReserved2 = m_view.nReserved2;
  }
  CControl::CopyProperties(target, offset, dx, dy);
}

BOOL CModel::CreateControlWindow(CWnd* parent, const char16_t* cls) {
  // A new view has its border from the start; taken away in the sheet
  // ("Border"), it stays away when the screen is read again.
  m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
  return CControl::CreateControlWindow(parent, cls) == 1 ? TRUE : FALSE;
}

void CModel::RegisterInGroup() {
  CControl::RegisterInGroup();
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CModel::ApplyStyles(BOOL quiet) {
  CControl::ApplyStyles(quiet);
  // Comes after the base class, so the engine draws with the settings and the window as they are
  // then.
  Refresh();
}

LRESULT CModel::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) {
    // Gives the area a plain colour until the engine draws into it. Returning 1 tells Windows that
    // the background is done.
    FillWithWindowColour(m_hWnd, reinterpret_cast<HDC>(wparam));
    return 1;
  }
  if (message == WM_SIZE) {
    const LRESULT r = CControl::WindowProc(message, wparam, lparam);
    // The engine draws for a given window size, so the view is requested again once the base class
    // has dealt with the new one.
    Refresh();
    return r;
  }
  return CControl::WindowProc(message, wparam, lparam);
}

void CModel::Serialize(CArchive& ar) {
  CControl::Serialize(ar);
  if (ar.IsStoring()) {
    // The reading below takes the fields in this same order.
    ar << m_view.bShowScrollbars << m_view.nView << m_view.nZoom;
    SerializeReservedLists(ar);
    return;
  }
  const PROP_CONTROL& p = m_prop;
  if (p.nFileVersion < 20) return;
  ar >> m_view.bShowScrollbars >> m_view.nView >> m_view.nZoom;
  // Records before build 332 have no reserved lists, and reading them would run into the data that
  // follows.
  if (p.nFileVersion > 50 && p.nBuild >= 332) SerializeReservedLists(ar);
}

// The oldest records (file version 19 or lower).
void CModel::SerializeLegacy(CArchive& ar) {
  int help = 0;
  ar >> help >> nControlID;
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  // The order differs from the one in Serialize: here the scroll bar setting comes last.
  ar >> m_view.nView >> m_view.nZoom >> m_view.bShowScrollbars;
}

// Redraws the model views on the main view's screen; those on other screens are not touched.
// Without a main view or a document it does nothing.
void RefreshModelViews() {
  CControlView* view = CControlView::GetMainView();
  CControlDocument* doc = view ? view->GetScreenDoc() : nullptr;
  if (!doc) return;
  CControlsArray& list = doc->Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (auto* model = dynamic_cast<CModel*>(list[i])) model->Refresh();
}

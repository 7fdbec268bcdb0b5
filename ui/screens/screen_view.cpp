// The screen view at run time (see screen_view.h); painting is in
// screen_paint.cpp.
#include "ui/screens/screen_view.h"
#include "ui/screens/print_dialog.h"

#include <cmath>

#include "common/extlink.h"
#include "platform/win32/tooltips.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "platform/win32/help.h"
#include "ui/core/delvo_app.h"
#include "ui/core/delvo_base.h"
#include "ui/screens/draw_tools.h"
#include "ui/projects/plugin_command.h"
#include "ui/screens/mini_frame.h"
#include "ui/screens/mini_screen_manager.h"
#include "ui/screens/screen_design.h"
#include "ui/screens/screen_xml.h"
#include "ui/screens/string_table_export.h"

// Runs a screen's window: it makes the loaded document's controls into child windows, redraws them
// when the engine or the host asks, and passes commands and messages on to the document, the
// controls and the design tools. CreateScreenControls does the building, in a fixed order from
// reset to windows, stacking, tooltips and password. Many refresh methods, called on the main
// view, repeat themselves on the views of the open mini screens. Host menus come in through
// OnCmdMsg and window messages through WindowProc; both share OnViewCommand and OnDesignCommand.
// Design mode lives in a CDesignState outside the view, which may be absent, so its users test for
// null.
IMPLEMENT_DYNCREATE(CScreenView, CObject)

int (*CScreenView::s_openMiniScreen)(const CString&) = nullptr;

namespace {

// 1 while an engine notice is being handled (a notice can pump messages).
bool g_engineNotifying = false;

// `data` is filled or read depending on `sub`: 163 and 164 fill in a scale factor, while 161 and
// 162 hand one over.
int query(int sub, void* data = nullptr) { return ControlServices().CommandProc(104, sub, data); }

// Every view of the open mini screens and tab pages.
std::vector<CScreenView*> mini_views(CScreenView* except) {
  // The views are gathered into a list of their own before the caller acts on them. `except` is
  // the caller itself, so a method that calls itself on the result cannot come back to the same
  // view and recurse without end.
  std::vector<CScreenView*> views;
  for (CControlDocument* doc : MiniScreenDocs())
    if (auto* v = dynamic_cast<CScreenView*>(doc ? doc->m_pView : nullptr))
      if (v != except) views.push_back(v);
  return views;
}

// The control menu's commands reach the view through CControlView, which
// carries them out on the selection.
bool IsControlMenuCommand(UINT id) { return id == 57635 || id == 57634 || id == 57637 || id == 32828 || id == 32819; }

// AddToolTipFor asks this before it asks a control for its text, so a type missing here gets no
// tooltip even if it has a text to show.
bool has_tooltip(int type) {
  switch (type) {
    case CTL_CHECKBUTTON: case CTL_COMMANDBTN: case CTL_DROPLIST: case CTL_EDITBOX: case CTL_RADIOBUTTON:
    case CTL_SLIDER: case CTL_STATICTEXT: case CTL_LISTBOX: case CTL_LINKED: return true;
    default: return false;
  }
}

}  // namespace

// mini_views finds views through the document's m_pView, so the link is set before the document
// can be used.
CScreenView::CScreenView() { m_doc.m_pView = this; }

// The main view pointer is cleared first, so nothing reached through it finds a view that is half
// gone. DestroyWindow sends WM_DESTROY before it returns, and its handler empties the document
// again, so RemoveAllContents has to bear a second call. An exception leaving a destructor would
// end the program, which is why it is caught and reported here.
CScreenView::~CScreenView() {
  try {
    if (CControlView::GetMainView() == this) {
      DeleteDesignState();
      CControlView::SetMainView(nullptr);
    }
    m_doc.RemoveAllContents();
    if (m_hToolTip && ::IsWindow(m_hToolTip)) ::DestroyWindow(m_hToolTip);
    m_hToolTip = nullptr;
    if (GetSafeHwnd()) DestroyWindow();
  } catch (...) {
    ControlServices().MessageBox(u"Error deleting screenview", u"", MB_OK);
  }
}

namespace {
CScreenView* g_main = nullptr;
}  // namespace

// Makes the view on first use. It becomes the main view only where none is set, so a view
// registered earlier keeps that place. After DeleteMain the next call makes a new one.
CScreenView* CScreenView::Main() {
  if (!g_main) g_main = new CScreenView;
  if (!CControlView::GetMainView()) CControlView::SetMainView(g_main);
  return g_main;
}

// The pointer is cleared before the delete, so code that runs during destruction cannot get the
// dying view from Main(). With no view made, the delete of null does nothing.
void CScreenView::DeleteMain() {
  CScreenView* view = g_main;
  g_main = nullptr;
  delete view;
}

int CScreenView::OpenScreen(const CString& path, int) { return m_doc.OpenScreen(path, FALSE); }

// A mini screen leaves this view's own controls as they are: it is opened through the
// s_openMiniScreen hook, and without a hook it is created but not opened. With any other value
// than 1 the new screen becomes this view's and its controls are built. Returns 0, with nothing
// rebuilt, when the document could not create it.
int CScreenView::CreateScreen(const CString& name, int mini) {
  if (m_doc.CreateScreen(name, mini == 1) != 1) return 0;
  if (mini == 1) {
    if (s_openMiniScreen) s_openMiniScreen(name);
    if (GetSafeHwnd()) Invalidate(TRUE);
    return 1;
  }
  CreateScreenControls(TRUE);
  return 1;
}

int CScreenView::CreateEmptyScreenFile(const CString& path) { return CScreenDoc::CreateEmptyScreenFile(path); }

void CScreenView::ResetControlIds() { CControl::ResetControlIdCounter(500); }

// The view drops its selection, property object and tooltips before the document lets its controls
// go, so none of them points at a removed control. The modified flag is cleared last, whatever the
// removal did to it.
void CScreenView::CloseScreen() {
  ResetView();
  m_doc.RemoveAllContents();
  m_doc.SetModifiedFlag(FALSE);
}

// Clears what the view keeps about the present controls, but not the controls themselves.
// CreateScreenControls starts with it, so building a screen twice leaves neither a second tooltip
// window nor an old selection. The texts in m_tips go with the window whose tools were given them.
void CScreenView::ResetView() {
  ForgetPropertyObject();
  m_pSelectedItem = nullptr;
  if (m_pTracker) m_pTracker->ClearSelection();
  m_background.DeleteObject();
  if (m_hToolTip && ::IsWindow(m_hToolTip)) ::DestroyWindow(m_hToolTip);
  m_hToolTip = nullptr;
  m_tips.clear();
}

// Both factors are set to 1 first, so a host that is not a runtime player keeps the sizes the
// screen was designed with.
void CScreenView::ScaleFactors(float* fx, float* fy) {
  *fx = *fy = 1.0f;
  if (!IsRuntimePlayer(ControlServices().GetAppType())) return;
  query(163, fx);
  query(164, fy);
}

void CScreenView::ScaleDrawObjects(float fx, float fy) {
  CDrawObjsArray& shapes = m_doc.DrawObjects();
  for (INT_PTR i = 0; i < shapes.GetSize(); ++i) {
    CRect& r = shapes[i]->m_position;
    // Each edge is scaled by itself and cut toward zero: 15 at a factor of 1.5 is 22.5 and becomes
    // 22. The result replaces the stored edge, so a later call starts from the scaled figures.
    r = CRect(int(float(r.left) * fx), int(float(r.top) * fy), int(float(r.right) * fx), int(float(r.bottom) * fy));
  }
}

// Builds the windows for the controls the document holds. It can run again on the same document,
// since a control that has a window keeps it. Without a window of its own the view makes no
// control windows and no tooltips, but the controls are still linked to the document, scaled and
// notified.
void CScreenView::CreateScreenControls(BOOL redraw) {
  // While this is set OnEngineNotify turns notices away, so no refresh runs over a screen that is
  // half built.
  m_bBusy = 1;
  ResetView();
  m_doc.NormaliseZOrder();
  if (GetSafeHwnd()) {
    m_hToolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, GetSafeHwnd(), nullptr,
                                   nullptr, nullptr);
  }
  float fx = 1.0f, fy = 1.0f;
  ScaleFactors(&fx, &fy);
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
    CControl* c = list[i];
    try {
      // Set ahead of the window's creation, so the control can already reach its document while
      // its window is being made.
      c->m_pDocument = &m_doc;
      if (GetSafeHwnd() && !c->GetSafeHwnd()) c->CreateControlWindow(this, nullptr);
      c->ScaleControl(fx, fy);
      c->UpdateOthers(100);
      c->ToggleEnabled();
      // A control that starts disabled is still selected, moved and opened
      // by clicks while the screen is designed; design mode ending disables
      // its window.
      if (IsDesignMode()) c->EnableControlWindow(TRUE);
    } catch (...) {
      // A control that fails is left out; the others are still made.
    }
  }
  // Needs the windows of the loop above, since it orders window handles; the tooltips below need
  // them as well, because each tool is named by its control's window.
  StackControls();
  ScaleDrawObjects(fx, fy);
  RebuildToolTips();
  LinkSumGroups(&m_doc, &list);
  // 1 means the password is still to be checked: SwitchDesignMode asks for it in this state. If
  // design mode is already on it is checked at once, and a refusal switches design mode off again.
  m_nLockState = 1;
  if (IsDesignMode()) UnlockForDesign(-1);
  SetHidden(FALSE);
  if (redraw) RedrawNow();
  m_bBusy = 0;
}

void CScreenView::StackControls() {
  // The order a loaded screen's list is put in, so a screen shows its
  // controls stacked the same way while it is designed and when it is
  // opened again.
  const std::vector<CControl*> order = m_doc.StackingOrder();
  // The list is walked from its end, and each window is put directly behind the one before it. For
  // an order of A, B, C, C goes to the top, B behind C and A behind B, so the last in the order is
  // the topmost.
  HWND above = HWND_TOP;
  for (auto c = order.rbegin(); c != order.rend(); ++c) {
    HWND window = (*c)->GetSafeHwnd();
    if (!window) continue;
    ::SetWindowPos(window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Moves on only past a control that has a window; one without is skipped, and the next goes
    // behind the last real window.
    above = window;
  }
}

void CScreenView::RedrawNow() {
  // The controls with the screen: the screen's background is painted over
  // them, and a display shows only what is painted again.
  if (GetSafeHwnd())
    ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// A partial refresh, as OnEngineNotify asks for, leaves out graphs and tables; the tool views are
// told either way. The call goes one level down, since a mini screen's view is not the main view
// and passes it no further.
void CScreenView::RefreshAfterRun(BOOL partial) {
  if (!partial) {
    RefreshGraphs();
    RefreshTables();
  }
  NotifyToolViews();
  if (CControlView::GetMainView() == this)
    for (CScreenView* v : mini_views(this)) v->RefreshAfterRun(partial);
}

void CScreenView::RefreshGraphs() {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    const int type = list[i]->GetControlType();
    if (type == CTL_GRAPH || type == CTL_DELVOGRAPH) list[i]->UpdateOthers(NOTIFY_REFRESH_ALL);
  }
}

void CScreenView::RefreshTables() {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i]->GetControlType() == CTL_TABLE) list[i]->UpdateOthers(NOTIFY_REFRESH_ALL);
}

void CScreenView::NotifyToolViews() {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i]->GetControlType() == CTL_TREVIKTOOL) list[i]->UpdateOthers(NOTIFY_REFRESH_SELF);
}

// Sends the same notice, 100, that CreateScreenControls sends to each control. The catch is inside
// the loop, so a control that throws does not keep the later ones from being told.
void CScreenView::NotifyOpened() {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    try {
      list[i]->UpdateOthers(100);
    } catch (...) {
    }
  }
}

// Each control is refreshed whichever name changed; `name` and `value` are just handed on to the
// mini screens.
void CScreenView::NotifyNetworkUpdate(CString* name, float* value) {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) list[i]->UpdateOthers(NOTIFY_REFRESH_SELF);
  if (CControlView::GetMainView() == this)
    for (CScreenView* v : mini_views(this)) v->NotifyNetworkUpdate(name, value);
}

void CScreenView::RefreshStaticForms() {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i]->GetControlType() == CTL_STATICFRAME) list[i]->UpdateOthers(NOTIFY_REFRESH_SELF);
  if (CControlView::GetMainView() == this)
    for (CScreenView* v : mini_views(this)) v->RefreshStaticForms();
}

void CScreenView::ReloadLinkedContent() {
  m_doc.SetModifiedFlag(TRUE);
  // The template held so far is dropped before the settings are loaded, so that they come from the
  // one now chosen. The linked content is loaded after both.
  m_doc.ForgetTemplate();
  m_doc.LoadTemplateSettings();
  // The background may now come from another template, or from none: the
  // picture shown is loaded again at the next paint.
  m_background.DeleteObject();
  m_doc.LoadLinkedContent(FALSE, this);
  RedrawNow();
}

// Each control is offered the name, whatever its type. The result is 1 whether or not a control
// shows that image.
int CScreenView::ReloadImageEverywhere(const CString& name) {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) list[i]->ReloadImage(name);
  if (CControlView::GetMainView() == this)
    for (CScreenView* v : mini_views(this)) v->ReloadImageEverywhere(name);
  return 1;
}

// Going on enables each control's window, including those of disabled controls. Going off disables
// again just the ones marked bDisabled; the others are left enabled.
void CScreenView::SetDesignModeForControls(BOOL on) {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    CControl* c = list[i];
    c->SetDesignMode(on);
    if (on) c->EnableControlWindow(TRUE);
    else if (c->bDisabled) c->EnableControlWindow(FALSE);
  }
}

void CScreenView::RefreshWithFiles() {
  Refresh();
  // A designer's Files pane lists what the folders hold now (a screen
  // copied in by hand shows).
  if (IsDesignerHost(ControlServices().GetAppType())) ControlServices().CommandProc(106, 0, nullptr);
}

void CScreenView::Refresh() {
  if (GetSafeHwnd()) Invalidate(TRUE);
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    CControl* c = list[i];
    if (!c->GetSafeHwnd()) continue;
    // The background the control has kept is released before it is redrawn, or it would be painted
    // over the old one. RDW_UPDATENOW then paints the control within the call instead of at a
    // later WM_PAINT.
    c->ReleaseBackground();
    c->Invalidate(TRUE);
    c->RedrawControl(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  }
  if (CControlView::GetMainView() == this)
    for (CScreenView* v : mini_views(this)) v->Refresh();
}

namespace {

bool has_help_file() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszHelpFilePath && app->m_pszHelpFilePath[0];
}

}  // namespace

// Reached from the host's menus through OnCmdMsg and from WM_COMMAND. TRUE means the command
// belongs here, not that something happened: the grid command 32778 outside design mode changes
// nothing and still returns TRUE, so it is offered to no one else.
BOOL CScreenView::OnViewCommand(UINT id) {
  switch (id) {
    case 32778:
      if (CDesignState* state = GetDesignState(); state && state->bDesignMode) {
        state->bGrid = !state->bGrid;
        RedrawNow();
      }
      return TRUE;
    case 32819: OnEditProperties(FALSE); return TRUE;
    case 32771: OnEditProperties(TRUE); return TRUE;
    case 32776: RefreshWithFiles(); return TRUE;
    case 57607:
    case 57609: {
      // Print and Print Preview: the print dialog over the main view.
      CScreenView* main = dynamic_cast<CScreenView*>(CControlView::GetMainView());
      CPrintDlg dialog(main ? main : this);
      dialog.DoModal();
      return TRUE;
    }
    default: return FALSE;
  }
}

// One entry for two kinds of call: with CN_UPDATE_COMMAND_UI, `extra` is the menu item to enable
// or disable; with code 0 and no `extra`, the command is run. Any other combination is refused
// with FALSE.
BOOL CScreenView::OnScreenCommand(UINT id, int code, void* extra) {
  const bool designer = ControlServices().GetAppType() == 2 || ControlServices().GetAppType() == 11;
  if (code == CN_UPDATE_COMMAND_UI && extra) {
    CCmdUI* ui = static_cast<CCmdUI*>(extra);
    if (id == 32770) ui->Enable(designer && IsDesignMode());
    else if (id == 57669) {
      ui->Enable(has_help_file());
      ui->SetCheck(0);
    } else {
      ui->Enable(TRUE);
    }
    return TRUE;
  }
  if (code != 0 || extra) return FALSE;
  switch (id) {
    case 32846:
      // The screen's password; it is asked for when design mode is
      // switched on again.
      m_doc.SetPassword(&m_nLockState, IsDesignMode());
      return TRUE;
    case 32770:
      // The conditions that enable the menu item are tested again, since a command can arrive
      // without its menu having been updated.
      if (designer && IsDesignMode()) DelvoEditStringTable();
      return TRUE;
    case 32928:
      if (CDelvoBase* core = DelvoCore(); core && core->script_manager) core->script_manager->Reset();
      return TRUE;
    case 57669:
      // The next click on a control asks for its help.
      if (has_help_file()) m_bContextHelp = true;
      return TRUE;
    default: return FALSE;
  }
}

LRESULT CScreenView::OnHelpHitTest(CPoint point) {
  // A control's help context is its id.
  CString help;
  // A help name of one character or none counts as no help, and the answer is -1 as for a point
  // that hits no control.
  if (ControlServices().CommandProc(104, 9, &help) < 1 || help.GetLength() <= 1) return -1;
  CControlsArray& list = m_doc.Controls();
  // Searched from the end, so where controls overlap the later one in the list wins, as it does
  // for a press in WindowProc.
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
    CControl* c = list[i];
    if (c->GetControlRect().PtInRect(point)) return c->nControlID;
  }
  return -1;
}

// Serves the help mode that command 57669 switches on for one click. Escape ends it wherever the
// focus is, and a right click in this view ends it too; both messages then go on as usual. A left
// click in the view is answered and used up. Clicks elsewhere and other messages leave the mode
// on.
BOOL CScreenView::FilterContextHelp(MSG* message) {
  if (!m_bContextHelp || !message || !GetSafeHwnd()) return FALSE;
  const HWND target = message->hwnd;
  const bool here = target && (target == m_hWnd || ::IsChild(m_hWnd, target));
  if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    m_bContextHelp = false;
    return FALSE;
  }
  if (!here || (message->message != WM_LBUTTONDOWN && message->message != WM_RBUTTONDOWN)) return FALSE;
  m_bContextHelp = false;
  if (message->message == WM_RBUTTONDOWN) return FALSE;
  // The click names the control whose help shows, and runs nothing.
  POINT point{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
  ::MapWindowPoints(target, m_hWnd, &point, 1);
  const LRESULT context = SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(point.x, point.y));
  // Turned into a message that does nothing, so the click presses no button even if the caller
  // still dispatches it.
  message->message = WM_NULL;
  if (context != -1)
    if (CWinApp* app = AfxGetApp()) app->WinHelp(DWORD_PTR(context), HELP_CONTEXT);
  return TRUE;
}

// On a refusal design mode is switched off and the main window is told. SwitchDesignMode calls
// this method in turn, but only when switching on, so the two do not call each other without end.
int CScreenView::UnlockForDesign(int prompt_id) {
  const BOOL ok = m_doc.CheckPassword(&m_nLockState, prompt_id);
  if (!ok) {
    SwitchDesignMode(FALSE);
    if (CWnd* main = ControlServices().MainWindow()) main->SendMessage(WM_SCREEN_DESIGN_CHANGED, 0, 0);
  }
  return ok;
}

// Returns 1 once the mode is set, and 0 when the password is refused or there is no design state.
// Without a state, switching off still rebuilds the tooltips and redraws.
int CScreenView::SwitchDesignMode(BOOL on) {
  CDesignState* state = GetDesignState();
  int result = 0;
  if (state) {
    // Asked before anything is changed. On a refusal UnlockForDesign has already run the
    // switching-off branch, so there is nothing left to undo here.
    if (on && m_nLockState == 1 && !UnlockForDesign(-1)) return 0;
    state->bDesignMode = on ? 1 : 0;
    // The control last selected in design mode is no focus control of the
    // running screen: it takes the focused look only once a user focuses
    // it there.
    m_doc.SetFocusControl(nullptr);
    SetDesignModeForControls(on);
    for (CScreenView* v : mini_views(this)) v->SetDesignModeForControls(on);
    if (!on) {
      DelvoShowProperties(nullptr, 0, 0);
      CancelTools();
      state->bGrid = 0;
      RebuildToolTips();
    }
    result = 1;
  } else if (!on) {
    RebuildToolTips();
  }
  RedrawNow();
  for (CScreenView* v : mini_views(this)) v->RedrawNow();
  return result;
}

// Controls are given the factors even when both are 1. The shapes are then left alone, since their
// stored rectangles are overwritten by scaling.
int CScreenView::ApplyScaleFactors() {
  float fx = 1.0f, fy = 1.0f;
  ScaleFactors(&fx, &fy);
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) list[i]->ScaleControl(fx, fy);
  if (fx != 1.0f || fy != 1.0f) ScaleDrawObjects(fx, fy);
  RedrawNow();
  return 1;
}

// Finds the factors that make the furthest right and bottom edges of the controls meet the
// window's, and hands them to the host. ApplyScaleFactors then reads them back through
// ScaleFactors, so they take effect just in a runtime player; elsewhere it works with 1.
int CScreenView::FitControlsToWindow() {
  CRect window;
  if (GetSafeHwnd()) GetWindowRect(&window);
  int right = 0, bottom = 0;
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    right = std::max(right, list[i]->nLeft + list[i]->nWidth);
    bottom = std::max(bottom, list[i]->nTop + list[i]->nHeight);
  }
  // With no control to measure, the extent is taken as the window's own, which makes the factor 1
  // and avoids a division by zero.
  if (right <= 0) right = window.Width() + 2;
  if (bottom <= 0) bottom = window.Height() + 2;
  // For a window 798 wide whose controls reach to 400, this is 800 / 400 = 2.
  float fx = float(window.Width() + 2) / float(right);
  float fy = float(window.Height() + 2) / float(bottom);
  query(161, &fx);
  query(162, &fy);
  return ApplyScaleFactors();
}

void CScreenView::RebuildToolTips() {
  if (!m_hToolTip) return;
  // TTM_DELTOOLW does not report whether it found the tool, so the tool count before and after
  // tells. Each round removes one tool and starts over.
  while (::SendMessageW(m_hToolTip, TTM_GETTOOLCOUNT, 0, 0) > 0) {
    // The tools are this view's control windows; remove them one by one.
    bool removed = false;
    CControlsArray& list = m_doc.Controls();
    for (INT_PTR i = 0; i < list.GetSize() && !removed; ++i) {
      TTTOOLINFOW info{};
      info.cbSize = sizeof info;
      info.hwnd = GetSafeHwnd();
      info.uId = reinterpret_cast<UINT_PTR>(list[i]->GetSafeHwnd());
      const LRESULT before = ::SendMessageW(m_hToolTip, TTM_GETTOOLCOUNT, 0, 0);
      ::SendMessageW(m_hToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
      removed = ::SendMessageW(m_hToolTip, TTM_GETTOOLCOUNT, 0, 0) < before;
    }
    // A tool whose control is no longer in the list matches nothing; without this exit its count
    // would stay above zero and the loop would not end.
    if (!removed) break;
  }
  m_tips.clear();
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) AddToolTipFor(list[i]);
}

// Adds nothing for a control without a window, of a type without tooltips, or with an empty text,
// so callers need not test for these.
void CScreenView::AddToolTipFor(CControl* control) {
  if (!m_hToolTip || !control->GetSafeHwnd() || !has_tooltip(control->GetControlType())) return;
  CString text;
  control->GetToolTipText(text);
  if (text.IsEmpty()) return;
  m_tips.emplace_back(text.GetString());
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // With this flag uId is the control's window handle, and the tool covers that whole window. The
  // pair of hwnd and uId names the tool, so the code that removes it has to fill in the same two
  // values.
  info.uFlags = TTF_IDISHWND;
  info.hwnd = GetSafeHwnd();
  info.uId = reinterpret_cast<UINT_PTR>(control->GetSafeHwnd());
  info.lpszText = const_cast<LPWSTR>(m_tips.back().c_str());
  ::SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// The old tool is removed before the new one is added, or the control would have two. If its text
// is now empty, AddToolTipFor adds nothing and the control is left without a tooltip.
void CScreenView::UpdateToolTipFor(CControl* control) {
  if (!m_hToolTip || !control->GetSafeHwnd()) return;
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = GetSafeHwnd();
  info.uId = reinterpret_cast<UINT_PTR>(control->GetSafeHwnd());
  ::SendMessageW(m_hToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  AddToolTipFor(control);
}

// These tools are added without subclassing, so the tooltip window learns of mouse moves only from
// messages relayed to it. Each view has its own tooltip window, hence the passing on to the mini
// screens.
int CScreenView::RelayToolTipMessage(MSG* message) {
  if (!m_hToolTip || !message) return 0;
  ::SendMessageW(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
  if (CControlView::GetMainView() == this)
    for (CScreenView* v : mini_views(this)) v->RelayToolTipMessage(message);
  return 1;
}

BOOL CScreenView::PreTranslateMessage(MSG* message) {
  // Relayed first, so the tooltips see the message even when the base class consumes it.
  RelayToolTipMessage(message);
  return CControlView::PreTranslateMessage(message);
}

// nClipboardIndex is the number sorted by. `controls` itself is not reordered; only `out` is. For
// the numbers 2, -1, 2, 0 the sorted order is -1, 0, 2, 2 with the two 2s as they stood; with
// `drop_unordered` the -1 goes and 3 is returned.
int CScreenView::SortControlsByTabOrder(BOOL drop_unordered, CControlsArray& controls,
                                        CArray<CControl*, CControl*>& out) {
  out.RemoveAll();
  for (INT_PTR i = 0; i < controls.GetSize(); ++i) out.Add(controls[i]);
  // Adjacent swaps until a pass makes none: equal numbers keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (INT_PTR i = 0; i + 1 < out.GetSize(); ++i) {
      if (out[i + 1]->m_prop.nClipboardIndex < out[i]->m_prop.nClipboardIndex) {
        CControl* t = out[i];
        out[i] = out[i + 1];
        out[i + 1] = t;
        swapped = true;
      }
    }
  }
  // Goes from the end, so that removing an entry does not shift those still to be looked at.
  if (drop_unordered)
    for (INT_PTR i = out.GetSize() - 1; i >= 0; --i)
      if (out[i]->m_prop.nClipboardIndex < 0) out.RemoveAt(i);
  return int(out.GetSize());
}

// Moves the focus around the tab order, wrapping at both ends: of three controls, forwards from
// the third leads to the first and backwards from the first to the third. Returns 1 after a move
// or on a screen without controls, 0 when no control has a number of 0 or more, and -1 when no
// current control was given (the first is focused) or something threw.
int CScreenView::FocusNextControl(BOOL backwards, CControl* current) {
  try {
    if (m_doc.Controls().IsEmpty()) return 1;
    CArray<CControl*, CControl*> order;
    if (SortControlsByTabOrder(TRUE, m_doc.Controls(), order) == 0) return 0;
    auto focus = [&](CControl* c) {
      m_doc.SetFocusControl(c);
      if (c->GetSafeHwnd()) c->SetFocus();
    };
    if (!current) {
      focus(order[0]);
      return -1;
    }
    // The size itself stands for a control that is not in the order, such as one with a negative
    // number. Forwards then leads to the first control and backwards to the last.
    INT_PTR at = order.GetSize();
    for (INT_PTR i = 0; i < order.GetSize(); ++i)
      if (order[i] == current) at = i;
    INT_PTR next;
    if (backwards) next = at == 0 ? order.GetSize() - 1 : at - 1;
    else next = at + 1 >= order.GetSize() ? 0 : at + 1;
    if (at == order.GetSize() && backwards) next = order.GetSize() - 1;
    focus(order[next]);
    return 1;
  } catch (...) {
    return -1;
  }
}

LRESULT CScreenView::OnEngineNotify() {
  // A notice that arrives while another is handled, or while the screen is being built, is dropped
  // and not queued; 0 tells the sender so. The flag is shared by all views, so it also holds back
  // a notice to a different view.
  if (g_engineNotifying || m_bBusy) return 0;
  g_engineNotifying = true;
  ++m_nRefreshes;
  try {
    RefreshAfterRun(TRUE);
    NotifyAllControls(nullptr, NOTIFY_VALUE_CHANGED, 0, &m_doc, this);
  } catch (...) {
    // Reset before the exception goes on; left set, it would shut out each later notice.
    g_engineNotifying = false;
    throw;
  }
  g_engineNotifying = false;
  return 1;
}

// The title goes to the view's parent window, or to the host's main window when there is no
// parent. Most hosts show the application name, then the screen. Types 5, 10 and 12 show the
// screen first and then the document's title if query 11 gives 1, and otherwise the screen name
// alone. An empty name leaves out the dash as well.
void CScreenView::SetFrameTitle(const CString& screen_name) {
  CWnd* frame = GetSafeHwnd() ? GetParent() : nullptr;
  if (!frame) frame = ControlServices().MainWindow();
  if (!frame) return;
  const int type = ControlServices().GetAppType();
  CWinApp* app = AfxGetApp();
  const CString app_name = app ? CString(app->m_pszAppName) : CString();
  CString text;
  if (type != 5 && type != 10 && type != 12) {
    if (screen_name.IsEmpty()) text = app_name;
    else text.Format(u"%s - %s", app_name.GetString(), screen_name.GetString());
  } else if (query(11) == 1) {
    if (screen_name.IsEmpty()) text = m_doc.GetTitle();
    else text.Format(u"%s - %s", screen_name.GetString(), m_doc.GetTitle().GetString());
  } else {
    text = screen_name.IsEmpty() ? app_name : screen_name;
  }
  frame->SetWindowText(text);
}

LRESULT CScreenView::OnPropertyExchange(WPARAM wparam) {
  switch (wparam) {
    // The pointer travels as the message's result and belongs to the document, so the receiver
    // must not free it.
    case 0: return reinterpret_cast<LRESULT>(m_doc.GetScreenSettings());
    // The picture is dropped and the case runs on into the repaint, which loads it again.
    case 2: m_background.DeleteObject(); [[fallthrough]];
    case 1:
      if (GetSafeHwnd()) Invalidate(TRUE);
      return 1;
    case 3: m_doc.SetModifiedFlag(TRUE); return 1;
    case 4:
      ReloadLinkedContent();
      return 1;
    default: return 1;
  }
}

void CScreenView::OnRegister() {
  RegisterEngineCallbackWindow();
  // In other hosts no state is created here, and SwitchDesignMode then has no mode to set.
  if (IsDesignerHost(ControlServices().GetAppType())) CreateDesignState();
}

LRESULT CScreenView::OnCloseProjectScreens() {
  CloseMiniScreens();
  const int answer = m_doc.PromptSaveChanges();
  // The question has to come before the contents are removed, while there is still something to
  // save. Cancel returns here with the main screen loaded, and the caller sees it from the result.
  if (answer == IDCANCEL) return answer;
  CloseExternalLinkScreen();
  ControlServices().CommandProc(121, 1001, nullptr);
  ControlServices().CommandProc(104, 91, nullptr);
  m_doc.RemoveAllContents();
  m_doc.SetTitle(u"");
  m_doc.MarkClosed();
  if (IsDesignerHost(ControlServices().GetAppType())) {
    DelvoShowProperties(nullptr, 0, 0);
    DeleteDesignState();
  }
  return answer;
}

// Records the screen's window size and then saves according to `command`. Returns 1 in each case,
// which OnCmdMsg passes on as "handled".
int CScreenView::Save(UINT command) {
  const int type = ControlServices().GetAppType();
  if (CControlView::GetMainView() == this && !IsPluginHost(type)) {
    // A 4:3 host window smaller than the desktop is the screen's size;
    // anything else stands for the whole desktop.
    CRect desk(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    CRect main = desk;
    if (CWnd* frame = ControlServices().MainWindow()) frame->GetWindowRect(&main);
    // Whole-number arithmetic: 800 by 600 gives 600 * 4 / 3 = 800 and matches, while 1920 by 1080
    // gives 1440 and does not. A match must also be smaller than the desktop in both directions to
    // be used.
    const bool four_three = main.Height() * 4 / 3 == main.Width();
    m_doc.m_rectWindow = four_three && main.Width() < desk.Width() && main.Height() < desk.Height() ? main : desk;
  }
  if (command == 57604) {
    m_doc.SaveAs();
  } else if (command == 57603) {
    m_doc.SaveOuterDocument();
    // The main view's Save saves the mini screens too (not the objects of
    // external-link libraries, which have no screen).
    if (CControlView::GetMainView() == this)
      for (CMiniFrame* frame : GetMiniScreenManager()->MiniScreens())
        if (!frame->GetMiniView()->m_pExternal) frame->GetScreenDoc()->SaveOuterDocument();
  }
  return 1;
}

namespace {

// The states, for the host's menus, of the commands `view` carries out
// itself (most from WM_COMMAND); FALSE for the others.
BOOL ViewCommandUI(CScreenView* view, CScreenDoc& m_doc, UINT id, CCmdUI* ui) {
  CDesignState* state = GetDesignState();
  const bool design = state && state->bDesignMode;
  const bool main = CControlView::GetMainView() == view;
  switch (id) {
    case 57603:
    case 57604:
    case 32868: ui->Enable(m_doc.HoldsScreen()); return TRUE;
    case 32915:
      // FALSE lets the command's routing go on, so a mini screen does not answer for a command
      // that OnCmdMsg runs for the main view alone.
      if (!main) return FALSE;
      ui->Enable(m_doc.HoldsScreen());
      return TRUE;
    case 32815:
      if (!state) return FALSE;
      ui->Enable(TRUE);
      ui->SetCheck(design ? 1 : 0);
      return TRUE;
    case 32778:
      ui->Enable(design);
      ui->SetCheck(design && state->bGrid ? 1 : 0);
      return TRUE;
    case 32771:
    case 32819: ui->Enable(design); return TRUE;
    case 32776:
    case 57607:
    case 57609: ui->Enable(TRUE); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// The order of the tests decides who answers: the view's own menu states first, then the screen
// editor, then the single commands, and the base class for what is left. As in OnScreenCommand,
// code 0 without `extra` runs a command, and CN_UPDATE_COMMAND_UI with `extra` asks for its state.
BOOL CScreenView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (code == 0 && !extra && (id == 57603 || id == 57604)) return Save(id);
  if (code == CN_UPDATE_COMMAND_UI && extra && ViewCommandUI(this, m_doc, id, static_cast<CCmdUI*>(extra))) return TRUE;
  // The screen editor's commands and their menu states.
  if (code == CN_UPDATE_COMMAND_UI && extra && OnDesignCommandUI(id, static_cast<CCmdUI*>(extra))) return TRUE;
  if (code == 0 && !extra && OnDesignCommand(id)) return TRUE;
  // "Export as XML" shows disabled in the host's menus, and runs when it
  // arrives anyway; the string-table export has no rule of its own.
  // Closing the in-place active item (32768): there is no embedding server
  // here, so no item is ever active in place and the command stays off.
  if (id == 32768) {
    if (code == CN_UPDATE_COMMAND_UI && extra) static_cast<CCmdUI*>(extra)->Enable(FALSE);
    return code == CN_UPDATE_COMMAND_UI && extra;
  }
  if (id == 32858 && code == CN_UPDATE_COMMAND_UI && extra) {
    static_cast<CCmdUI*>(extra)->Enable(FALSE);
    return TRUE;
  }
  if (code == 0 && !extra && id == 32858) {
    ExportScreenXml(m_doc);
    return TRUE;
  }
  if (code == 0 && !extra && id == 32868) {
    ExportScreenTextToStringTable(m_doc);
    return TRUE;
  }
  if ((id == 32846 || id == 32770 || id == 32928 || id == 57669) && OnScreenCommand(id, code, extra)) return TRUE;
  // The plug-in's settings, from its menu's number: only where the menu
  // shows.
  if (id == 32906 && code == CN_UPDATE_COMMAND_UI && extra) {
    static_cast<CCmdUI*>(extra)->Enable(PluginMenuAvailable());
    return TRUE;
  }
  if (id == 32906 && code == 0 && !extra) {
    // Tested again when the command runs. It counts as handled even where the menu is not
    // available, so nothing else picks it up.
    if (PluginMenuAvailable()) RunPluginSetup();
    return TRUE;
  }
  // The view's own commands, as the host's menus route them.
  if (code == 0 && !extra && OnViewCommand(id)) return TRUE;
  if (code == 0 && !extra && id == 32915 && CControlView::GetMainView() == this) {
    m_doc.Publish();
    return TRUE;
  }
  // Back and Forward through the navigation history (the main view's).
  if ((id == 32774 || id == 32775) && CControlView::GetMainView() == this) {
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      static_cast<CCmdUI*>(extra)->Enable(CanNavigate(id == 32774));
      return TRUE;
    }
    if (code == 0 && !extra) return id == 32774 ? OnNavigateBack() : OnNavigateForward();
  }
  return CControlView::OnCmdMsg(id, code, extra, info);
}

// A case that returns keeps the message to itself; one that breaks lets the base class have it
// too.
LRESULT CScreenView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SCREEN_PROPERTIES: return OnPropertyExchange(wparam);
    case WM_SCREEN_REGISTER: OnRegister(); return 0;
    case WM_SCREEN_CLOSE_PROJECT: return OnCloseProjectScreens();
    case WM_USER + 29: ControlServices().CommandProc(10, 0, reinterpret_cast<void*>(wparam)); return 1;
    case WM_USER + 30: return 1;
    case WM_DESTROY:
      // The object's window goes with this one.
      CloseExternalLinkScreen();
      // Left to the main view: a mini screen that is destroyed must not close the others along
      // with it.
      if (CControlView::GetMainView() == this) CloseMiniScreens();
      m_doc.RemoveAllContents();
      m_doc.MarkClosed();
      ResetView();
      break;
    case WM_SIZE: {
      // The base class handles the new size first; the external object is then fitted to the
      // client area, whose width and height lparam carries.
      const LRESULT r = CControlView::WindowProc(message, wparam, lparam);
      if (m_pExternal) m_pExternal->Resize(LOWORD(lparam), HIWORD(lparam));
      return r;
    }
    case WM_CHAR:
      // The key came to the view itself, so there is no current control and the first in the tab
      // order gets the focus.
      if (wparam == VK_TAB) FocusNextControl(FALSE, nullptr);
      break;
    case WM_KEYDOWN:
      if (OnDesignKey(message, UINT(wparam), lparam)) return 0;
      break;
    case WM_KEYUP:
      if (wparam == VK_F5) RefreshWithFiles();
      else if (OnDesignKey(message, UINT(wparam), lparam)) return 0;
      break;
    case WM_RBUTTONDOWN: {
      m_ptLastRightClick = CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      SetFocus();
      // A plug-in host without a project offers its settings.
      CPoint at = m_ptLastRightClick;
      // Converts the copy, as the menu needs screen coordinates while m_ptLastRightClick stays in
      // the view's own.
      ClientToScreen(m_hWnd, &at);
      if (CControlView::GetMainView() == this && TrackPluginMenu(this, at)) return 0;
      break;
    }
    case WM_CONTROL_TOOLTIP_CHANGED:
      if (auto* control = reinterpret_cast<CControl*>(wparam)) UpdateToolTipFor(control);
      return 0;
    case WM_CONTROL_DESIGN_CLICK: {
      // A control clicked in design mode reports itself.
      auto* control = reinterpret_cast<CControl*>(wparam);
      if (!control || !IsDesignMode()) return 0;
      SelectControl(control, LOWORD(lparam), TRUE);
      // A temporary control is not shown in the property editor itself: the editor gets null with
      // the type CTL_LINKED. For others the high word of lparam is passed along.
      SendToPropertyEditor(control->IsTemporary() ? nullptr : control,
                           control->IsTemporary() ? UINT(CTL_LINKED) : UINT(HIWORD(lparam)));
      return 1;
    }
    case WM_SETCURSOR:
      if (IsDesignMode() && OnDesignSetCursor()) return TRUE;
      break;
    case WM_CONTEXTMENU:
      // wparam is the window that was clicked, so a menu request from a control's window goes to
      // the base class.
      if (IsDesignMode() && reinterpret_cast<HWND>(wparam) == GetSafeHwnd()) {
        OnDesignContextMenu(this, CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // The drawing tools get the mouse while a tool other than selection is chosen or a shape is
      // selected; otherwise the base class handles the move or release.
      if (IsDesignMode() && (DrawEditState().tool != TOOL_SELECT || DrawEditState().selected)) {
        const CPoint point(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        if (message == WM_MOUSEMOVE) CurrentDrawTool()->OnMouseMove(this, UINT(wparam), point);
        else CurrentDrawTool()->OnLButtonUp(this, UINT(wparam), point);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (IsDesignMode()) {
        OnDesignDoubleClick(UINT(wparam), CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
        return 0;
      }
      break;
    case WM_HELPHITTEST: return OnHelpHitTest(CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
    case WM_LBUTTONDOWN:
      if (IsDesignMode()) {
        OnDesignLButtonDown(UINT(wparam), CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
        return 0;
      }
      {
        // A control without a window of its own (drawn on the background)
        // takes the press at its place. A disabled control's window takes
        // nothing: the press would start its tracking (and capture the
        // mouse) all the same.
        const CPoint point(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        CControlsArray& list = m_doc.Controls();
        for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
          CControl* c = list[i];
          const CRect place = c->GetControlRect();
          // IsSelectableAt takes a point relative to the control's corner: a press at (130, 45) on
          // a control placed at (100, 40) is asked about as (30, 5).
          if (!c->GetSafeHwnd() || !place.PtInRect(point) || !c->IsSelectableAt(CPoint(point.x - place.left, point.y - place.top))) continue;
          // Ends the search instead of going on, so the press does not fall through to another
          // control at the same place; the view takes the focus.
          if (!::IsWindowEnabled(c->GetSafeHwnd())) break;
          return c->SendMessage(WM_LBUTTONDOWN, wparam, lparam);
        }
        SetFocus();
      }
      break;
    case WM_COMMAND:
      // For this command lparam is the wanted state, on or off, and not a control's window. It is
      // therefore tested ahead of the lines that take only commands with an lparam of 0.
      if (LOWORD(wparam) == 32815 && HIWORD(wparam) == 0) return SwitchDesignMode(lparam != 0);
      if (lparam == 0 && OnViewCommand(LOWORD(wparam))) {
        if (LOWORD(wparam) == 32819) break;  // the control menu also remembers its command
        return 0;
      }
      // The control menu's commands are held back from OnDesignCommand so that they reach the base
      // class below.
      if (lparam == 0 && HIWORD(wparam) == 0 && !IsControlMenuCommand(LOWORD(wparam)) && OnDesignCommand(LOWORD(wparam)))
        return 0;
      break;
    default: break;
  }
  return CControlView::WindowProc(message, wparam, lparam);
}

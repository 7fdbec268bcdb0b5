#include "ui/core/screen_view.h"

#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"

CScreenView* DelvoScreenView() {
  static CScreenView view;
  return &view;
}

const char16_t* CScreenView::WindowClass() {
  static const char16_t* name = AfxRegisterWndClass(CS_DBLCLKS);
  return name;
}

BOOL CScreenView::CreateView(CWnd* parent, UINT id) {
  if (GetSafeHwnd()) return TRUE;
  const RECT r{0, 0, 640, 480};
  return Create(WindowClass(), u"", WS_CHILD | WS_VISIBLE, r, parent, id);
}

BOOL CScreenView::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass || !*cs.lpszClass) cs.lpszClass = WindowClass();
  return CWnd::PreCreateWindow(cs);
}

int CScreenView::OpenScreen(const CString&, int) { return 0; }

void CScreenView::SetFrameTitle(const CString& title) {
  if (CWnd* main = AfxGetMainWnd()) main->SetWindowText(title);
}

void CScreenView::RegisterEngineCallbackWindow() {
  CDelvoBase* core = DelvoCore();
  if (!core || !core->GetEngine() || !GetSafeHwnd()) return;
  core->GetEngine()->ToolCommand(u"SPECIAL>CALLBACKWINDOW", GetSafeHwnd(), 0);
}

void CScreenView::SetHidden(BOOL hidden) {
  if (GetSafeHwnd()) ShowWindow(hidden ? SW_HIDE : SW_SHOW);
}

LRESULT CScreenView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The engine's notice that a workbench variable was set: every control
  // of the screen refreshes itself.
  if (message == WM_USER && wparam == 1) {
    ++m_nRefreshes;
    DelvoCommandProc(106, 2, nullptr);
    return 0;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

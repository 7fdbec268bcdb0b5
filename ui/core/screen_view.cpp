/*
 * Provides a single shared child window that names itself to the engine as the target for notices
 * and answers each one by running a refresh command.
 */
#include "ui/core/screen_view.h"

#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"

CDelvoView* DelvoScreenView() {
  static CDelvoView view;
  return &view;
}

const char16_t* CDelvoView::WindowClass() {
  static const char16_t* name = AfxRegisterWndClass(CS_DBLCLKS);
  return name;
}

BOOL CDelvoView::CreateView(CWnd* parent, UINT id) {
  // A second call keeps the existing window and parent and still reports success.
  if (GetSafeHwnd()) return TRUE;
  const RECT r{0, 0, 640, 480};
  return Create(WindowClass(), u"", WS_CHILD | WS_VISIBLE, r, parent, id);
}

BOOL CDelvoView::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass || !*cs.lpszClass) cs.lpszClass = WindowClass();
  return CWnd::PreCreateWindow(cs);
}

int CDelvoView::OpenScreen(const CString&, int) { return 0; }

void CDelvoView::SetFrameTitle(const CString& title) {
  if (CWnd* main = AfxGetMainWnd()) main->SetWindowText(title);
}

void CDelvoView::RegisterEngineCallbackWindow() {
  CDelvoBase* core = DelvoCore();
  // Needs both an engine and a created window, so a call made before CreateView has no effect and
  // must be repeated afterwards.
  if (!core || !core->GetEngine() || !GetSafeHwnd()) return;
  core->GetEngine()->ToolCommand(u"SPECIAL>CALLBACKWINDOW", GetSafeHwnd(), 0);
}

void CDelvoView::SetHidden(BOOL hidden) {
  if (GetSafeHwnd()) ShowWindow(hidden ? SW_HIDE : SW_SHOW);
}

LRESULT CDelvoView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The engine's notice that a workbench variable was set: every control
  // of the screen refreshes itself.
  if (message == WM_USER && wparam == 1) {
    ++m_nRefreshes;
    // The refresh runs inside the message handler, so the sender of a synchronous message waits
    // for it.
    DelvoCommandProc(106, 2, nullptr);
    return 0;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

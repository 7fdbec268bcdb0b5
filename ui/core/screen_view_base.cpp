/*
 * Supplies the screen view through which the core works, with default answers that show no screen
 * until a derived view is installed. The window must exist before it can be registered with the
 * engine, whose notices then arrive in WindowProc and pass to the virtual OnEngineNotify. The back
 * and forward lists are kept here too, and both are judged against the current document title.
 */
#include "ui/core/screen_view_base.h"

#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"

namespace {

CScreenViewBase* g_installed = nullptr;

// Keeps the newest `keep` names.
void trim(std::vector<CString>& history, size_t keep) {
  // With 12 names and keep 10, the two oldest at the front are erased.
  if (history.size() > keep) history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(keep));
}

}  // namespace

CScreenViewBase* DelvoScreenView() {
  static CScreenViewBase plain;
  return g_installed ? g_installed : &plain;
}

// Only the pointer is kept, so the view must outlive its installation; install null before
// destroying it.
void SetDelvoScreenView(CScreenViewBase* view) { g_installed = view; }

const char16_t* CScreenViewBase::WindowClass() {
  static const char16_t* name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  return name;
}

BOOL CScreenViewBase::CreateView(CWnd* parent, UINT id) {
  if (GetSafeHwnd()) return TRUE;
  const RECT r{0, 0, 640, 480};
  return Create(WindowClass(), u"", WS_CHILD | WS_VISIBLE, r, parent, id);
}

BOOL CScreenViewBase::CreateView(CWnd* parent, const RECT& rect, UINT id) {
  if (GetSafeHwnd()) return TRUE;
  return Create(WindowClass(), u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

BOOL CScreenViewBase::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass || !*cs.lpszClass) cs.lpszClass = WindowClass();
  return CWnd::PreCreateWindow(cs);
}

int CScreenViewBase::OpenScreen(const CString&, int) { return 0; }
int CScreenViewBase::CreateScreen(const CString&, int) { return 0; }
int CScreenViewBase::OpenExternalLinkScreen(const CString&, int) { return 0; }
void CScreenViewBase::CreateScreenControls(BOOL) {}

void CScreenViewBase::SetFrameTitle(const CString& title) {
  if (CWnd* main = AfxGetMainWnd()) main->SetWindowText(title);
}

void CScreenViewBase::RegisterEngineCallbackWindow() {
  CDelvoBase* core = DelvoCore();
  if (!core || !core->GetEngine() || !GetSafeHwnd()) return;
  // The designer hosts, the runtime player and kind 10 take the notices.
  switch (core->EngineHost().app_type) {
    case 1: case 2: case 5: case 7: case 10: case 11: case 12: break;
    // In other hosts the window is never named to the engine by this call.
    default: return;
  }
  core->GetEngine()->ToolCommand(u"SPECIAL>CALLBACKWINDOW", GetSafeHwnd(), 0);
}

void CScreenViewBase::SetHidden(BOOL hidden) {
  if (GetSafeHwnd()) ShowWindow(hidden ? SW_HIDE : SW_SHOW);
}

LRESULT CScreenViewBase::OnEngineNotify() {
  ++m_nRefreshes;
  DelvoCommandProc(106, 2, nullptr);
  return 0;
}

int CScreenViewBase::PushForwardHistory(const CString& name) {
  trim(m_forward, 10);
  // Only the newest entry is compared, ignoring case, so the same name may stand further back.
  if (m_forward.empty() || m_forward.back().CompareNoCase(name) != 0) m_forward.push_back(name);
  return int(m_forward.size()) - 1;
}

int CScreenViewBase::PushBackHistory(const CString& name) {
  trim(m_back, 10);
  const CString current = GetDocTitle();
  // The current screen being the newest back entry means a step back. With back [A], title A and
  // name B, A leaves the back list and B joins the forward list, whose index is returned.
  if (!m_back.empty() && m_back.back() == current) {
    m_back.pop_back();
    return PushForwardHistory(name);
  }
  // Arriving at the newest forward entry uses it up, and the name then goes onto the back list.
  if (!m_forward.empty() && m_forward.back() == current) m_forward.pop_back();
  m_back.push_back(name);
  return int(m_back.size()) - 1;
}

LRESULT CScreenViewBase::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The engine's notice that it has new results.
  if (message == WM_USER && wparam == 1) return OnEngineNotify();
  return CWnd::WindowProc(message, wparam, lparam);
}

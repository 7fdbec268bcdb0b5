// Help in the framework: WinHelp and HTML Help through the application's
// help file, ID_HELP, F1 (WM_HELP) and the context-help mode with
// WM_HELPHITTEST. The layer records the requests; nothing is shown.
#include "platform/framework/afx_dialog.h"
#include "platform/framework/afx_winapp.h"
#include "platform/responder/responder.h"
#include "platform/win32/help.h"
#include "platform/win32/input.h"
#include "platform/window/modal_loop.h"

namespace {

// Null when there is no application object; the window calls below then go out without a help
// file.
const char16_t* help_file() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszHelpFilePath : nullptr;
}

HWND root_of(HWND hwnd) { return hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr; }

bool is_mouse(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9 /* the frame's buttons */);
}

}  // namespace

// --- Windows ---

void CWnd::WinHelp(DWORD_PTR data, UINT command) { ::WinHelpW(root_of(m_hWnd), help_file(), command, data); }

void CWnd::HtmlHelp(DWORD_PTR data, UINT command) { ::HtmlHelpW(root_of(m_hWnd), help_file(), command, data); }

// Sends WM_HELPHITTEST to one window after another, converting the screen point afresh because
// each expects its own client coordinates. A window without WS_CHILD is still asked but ends the
// climb, since GetParent on it could give its owner, which must not answer for it. The result is 0
// when no window answers.
DWORD CWnd::HelpContextAt(POINT screen) const {
  // From the window under the point up to its top-level window: the first
  // that names a help context.
  for (HWND h = ::WindowFromPoint(screen); h; h = (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
    POINT client = screen;
    ::ScreenToClient(h, &client);
    const LRESULT context = ::SendMessageW(h, WM_HELPHITTEST, 0, MAKELPARAM(client.x, client.y));
    if (context) return DWORD(context);
  }
  return 0;
}

// Runs a modal loop until the user picks a point or cancels, then turns the point into a help
// request. Result 1 stands for a click and 0 for a cancel; the windows are asked only after the
// loop has ended.
void CWnd::OnContextHelp() {
  HWND root = root_of(m_hWnd);
  if (!root) return;
  POINT clicked{};
  plat_modal loop;
  loop.window = root;
  loop.kind = PLAT_UI_CONTEXT_HELP;
  loop.default_result = 0;
  loop.filter = [&](MSG& m) {
    switch (m.message) {
      case WM_LBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
        clicked = m.pt;
        plat_modal_end(loop, 1);
        return true;
      case WM_RBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        plat_modal_end(loop, 0);
        return true;
      case WM_KEYDOWN:
        // Other keys are claimed too, but they leave the loop running.
        if (m.wParam == VK_ESCAPE) plat_modal_end(loop, 0);
        return true;
      default:
        // Other input belongs to the mode.
        return is_mouse(m.message) || (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST);
    }
  };
  const INT_PTR chosen = plat_modal_run(loop);
  plat_responder_loop_ended(loop);
  if (chosen != 1) return;
  // -1: the window has no help; nobody answering: the help's contents.
  const DWORD context = HelpContextAt(clicked);
  if (context == DWORD(-1)) return;
  CWinApp* app = AfxGetApp();
  const UINT command = context ? HELP_CONTEXT : HELP_FINDER;
  // Going through the application lets m_bHtmlHelp choose the help system; the window's own
  // WinHelp has no such switch.
  if (app)
    app->WinHelp(context, command);
  else
    WinHelp(context, command);
}

// --- Dialogs ---

LRESULT CDialog::OnHelpHitTest(WPARAM, LPARAM) { return m_nIDHelp ? LRESULT(HID_BASE_RESOURCE + m_nIDHelp) : 0; }

// --- The application ---

void CWinApp::SetHelpFilePath(const char16_t* path) {
  // m_pszHelpFilePath points into m_strHelpFilePath, so the two must be set together.
  m_strHelpFilePath = path ? CString(path) : CString();
  m_pszHelpFilePath = m_strHelpFilePath;
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  if (m_bHtmlHelp) {
    const UINT html = command == HELP_CONTEXT                             ? HH_HELP_CONTEXT
                      : (command == HELP_FINDER || command == HELP_INDEX) ? HH_DISPLAY_TOC
                                                                          : HH_DISPLAY_TOPIC;
    // Only HELP_CONTEXT keeps its data, as the topic number. HELP_FINDER with any data becomes
    // HH_DISPLAY_TOC with 0.
    HtmlHelp(html == HH_HELP_CONTEXT ? data : 0, html);
    return;
  }
  if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd)) {
    m_pMainWnd->WinHelp(data, command);
    return;
  }
  ::WinHelpW(nullptr, m_pszHelpFilePath, command, data);
}

void CWinApp::HtmlHelp(DWORD_PTR data, UINT command) {
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  ::HtmlHelpW(owner && ::IsWindow(owner) ? owner : nullptr, m_pszHelpFilePath, command, data);
}

// Adds the same HID_BASE_RESOURCE offset as CDialog::OnHelpHitTest, so F1 and context help ask for
// the same topic in a dialog. An active window that is no CDialog, or a dialog whose m_nIDHelp is
// 0, gets the finder.
void CWinApp::OnHelp() {
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
  if (dialog && dialog->m_nIDHelp)
    WinHelp(HID_BASE_RESOURCE + dialog->m_nIDHelp, HELP_CONTEXT);
  else
    WinHelp(0, HELP_FINDER);
}

void CWinApp::OnContextHelp() {
  CWnd* main = m_pMainWnd;
  if (!main || !::IsWindow(main->m_hWnd)) main = CWnd::FromHandle(::GetActiveWindow());
  if (main) main->OnContextHelp();
}

// libDelvoU.so's command exports: the host's commands routed into the
// library's views, and the host's own menu items run as a command button
// runs one command. They stand over the screen controls, so they live with
// the library's exports rather than in the core.
#include "platform/framework/afxwin.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"
#include "ui/controls/text_macros.h"
#include "ui/core/screen_view_base.h"
#include "ui/projects/file_view.h"
#include "ui/screens/mini_screen_manager.h"

#define DELVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool window_alive(CWnd* window) { return window && window->GetSafeHwnd() && ::IsWindow(window->GetSafeHwnd()); }

// The views other than the screen view that may own the command: the view
// that last showed the control menu, else a mini screen's view that has the
// focus, else whichever mini screen or shown tab page handles it. Nonzero
// when one of them handled it.
BOOL route_elsewhere(HWND focus, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  CControlView* menu_view = CControlView::GetMenuCommandView();
  if (window_alive(menu_view)) return menu_view->OnCmdMsg(id, code, extra, info);
  for (CControlDocument* mini : MiniScreenDocs())
    if (mini && window_alive(mini->m_pView) && mini->m_pView->GetSafeHwnd() == focus)
      return mini->m_pView->OnCmdMsg(id, code, extra, info);
  return GetMiniScreenManager()->RouteCommand(id, code, extra, info);
}

}  // namespace

// Routes a host command: the screen view first when it or one of its
// children has the focus, else the other views and then the screen view.
// Nonzero when handled; an exception ends the routing with what the other
// views answered.
DELVO_EXPORT int Dll_OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  BOOL elsewhere = FALSE;
  try {
    CScreenViewBase* view = DelvoScreenView();
    const HWND own = view ? view->GetSafeHwnd() : nullptr;
    const HWND focus = ::GetFocus();
    const bool in_view = own && focus && (focus == own || ::GetParent(focus) == own);
    if (!in_view) {
      elsewhere = route_elsewhere(focus, id, code, extra, info);
      if (elsewhere) return elsewhere;
    }
    if (view && view->OnCmdMsg(id, code, extra, info)) return TRUE;
    // Last the Files pane, whose menu's commands no view takes.
    CFileView* files = CFileView::Current();
    return window_alive(files) ? files->OnCmdMsg(id, code, extra, info) : 0;
  } catch (...) {
    return elsewhere;
  }
}

// Runs one command of the host's menus as a command button would, then
// tells every control of the screen and of the mini screens that values
// may have changed: the command's result.
DELVO_EXPORT int Dll_DoMenuCommand(COMMAND* command) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!command) return -1;
  try {
    const int result = CCommandBtn::DoCommand(*command, nullptr);
    NotifyAllControls(nullptr, NOTIFY_VALUE_CHANGED, 0, nullptr, nullptr);
    return result;
  } catch (...) {
    return -1;
  }
}

// The controls' text macros for the host's own texts: `source` expanded
// into `output` (with the string table when `use_string_table`). Runs in
// the caller's module state; -1 after an exception.
DELVO_EXPORT int Dll_ProcessString(CString* output, CString* source, BOOL use_string_table) {
  if (!output || !source) return -1;
  try {
    return ProcessControlText(output, source, use_string_table, nullptr);
  } catch (...) {
    return -1;
  }
}

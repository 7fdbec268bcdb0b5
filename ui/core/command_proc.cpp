// The first level of the request protocol (see command_proc.h).
#include "ui/core/command_proc.h"

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "ui/core/delvo_base.h"
#include "ui/core/open_file.h"
#include "ui/core/project.h"
#include "ui/core/screen_view_base.h"

int (*DelvoFileOperation)(int, void*) = nullptr;
int (*DelvoNetCommandProc)(int, intptr_t, void*) = nullptr;
int (*DelvoWinHelp)(intptr_t, void*) = nullptr;
int (*DelvoSubscriptMappingList)(CStringArray*) = nullptr;

// The window recorded in the core comes first; the framework's main window serves only when there
// is no core or it has none.
HWND DelvoHostWindow() {
  if (CDelvoBase* core = DelvoCore())
    if (core->EngineHost().main_window) return core->EngineHost().main_window;
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

// The request lives on this stack, which works because SendMessageW returns only after the host
// has handled it; a posted message would outlive it. The sub-code travels as a pointer value in
// pData, and the host's answer is dropped.
int ForwardRequestToHost(int sub_code, void* data) {
  HWND host = DelvoHostWindow();
  if (!host) return 0;
  GENERALCONTAINER request;
  request.nCode = 118;
  request.pName = data;
  request.pData = reinterpret_cast<void*>(intptr_t(sub_code));
  SendMessageW(host, WM_USER + 28, reinterpret_cast<WPARAM>(&request), 0);
  return 0;
}

int GetSubscriptMappingList(CStringArray* lines) {
  if (!lines) return -1;
  lines->RemoveAll();
  CProject* project = CProject::Instance();
  // The three arrays run in parallel, one index per mapping, so they must be kept the same length.
  for (INT_PTR i = 0; i < project->arrMappingNames.GetSize(); ++i) {
    CString line;
    line.Format(u"%s:^:S:^:M:^:%s:^:S:^:M:^:%d", project->arrMappingNames[i].GetString(),
                project->arrMappingTexts[i].GetString(), int(project->arrMappingActions[i]));
    lines->Add(line);
  }
  // Three mappings give 2; an empty list gives -1, the same answer as a null `lines`.
  return int(lines->GetSize()) - 1;
}

namespace {

// Code 2 with sub-codes other than 1, 5 and 6: a screen by name.
int open_screen_by_name(int sub_code, const char16_t* name) {
  CScreenViewBase* view = DelvoScreenView();
  // Taken before the file is opened, since the history needs the title of the screen being left.
  const CString previous = view->GetDocTitle();
  if (!name) return 0;
  // The screen already shown counts as success, without a reload or a change to the history.
  if (!previous.IsEmpty() && previous.CompareNoCase(name) == 0) return 1;
  if (Dll_OpenFileImpl(name, 0, sub_code, 0) != 1) return 0;
  if (!previous.IsEmpty()) {
    // Going from A to B with sub-code 0 puts A on the back history and empties the forward one.
    // Sub-code 3 also records A as back but keeps the forward entries, and 4 records A as forward.
    switch (sub_code) {
      case 0:
        view->PushBackHistory(previous);
        view->ClearForwardHistory();
        break;
      case 3: view->PushBackHistory(previous); break;
      case 4: view->PushForwardHistory(previous); break;
      default: view->ClearForwardHistory(); break;
    }
  } else if (sub_code != 3 && sub_code != 4) {
    view->ClearForwardHistory();
  }
  if (view->GetSafeHwnd()) view->Invalidate(TRUE);
  return 1;
}

// Answers -1 when there is no core or no handler has been set for screens.
int screens(int code, intptr_t sub, void* data) {
  CDelvoBase* core = DelvoCore();
  return core && core->screen_requests ? core->screen_requests(code, sub, data) : -1;
}

}  // namespace

int DelvoPluginCommandProc(int code, intptr_t sub, void* data) {
  try {
    return DelvoCommandProc(code, sub, data);
  } catch (...) {
    return -1;
  }
}

int DelvoCommandProc(int code, intptr_t sub, void* data) {
  switch (code) {
    case 2:
      if (sub == 1 || sub == 5 || sub == 6) {
        // Mini screens come with the screen documents.
        const int r = screens(2, sub, data);
        // Sub-code 5 reports success whatever the handler said; 1 and 6 turn every answer but 1
        // into -1.
        if (sub == 5) return 1;
        return r == 1 ? 1 : -1;
      }
      return open_screen_by_name(int(sub), static_cast<const char16_t*>(data));
    case 10: return screens(10, sub, data);
    case 12: {
      CDelvoBase* core = DelvoCore();
      CScriptManager* scripts = core ? core->script_manager : nullptr;
      if (!scripts) return 0;
      // The property editor's syntax check of a script file.
      return scripts->CheckScript(int(sub), data);
    }
    case 106:
      if (sub == 0 || sub == 2) {
        screens(106, sub, data);
        return 1;
      }
      // Other sub-codes of 106 leave the switch and go to the core like an unlisted code.
      break;
    case 109: {
      CDelvoBase* core = DelvoCore();
      return core ? core->EngineOperation(int(sub), data) : -1;
    }
    case 112: return screens(112, sub, data);
    case 114: screens(114, sub, data); return 1;
    case 117: return DelvoFileOperation ? DelvoFileOperation(int(sub), data) : -1;
    case 118: return sub == 0 || sub == 1 ? ForwardRequestToHost(int(sub), data) : -1;
    case 119:
      // Other sub-codes do nothing but are still answered 1.
      if (sub == 0 || sub == 1) screens(119, sub, data);
      return 1;
    case 120: return screens(120, sub, data);
    case 121: return DelvoNetCommandProc ? DelvoNetCommandProc(121, sub, data) : -1;
    case 122: return screens(122, sub, data);
    case 123:
      // Answered 1 even when no help handler is set, unlike codes 117 and 121, which give -1.
      if (DelvoWinHelp) DelvoWinHelp(sub, data);
      return 1;
    case 124: screens(124, sub, data); return 1;
    case 125:
      // The model's elements with their mappings, when the library can
      // list them; the project's own list otherwise.
      if (DelvoSubscriptMappingList) return DelvoSubscriptMappingList(static_cast<CStringArray*>(data));
      return GetSubscriptMappingList(static_cast<CStringArray*>(data));
    default: break;
  }
  // Codes not answered above end here. An exception from DispatchCommand passes through to the
  // caller, so code that cannot take one must use DelvoPluginCommandProc.
  CDelvoBase* core = DelvoCore();
  return core ? core->DispatchCommand(code, sub, data) : -1;
}

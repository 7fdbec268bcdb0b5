// libDelvoU.so's host interface: the exports a host calls by name. Every
// one selects the library's own module state for its duration and never
// lets an exception reach the host: the core's exception for a request
// without a handler, like any other, becomes the export's failure answer.
#include "platform/loader/loader.h"
#include "ui/controls/control.h"  // whole: its lists of controls are instantiated here
#include "ui/core/delvo_app.h"
#include "ui/core/exports/library_wiring.h"
#include "ui/core/host_folder.h"
#include "ui/core/network_messages.h"
#include "ui/core/open_file.h"
#include "ui/core/screen_view_base.h"
#include "ui/core/user_open.h"
#include "ui/projects/file_view.h"
#include "ui/projects/properties_view.h"
#include "ui/screens/screen_network.h"
#include "ui/screens/screen_view.h"

#define DELVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CDelvoDllApp theApp;  // the library's application object
// Its core object gets the seams of the layers above it at once.
const bool wired = (DelvoWireLibrary(theApp.Core()), true);

// The core reaches the library's one screen view through its base.
struct screen_view_installer {
  screen_view_installer() {
    SetDelvoScreenView(CScreenView::Main());
    InstallScreenNetworkActions(CScreenView::Main());
  }
  ~screen_view_installer() {
    RemoveScreenNetworkActions();
    SetDelvoScreenView(nullptr);
    // At process exit the view and its windows stay: their controls hold
    // objects of plug-ins whose statics are gone, and the window layer's
    // per-thread state went with the thread.
    if (!plat_process_exiting()) CScreenView::DeleteMain();
  }
} installScreenView;

// Runs `body` under the library's module state; `failed` when it throws.
template <class F, class R>
R guarded(F&& body, R failed) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return body();
  } catch (...) {
    return failed;
  }
}

}  // namespace

// Starts the library for a host of `app_type`; 1. The seams are filled
// again here: the wiring above runs while the library's statics are still
// being made, and a seam held by a static of a file made after it (the
// graphs' sensitivity reader, their export range question, the player's
// save) was emptied again by its own initialiser. By the time a host calls
// in, every static exists.
DELVO_EXPORT int Dll_Init(CWinApp* host_app, int app_type, int reserved) {
  (void)reserved;
  return guarded(
      [&] {
        // Before the plug-ins load: their binding moves the current folder.
        DelvoRememberHostFolder();
        DelvoWireLibrary(theApp.Core());
        return theApp.AttachHost(host_app, app_type);
      },
      1);
}

DELVO_EXPORT void Dll_SetDelvoType(int app_type) {
  guarded(
      [&] {
        theApp.SetAppType(app_type);
        return 0;
      },
      0);
}

// The version pair; an empty text becomes the version text of the host's type.
DELVO_EXPORT int Dll_Version(int* major, int* minor, CString* text) {
  return guarded(
      [&] {
        if (major) *major = DELVO_VERSION_MAJOR;
        if (minor) *minor = DELVO_VERSION_MINOR;
        if (text && text->IsEmpty()) *text = DelvoVersionText(theApp.GetAppType());
        return 1;
      },
      1);
}

// Runs in the caller's module state: applies every message the network
// library has queued; 0.
DELVO_EXPORT int Dll_NetworkMessageAvailable(int, int) {
  try {
    return DelvoNetworkMessageAvailable();
  } catch (...) {
    return 0;
  }
}

// The request protocol. -1 for a request that raised.
DELVO_EXPORT int CommandProc(int code, intptr_t sub_code, void* data) {
  return guarded([&] { return DelvoCommandProc(code, sub_code, data); }, -1);
}

// The library's one screen view; the host creates its window.
DELVO_EXPORT CWnd* Dll_GetView() {
  return guarded([&] { return static_cast<CWnd*>(DelvoScreenView()); }, static_cast<CWnd*>(nullptr));
}

// The panes a designer host shows beside the screen: their titles and the
// run-time classes the host creates them from.
DELVO_EXPORT CRuntimeClass* Dll_ViewOne(CString* title) {
  return guarded(
      [&] {
        if (title) *title = u"Files";
        return const_cast<CRuntimeClass*>(RUNTIME_CLASS(CFileView));
      },
      static_cast<CRuntimeClass*>(nullptr));
}

DELVO_EXPORT CRuntimeClass* Dll_ViewTwo(CString* title) {
  return guarded(
      [&] {
        if (title) *title = u"Properties";
        return const_cast<CRuntimeClass*>(RUNTIME_CLASS(CPropertiesView));
      },
      static_cast<CRuntimeClass*>(nullptr));
}

// Whether `message` is one of the property sheet's keys: Tab to the next
// field of the page (Shift+Tab back), Ctrl+Tab and Ctrl+Page Down to the
// next page, with Shift or Page Up back. Only these go to the sheet's own
// filter (which takes them only for the sheet's windows): its other dialog
// keys (Enter, Esc) would reach the sheet past the in-place editors of its
// lists, which do not claim them yet.
static bool IsSheetKey(const MSG* message) {
  if (!message || message->message != WM_KEYDOWN) return false;
  if (message->wParam == VK_TAB) return true;
  return ::GetKeyState(VK_CONTROL) < 0 && (message->wParam == VK_NEXT || message->wParam == VK_PRIOR);
}

// The Properties pane's navigation keys (Tab and Shift+Tab from field to
// field), in the library's module state: true when it took the key.
static bool FilterPaneKey(MSG* message) {
  CPropertiesView* pane = CPropertiesView::Current();
  const HWND own = pane ? pane->GetSafeHwnd() : nullptr;
  if (!own || message->message != WM_KEYDOWN || message->wParam != VK_TAB) return false;
  if (message->hwnd != own && !::IsChild(own, message->hwnd)) return false;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CWnd::WalkPreTranslateTree(own, message) != FALSE;
}

// Hands a message of the host's loop to the property sheet and the
// Properties pane (their navigation keys) and to the tooltips of the view
// and of the mini screens (nothing before the view has a tooltip). 1.
DELVO_EXPORT int Dll_FilterMsg(MSG* message) {
  return guarded(
      [&] {
        // Context-help mode takes the click that names a control.
        if (CScreenView::Main()->FilterContextHelp(message)) return 1;
        // A key the sheet or the pane took is done: the host dispatches
        // what is left of it, nothing.
        if ((IsSheetKey(message) && DelvoFilterSheetMessage(message)) || (message && FilterPaneKey(message))) {
          message->message = WM_NULL;
          return 1;
        }
        CScreenView::Main()->RelayToolTipMessage(message);
        return 1;
      },
      1);
}

// Hands the pair to the controls of the screens. 1.
DELVO_EXPORT int Dll_ControlProc(intptr_t first, intptr_t second) {
  return guarded(
      [&] {
        DelvoCommandProc(116, first, reinterpret_cast<void*>(second));
        return 1;
      },
      1);
}

// A project or package named by a relative path, or a new project's path,
// is taken from the host's folder; screens and link objects are named
// within the project as before.
DELVO_EXPORT int Dll_OpenFile(const char16_t* path, int open_mode, int kind, int flag) {
  return guarded(
      [&] {
        if (!path) return Dll_OpenFileImpl(path, open_mode, kind, flag);
        const CString given = path;
        const int dot = given.ReverseFind(u'.');
        const CString ext = dot >= 0 ? given.Mid(dot) : CString();
        const bool project = ext.CompareNoCase(u".qnp") == 0 || ext.CompareNoCase(u".dpk") == 0 ||
                             ext.CompareNoCase(u".dat") == 0 || (open_mode == 1 && (kind == 0 || kind == 4));
        if (!project) return Dll_OpenFileImpl(path, open_mode, kind, flag);
        const CString whole = DelvoHostPath(given);
        // The host's user named it: opened, its folder is the project's own.
        DelvoUserOpen user(whole);
        return Dll_OpenFileImpl(whole.GetString(), open_mode, kind, flag);
      },
      -1);
}

DELVO_EXPORT int Dll_CreateSubProject(const char16_t* project_file, const char16_t* folder, const char16_t*,
                                      const char16_t*, const char16_t* name, const char16_t* model_to_copy,
                                      const char16_t* model_name) {
  return guarded(
      [&] {
        // The model to copy may be named from the host's folder.
        const CString model = model_to_copy ? DelvoHostPath(model_to_copy) : CString();
        return Dll_CreateSubProjectImpl(project_file, folder, name, model_to_copy ? model.GetString() : nullptr,
                                        model_name);
      },
      -1);
}

// What the core object hands to screens, controls and mini screens: one
// routing table, so that each request names the place that answers it.
// Requests whose answering part does not exist yet (the project panes,
// the browser plug-in) answer as the protocol says a refused request does.
#include "platform/framework/afxwin.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/control_links.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/core/exports/library_wiring.h"
#include "ui/projects/file_view.h"
#include "ui/projects/plugin_command.h"
#include "ui/projects/properties_view.h"
#include "ui/projects/subscript_name_map.h"
#include "ui/screens/mini_screen_manager.h"
#include "ui/screens/screen_view.h"

namespace {

CControlView* main_view() { return CControlView::GetMainView(); }

CControlDocument* current_screen() {
  CControlView* view = main_view();
  return view ? view->GetScreenDoc() : nullptr;
}

// The current screen's documents, then every mini screen's.
template <class F>
void each_document(F&& visit) {
  CControlDocument* screen = current_screen();
  if (screen) visit(screen);
  for (CControlDocument* mini : MiniScreenDocs())
    if (mini && mini != screen) visit(mini);
}

// Code 116: the host's (or the engine binding's) notice to every control.
void pass_control_proc(intptr_t first, void* second) {
  each_document([&](CControlDocument* doc) {
    CControlsArray& list = doc->Controls();
    for (INT_PTR i = 0; i < list.GetSize(); ++i) list[i]->OnControlProc(static_cast<int>(first), second);
  });
}

// Code 106 sub-code 2: every control refreshes (no id), or the one control
// with that ID (by ID first, then by source ID, on any screen).
int refresh_controls(const int* id) {
  if (!id) return NotifyAllControls(nullptr, NOTIFY_REFRESH_ALL, 0, nullptr, nullptr);
  CControlDocument* screen = current_screen();
  CControl* control = screen ? screen->FindControlByIdOrSource(*id) : nullptr;
  if (!control)
    for (CControlDocument* mini : MiniScreenDocs())
      if (mini && (control = mini->FindControlByIdOrSource(*id)) != nullptr) break;
  if (control) control->UpdateOthers(NOTIFY_REFRESH_SELF);
  return 1;
}

CWnd* view_window() { return main_view(); }

CScreenView* screen_view() { return dynamic_cast<CScreenView*>(main_view()); }

// Code 119 sub-code 0: the controls of the screen file named in pData into
// the list box in pName.
int list_screen_file(GENERALCONTAINER* request) {
  const auto* name = request ? static_cast<const CString*>(request->pData) : nullptr;
  if (!name) return 1;
  return CScreenView::ListControlsOfScreenFile(*name, ListingTarget(request));
}

}  // namespace

int DelvoScreenRequest(int code, intptr_t sub, void* data) {
  switch (code) {
    case 1:  // a Graph command addressed to a control
      return data ? ExecuteGraphCommand(*static_cast<COMMAND*>(data), view_window(), FALSE, CString()) : -1;
    case 2:  // mini screens: open (1), close by name (5), open modally (6)
      return MiniScreenCommand(int(sub), data ? CString(static_cast<const char16_t*>(data)) : CString());
    case 10:  // a control command text
      return data ? ExecuteControlCommand(*static_cast<CString*>(data), nullptr) : -1;
    case 101: return NotifyAllControls(nullptr, NOTIFY_VALUE_CHANGED, 0, nullptr, nullptr);
    case 106:
      switch (sub) {
        case 2: return refresh_controls(static_cast<const int*>(data));
        case 103:
          if (CScreenView* view = screen_view()) view->OnNavigateBack();
          return 1;
        case 104:
          if (CControlView* view = main_view()) view->CreateScreenControls(FALSE);
          return 1;
        case 0:  // the project's files changed
          if (CFileView* files = CFileView::Current()) files->FillTree();
          return 1;
        case 1:  // a project opened (designers): both panes
          if (CPropertiesView* properties = CPropertiesView::Current()) properties->UpdateFromProject();
          if (CFileView* files = CFileView::Current()) files->FillTree();
          return 1;
        default: return 1;
      }
    case 112:  // the property editor's lists of the screens' controls
      if (CScreenView* view = screen_view())
        return view->FillControlComboByKind(int(sub), static_cast<GENERALCONTAINER*>(data));
      return 0;
    case 114:
      RefreshModelViews();
      return 1;
    case 116: pass_control_proc(sub, data); return 1;
    case 119:  // the listings of the screen editor
      if (sub == 0) return list_screen_file(static_cast<GENERALCONTAINER*>(data));
      if (sub == 1)
        if (CScreenView* view = screen_view()) view->FitControlsToWindow();
      return 1;
    case 120:
      if (sub == 4) {
        // Selecting the control (a linked slider's master) belongs to the
        // screen editor; the answer stays -1 as for the other screens' ids.
        auto* request = static_cast<GENERALCONTAINER*>(data);
        if (ControlLinkCommand(current_screen(), 8, request) != 1) return -1;
        if (CScreenView* view = screen_view()) view->SelectControlById(int(request->nCode));
        return -1;
      }
      return ControlLinkCommand(current_screen(), sub, static_cast<GENERALCONTAINER*>(data));
    case 128:  // a Table command addressed to a control
      return data ? ExecuteTableCommand(*static_cast<COMMAND*>(data), view_window(), FALSE, CString()) : -1;
    case 122: return PluginCommand(int(sub), static_cast<GENERALCONTAINER*>(data));
    case 124: return RunSubscriptNameMap();
    default: return -1;
  }
}

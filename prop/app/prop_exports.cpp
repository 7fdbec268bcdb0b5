// libPropU.so's exports, bound by name by Delvo. Each runs under the
// editor's own module state (its templates, strings and pictures) and lets
// no exception reach Delvo.
#include "prop/app/prop_app.h"
#include "prop/draw/draw_obj_dlg.h"
#include "prop/sheet/prop_sheet.h"
#include "prop/string_table/string_table_dlg.h"

#define PROP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CPropertiesApp theApp;
const bool started = (theApp.InitInstance(), true);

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

// Keeps Delvo's request entry; the window and the host's kind are not used.
PROP_EXPORT int Dll_Init(prop_command_proc proc, HWND, int) {
  return guarded(
      [&] {
        theApp.SetCommandProc(proc);
        return 1;
      },
      1);
}

PROP_EXPORT void Dll_ShowProperties(CWnd* parent, int show, int runtime) {
  guarded(
      [&] {
        theApp.ShowProperties(parent, show, runtime);
        return 0;
      },
      0);
}

PROP_EXPORT void Dll_SetProperties(CWnd* object, UINT* type) {
  guarded(
      [&] {
        theApp.SetProperties(object, type);
        return 0;
      },
      0);
}

PROP_EXPORT int Dll_SetDrawObj(int* filled, COLORREF* fill, COLORREF* line, int* weight) {
  return guarded([&] { return RunDrawObjectDialog(filled, fill, line, weight); }, int(IDCANCEL));
}

PROP_EXPORT int Dll_EditStringTable() {
  return guarded([&] { return RunStringTableEditor(); }, int(IDCANCEL));
}

// The modeless sheet's keys (Tab, arrows, Enter, Esc) as a dialog has them.
PROP_EXPORT int Dll_FilterMsg(MSG* msg) {
  return guarded(
      [&] {
        // Only the sheet's own windows: the host's are the host's to translate.
        CPropSheet* sheet = theApp.GetPropSheet();
        HWND top = sheet ? sheet->GetSafeHwnd() : nullptr;
        if (!msg || !top || !(msg->hwnd == top || ::IsChild(top, msg->hwnd))) return 0;
        return int(CWnd::WalkPreTranslateTree(top, msg));
      },
      0);
}

PROP_EXPORT void Dll_DeInit() {}

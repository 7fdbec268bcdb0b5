// libDelvoU.so's exports for pictures and files from packages, downloads
// and the online model library, the splash window and network messages.
// Each selects the library's own module state (except
// Dll_NetworkMessageAvailable, in delvo_exports.cpp) and lets no exception
// reach the host.
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "ui/core/delvo_app.h"
#include "ui/core/online_library.h"
#include "ui/core/package_files.h"
#include "ui/core/splash_wnd.h"

#define DELVO_EXPORT extern "C" __attribute__((visibility("default")))

void DelvoWireHostServices();

namespace {

const bool wired = (DelvoWireHostServices(), true);

CString library_folder() {
  return CString(plat_utf8_to_utf16(plat_module_folder_of(reinterpret_cast<const void*>(&library_folder))).c_str());
}

int app_type() {
  auto* app = dynamic_cast<CDelvoDllApp*>(AfxGetApp());
  return app ? app->GetAppType() : 5;
}

}  // namespace

// Always 0: the caller tests the handle, which is left as it was when the
// picture cannot be read.
DELVO_EXPORT int Dll_LoadImage(CString* path, HBITMAP* handle) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return DelvoLoadImage(path, handle);
  } catch (...) {
    return 0;
  }
}

// A new memory file the caller deletes, or null.
DELVO_EXPORT CPhysfsMemFile* Dll_OpenFileFromArchive(const char16_t* name, int convert) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return DelvoOpenFileFromArchive(name, convert);
  } catch (...) {
    return nullptr;
  }
}

DELVO_EXPORT int Dll_DownloadFile(CString address, CString target, CString failure, int ask_before_replace,
                                  int compare_with_library, CString library_copy, CString* chosen) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return DelvoDownloadFile(address, target, failure, ask_before_replace, compare_with_library, library_copy, chosen);
  } catch (...) {
    return 0;
  }
}

DELVO_EXPORT int Dll_CtrlOpenModel(const char16_t* address) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return address ? DelvoCtrlOpenModel(address, library_folder()) : 0;
  } catch (...) {
    return 0;
  }
}

DELVO_EXPORT void Dll_ShowSplashScreen(const char16_t* path, int show, CWnd* parent, int seconds) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    ShowSplashScreen(path, show, parent, seconds, app_type(), library_folder());
  } catch (...) {
  }
}

DELVO_EXPORT void Dll_HideSplashScreen() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    HideSplash();
  } catch (...) {
  }
}

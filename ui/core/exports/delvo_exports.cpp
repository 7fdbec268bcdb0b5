// libDelvoU.so's host interface: the exports a host calls by name. Every
// one selects the library's own module state for its duration and never
// lets an exception reach the host.
#include "ui/core/delvo_app.h"

#define DELVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CDelvoDllApp theApp;  // the library's application object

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

// Starts the library for a host of `app_type`; 1.
DELVO_EXPORT int Dll_Init(CWinApp* host_app, int app_type, int reserved) {
  (void)reserved;
  return guarded([&] { return theApp.AttachHost(host_app, app_type); }, 1);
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

// Runs in the caller's module state; the network library is not there yet.
DELVO_EXPORT int Dll_NetworkMessageAvailable(int, int) { return 0; }

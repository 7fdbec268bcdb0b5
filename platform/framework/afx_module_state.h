#pragma once
// Module state: which module's resources and application object the
// framework works with. Every library (and the program) has its own state;
// the calling thread's current one is selected by AFX_MANAGE_STATE at each
// export and callback entry of a library, and put back when the scope ends.
// Without a guard the program's state is current.
#include "platform/win32/loader.h"

class CWinApp;

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;  // the module itself
  HINSTANCE m_hCurrentResourceHandle = nullptr;  // where its resources are read (AfxSetResourceHandle)
  CWinApp* m_pCurrentWinApp = nullptr;
};

// The calling thread's current state.
AFX_MODULE_STATE* AfxGetModuleState();
// The state of a module, made on first request (null module: the program).
AFX_MODULE_STATE* AfxGetModuleStateOf(HMODULE module);
// The state of the module that holds `address` (null when none does).
AFX_MODULE_STATE* AfxGetModuleStateOfAddress(const void* address);

// The state of the library (or program) this is compiled into: hidden, so
// each library keeps its own copy of the function and finds itself.
__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE* const self = AfxGetModuleStateOfAddress(reinterpret_cast<const void*>(&AfxGetStaticModuleState));
  return self;
}

// Makes `state` current for the scope and restores the previous one.
class AFX_MAINTAIN_STATE {
 public:
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE();
  AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
  AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevModuleState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _afx_state_guard(p)

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();

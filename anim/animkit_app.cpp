/*
 * Keeps a pointer to the most recently constructed application object and sends requests through
 * the function stored in it. Resource lookups go by the module that contains the resource table.
 */
#include "anim/animkit_app.h"

#include "platform/loader/loader.h"
#include "platform/win32/resources.h"

// The table's own address names its module.
extern const void* const delvo_resources_AnimkitU;

namespace {
CAnimkitApp* the_app = nullptr;
}

CAnimkitApp::CAnimkitApp() : CWinApp(nullptr) { the_app = this; }

CAnimkitApp::~CAnimkitApp() {
  // A later object may have taken the pointer over, and destroying an older one must not clear it.
  if (the_app == this) the_app = nullptr;
}

int CAnimkitApp::SendCommand(int code, intptr_t sub_code, void* data) {
  return m_pfnCommandProc ? m_pfnCommandProc(code, sub_code, data) : -1;
}

CAnimkitApp* AnimkitApp() { return the_app; }

int AnimSendCommand(int code, intptr_t sub_code, void* data) {
  return the_app ? the_app->SendCommand(code, sub_code, data) : -1;
}

HMODULE AnimResourceModule() { return plat_module_of_address(delvo_resources_AnimkitU); }

CString AnimResourceString(UINT id) {
  char16_t buffer[1024] = {};
  const int length = LoadStringW(AnimResourceModule(), id, buffer, 1024);
  // A missing text gives an empty string; a longer one is cut to 1023 characters.
  return length > 0 ? CString(buffer, length) : CString();
}

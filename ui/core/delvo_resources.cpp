#include "ui/core/delvo_resources.h"

#include "platform/loader/loader.h"
#include "platform/framework/afx_module_state.h"
#include "platform/win32/resources.h"

// The table's own address names its module; referring to it links the
// table in wherever this code goes.
extern const void* const delvo_resources_DelvoU;

HMODULE DelvoResourceModule() { return plat_module_of_address(delvo_resources_DelvoU); }

CString DelvoResourceString(UINT id) {
  char16_t buffer[1024] = {};
  const int length = LoadStringW(DelvoResourceModule(), id, buffer, 1024);
  return length > 0 ? CString(buffer, length) : CString();
}

CDelvoResourceScope::CDelvoResourceScope() : m_hOld(AfxGetResourceHandle()) {
  AfxSetResourceHandle(DelvoResourceModule());
}

CDelvoResourceScope::~CDelvoResourceScope() { AfxSetResourceHandle(m_hOld); }

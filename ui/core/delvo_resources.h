#pragma once
// Delvo's resource table (delvo.rc): the module that holds it (libDelvoU.so,
// or the test program that links the core) and its texts.
#include "platform/framework/afx.h"
#include "platform/win32/window.h"

HMODULE DelvoResourceModule();
// The text of string resource `id`; empty when there is none.
CString DelvoResourceString(UINT id);

// While it lasts, dialogs read their templates from this table. A control
// runs under the host's module state when the host sends it a message (a
// click on a button), and the host's own table has none of our dialogs.
class CDelvoResourceScope {
 public:
  CDelvoResourceScope();
  ~CDelvoResourceScope();
  CDelvoResourceScope(const CDelvoResourceScope&) = delete;
  CDelvoResourceScope& operator=(const CDelvoResourceScope&) = delete;

 private:
  HINSTANCE m_hOld;
};

#pragma once
// Delvo's resource table (delvo.rc): the module that holds it (libDelvoU.so,
// or the test program that links the core) and its texts.
#include "platform/framework/afx.h"
#include "platform/win32/window.h"

HMODULE DelvoResourceModule();
// The text of string resource `id`; empty when there is none.
CString DelvoResourceString(UINT id);

#pragma once
// The animation plug-in's application object: it keeps the main library's
// request function (CommandProc), through which every request of the
// plug-in goes. One lives in libAnimkitU.so; a test may make its own.
#include <cstdint>

#include "platform/framework/afxwin.h"

using anim_command_proc = int (*)(int code, intptr_t sub_code, void* data);

class CAnimkitApp : public CWinApp {
 public:
  CAnimkitApp();
  ~CAnimkitApp() override;
  // CommandProc's answer, or -1 while no request function is stored.
  int SendCommand(int code, intptr_t sub_code, void* data);

  anim_command_proc m_pfnCommandProc = nullptr;
};

// The plug-in's application object (null when none exists).
CAnimkitApp* AnimkitApp();
// A request to the main library through the application object; -1 when
// there is none or it has no request function.
int AnimSendCommand(int code, intptr_t sub_code, void* data);
// The module holding the plug-in's resource table (its dialogs, pictures
// and texts): libAnimkitU.so, or the test program that links the plug-in.
HMODULE AnimResourceModule();
CString AnimResourceString(UINT id);

#pragma once
// The script manager of libScriptHost.so as Delvo sees it: the operations
// Delvo and its screens ask of the project's scripts. Delvo imports the
// library's three entries at load time and takes the one manager the
// library made; it never owns or deletes it.
//
// The scripting language is not built yet: this manager knows no procedure.
// Running or calling one answers -1 (nothing ran), creating a script
// control answers 0 (none made), and Init and ReloadScripts only remember
// the project they were given.
#include <cstdint>

#include "platform/framework/afx.h"
#include "platform/win32/window.h"

// The ten-argument callback Delvo hands to its outside libraries.
using script_callback_fn = int (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                   intptr_t, intptr_t);
// Delvo's request function (CommandProc).
using script_command_proc = int (*)(int code, intptr_t sub_code, void* data);

class CScriptManager {
 public:
  virtual ~CScriptManager() = default;
  // Called after a project has been opened: the callback into Delvo, the
  // window scripts belong to and the project folder. 1.
  virtual int Init(script_callback_fn callback, HWND window, const CString& project_folder) = 0;
  // Runs a script function by name (or a text of statements for a control):
  // its integer result; -1 when there is nothing to run.
  virtual int RunFunction(const CString& text) = 0;
  // `call` holds the function name, then its arguments: the result; -1 when
  // there is no such function.
  virtual int CallFunction(CStringArray& call) = 0;
  // Sub-code 0 makes a script control for one script file: its result;
  // -1 for any other sub-code.
  virtual int CreateControlForFile(int sub_code, const CString& file) = 0;
  // Drops every loaded script control and loads the project's scripts again.
  virtual void ReloadScripts() = 0;

  // What the manager was given (for Delvo's checks and tests).
  virtual script_callback_fn GetCallback() const = 0;
  virtual HWND GetWindow() const = 0;
  virtual CString GetProjectFolder() const = 0;
  // The request function ScriptHost_Init stored (null before it, and after
  // ScriptHost_DeInit).
  virtual script_command_proc GetCommandProc() const = 0;
};

// The library's entries.
#define SCRIPT_HOST_ENTRY __attribute__((visibility("default")))
extern "C" {
// The manager made when the library was loaded; owned by the library.
SCRIPT_HOST_ENTRY CScriptManager* Dll_GetScriptManager();
// Stores Delvo's request function and binds to Delvo; once at start-up. 1.
SCRIPT_HOST_ENTRY int ScriptHost_Init(script_command_proc command_proc);
// Lets go of Delvo; at shutdown.
SCRIPT_HOST_ENTRY void ScriptHost_DeInit();
}

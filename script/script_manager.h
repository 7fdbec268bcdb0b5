#pragma once
// The script manager of libScriptHost.so as Delvo sees it. Delvo imports the
// library's three entries at load time and takes the one manager the
// library made; it never owns or deletes it. The manager loads the files of
// the project's Scripts folder: ".qst" files into the project's own line
// language, files of other script languages into one script engine per
// language (none is built in yet: such a file gives "Error creating script
// control!" and is not loaded).
#include <cstdint>

#include "platform/framework/afx.h"
#include "platform/win32/window.h"

// The ten-argument callback Delvo hands to its outside libraries.
using script_callback_fn = int (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                   intptr_t, intptr_t);
// Delvo's request function (CommandProc).
using script_command_proc = int (*)(int code, intptr_t sub_code, void* data);

class CScriptManager : public CObject {
 public:
  // Adds one script file in `language` ("DelvoScript", "JScript",
  // "VBScript"): 1 when its text was added.
  virtual int AddScriptFile(CString path, CString language) = 0;
  // Drops every script engine that is not running a statement, and empties
  // the line language's function table.
  virtual void DeleteIdleControls() = 0;
  virtual void RemoveControl(CString language) = 0;
  // Runs a call text ("name(args)", or "Language.name(args)"): 1 when it
  // ran (or the function's value as a truth value), 0 when nothing ran.
  virtual int RunFunction(CString text) = 0;
  // After a project has opened: the callback into Delvo, the window scripts
  // belong to and the project folder; loads the Scripts folder and runs the
  // activation function. 0 when the callback is null.
  virtual int Init(script_callback_fn callback, HWND window, CString project_path) = 0;
  // Adds the callable functions to a combo box window: their number.
  virtual int ListFunctions(HWND combo) = 0;
  // Kind 0 checks a script file's syntax (request record below): 1 no
  // error, -1 an error (result record filled) or any other kind.
  virtual int CheckScript(int kind, void* request) = 0;
  // "Reload scripts": drops everything and loads the Scripts folder again.
  virtual int Reset() = 0;
  virtual int CreateAutomationObjects() = 0;
  virtual int ScanScriptFolder() = 0;

  // What the manager was given (for Delvo's checks and tests).
  virtual script_callback_fn GetCallback() const = 0;
  virtual HWND GetWindow() const = 0;
  virtual CString GetProjectFolder() const = 0;
  // The request function ScriptHost_Init stored (null before it, and after
  // ScriptHost_DeInit).
  virtual script_command_proc GetCommandProc() const = 0;
};

// The records of CheckScript: pointer-sized fields. The request's second
// field points to the result record, its fifth to the file's path (a
// CString). The result's second field points to an int (error number), the
// third to a CString (source text), the fourth to an int (line), the fifth
// to a CString (description).
struct script_check_request {
  intptr_t field[5];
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

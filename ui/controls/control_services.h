#pragma once
// What the controls ask of the rest of Delvo: CommandProc, the core
// object's value, engine and script operations, pictures, sounds, files,
// message boxes and the application profile. The controls reach all of
// these through one object, so that a host (or a test) can stand in for
// the core object behind the same entry points.
#include <cstdint>

#include "common/control_records.h"
#include "platform/framework/afxwin.h"

class CControl;

class control_services {
 public:
  virtual ~control_services() = default;
  // CommandProc (code, sub-code, data); the sub-code is pointer-sized, as
  // some requests carry an address in it.
  virtual int CommandProc(int code, intptr_t sub_code, void* data);
  // The core object: set a value (the update flag tells the other
  // controls), read one by name, read one with the engine's value rule.
  virtual int SetValueAndLog(const CString& name, float value, BOOL update);
  virtual int GetValueByName(const CString& name, float* value);
  virtual int GetValue(const CString& name, float* value);
  // The core object's engine operations (operation 5 the loaded runs, 12 an
  // attribute list, 20 the time axis ...): CommandProc code 109.
  virtual int EngineOperation(int operation, void* data) { return CommandProc(109, operation, data); }
  virtual int GetEngineStatus() { return 7; }
  // Project string variables (CommandProc 104/93 and 104/92): 1 when found.
  virtual int GetStringVariable(const CString& name, CString* value);
  virtual int SetStringVariable(const CString& name, const CString& value);
  // Engine information item (13 the tool view's current variable).
  virtual CString GetEngineInfo(int item);
  // Fills a run series; the number of points, -1 when not fetched.
  virtual int FetchData(CTrevikData* data);
  // The script manager: -1 when there is none.
  virtual int RunScript(CControl* control, const CString& text);
  // The picture loader (Dll_LoadImage): a bitmap handle or null.
  virtual HBITMAP LoadImage(const CString& file);
  virtual int PlaySound(const CString& name);
  // Dll_OpenFile (path, 0, 0, 0).
  virtual int OpenFile(const CString& path);
  // The shell's open verb on an address: above 32 when it opened.
  virtual INT_PTR ShellOpen(const CString& address);
  virtual int MessageBox(const CString& text, const CString& caption, UINT type);
  // The three-line failure message of command lists.
  virtual int ShowFailureMessage(const CString& caption, const CString& line1, const CString& line2,
                                 const CString& line3);
  // A warning with a "do not show again" check box, shown unticked without
  // a parent and with Cancel disabled: 1 when the box was ticked and OK
  // pressed, else 0.
  virtual int ShowWarningWithCheck(const CString& caption, const CString& line1, const CString& line2,
                                   const CString& line3, const CString& check_text);
  // The subscripted value editor for a command's variable text (the
  // button whose command opened it tells the other controls), and the
  // save-list editor with or without a file name: the dialog's result.
  virtual int SubscriptDialog(const CString& text, CControl* button);
  // The screen password prompt (`prompt_id` its caption's string) and the
  // dialog that sets a password: IDOK with the entry, else IDCANCEL.
  virtual int PasswordDialog(int, CString*) { return IDCANCEL; }
  virtual int SetPasswordDialog(CString*, BOOL*) { return IDCANCEL; }
  virtual int SaveListDialog(const CString* file);
  // The graph controls' actions (the graphs stand above the controls): 0
  // until the library fills it.
  virtual int GraphCommand(CControl*, const CString&, const COMMAND&, BOOL, const CString&) { return 0; }
  // Mini screens (close by name; "All mini screens" closes every one).
  virtual int CloseMiniScreen(const CString&) { return 1; }
  virtual int GetAppType();
  // The watched values: a variable recorded at each step of a run, and its
  // value `steps_back` recorded steps ago (1 when there is one).
  virtual void WatchValue(const CString&) {}
  virtual int GetWatchedValue(int, const CString&, float*) { return 0; }
  // Whether the project's string table at `path` is in its marked
  // (escaped) form (common/string_table_text.h); a bare name in a project
  // opened from a package is read inside the package.
  virtual bool StringTableMarked(const CString& path);
  // One key of the project's settings files (the string table, the
  // subscript mappings): at most `size` characters, `fallback` when the
  // file, section or key is missing. A name without a folder in a project
  // opened from a package is read inside the package.
  virtual CString ProjectProfileString(const char16_t* section, const CString& key, const char16_t* fallback,
                                       int size, const CString& path);
  virtual int ProfileInt(const char16_t* section, const char16_t* key, int fallback);
  virtual BOOL ProfileBinary(const char16_t* section, const char16_t* key, std::vector<BYTE>& data);
  virtual CWnd* MainWindow();
};

control_services& ControlServices();
// Installs `services` (null restores the built-in one); the previous one.
control_services* SetControlServices(control_services* services);

// The last clicked control of each group key.
CControl* GetGroupControl(int key);
void SetGroupControl(int key, CControl* control);
// Drops a control from the group table (it is being destroyed).
void ForgetGroupControl(CControl* control);

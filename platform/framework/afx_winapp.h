#pragma once
// Threads and the application object. CWinApp is the module's application:
// its constructor makes it the application of the module whose static data
// holds it (else of the current module), its name defaults to the module's
// file name without "lib" and ".so", and its profile lives in the registry
// under Software\<key>\<application>\<section> once SetRegistryKey gave the
// key (else in <application>.INI).
#include <vector>

#include "platform/framework/afx_cmdtarget.h"
#include "platform/framework/afx_module_state.h"
#include "platform/framework/afx_string.h"
#include "platform/win32/message_box.h"
#include "platform/win32/thread.h"

class CWnd;

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
  ~CWinThread() override;

  // Starts the thread (CREATE_SUSPENDED: ResumeThread starts it). FALSE
  // when it cannot be made.
  BOOL CreateThread(DWORD flags = 0, UINT stack_size = 0, LPSECURITY_ATTRIBUTES security = nullptr);
  DWORD ResumeThread();
  // The thread's own work when no procedure was given; its exit code.
  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance() { return 0; }
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnIdle(LONG count);
  CWnd* GetMainWnd() { return m_pMainWnd; }

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // Deleted by its own thread when it ends (when TRUE); FALSE keeps the
  // object and its handle for the owner to wait on.
  BOOL m_bAutoDelete = TRUE;
  CWnd* m_pMainWnd = nullptr;
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

 private:
  static DWORD thread_entry(LPVOID self);
};

// A worker thread running `proc(param)`.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = 0, UINT stack_size = 0,
                           DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(const char16_t* app_name = nullptr);
  ~CWinApp() override;

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override { return 0; }
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnIdle(LONG count) override;
  // Shows `prompt` through the message box: owner the main window, caption
  // the application's name.
  virtual int DoMessageBox(const char16_t* prompt, UINT type, UINT help_id);
  // Help through the help file m_pszHelpFilePath (the layer records the
  // call, win32/help.h): WinHelp goes to the main window's WinHelp, or as
  // HTML Help once EnableHtmlHelp was called (HELP_CONTEXT as
  // HH_HELP_CONTEXT, HELP_FINDER and HELP_INDEX as HH_DISPLAY_TOC).
  virtual void WinHelp(DWORD_PTR data, UINT command = 0x0001 /*HELP_CONTEXT*/);
  virtual void HtmlHelp(DWORD_PTR data, UINT command = 0x0000 /*HH_DISPLAY_TOPIC*/);
  void EnableHtmlHelp() { m_bHtmlHelp = TRUE; }
  void SetHelpFilePath(const char16_t* path);
  // ID_HELP: the active framework dialog's help (its template number above
  // HID_BASE_RESOURCE), else the help file's contents.
  void OnHelp();
  // ID_CONTEXT_HELP: the main window's context-help mode.
  void OnContextHelp();

  void SetRegistryKey(const char16_t* key);
  void SetRegistryKey(UINT id);
  CString GetProfileString(const char16_t* section, const char16_t* entry, const char16_t* fallback = nullptr);
  BOOL WriteProfileString(const char16_t* section, const char16_t* entry, const char16_t* value);
  UINT GetProfileInt(const char16_t* section, const char16_t* entry, int fallback);
  BOOL WriteProfileInt(const char16_t* section, const char16_t* entry, int value);
  BOOL GetProfileBinary(const char16_t* section, const char16_t* entry, std::vector<BYTE>& data);
  BOOL WriteProfileBinary(const char16_t* section, const char16_t* entry, const BYTE* data, UINT size);

  CString m_strAppName;       // also m_pszAppName
  const char16_t* m_pszAppName = nullptr;
  CString m_strRegistryKey;   // empty: the profile is an INI file
  const char16_t* m_pszRegistryKey = nullptr;
  CString m_strProfileName;
  const char16_t* m_pszProfileName = nullptr;
  CString m_strHelpFilePath;
  const char16_t* m_pszHelpFilePath = nullptr;
  HINSTANCE m_hInstance = nullptr;

  BOOL m_bHtmlHelp = FALSE;

  DECLARE_MESSAGE_MAP()

 private:
  void set_names();
  AFX_MODULE_STATE* m_pModuleState = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
const char16_t* AfxGetAppName();
// The current module's application's DoMessageBox (without one, the box with
// the module's name as caption).
int AfxMessageBox(const char16_t* text, UINT type = 0, UINT help_id = 0);
int AfxMessageBox(UINT id, UINT type = 0, UINT help_id = UINT(-1));
// Start-up of the application: InitInstance, then Run, or ExitInstance
// when InitInstance answers FALSE. The program's exit code.
int AfxWinMain();
// OLE and control containment need nothing here: they succeed.
inline BOOL AfxOleInit() { return TRUE; }
inline void AfxEnableControlContainer() {}

// Framework command ids.
constexpr UINT ID_HELP = 0xE146;         // 57670
constexpr UINT ID_CONTEXT_HELP = 0xE145;  // 57669
constexpr UINT ID_DEFAULT_HELP = 0xE147;

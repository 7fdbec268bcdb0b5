#pragma once
// CDelvoDllApp: Delvo's application object. It keeps the application type
// the host declared (2 and 11 designers, 5, 10 and 12 runtime players, 3
// and 9 network plug-in hosts, 4 and 8 hosts without message boxes), loads
// the libraries Delvo uses at run time when the host attaches, and releases
// them in a fixed order at shutdown.
#include <memory>
#include <string>

#include "platform/framework/afxwin.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/expression.h"
#include "ui/core/value_manager.h"

class CDelvoDllApp : public CWinApp {
 public:
  // The application's name, its boxes' caption.
  static constexpr const char16_t* kName = u"Delvo";
  CDelvoDllApp();
  ~CDelvoDllApp() override;
  int GetAppType() const { return m_nAppType; }
  void SetAppType(int type) {
    m_nAppType = type;
    m_core.EngineHost().app_type = type;
  }
  // Hosts of types 4 and 8 show no message boxes: every box answers -1.
  int DoMessageBox(const char16_t* prompt, UINT type, UINT help_id) override;
  // The project's help (CommandProc code 123): `data` the address of a
  // text holding a help context number, or -1; `command` the help command.
  // Nothing without a help file or with data 0. A project that uses HTML
  // help shows the context (command 1) or the help's first topic; else the
  // context pops up. The framework's own calls (numbers, not texts) take
  // the framework's way.
  void WinHelp(DWORD_PTR data, UINT command) override;
  int HelpRequest(intptr_t data, UINT command);

  // From Dll_Init: the type, the host's main window (or the library's own),
  // then StartUp. 1.
  int AttachHost(CWinApp* host_app, int app_type);
  // The animation plug-in, the optional customer controls, the scripting
  // library, the network library (types 11 and 12), the property editor,
  // the engine wrapper, the script manager, the package layer and the
  // sound player, in that order. 1.
  int StartUp();
  // Releases what StartUp made, in the fixed order: the project, network
  // library, animation plug-in and customer controls, scripting library,
  // property editor, sound player, package layer. Once the process is
  // ending it only forgets them (see ForgetAtExit).
  void Shutdown();

  // The folder the library's plug-ins are looked for in first (its own
  // folder, with a trailing separator); tests point it elsewhere.
  const std::u16string& GetModuleFolder() const { return m_strModuleFolder; }
  void SetModuleFolder(const std::u16string& folder) { m_strModuleFolder = folder; }
  CTrevikDll* GetEngine() { return m_core.GetEngine(); }
  trevik_host& EngineHost() { return m_core.EngineHost(); }
  CDelvoBase& Core() { return m_core; }
  CMathExpressionEvaluator& Evaluator() { return m_evaluator; }
  CValueManager& WatchedValues() { return m_values; }
  // One entry of the error log (only while the project's debug flag is on).
  void WriteErrorLog(const CString& text, int newline);
  // The scripting library's manager, kept from start-up to shutdown.
  CScriptManager* GetScriptManager() const { return m_pScriptManager; }
  // The network library's request function: -1 when it is not loaded.
  int CallNetCommandProc(int code, intptr_t sub, void* data);

  // Property editor entries (null when not bound).
  FARPROC m_pfnPropFilterMsg = nullptr;
  FARPROC m_pfnPropSetDrawObj = nullptr;
  FARPROC m_pfnPropSetProperties = nullptr;
  FARPROC m_pfnPropShowProperties = nullptr;
  FARPROC m_pfnPropEditStringTable = nullptr;
  // The network library's request function (null when not bound).
  FARPROC m_pfnNetCommandProc = nullptr;

  HMODULE AnimationModule() const { return m_hAnimation; }
  HMODULE CustomModule() const { return m_hCustom; }

 private:
  void LoadAnimationLibrary();
  void LoadNetworkLibrary();
  void LoadPropertyEditor();
  HMODULE LoadPlugin(const char16_t* name);
  void ShowLoadFailure(const char16_t* format);
  void ForgetAtExit();

  int m_nAppType = 5;
  bool m_bHelpRequest = false;  // WinHelp is answering CommandProc code 123
  CWinApp* m_pHostApp = nullptr;
  std::u16string m_strModuleFolder;
  HMODULE m_hAnimation = nullptr;
  HMODULE m_hCustom = nullptr;
  HMODULE m_hNetwork = nullptr;
  HMODULE m_hProp = nullptr;
  CScriptManager* m_pScriptManager = nullptr;
  bool m_bPhysfsStarted = false;
  CDelvoBase m_core;
  CMathExpressionEvaluator m_evaluator;
  CValueManager m_values;
};

// The version pair Delvo reports, and its text for a host type: "Delvo
// Version 5.1.468", the host's suffix (" (DEV)", " (DEV NET)" or " (RT)"),
// then " (UNICODE)".
constexpr int DELVO_VERSION_MAJOR = 51;
constexpr int DELVO_VERSION_MINOR = 468;
CString DelvoVersionText(int app_type);

// The animation plug-in and the customer's extension library as the
// application loaded them at start-up; null when absent (or before).
HMODULE DelvoAnimationModule();
HMODULE DelvoCustomModule();

// The property editor's exports as the application bound them; each call is
// skipped while the editor is not loaded (-1 where a result is needed).
// Show (1) or hide (0) the sheet; `runtime` 1 outside design mode.
void DelvoShowProperties(CWnd* parent, int show, int runtime);
// Hands the editor an object and its type; false when not bound.
bool DelvoSetProperties(CWnd* object, UINT* type);
bool DelvoHasPropertyEditor();
// The drawn shape's fill and line dialog: IDOK, IDCANCEL, or -1.
int DelvoSetDrawObject(int* filled, COLORREF* fill, COLORREF* line, int* weight);
// The project's string table editor: the dialog's result, or -1.
int DelvoEditStringTable();
// Hands a message of the host's loop to the editor's own filter, which
// gives the modeless sheet its keys as a dialog has them: true when the
// sheet took it.
bool DelvoFilterSheetMessage(MSG* message);
// Filled by the controls: releases every object the animation plug-in made
// that a control still holds. Shutdown calls it before it frees the plug-in
// (whose code those objects run on).
extern void (*DelvoReleaseAnimations)();

#pragma once
// CDelvoBase: Delvo's core object. It owns the engine wrapper, answers the
// second level of CommandProc (DispatchCommand, codes 0 to 128), drives runs
// and engine operations, and is the one place outside libraries call back
// into (ScriptCallback). One instance lives with the library; tests make
// their own.
#include <functional>
#include <memory>
#include <string>

#include "common/general_container.h"
#include "platform/framework/afx.h"
#include "script/script_manager.h"
#include "ui/core/trevik_dll.h"

class CProject;
class CValueManager;

using delvo_extension_fn = int (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                   intptr_t, intptr_t);

class CDelvoBase {
 public:
  // Raised for a run kind, engine operation or parameter-list request that
  // has no handler. Every export turns it into -1.
  class CDelvoException {};

  CDelvoBase();
  virtual ~CDelvoBase();
  CDelvoBase(const CDelvoBase&) = delete;
  CDelvoBase& operator=(const CDelvoBase&) = delete;

  // The unbound engine wrapper, quiet level 1; once. 1.
  int CreateEngineWrapper();
  CTrevikDll* GetEngine() { return m_pEngine.get(); }
  trevik_host& EngineHost() { return m_engineHost; }
  CProject* GetProject() { return m_pProject; }
  void SetProject(CProject* project) { m_pProject = project; }

  int GetEngineStatus();
  int DispatchCommand(int code, intptr_t sub, void* data);
  int CallHostCallback(int request, intptr_t second, const void* third);
  void BindExternalFunctionCallback(const std::u16string& module_name);
  int ShellOpenFile(const char16_t* path);
  int SendValueToExternalLinks(int sub, DELVOVALUE* value);
  int Close();
  // At process exit: drops the engine wrapper without calling the engine.
  void AbandonEngine();
  CString GetModelFolder();
  int GetProjectFolder(CString& out);
  int ShowMessageBox(const char16_t* text, UINT style);
  int FinishSimulation();
  bool InMessageBox() const { return m_bInMessageBox != 0; }

  // Runs and engine operations.
  int RunSimulation(int kind);
  int RunInterval(int flag);
  int RunToEnd(int flag);
  int RunFlexitune();
  int StopSteppedRun();
  void ShowHeldEngineMessages(int min_level = 6);
  int PreprocessCommand(const CString& command, int macro_flag);
  int SetValueAndLog(const CString& name, float value, int notify);
  int GetValue(DELVOVALUE* record);
  int GetValueByName(const CString& name, float* value);
  float GetLastRunValue(const CString& name);
  int GetInfoList(CStringArray& list, int item, intptr_t extra);
  int EngineOperation(int operation, void* data);
  void NotifyControlsDuringRun(int force);

  const CString& GetLogName() const { return m_strLogName; }
  const CMapStringToString& SubscriptSelections() const { return m_subscripts; }
  void ClearSubscriptSelections() { m_subscripts.RemoveAll(); }

  // The engine wrapper's folders and callbacks follow the project: called
  // before every engine use.
  void SyncEngineHost();

  // What the screens, controls and outside libraries would do, until they
  // exist: every code that reaches them goes here (code, sub-code, data).
  // Tests record it.
  std::function<int(int, intptr_t, void*)> screen_requests;
  // The scripting library's manager (null: no scripts), not owned.
  CScriptManager* script_manager = nullptr;
  // The watched values, told after every step (null: none).
  CValueManager* value_manager = nullptr;
  // Text macros of commands (the screens' text expansion), identity until
  // the control texts exist.
  std::function<CString(const CString&)> expand_macros;

 private:
  int RunSteps(int count, int save_step);
  int SaveStep();
  float TimeStep(bool* known);
  int SendNetwork(int sub, GENERALCONTAINER* container);
  int OpenMode();

  CProject* m_pProject = nullptr;
  CMapStringToString m_subscripts;
  delvo_extension_fn m_pfnExtension = nullptr;
  BYTE m_bInMessageBox = 0;
  CString m_strLogName;
  int m_nEngineStatus = 7;
  float m_fNoProjectInterval = 1.0f;
  trevik_host m_engineHost;
  std::unique_ptr<CTrevikDll> m_pEngine;
};

// The ten-argument callback handed to outside libraries.
int ScriptCallback(intptr_t type, intptr_t link_name, intptr_t third, intptr_t fourth, intptr_t fifth,
                   intptr_t sixth, intptr_t, intptr_t, intptr_t, intptr_t);
int ScriptRequest(const char16_t* text, int kind, float* value);

// The library's core object (null before the application object exists).
CDelvoBase* DelvoCore();
void SetDelvoCore(CDelvoBase* core);

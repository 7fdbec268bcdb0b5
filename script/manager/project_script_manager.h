#pragma once
// The one script manager of libScriptHost.so: it loads a project's Scripts
// folder, runs call texts in the right language and lists and checks the
// scripts for the property editor.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/dispatch.h"
#include "platform/script_control/script_control.h"
#include "script/automation/app_interface.h"
#include "script/language/function_table.h"
#include "script/script_manager.h"

// One script engine for a language other than the line language: code
// added, automation objects added, procedures listed, statements run. The
// platform's script control stands behind it (`CHostedScriptControl`);
// `SetEngineFactory` puts another in place.
class CScriptControl {
 public:
  struct procedure {
    CString name;
    int arguments = 0;
    bool has_value = false;
  };
  virtual ~CScriptControl() = default;
  // Adds an automation object under `name`, its members also global names.
  // 1 added; 0 with m_error.
  virtual int AddObject(const CString& name, plat_dispatch* object) = 0;
  // 1 added; 0 with m_error.
  virtual int AddCode(const CString& text) = 0;
  virtual void SetTimeout(long) {}
  virtual std::vector<procedure> Procedures() = 0;
  // Runs a call; with `want_value`, `value` receives the call's own value.
  // 1 ran; 0 with m_error.
  virtual int ExecuteStatement(const CString& call, bool want_value, plat_variant* value) = 0;
  virtual CString Language() const = 0;
  plat_script_error m_error;  // the engine's Error object after a failure
  int m_bExecuting = 0;  // calls running on it (a call may call it again)
};
using script_engine_factory = std::function<std::unique_ptr<CScriptControl>(const CString& language)>;

class CProjectScriptManager : public CScriptManager {
 public:
  CProjectScriptManager();
  ~CProjectScriptManager() override;

  int AddScriptFile(CString path, CString language) override;
  void DeleteIdleControls() override;
  void RemoveControl(CString language) override;
  int RunFunction(CString text) override;
  int Init(script_callback_fn callback, HWND window, CString project_path) override;
  int ListFunctions(HWND combo) override;
  int CheckScript(int kind, void* request) override;
  int Reset() override;
  int CreateAutomationObjects() override;
  int ScanScriptFolder() override;

  script_callback_fn GetCallback() const override { return m_callback; }
  HWND GetWindow() const override { return m_hParent; }
  CString GetProjectFolder() const override { return m_strProjectPath; }
  script_command_proc GetCommandProc() const override { return m_commandProc; }

  void SetCommandProc(script_command_proc proc);
  int CallCommandProc(int code, intptr_t sub_code, void* data);
  void SetEngineFactory(script_engine_factory factory) { m_factory = std::move(factory); }
  // Reads a file of the open package (Delvo's Dll_OpenFileFromArchive).
  using package_reader = std::function<bool(const CString& path, std::string& bytes)>;
  void SetPackageReader(package_reader reader) { m_packageReader = std::move(reader); }
  CDelvoScriptFunctionManager& FunctionTable() { return m_table; }
  CAppInterface* Application() { return m_pApplication.get(); }

 private:
  int create_script_control(const CString& language);
  void add_automation_objects(CScriptControl& control);
  int execute(CScriptControl& control, const CString& call, bool want_value, plat_variant* value);
  bool packaged();
  bool scripts_trusted();
  void message(const CString& text);

  CString m_strProjectPath;
  script_callback_fn m_callback = nullptr;
  script_command_proc m_commandProc = nullptr;
  std::vector<std::unique_ptr<CScriptControl>> m_controls;
  std::vector<std::unique_ptr<CScriptControl>> m_retired;
  CStringArray m_languages;
  CDelvoScriptFunctionManager m_table;
  std::unique_ptr<CAppInterface> m_pApplication;
  std::unique_ptr<CAppConstants> m_pConstants;
  HWND m_hParent = nullptr;
  script_engine_factory m_factory;
  // [ScriptFiles] ActivationFunction of a profile's text (empty when none).
  static CString ActivationFunctionOf(const CString& profile);
  package_reader m_packageReader;
  // The project folder whose scripts the user allowed to run (packaged or
  // downloaded projects are asked once).
  CString m_strTrusted;
};

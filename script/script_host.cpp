// libScriptHost.so: its three entries and the script manager, which knows
// no procedure until the scripting language exists (see script_manager.h).
#include "script/script_manager.h"

namespace {

class CProjectScriptManager : public CScriptManager {
 public:
  int Init(script_callback_fn callback, HWND window, const CString& project_folder) override {
    m_callback = callback;
    m_window = window;
    m_folder = project_folder;
    return 1;
  }
  int RunFunction(const CString&) override { return -1; }
  int CallFunction(CStringArray&) override { return -1; }
  int CreateControlForFile(int sub_code, const CString&) override { return sub_code == 0 ? 0 : -1; }
  void ReloadScripts() override {}

  script_callback_fn GetCallback() const override { return m_callback; }
  HWND GetWindow() const override { return m_window; }
  CString GetProjectFolder() const override { return m_folder; }
  script_command_proc GetCommandProc() const override { return m_commandProc; }

  script_command_proc m_commandProc = nullptr;

 private:
  script_callback_fn m_callback = nullptr;
  HWND m_window = nullptr;
  CString m_folder;
};

CProjectScriptManager& manager() {
  static CProjectScriptManager the_manager;
  return the_manager;
}

}  // namespace

CScriptManager* Dll_GetScriptManager() { return &manager(); }

int ScriptHost_Init(script_command_proc command_proc) {
  manager().m_commandProc = command_proc;
  return 1;
}

void ScriptHost_DeInit() {
  CProjectScriptManager& m = manager();
  m.m_commandProc = nullptr;
  m.Init(nullptr, nullptr, CString());
}

// libScriptHost.so: its three entries and the one script manager.
#include <dlfcn.h>

#include "platform/framework/afx.h"
#include "script/manager/project_script_manager.h"

namespace {

// Set once the manager is destroyed (the process is ending): a call that
// comes later finds it so and leaves it alone.
bool manager_gone = false;

struct manager_holder {
  CProjectScriptManager manager;
  ~manager_holder() { manager_gone = true; }
};

CProjectScriptManager& manager() {
  static manager_holder holder;
  return holder.manager;
}

// Delvo's export that opens a file inside the open package: a file object
// the caller deletes, or null.
using open_from_archive_fn = CFile* (*)(const char16_t* name, int convert);

// Binds Delvo back by name: the package reader goes through its export.
void bind_delvo(CProjectScriptManager& m) {
  auto open = reinterpret_cast<open_from_archive_fn>(dlsym(RTLD_DEFAULT, "Dll_OpenFileFromArchive"));
  if (!open) {
    m.SetPackageReader(nullptr);
    return;
  }
  m.SetPackageReader([open](const CString& path, std::string& bytes) {
    // The bytes as stored: the script decoder reads every file alike.
    CFile* file = open(path.GetString(), 0);
    if (!file) return false;
    char buffer[1000];
    UINT n;
    while ((n = file->Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    delete file;
    return true;
  });
}

}  // namespace

CScriptManager* Dll_GetScriptManager() { return manager_gone ? nullptr : &manager(); }

int ScriptHost_Init(script_command_proc command_proc) {
  if (manager_gone) return 0;
  manager().SetCommandProc(command_proc);
  bind_delvo(manager());
  return 1;
}

void ScriptHost_DeInit() {
  if (manager_gone) return;
  CProjectScriptManager& m = manager();
  m.DeleteIdleControls();
  m.SetCommandProc(nullptr);
  m.SetPackageReader(nullptr);
  m.Init(nullptr, nullptr, CString());
}

// The core object: the second level of requests, the engine wrapper's owner
// and the meeting point with outside libraries (see delvo_base.h).
#include "ui/core/delvo_base.h"

#include <algorithm>

#include "engine/foundation/na_value.h"
#include "platform/files/folder_trust.h"
#include "platform/framework/afxwin.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/message_box.h"
#include "platform/win32/shell.h"
#include "platform/win32/window.h"
#include "ui/core/command_proc.h"
#include "ui/core/project.h"
#include "ui/core/user_open.h"

namespace {

// Keeps the pointer to the current core object and implements the parts of the core that do not
// step a run. Requests arrive in DispatchCommand, which answers them itself or hands them to the
// project, the engine, the script manager, the host's extension function or the screens hook, with
// -1 for what has no handler. The engine wrapper is made once and works through m_engineHost,
// whose folders SyncEngineHost copies from the project before the engine is used. Opening a
// project therefore follows a fixed order: read it, pin its folder, copy the folders, open the
// model, set the title.
CDelvoBase* g_core = nullptr;

}  // namespace

CDelvoBase* DelvoCore() { return g_core; }
void SetDelvoCore(CDelvoBase* core) { g_core = core; }

// The hooks capture this object, and the engine wrapper is given a pointer to m_engineHost, so
// neither may be used after the core is gone. The reload hook reads m_pProject and m_pEngine when
// it is called, so it follows a later SetProject or a new engine.
CDelvoBase::CDelvoBase() : m_pProject(CProject::Instance()) {
  m_engineHost.show_message = [this](const std::u16string& text) { ShowMessageBox(text.c_str(), MB_OK); };
  m_engineHost.notify_controls = [](int code) { DelvoCommandProc(116, code, nullptr); };
  m_engineHost.reload_parameters = [this] {
    if (m_pProject && m_pProject->Parameters()) m_pProject->Parameters()->Reload(m_pEngine.get());
  };
  m_engineHost.bind_extension = [this](const std::u16string& name) { BindExternalFunctionCallback(name); };
  // External-link libraries call back through the one callback and are
  // looked for in the open project's model folder.
  CExternalDll_impl::SetCallback(reinterpret_cast<void*>(&ScriptCallback));
  // This source is static and may be asked after this object has gone, so it looks up the current
  // core at each call instead of capturing one. Without a core the folder is empty.
  CExternalDll_impl::SetModelFolderSource([] { return DelvoCore() ? DelvoCore()->GetModelFolder() : CString(); });
}

CDelvoBase::~CDelvoBase() {
  // The engine goes first, while the host record and its hooks are still whole.
  m_pEngine.reset();
  // Another core may have been set since; only the pointer to this one is cleared.
  if (g_core == this) g_core = nullptr;
}

int CDelvoBase::CreateEngineWrapper() {
  if (!m_pEngine) {
    m_pEngine = std::make_unique<CTrevikDll>(&m_engineHost);
    m_pEngine->BeQuiet(1);
  }
  return 1;
}

// Without a project the folders stay as they were last set.
void CDelvoBase::SyncEngineHost() {
  if (!m_pProject) return;
  const CString model = m_pProject->GetModelFolder();
  m_engineHost.model_folder = model.str();
  CString folder;
  m_pProject->GetProjectFolder(folder);
  m_engineHost.project_folder = folder.str();
}

int CDelvoBase::OpenMode() { return m_pProject ? m_pProject->GetOpenMode() : 0; }

int CDelvoBase::GetEngineStatus() {
  // 7 stands for no engine wrapper, and is also the value m_nEngineStatus starts with.
  if (!m_pEngine) return m_nEngineStatus = 7;
  SyncEngineHost();
  int status = m_pEngine->CheckStatus();
  // At status 6 an empty command is sent and the status is read once more. The second answer
  // stands, whatever it is, so this cannot loop.
  if (status == 6) {
    m_pEngine->Command(u"");
    status = m_pEngine->CheckStatus();
  }
  return m_nEngineStatus = status;
}

int CDelvoBase::CallHostCallback(int request, intptr_t second, const void* third) {
  if (!m_pfnExtension) return -1;
  try {
    // The third argument is the address of a 32-bit number; the number itself is passed on, or 0
    // for null. A library that throws gives the same -1 as having none.
    const intptr_t word = third ? intptr_t(*static_cast<const int32_t*>(third)) : 0;
    return m_pfnExtension(request, second, word, 0, 0, 0, 0, 0, 0, 0);
  } catch (...) {
    return -1;
  }
}

void CDelvoBase::BindExternalFunctionCallback(const std::u16string& module_name) {
  // This asks for the status first, so an extension is bound only while the engine answers 0.
  if (module_name.empty() || GetEngineStatus() != 0) return;
  // The engine has loaded the library itself: only a module already there.
  HMODULE module = plat_find_module(plat_utf16_to_utf8(module_name));
  if (!module) return;
  m_pfnExtension = reinterpret_cast<delvo_extension_fn>(plat_get_proc_address(module, "EXTDLL_FUNC"));
  if (!m_pfnExtension) return;
  try {
    // The first call hands the library the address of ScriptCallback, so that it can call back. If
    // it throws here it is unbound again, and later host callbacks answer -1.
    m_pfnExtension(reinterpret_cast<intptr_t>("DELVOPROCADDRESS"), reinterpret_cast<intptr_t>(&ScriptCallback), 0, 0,
                   0, 0, 0, 0, 0, 0);
  } catch (...) {
    m_pfnExtension = nullptr;
  }
}

int CDelvoBase::ShellOpenFile(const char16_t* path) {
  if (!path) return 0;
  auto open = [](const CString& file) {
    // ShellExecute reports success with a value above 32; smaller ones are error codes.
    return reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", file, nullptr, nullptr, SW_SHOWMAXIMIZED)) > 32;
  };
  if (open(path)) return 1;
  CString rest = path;
  // The second try looks under the project folder. One leading backslash is dropped first, so
  // "\notes.txt" is joined as "notes.txt".
  if (!rest.IsEmpty() && rest[0] == u'\\') rest = rest.Mid(1);
  CString folder;
  GetProjectFolder(folder);
  return open(folder + rest) ? 1 : 0;
}

// Every project link gets the value as the float it is (the value is not
// cut to a whole number on the way).
int CDelvoBase::SendValueToExternalLinks(int sub, DELVOVALUE* value) {
  // Only sub-code 0 is served. With no value or no project there is nothing to send, which counts
  // as done.
  if (sub != 0) return -1;
  if (!value || !m_pProject) return 1;
  for (int i = 0; i < m_pProject->GetExternalLinkCount(); ++i) {
    CExternalDll_impl* link = m_pProject->GetExternalLink(i);
    if (!link) continue;
    // A link that throws is passed over, so the links after it still get the value.
    try {
      link->Update(const_cast<char16_t*>(value->strName.GetString()), value->fValue);
    } catch (...) {
    }
  }
  return 1;
}

int CDelvoBase::Close() {
  // An open run is finished while the engine is still there to do it; only then is the engine
  // unloaded and the wrapper dropped. Afterwards the status is 7 until CreateEngineWrapper is
  // called again.
  StopSteppedRun();
  if (m_pEngine) {
    m_pEngine->Unload();
    m_pEngine.reset();
  }
  if (m_pProject) m_pProject->ReleaseExternalLinks();
  return 1;
}

void CDelvoBase::AbandonEngine() {
  if (m_pEngine) m_pEngine->Abandon();
  m_pEngine.reset();
}

CString CDelvoBase::GetModelFolder() { return m_pProject ? m_pProject->GetModelFolder() : CString(); }

int CDelvoBase::GetProjectFolder(CString& out) { return m_pProject ? m_pProject->GetProjectFolder(out) : 0; }

int CDelvoBase::ShowMessageBox(const char16_t* text, UINT style) {
  // While the flag is set, DispatchCommand refuses code 104. It is cleared on the throwing path
  // too, or those queries would stay refused.
  m_bInMessageBox = 1;
  int result = 0;
  try {
    result = AfxMessageBox(text, style);
  } catch (...) {
    m_bInMessageBox = 0;
    throw;
  }
  m_bInMessageBox = 0;
  return result;
}

int CDelvoBase::FinishSimulation() {
  if (!m_pEngine) return -1;
  SyncEngineHost();
  return m_pEngine->FinishSimulation();
}

int CDelvoBase::SendNetwork(int sub, GENERALCONTAINER* container) {
  return DelvoCommandProc(121, sub, container);
}

namespace {

// The value of a variable at a time in a run's series: the last point at or
// before that time. 1 when found.
int run_value_at(CDelvoBase& core, GENERALCONTAINER* request, const CString& run) {
  // The container's fields are reused here: pData points to the variable's name, pList to the time
  // as a float, and nCode carries the address of the float that gets the answer. A missing one
  // gives -1, as against 0 for a value not found.
  if (!request || !request->pData || !request->nCode || !request->pList || !core.GetEngine()) return -1;
  CTrevikData data(-1, run, *static_cast<CString*>(request->pData), u"Time", 0, 0);
  if (core.EngineOperation(2, &data) <= 0) return 0;
  return data.GetValueAtTime(*static_cast<float*>(request->pList), reinterpret_cast<float*>(request->nCode)) == 1 ? 1
                                                                                                                  : 0;
}

}  // namespace

int CDelvoBase::DispatchCommand(int code, intptr_t sub, void* data) {
  if (code < 0 || code > 128 || code == 100) return -1;
  // Without a screens hook these requests answer -1, and several cases below ignore that and
  // answer 1.
  auto screens = [&](int c, intptr_t s, void* d) { return screen_requests ? screen_requests(c, s, d) : -1; };
  switch (code) {
    case 0: return CallHostCallback(1029, sub, data);
    case 1: return screens(1, sub, data);
    case 4: return ShellOpenFile(reinterpret_cast<const char16_t*>(sub));
    case 5: return RunSimulation(int(sub));
    case 6: return sub == 0 || sub == 1 ? 1 : -1;
    case 7: return data ? PreprocessCommand(static_cast<const char16_t*>(data), int(sub)) : -1;
    case 101: return Close();
    case 102:
      // The property editor's combo box, filled with the callable functions.
      if (sub != 1 || !script_manager) return -1;
      return script_manager->ListFunctions(static_cast<HWND>(data));
    case 103:
      if (!m_pProject) return -1;
      return m_pProject->ParameterQuery(int(sub), data);
    case 104:
      if (!m_pProject || m_bInMessageBox) return -1;
      return m_pProject->HandleQuery(int(sub), data);
    case 105: {
      // The selections belong to the project open until now, so they go before the new path is
      // even checked.
      m_subscripts.RemoveAll();
      const auto* path = reinterpret_cast<const char16_t*>(sub);
      if (!path || !m_pProject) return -1;
      // In open mode 1 the path is not checked for an existing file.
      if (m_pProject->GetOpenMode() != 1 && !CheckFileExists(path, 0)) return -1;
      // Asked before the open, but handed to PinOwnFolder only once the project has been read.
      const bool user = DelvoTakeUserOpen(path);
      const int result = m_pProject->OpenProject(path);
      // A project that was not read (a declined conversion among them)
      // opens nothing, and nothing is its own.
      if (result != 1) {
        plat_set_project_folder({});
        return -1;
      }
      m_pProject->PinOwnFolder(user);
      // The engine host must have the new project's folders before the model is opened.
      SyncEngineHost();
      m_pProject->OpenModel();
      DispatchCommand(106, 1, const_cast<char16_t*>(m_pProject->GetTitle().GetString()));
      return result;
    }
    case 106:
      switch (sub) {
        case 1: {
          // Types 2 and 11 also pass the title to the screens; the window text is set for 2, 5,
          // 10, 11 and 12. Type 3, for example, gets neither, yet the answer is still 1.
          const int type = m_engineHost.app_type;
          if (type == 2 || type == 11) screens(106, 1, data);
          if ((type == 2 || type == 5 || type == 10 || type == 11 || type == 12) && data)
            if (HWND main = m_engineHost.main_window) SetWindowTextW(main, static_cast<const char16_t*>(data));
          return 1;
        }
        case 100:
        case 102: return DelvoCommandProc(2, 0, data);
        case 101: return DelvoCommandProc(2, 1, data);
        case 103:
        case 104: screens(106, sub, data); return 1;
        case 105:
          if (!script_manager) return 1;
          return script_manager->RunFunction(data ? CString(static_cast<const char16_t*>(data)) : CString());
        default: return -1;
      }
    case 107: return GetValue(reinterpret_cast<DELVOVALUE*>(sub));
    case 108: {
      // Here sub is the address of the record and data is unused. The last argument 0 keeps
      // SetValueAndLog from telling the screens.
      auto* record = reinterpret_cast<DELVOVALUE*>(sub);
      if (!record) return -1;
      return SetValueAndLog(record->strName, record->fValue, 0);
    }
    case 109: return EngineOperation(int(sub), data);
    case 110: return SendValueToExternalLinks(int(sub), static_cast<DELVOVALUE*>(data));
    case 112: {
      if (!m_pProject) return -1;
      auto* request = static_cast<GENERALCONTAINER*>(data);
      // Names are listed between @ signs, the form GetValue strips again. The joined text is a
      // temporary, which is enough because SendMessage returns only after the box has handled it.
      if (request && request->pData)
        for (INT_PTR i = 0; i < m_pProject->arrStringVarNames.GetSize(); ++i)
          static_cast<CWnd*>(request->pData)
              ->SendMessage(CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>((u"@" + m_pProject->arrStringVarNames[i] + u"@").GetString()));
      return 1;
    }
    case 115: return -1;
    case 116: screens(116, sub, data); return 1;
    case 126: {
      auto* request = static_cast<GENERALCONTAINER*>(data);
      if (!request || !request->pName) return -1;
      return run_value_at(*this, request, *static_cast<CString*>(request->pName));
    }
    case 127: {
      auto* request = static_cast<GENERALCONTAINER*>(data);
      if (!request || !request->pName || !m_pEngine) return -1;
      CStringArray runs;
      GetInfoList(runs, 10, 0);
      const int index = *static_cast<int*>(request->pName);
      // Index -2 means the last run in the list: with three runs it becomes 2. An index outside
      // the list, such as -1 or 3 here, answers 0.
      const INT_PTR at = index == -2 ? runs.GetSize() - 1 : index;
      if (at < 0 || at >= runs.GetSize()) return 0;
      return run_value_at(*this, request, runs[at]);
    }
    case 128: return screens(128, sub, data);
    default: return -1;
  }
}

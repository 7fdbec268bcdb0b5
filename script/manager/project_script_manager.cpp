#include "script/manager/project_script_manager.h"

#include "common/control_records.h"
#include "platform/files/folder_trust.h"
#include "platform/files/paths.h"
#include "platform/script_control/script_stop.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/message_box.h"
#include "script/language/script_check.h"
#include "script/language/script_file.h"
#include "script/language/script_text.h"
#include "script/manager/hosted_script_control.h"

namespace {

const char16_t kCaption[] = u"Delvo";

// The language of a script file by its extension; empty: skipped.
CString language_of(const CString& name) {
  const int dot = name.ReverseFind(u'.');
  if (dot <= 0) return CString();
  const CString ext = name.Mid(dot);
  if (ext.CompareNoCase(u".VBS") == 0 || ext.CompareNoCase(u".VB") == 0) return u"VBScript";
  if (ext.CompareNoCase(u".JS") == 0 || ext.CompareNoCase(u".Java") == 0) return u"JScript";
  if (ext.CompareNoCase(u".qst") == 0) return u"DelvoScript";
  return CString();
}

// A function's value as a truth value: numbers above 0, true, a byte not 0;
// any other kind (a text, nothing) is 0.
int truth_of(const plat_variant& v) {
  switch (v.kind) {
    case plat_variant::i16:
    case plat_variant::i32:
    case plat_variant::f32:
    case plat_variant::f64: return v.number > 0 ? 1 : 0;
    case plat_variant::boolean:
    case plat_variant::byte: return v.number != 0 ? 1 : 0;
    default: return 0;
  }
}

}  // namespace

CProjectScriptManager::CProjectScriptManager() : m_factory(&CHostedScriptControl::Create) {}

CProjectScriptManager::~CProjectScriptManager() {
  DeleteIdleControls();
  m_retired.clear();
  m_controls.clear();
  m_pApplication.reset();
  m_pConstants.reset();
}

void CProjectScriptManager::SetCommandProc(script_command_proc proc) {
  m_commandProc = proc;
  m_table.SetCommandProc(proc);
}

int CProjectScriptManager::CallCommandProc(int code, intptr_t sub_code, void* data) {
  return m_commandProc ? m_commandProc(code, sub_code, data) : -1;
}

void CProjectScriptManager::message(const CString& text) {
  ::MessageBoxW(m_hParent, text, kCaption, MB_OK);
}

bool CProjectScriptManager::packaged() { return CallCommandProc(104, 131, nullptr) == 1; }

// Scripts can delete folders, change files and start programs: those of a
// packaged project, or of one in a folder that is not the user's own (a
// download, a shared or temporary folder), run only when the user says so.
// Nobody to answer means No.
bool CProjectScriptManager::scripts_trusted() {
  if (!m_strTrusted.IsEmpty() && m_strTrusted.CompareNoCase(m_strProjectPath) == 0) return true;
  const std::string folder = plat_native_path(m_strProjectPath.ToUtf8());
  if (!packaged() && !folder.empty() && plat_own_folder_trusted(folder)) return true;
  CString question;
  question.Format(
      u"The project in \"%s\" comes with scripts, which can change and delete files and start programs.\n\n"
      u"Run its scripts?",
      m_strProjectPath.GetString());
  if (::MessageBoxW(m_hParent, question, u"Security Warning", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return false;
  m_strTrusted = m_strProjectPath;
  return true;
}

int CProjectScriptManager::Init(script_callback_fn callback, HWND window, CString project_path) {
  DeleteIdleControls();
  m_hParent = window;
  if (!callback) return 0;
  m_callback = callback;
  CreateAutomationObjects();
  m_table.SetScriptCallback(callback);
  m_table.SetTimeLimit(plat_script_time_limit_ms());
  m_strProjectPath = project_path;
  ScanScriptFolder();
  return 1;
}

int CProjectScriptManager::Reset() {
  DeleteIdleControls();
  CreateAutomationObjects();
  ScanScriptFolder();
  return 1;
}

// An object made once keeps the callback it was first given.
int CProjectScriptManager::CreateAutomationObjects() {
  if (!m_pApplication) m_pApplication = std::make_unique<CAppInterface>(this, m_table, m_callback);
  if (!m_pConstants) m_pConstants = std::make_unique<CAppConstants>();
  return 1;
}

void CProjectScriptManager::add_automation_objects(CScriptControl& control) {
  CreateAutomationObjects();
  // A refusal ends the list: the names after it are not added.
  for (const char16_t* name : {u"Application", u"Delvo", u"Pelm"})
    if (!control.AddObject(name, m_pApplication.get())) return;
  for (const char16_t* name : {u"DelvoConstant", u"PelmConstant", u"ApplicationConstant"})
    if (!control.AddObject(name, m_pConstants.get())) return;
}

// Runs a call on an engine; its count of running calls keeps it alive while
// the call (which may open another project, or call the engine again from
// inside) runs. A failure shows the engine's
// Error object in one box, unless its number is 0.
int CProjectScriptManager::execute(CScriptControl& control, const CString& call, bool want_value, plat_variant* value) {
  ++control.m_bExecuting;
  const int ran = control.ExecuteStatement(call, want_value, value);
  --control.m_bExecuting;
  if (!ran && control.m_error.number != 0) {
    CString shown;
    shown.AppendFormat(u"Error : %s\r\n", control.m_error.source.c_str());
    shown.AppendFormat(u"Error executing : %s\r\n", call.GetString());
    shown.AppendFormat(u"Reason : %s\r\n", control.m_error.description.c_str());
    shown.AppendFormat(u"Text : %s\r\n", control.m_error.text.c_str());
    shown.AppendFormat(u"Line : %d\r\n", control.m_error.line);
    AfxMessageBox(shown, MB_OK);
  }
  return ran;
}

int CProjectScriptManager::ScanScriptFolder() {
  const bool in_package = packaged();
  if (m_strProjectPath.IsEmpty()) return 1;
  CStringArray names;
  CString pattern = u"*.*";
  GENERALCONTAINER listing;
  listing.pList = &names;
  listing.pData = &pattern;
  CallCommandProc(104, 85, &listing);
  if (names.GetSize() == 0 || !scripts_trusted()) return 1;
  CString folder;
  CallCommandProc(104, 20, &folder);
  m_table.SetArchiveReader(in_package ? CDelvoScriptFunctionManager::archive_reader(m_packageReader)
                                      : CDelvoScriptFunctionManager::archive_reader());
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    const CString& name = names[i];
    if (name == u"." || name == u"..") continue;
    const CString language = language_of(name);
    if (language.IsEmpty()) continue;
    CString path;
    if (in_package)
      path = name;
    else
      path.Format(u"%sScripts\\%s", folder.GetString(), name.GetString());
    AddScriptFile(path, language);
  }
  // The activation function: [ScriptFiles] ActivationFunction of the
  // profile at the project path; a project folder keeps it in its Scripts
  // folder's "Scripts.ini", and a package inside itself (a file beside the
  // package on disk is not the package's).
  if (in_package) {
    std::string bytes;
    if (m_packageReader && m_packageReader(u"Scripts.ini", bytes))
      RunFunction(ActivationFunctionOf(DecodeScriptText(bytes)));
    return 1;
  }
  CString profile = m_strProjectPath;
  const std::string native = plat_native_path(profile.ToUtf8());
  if (!native.empty() && plat_is_directory(native)) profile = folder + u"Scripts\\Scripts.ini";
  // Read as the scripts are: a FIFO, a device or a file of gigabytes in its
  // place is refused by name, and the project opens without it.
  std::string bytes;
  CString refusal;
  if (ReadScriptFile(profile, bytes, refusal)) RunFunction(ActivationFunctionOf(DecodeScriptText(bytes)));
  else if (!refusal.IsEmpty()) message(refusal);
  return 1;
}

CString CProjectScriptManager::ActivationFunctionOf(const CString& profile) {
  // As a profile is read: the first key of that name in the section, case
  // ignored, blanks and one pair of quotes around the value dropped, at most
  // 500 characters.
  bool in_section = false;
  for (int at = 0; at < profile.GetLength();) {
    int end = profile.Find(u'\n', at);
    if (end < 0) end = profile.GetLength();
    CString line = profile.Mid(at, end - at);
    at = end + 1;
    line.Trim();
    if (line.GetLength() >= 2 && line[0] == u'[' && line[line.GetLength() - 1] == u']') {
      CString name = line.Mid(1, line.GetLength() - 2);
      name.Trim();
      in_section = name.CompareNoCase(u"ScriptFiles") == 0;
      continue;
    }
    const int equals = line.Find(u'=');
    if (!in_section || equals < 0) continue;
    CString key = line.Left(equals);
    key.Trim();
    if (key.CompareNoCase(u"ActivationFunction") != 0) continue;
    CString value = line.Mid(equals + 1);
    value.Trim();
    // One pair of quotes around the value goes, as a profile reads it.
    const int n = value.GetLength();
    if (n >= 2 && (value[0] == u'"' || value[0] == u'\'') && value[n - 1] == value[0]) value = value.Mid(1, n - 2);
    return value.Left(500);
  }
  return CString();
}

int CProjectScriptManager::AddScriptFile(CString path, CString language) {
  if (language.CompareNoCase(u"DelvoScript") == 0) return m_table.LoadScriptFile(path);
  std::string bytes;
  if (packaged()) {
    if (!m_packageReader || !m_packageReader(path, bytes)) return 0;
  } else {
    CString refusal;
    if (!ReadScriptFile(path, bytes, refusal)) {
      if (!refusal.IsEmpty()) message(refusal);
      return 0;
    }
  }
  const CString text = DecodeScriptText(bytes);
  for (size_t i = 0; i < m_controls.size(); ++i)
    if (m_languages[INT_PTR(i)].CompareNoCase(language) == 0) {
      if (m_controls[i]->AddCode(text)) {
        m_controls[i]->SetTimeout(long(plat_script_time_limit_ms()));
        return 1;
      }
      CString text2;
      text2.Format(u"Error adding script file : %s", path.GetString());
      message(text2);
      return 0;
    }
  if (!create_script_control(language)) return 0;
  if (m_controls.back()->AddCode(text)) {
    m_controls.back()->SetTimeout(long(plat_script_time_limit_ms()));
    return 1;
  }
  message(u"Error adding script file. Please check syntax!");
  return 0;
}

int CProjectScriptManager::create_script_control(const CString& language) {
  std::unique_ptr<CScriptControl> control = m_factory ? m_factory(language) : nullptr;
  if (!control) {
    message(u"Error creating script control!");
    return 0;
  }
  m_controls.push_back(std::move(control));
  m_languages.Add(language);
  add_automation_objects(*m_controls.back());
  return 1;
}

int CProjectScriptManager::RunFunction(CString text) {
  if (text.IsEmpty()) return 0;
  CString language = u"DelvoScript", call = text;
  const int dot = text.Find(u'.');
  if (dot >= 0) {
    language = text.Left(dot);
    call = text.Mid(dot + 1);
  }
  int result = 0;
  if (language.CompareNoCase(u"DelvoScript") == 0) {
    // The call itself is run: nothing is assigned on the way.
    m_table.RunCall(call, 0);
    result = 1;
  } else {
    CScriptControl* control = nullptr;
    for (size_t i = 0; i < m_controls.size(); ++i)
      if (m_languages[INT_PTR(i)].CompareNoCase(language) == 0) control = m_controls[i].get();
    if (!control) {
      message(CString(u"Cannot find language for function:") + text);
    } else {
      const int open = call.Find(u'(');
      CString name = open > 0 ? call.Left(open) : CString();
      name.Trim();
      call.Trim();
      const CScriptControl::procedure* found = nullptr;
      const std::vector<CScriptControl::procedure> procedures = control->Procedures();
      for (const auto& p : procedures)
        if (!found && p.name.CompareNoCase(name) == 0) found = &p;
      if (!found) {
        message(CString(u"Function does not exist: ") + text);
      } else {
        // The call's own value is asked for, never through an assignment
        // to a script variable that might be the script's own.
        // The procedure is found without regard to case; the call names it
        // as the engine spells it, since JScript's own names keep theirs.
        call = found->name + call.Mid(call.Find(u'('));
        plat_variant value;
        const bool has_value = found->has_value;
        const int ran = execute(*control, call, has_value, &value);
        result = has_value ? (ran ? truth_of(value) : 0) : 1;
      }
    }
  }
  if (text.CompareNoCase(u"OnProjectClose()") == 0) DeleteIdleControls();
  return result;
}

int CProjectScriptManager::ListFunctions(HWND combo) {
  int added = 0;
  auto add = [&](const CString& entry) {
    if (combo) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString()));
    ++added;
  };
  for (int i = 0; i < m_table.GetFunctionCount(); ++i) add(u"DelvoScript." + m_table.GetFunctionHeader(i));
  for (const auto& control : m_controls)
    for (const auto& p : control->Procedures()) {
      CString args = u"()";
      if (p.arguments > 0) {
        args = u"(";
        for (int k = 1; k <= p.arguments; ++k) args.AppendFormat(u"arg%d%s", k, k < p.arguments ? u"," : u")");
      }
      add(control->Language() + u"." + p.name + args);
    }
  return added;
}

int CProjectScriptManager::CheckScript(int kind, void* request) {
  if (kind != 0 || !request) return -1;
  auto* req = static_cast<script_check_request*>(request);
  auto* result = reinterpret_cast<script_check_request*>(req->field[1]);
  auto* path = reinterpret_cast<CString*>(req->field[4]);
  if (!path) return -1;
  auto fill = [result](int number, const CString& source, int line, const CString& description) {
    if (!result) return;
    if (auto* n = reinterpret_cast<int*>(result->field[1])) *n = number;
    if (auto* s = reinterpret_cast<CString*>(result->field[2])) *s = source;
    if (auto* l = reinterpret_cast<int*>(result->field[3])) *l = line;
    if (auto* d = reinterpret_cast<CString*>(result->field[4])) *d = description;
  };
  const CString language = language_of(*path);
  if (language.IsEmpty()) {
    fill(0, CString(), 0, u"Language not recognised.");
    return -1;
  }
  auto read = [&](std::string& bytes) {
    CString refusal;
    if (ReadScriptFile(*path, bytes, refusal)) return true;
    if (!refusal.IsEmpty()) fill(0, CString(), 0, refusal);
    return false;
  };
  if (language == u"DelvoScript") {
    // The project's own line language is checked here, line by line.
    std::string bytes;
    if (!read(bytes)) return -1;
    script_check_failure failure;
    if (CheckScriptText(DecodeScriptText(bytes), &failure)) return 1;
    fill(1, failure.source, failure.line, failure.description);
    return -1;
  }
  std::unique_ptr<CScriptControl> control = m_factory ? m_factory(language) : nullptr;
  if (!control) {
    fill(0, CString(), 0, u"Could not create script control.");
    return -1;
  }
  add_automation_objects(*control);
  std::string bytes;
  if (!read(bytes)) return -1;
  if (control->AddCode(DecodeScriptText(bytes))) return 1;
  const plat_script_error& e = control->m_error;
  fill(e.number, CString(e.text), e.line, CString(e.description));
  return -1;
}

void CProjectScriptManager::DeleteIdleControls() {
  for (auto& r : m_retired)
    if (r && !r->m_bExecuting) r.reset();
  for (auto& c : m_controls)
    if (c->m_bExecuting) m_retired.push_back(std::move(c));
  m_controls.clear();
  m_languages.RemoveAll();
  m_table.ResetTable();
  m_table.DeleteRetiredFunctions();
}

void CProjectScriptManager::RemoveControl(CString language) {
  for (size_t i = m_controls.size(); i-- > 0;)
    if (m_controls[i]->Language().CompareNoCase(language) == 0) {
      m_controls.erase(m_controls.begin() + long(i));
      m_languages.RemoveAt(INT_PTR(i));
    }
}

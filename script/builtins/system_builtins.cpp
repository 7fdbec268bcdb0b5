// Built-ins for dialogs, waiting, processes and system information.
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/time/clock.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/shell.h"
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"
#include "script/dialogs/script_dialogs.h"

namespace builtin {

int InputBox(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString prompt = Resolved(c, p, 0), caption = Resolved(c, p, 1), value = Resolved(c, p, 2);
  c.result = ScriptInputBox(nullptr, prompt, caption, value);
  return 1;
}

int FileDialog(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const bool with_folder = SameNoCase(c.name, u"FileOpenDlgDir") || SameNoCase(c.name, u"FileSaveDlgDir");
  const bool open = StartsNoCase(c.name, u"FileOpen");
  const bool bare_name = c.name.Find(u"NoDirName") >= 0;
  c.result.Empty();
  if (with_folder) {
    if (c.fn.CheckArgumentCount(c.name, p, 5)) return 0;
  } else if (p.GetSize() < 4) {
    return 0;
  }
  const CString title = Resolved(c, p, 0), extension = Resolved(c, p, 1), name = Resolved(c, p, 2);
  const CString filter = Resolved(c, p, 3);
  const CString folder = p.GetSize() > 4 ? Resolved(c, p, 4) : ModelFolder(c);
  CString path = ScriptFileDialog(open, title, extension, name, filter, folder);
  if (bare_name) {
    const int slash = ReverseFindUnquoted(path, u'\\');
    if (slash >= 0) path = path.Mid(slash + 1);
  }
  c.result = path;
  return 1;
}

// The program and its parameters go to the shell apart (a program path
// with blanks stays one name), and the shell's trust rule judges the
// program: outside the application's and project's folders it asks.
int CreateProcess(builtin_call& c) {
  const CStringArray p = Split(c.args);
  Resolved(c, p, 0);  // the wait word; the shell cannot wait for what it starts
  const CString program = Resolved(c, p, 1);
  CString parameters;
  const int n = int(p.GetSize());
  if (n >= 3 && n <= 5)
    for (int i = 2; i < n; ++i) parameters += (i > 2 ? u" " : u"") + Resolved(c, p, i);
  const CString folder = Requests(c).ProjectText(20);
  const auto opened = [&](const CString& file) {
    return reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", file, parameters.IsEmpty() ? nullptr : parameters.GetString(),
                                                    folder.IsEmpty() ? nullptr : folder.GetString(), SW_SHOWMAXIMIZED)) > 32;
  };
  if (!opened(program) && !folder.IsEmpty()) {
    CString rest = program;
    if (!rest.IsEmpty() && rest[0] == u'\\') rest = rest.Mid(1);
    opened(folder + rest);
  }
  c.result.Empty();
  return 1;
}

int SystemName(builtin_call& c) {
  char buffer[1024] = {};
  if (SameNoCase(c.name, u"GetComputerName")) {
    c.result = gethostname(buffer, sizeof buffer - 1) == 0 ? CString(buffer) : CString(u"FAILED TO GET COMPUTER NAME");
  } else if (SameNoCase(c.name, u"GetUserName")) {
    passwd entry{}, *found = nullptr;
    std::vector<char> store(4096);
    const bool ok = getpwuid_r(getuid(), &entry, store.data(), store.size(), &found) == 0 && found;
    c.result = ok ? CString(entry.pw_name) : CString(u"FAILED TO GET USER NAME");
  } else {
    const bool ok = getdomainname(buffer, 260) == 0 && buffer[0] && std::string(buffer) != "(none)";
    c.result = ok ? CString(buffer) : CString(u"FAILED TO GET DOMAIN NAME");
  }
  return 1;
}

int ShowPleaseWait(builtin_call& c) {
  CDelvoScriptFunctionManager& table = *c.fn.GetOwner();
  const CString message = Whole(c, true, true);
  if (table.m_nPleaseWaitShown && table.m_pPleaseWait) {
    ScriptPleaseWaitSetText(table.m_pPleaseWait, message);
  } else {
    table.m_pPleaseWait = ScriptPleaseWaitShow(message);
    table.m_nPleaseWaitShown = 1;
  }
  return 1;
}

int HidePleaseWait(builtin_call& c) {
  CDelvoScriptFunctionManager& table = *c.fn.GetOwner();
  if (!table.m_nPleaseWaitShown) return 1;
  delete table.m_pPleaseWait;
  table.m_pPleaseWait = nullptr;
  table.m_nPleaseWaitShown = 0;
  return 1;
}

int Sleep(builtin_call& c) {
  const int ms = ScanInt(Whole(c, true, true)).value_or(0);
  if (ms > 0) ::Sleep(DWORD(ms));
  return 1;
}

}  // namespace builtin

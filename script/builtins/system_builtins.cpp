// Built-ins for dialogs, waiting, processes and system information.
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/time/clock.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/environment.h"
#include "platform/win32/error.h"
#include "platform/win32/process.h"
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
    // Either separator ends the folder: the dialogs here answer with "/".
    const int slash = std::max(ReverseFindUnquoted(path, u'\\'), ReverseFindUnquoted(path, u'/'));
    if (slash >= 0) path = path.Mid(slash + 1);
  }
  c.result = path;
  return 1;
}

// The program and its parameters go apart (a program path with blanks
// stays one name). A program runs without a question from the
// application's, project's and model's folders (or an allowed one) and is
// asked for elsewhere; with the wait word "WAIT" the function waits until
// it ends. A document goes to the shell, which cannot wait.
int CreateProcess(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const bool wait = Resolved(c, p, 0).Trim().CompareNoCase(u"WAIT") == 0;
  const CString program = Resolved(c, p, 1);
  CString parameters;
  const int n = int(p.GetSize());
  if (n >= 3 && n <= 5)
    for (int i = 2; i < n; ++i) parameters += (i > 2 ? u" " : u"") + Resolved(c, p, i);
  const CString folder = Requests(c).ProjectText(20);
  const CString model = Requests(c).ProjectText(16);
  const std::vector<std::u16string> trusted{folder.str(), model.str()};
  CString relative = program;
  if (!relative.IsEmpty() && relative[0] == u'\\') relative = relative.Mid(1);
  c.result.Empty();
  for (const CString& file : {program, folder.IsEmpty() ? CString() : folder + relative}) {
    if (file.IsEmpty()) continue;
    PROCESS_INFORMATION info{};
    if (plat_create_process(file, parameters, folder.IsEmpty() ? nullptr : folder.GetString(), trusted, &info)) {
      // The wait is the script's: its time limit, Esc and the host's stop
      // end it (the program goes on).
      if (wait) c.fn.GetOwner()->WaitFor(info.hProcess);
      CloseHandle(info.hProcess);
      return 1;
    }
    if (GetLastError() == ERROR_ACCESS_DENIED) return 1;  // refused: nothing else is tried
    if (GetLastError() == ERROR_BAD_EXE_FORMAT &&
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", file, parameters.IsEmpty() ? nullptr : parameters.GetString(),
                                                 folder.IsEmpty() ? nullptr : folder.GetString(), SW_SHOWMAXIMIZED)) > 32)
      return 1;
  }
  // Not a file: a web address or a name the shell knows.
  ShellExecuteW(nullptr, u"open", program, parameters.IsEmpty() ? nullptr : parameters.GetString(),
                folder.IsEmpty() ? nullptr : folder.GetString(), SW_SHOWMAXIMIZED);
  return 1;
}

int SystemName(builtin_call& c) {
  char16_t buffer[1024] = {};
  DWORD size = 1024;
  if (SameNoCase(c.name, u"GetComputerName")) {
    c.result = GetComputerNameW(buffer, &size) ? CString(buffer) : CString(u"FAILED TO GET COMPUTER NAME");
  } else if (SameNoCase(c.name, u"GetUserName")) {
    c.result = GetUserNameW(buffer, &size) ? CString(buffer) : CString(u"FAILED TO GET USER NAME");
  } else {
    // The workstation's group: the machine's NIS/YP domain, when it has one.
    char group[261] = {};
    const bool ok = getdomainname(group, 260) == 0 && group[0] && std::string(group) != "(none)";
    c.result = ok ? CString(group) : CString(u"FAILED TO GET DOMAIN NAME");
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
  if (ms > 0) c.fn.GetOwner()->Sleep(uint64_t(ms));
  return 1;
}

}  // namespace builtin

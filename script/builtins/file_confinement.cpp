#include "script/builtins/file_confinement.h"

#include <string>

#include "platform/files/paths.h"
#include "platform/win32/message_box.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

namespace {

// The canonical form of a path that may not exist yet: the deepest folder
// that exists with its links resolved, then the rest as written.
std::string canonical(const CString& path) {
  std::string probe = plat_full_path(path.ToUtf8());
  std::string tail;
  while (!probe.empty()) {
    const std::string real = plat_real_path(probe);
    if (!real.empty()) return real + tail;
    const size_t slash = probe.rfind('/');
    if (slash == std::string::npos || slash == 0) break;
    tail = probe.substr(slash) + tail;
    probe = probe.substr(0, slash);
  }
  return std::string();
}

}  // namespace

bool FileChangeAllowed(builtin_call& c, const CString& path, const char16_t* action) {
  return FileChangeAllowed(*c.fn.GetOwner(), path, action);
}

bool FileChangeAllowed(CDelvoScriptFunctionManager& table, const CString& path, const char16_t* action) {
  const std::string target = canonical(path);
  if (!target.empty()) {
    script_requests requests{table, nullptr};
    for (int query : {20, 16}) {
      const CString folder = requests.ProjectText(query);
      if (folder.IsEmpty()) continue;
      const std::string root = plat_real_path(plat_full_path(folder.ToUtf8()));
      if (!root.empty() && plat_path_inside(target, root)) return true;
    }
  }
  CString question;
  question.Format(u"A script of this project wants to %s \"%s\", outside the project's folders.\n\nAllow it?", action,
                  path.GetString());
  return table.MessageBox(question, u"Script", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace builtin

#include "script/builtins/file_confinement.h"

#include <string>

#include "platform/files/folder_trust.h"
#include "platform/files/paths.h"
#include "platform/win32/message_box.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

bool FileChangeAllowed(builtin_call& c, const CString& path, const char16_t* action) {
  return FileChangeAllowed(*c.fn.GetOwner(), path, action);
}

bool FileChangeAllowed(CDelvoScriptFunctionManager& table, const CString& path, const char16_t* action) {
  const std::string target = plat_real_path_to_be(path.ToUtf8());
  if (!target.empty()) {
    // The project's own folder is the one pinned when it was opened: a
    // folder moved away and a link put in its place leave nothing own.
    const std::vector<std::string> own = plat_project_change_folders();
    // The program's own folders are not asked about: a library put there
    // would load as the system's own.
    if (plat_installation_write(target, plat_installation_folders(), own)) {
      CString refusal;
      refusal.Format(u"A script of this project may not %s \"%s\": it lies in the program's own folders.", action,
                     path.GetString());
      table.MessageBox(refusal, u"Script", MB_OK | MB_ICONSTOP);
      return false;
    }
    for (const std::string& folder : own)
      if (plat_path_inside(target, folder)) return true;
  }
  CString question;
  question.Format(u"A script of this project wants to %s \"%s\", outside the project's folders.\n\nAllow it?", action,
                  path.GetString());
  return table.MessageBox(question, u"Script", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace builtin

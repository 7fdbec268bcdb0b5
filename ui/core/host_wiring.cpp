// Where the host-interface services meet the request protocol, the project
// and the opening of files: CommandProc's file operations, the packages and
// projects a download opens (onto the recent-file list by the route every
// opened file takes) and the project's screen names that network messages
// may open.
#include "common/general_container.h"
#include "ui/core/command_proc.h"
#include "ui/core/file_operation.h"
#include "ui/core/network_messages.h"
#include "ui/core/online_library.h"
#include "ui/core/open_file.h"
#include "ui/core/project.h"
#include "ui/core/user_open.h"

namespace {

bool listed(const CStringArray& names, const CString& name) {
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(name) == 0) return true;
  return false;
}

const bool wired = [] {
  DelvoFileOperation = [](int sub, void* data) { return FileOperation(sub, static_cast<GENERALCONTAINER*>(data)); };
  // A downloaded package joins the recent files as every opened package does.
  DelvoOpenPackageHook = [](const CString& package) { return OpenPackage(package, 1, CString()); };
  // The project of a download the user accepted is the user's own open.
  DelvoOpenProjectHook = [](const CString& project) {
    DelvoUserOpen user(project);
    return Dll_OpenFileImpl(project, 0, 0, 0);
  };
  NetworkScreenActions().is_project_screen = [](const CString& name, bool mini) {
    CProject* project = CProject::Instance();
    return listed(mini ? project->arrMiniScreens : project->arrScreens, name);
  };
  return true;
}();

}  // namespace

// Referenced by the exports so that the wiring is linked wherever they are.
void DelvoWireHostServices() { (void)wired; }

/*
 * Decides whether a file name taken from a screen may be used: full paths are resolved to their
 * real location and tested against the project and model folders, while relative names are judged
 * by their text alone.
 */
#include "ui/controls/project_files.h"

#include <string>

#include "platform/files/paths.h"
#include "ui/controls/string_table.h"

namespace {

// The real path of an existing file or folder; empty when there is none.
std::string RealPath(const CString& path) {
  if (path.IsEmpty()) return std::string();
  const std::string native = plat_native_path(path.ToUtf8());
  return native.empty() ? std::string() : plat_real_path(native);
}

bool InsideProject(const std::string& real) {
  if (real.empty()) return false;
  for (const CString& folder : {ProjectFolder(), ModelFolder()}) {
    const std::string root = RealPath(folder);
    if (!root.empty() && plat_path_inside(real, root)) return true;
  }
  return false;
}

bool IsFullPath(const CString& name) {
  return name.GetLength() >= 1 && (name[0] == u'\\' || name[0] == u'/' || (name.GetLength() >= 2 && name[1] == u':'));
}

// Slashes are unified and the name is wrapped in backslashes, so one search finds ".." as a whole
// step at either end or between: "a/../b" and ".." match, "a..b" does not.
bool HasParentStep(const CString& name) {
  CString n = name;
  n.Replace(u'/', u'\\');
  n = u"\\" + n + u"\\";
  return n.Find(u"\\..\\") >= 0;
}

}  // namespace

BOOL IsConfinedFileName(const CString& name) {
  if (name.IsEmpty()) return FALSE;
  if (!IsFullPath(name)) return HasParentStep(name) ? FALSE : TRUE;
  return InsideProject(RealPath(name)) ? TRUE : FALSE;
}

BOOL IsInsideProjectFolders(const CString& path) { return InsideProject(RealPath(path)) ? TRUE : FALSE; }

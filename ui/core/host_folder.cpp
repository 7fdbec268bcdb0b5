// The host's start folder (see host_folder.h).
#include "ui/core/host_folder.h"

#include "platform/files/paths.h"

namespace {

CString& host_folder() {
  static CString folder;
  return folder;
}

// Empty counts as absolute: DelvoHostPath then returns it unchanged, and path[0] is not read from
// an empty string.
bool is_absolute(const CString& path) {
  if (path.IsEmpty()) return true;
  if (path[0] == u'\\' || path[0] == u'/') return true;
  return path.GetLength() >= 2 && path[1] == u':';
}

}  // namespace

void DelvoRememberHostFolder() { host_folder() = CString::FromUtf8(plat_current_directory()); }

CString DelvoHostFolder() { return host_folder(); }

CString DelvoHostPath(const CString& path) {
  // Until a folder is remembered, relative paths come back unchanged too.
  if (is_absolute(path) || host_folder().IsEmpty()) return path;
  // Addresses and the network library's markers are no paths.
  if (path[0] == u'\u00AB' || (path.GetLength() >= 4 && path.Left(4).CompareNoCase(u"http") == 0)) return path;
  // The stored folder already ends in a slash, so none is added: /work/ and demo.qnp give
  // /work/demo.qnp.
  return host_folder() + path;
}

CString DelvoShownPath(const CString& path) {
  CString shown = path;
  shown.Replace(u'\\', u'/');
  return shown;
}

/*
 * Tells whether a path leads to anything, once through the platform's native path and once through
 * a Windows file search. A miss is silent unless `show_message` is exactly 1.
 */
#include "script/manager/file_checks.h"

#include "platform/files/paths.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"

int CheckFileExists(const CString& path, int show_message) {
  const std::string native = plat_native_path(path.ToUtf8());
  if (!native.empty() && plat_file_exists(native)) return 1;
  if (show_message == 1) {
    CString shown = u"Invalid File : '%1'";
    shown.Replace(u"%1", path);
    AfxMessageBox(shown, MB_OK);
  }
  return 0;
}

int FindFileExists(const char16_t* path, int show_message) {
  if (path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path, &found);
    if (search != INVALID_HANDLE_VALUE) {
      // One match is enough, so the search handle is closed at once and `found` is not read.
      FindClose(search);
      return 1;
    }
  }
  if (show_message == 1) {
    CString shown;
    shown.Format(u"Invalid File - %s", path ? path : u"");
    AfxMessageBox(shown, MB_OK | MB_ICONERROR);
  }
  return 0;
}

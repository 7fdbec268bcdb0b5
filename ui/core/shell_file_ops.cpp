// The shell's file operations (see shell_file_ops.h).
#include "ui/core/shell_file_ops.h"

#include <string>

#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/shell.h"

namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

int run(UINT function, const CString& from, const CString& to, FILEOP_FLAGS flags) {
  if (from.IsEmpty() || from.GetLength() > SHELL_MAX_PATH || to.GetLength() > SHELL_MAX_PATH) return 0;
  std::u16string f(from.GetString()), t(to.GetString());
  // The shell reads each side as a list of names, each ended by a zero, with one more zero closing
  // the list. The pushed zero ends the name and the one behind c_str() closes the list.
  f.push_back(u'\0');
  t.push_back(u'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = function;
  op.pFrom = f.c_str();
  op.pTo = to.IsEmpty() ? nullptr : t.c_str();
  op.fFlags = flags;
  // A zero result alone is not success: when the user cancels part of the work, the shell can
  // still return zero and only the aborted flag tells.
  return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted ? 1 : 0;
}

// The file operations refuse a source that names folders only.
int files_only(UINT function, const CString& from, const CString& to, int quiet) {
  if (ClassifyPath(from) == 1) {
    SetLastError(SHELL_FOLDERS_ONLY);
    return 0;
  }
  return run(function, from, to, quiet ? 0x290 : 0x80);
}

// The current folder is stepped up while it is `folder` or lies inside it,
// so that a folder holding the current folder can go; a current folder
// elsewhere is left where it is.
void step_out_of(const CString& folder) {
  // IsInsideFolder looks for a separator right after the folder's text, so a trailing one must go:
  // with "C:\data\" (8 characters) the current "C:\data" plus "/." has 9, less than the 10 needed,
  // and would count as outside.
  CString target = folder;
  while (target.GetLength() > 1 && is_separator(target[target.GetLength() - 1]))
    target = target.Left(target.GetLength() - 1);
  // For "C:\a\b" with the current folder "C:\a\b\c", the first pass steps to "C:\a\b", the second
  // to "C:\a", and the third finds that outside and returns.
  for (;;) {
    char16_t here[1024] = {};
    const DWORD n = GetCurrentDirectoryW(1024, here);
    if (n == 0 || n >= 1024) return;
    CString current(here);
    while (current.GetLength() > 1 && is_separator(current[current.GetLength() - 1]))
      current = current.Left(current.GetLength() - 1);
    // The same folder, or one inside it (with a separator's room after it).
    if (!IsInsideFolder(target, current + u"/.")) return;
    if (!StepUpCurrentFolder(nullptr)) return;
  }
}

}  // namespace

int ShellCopy(const CString& from, const CString& to, int quiet) { return run(FO_COPY, from, to, quiet ? 0x210 : 0); }
int ShellCopyFiles(const CString& from, const CString& to, int quiet) { return files_only(FO_COPY, from, to, quiet); }
int ShellDeleteFiles(const CString& path, int quiet) { return files_only(FO_DELETE, path, CString(), quiet); }
int ShellRenameFiles(const CString& from, const CString& to, int quiet) {
  return files_only(FO_RENAME, from, to, quiet);
}

int ShellDeleteFolder(const CString& path, int quiet) {
  // The current folder is not put back afterwards, even when the delete fails.
  step_out_of(path);
  return run(FO_DELETE, path, CString(), quiet ? 0x210 : 0);
}

int ShellMoveFolder(const CString& from, const CString& to, int quiet) {
  step_out_of(from);
  return run(FO_MOVE, from, to, quiet ? 0x210 : 0);
}

int ShellRecycleFile(const CString& path) {
  return run(FO_DELETE, path, CString(), FOF_ALLOWUNDO | FOF_NOCONFIRMATION);
}

int ClassifyPath(const CString& pattern) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(pattern.GetString(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int kind = 1;
  do {
    const CString name = data.cFileName;
    // An empty folder searched with a wildcard yields just these two, so it counts as folders
    // only. The continue still runs the loop's condition, which fetches the next entry.
    if (name == u"." || name == u"..") continue;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) kind = 2;
  } while (kind == 1 && FindNextFileW(find, &data));
  FindClose(find);
  return kind;
}

int IsInsideFolder(const CString& folder, const CString& path) {
  // Room for a separator and one more character, which also keeps the index in the last line
  // within the path. "C:\a" holds "C:\a\b" but not "C:\ab\c", whose fifth character is no
  // separator.
  if (path.GetLength() < folder.GetLength() + 2) return 0;
  for (int i = 0; i < folder.GetLength(); ++i) {
    const char16_t a = folder[i], b = path[i];
    if (is_separator(a) && is_separator(b)) continue;
    if (CString(a).CompareNoCase(CString(b)) != 0) return 0;
  }
  return is_separator(path[folder.GetLength()]) ? 1 : 0;
}

char16_t DriveRootLetter(const CString& text) {
  if (text.GetLength() < 2 || text.GetLength() > 3) return 0;
  const char16_t letter = text[0];
  if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')) || text[1] != u':') return 0;
  // A root written "C:/" gives 0; StepUpCurrentFolder strips trailing separators first, so a root
  // reaches this as "C:".
  if (text.GetLength() == 3 && text[2] != u'\\') return 0;
  return letter;
}

int StepUpCurrentFolder(CString* out) {
  char16_t here[1024] = {};
  const DWORD n = GetCurrentDirectoryW(1024, here);
  if (n == 0 || n >= 1024) return 0;
  CString current(here);
  while (current.GetLength() > 1 && is_separator(current[current.GetLength() - 1]))
    current = current.Left(current.GetLength() - 1);
  if (DriveRootLetter(current) || current == u"/" || current.IsEmpty()) return 0;
  // The later separator of either kind starts the last name, so "C:\a/b" is cut to "C:\a", and
  // "C:\work" to "C:", which is refused below.
  const int cut = std::max(current.ReverseFind(u'\\'), current.ReverseFind(u'/'));
  if (cut < 0) return 0;
  const CString up = current.Left(cut);
  // Never up to a drive root (nor the file system's root).
  if (up.IsEmpty() || DriveRootLetter(up)) return 0;
  if (!SetCurrentDirectoryW(up.GetString())) return 0;
  if (out) *out = up;
  return 1;
}

// Built-ins for files, folders and INI files.
#include <cstdio>
#include <vector>

#include "platform/files/paths.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"
#include "platform/win32/profile.h"
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"
#include "script/builtins/file_confinement.h"

namespace builtin {

namespace {

// A bare file name is taken in the model folder. Paths on this system may
// also be written with "/", so a name with either separator is not bare.
CString in_model_folder(builtin_call& c, const CString& path) {
  // "a.ini" gets the model folder in front, while "sub/a.ini" passes through unchanged.
  // ModelFolder already ends with a separator, so none is added.
  return path.Find(u'\\') < 0 && path.Find(u'/') < 0 ? ModelFolder(c) + path : path;
}

}  // namespace

// Gives the script a file number, which is the index of the new entry in the owner's OpenFiles
// list. An unknown mode, a refused change or a failed open gives "-1" instead; the handler answers
// 1 in all these cases, so the script has to test the value.
int OpenFile(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString path = in_model_folder(c, Resolved(c, p, 0));
  CString mode = Resolved(c, p, 1);
  mode.MakeLower();
  c.result = u"-1";
  int code = 0;
  const char* how = nullptr;
  if (mode == u"r" || mode == u"read") {
    code = 1, how = "rb";
  } else if (mode == u"a" || mode == u"append") {
    code = 3, how = "ab";
  } else if (mode == u"w" || mode == u"write") {
    code = 2, how = "wb";
  } else {
    c.fn.GetOwner()->ShowError(u"Unknown file mode when calling OpenFile! Use W, A or R when opening files.");
    return 1;
  }
  // Must come before the open, because "wb" empties an existing file as soon as it is opened. Only
  // reading skips the check.
  if (code != 1 && !FileChangeAllowed(c, path, u"write")) return 1;
  FILE* file = plat_fopen(path.ToUtf8(), how);
  if (!file) return 1;
  auto& files = c.fn.GetOwner()->OpenFiles();
  files.push_back(script_open_file{file, code});
  // The first file opened gets 0, the next 1. Entries are appended and CloseFile leaves its slot
  // in place, so numbers already handed out stay valid.
  c.result = IntText(int(files.size()) - 1);
  return 1;
}

// Failures come in two kinds: a bad number or a closed file leaves the result at "0", while a file
// opened for reading or a failed write throws script_abort.
int WriteLine(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const std::optional<int> number = ScanInt(Resolved(c, p, 0));
  CString text = Resolved(c, p, 1);
  auto& files = c.fn.GetOwner()->OpenFiles();
  c.result = u"0";
  if (!number || *number < 0 || *number >= int(files.size()) || !files[*number].file) return 1;
  // Writing to a file opened for reading is a failure inside the line.
  if (files[*number].mode == 1) throw script_abort();
  text.Trim();
  text += u'\n';
  // Each character goes out as two bytes, low byte first: "A" becomes 41 00 and the newline 0A 00
  // in hex. No byte order mark is added.
  std::vector<unsigned char> bytes;
  for (char16_t ch : text.view()) {
    bytes.push_back(static_cast<unsigned char>(ch & 0xFF));
    bytes.push_back(static_cast<unsigned char>(ch >> 8));
  }
  FILE* f = files[*number].file;
  // Flushing after each line hands the text to the system at once and lets a write error show up
  // here rather than at close.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) throw script_abort();
  c.result = u"1";
  return 1;
}

// The slot is emptied, not erased, since erasing would shift the numbers of later files. The null
// pointer makes WriteLine refuse the number and keeps a second close from calling fclose again;
// that second close still gives "1".
int CloseFile(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const std::optional<int> number = ScanInt(Resolved(c, p, 0));
  auto& files = c.fn.GetOwner()->OpenFiles();
  if (!number || *number < 0 || *number >= int(files.size())) {
    c.result = u"-1";
    return 1;
  }
  script_open_file& f = files[*number];
  if (f.file) std::fclose(f.file);
  f.file = nullptr;
  f.mode = 0;
  c.result = u"1";
  return 1;
}

// One handler serves several names, so c.name selects the sub code. Copy, move, rename and
// FileXCopy need exactly two paths, the others one; any other count leaves "0" and sends no
// request.
int FileOperation(builtin_call& c) {
  static const struct {
    const char16_t* name;
    int sub_code;
  } kOperations[] = {{u"FileDelete", 2}, {u"DelTree", 3},  {u"MKDIR", 8},     {u"createdir", 8}, {u"CreateDirectory", 8},
                     {u"FileCopy", 1},   {u"FileMove", 9}, {u"FileRename", 10}, {u"FileXCopy", 13}};
  c.result = u"0";
  for (const auto& op : kOperations) {
    if (!SameNoCase(c.name, op.name)) continue;
    const bool two = op.sub_code == 1 || op.sub_code == 9 || op.sub_code == 10 || op.sub_code == 13;
    CStringArray p = Split(op.sub_code == 13 ? c.args : Whole(c, true, false));
    if (p.GetSize() != (two ? 2 : 1)) return 1;
    for (INT_PTR i = 0; i < p.GetSize(); ++i) c.fn.ResolveValue(p[i]);
    // Delvo judges the paths it would change, as for every caller.
    script_requests requests{*c.fn.GetOwner(), nullptr};
    // The pieces are already resolved in the running function, so the request goes out without a
    // scope.
    c.result = IntText(requests.FileOperation(op.sub_code, p));
  }
  return 1;
}

// A folder gives "0", as does a path that has no native form.
int FileExists(builtin_call& c) {
  const CString path = Resolved(c, Split(c.args), 0);
  const std::string native = plat_native_path(path.ToUtf8());
  c.result = !native.empty() && plat_file_exists(native) && !plat_is_directory(native) ? u"1" : u"0";
  return 1;
}

int GetProfileString(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString section = Resolved(c, p, 0), key = Resolved(c, p, 1), def = Resolved(c, p, 2);
  CString file = Resolved(c, p, 3);
  if (file.Find(u'\\') < 0 && file.Find(u'/') < 0) {
    CString folder = CString::FromUtf8(plat_current_directory());
    file = folder + file;
  }
  // Holds 249 characters and the terminator; a longer value is cut.
  char16_t buffer[250] = {};
  GetPrivateProfileStringW(section, key, def, buffer, 250, file);
  c.result = buffer;
  return 1;
}

int GetProfileInt(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString section = Resolved(c, p, 0), key = Resolved(c, p, 1);
  // A default that ScanInt cannot read counts as 0.
  const int def = ScanInt(Resolved(c, p, 2)).value_or(0);
  const CString file = in_model_folder(c, Resolved(c, p, 3));
  c.result = IntText(int(GetPrivateProfileIntW(section, key, def, file)));
  return 1;
}

int WriteProfileString(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString section = Resolved(c, p, 0), key = Resolved(c, p, 1), value = Resolved(c, p, 2);
  const CString file = in_model_folder(c, Resolved(c, p, 3));
  // The permission check runs first, so a refused file is never written. Refusal and write failure
  // show the same message.
  if (!FileChangeAllowed(c, file, u"write") || !WritePrivateProfileStringW(section, key, value, file))
    c.fn.GetOwner()->ShowError(u"Error during WritePrivateProfileString.");
  return 1;
}

int ShortPathName(builtin_call& c) {
  const CString path = Resolved(c, Split(c.args), 0);
  char16_t buffer[300] = {};
  const DWORD n = GetShortPathNameW(path, buffer, 300);
  // GetShortPathNameW returns 0 on failure and the needed size when the buffer is too small, so
  // 300 or more means the buffer holds no usable path. Both cases answer 0 with an empty result.
  c.result = n > 0 && n < 300 ? CString(buffer) : CString();
  return c.result.IsEmpty() ? 0 : 1;
}

}  // namespace builtin

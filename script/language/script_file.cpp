#include "script/language/script_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"

bool ReadScriptFile(const CString& path, std::string& bytes, CString& refusal) {
  refusal.Empty();
  bytes.clear();
  const std::string native = plat_native_path(path.ToUtf8());
  uint64_t size = 0;
  if (!native.empty() && plat_read_file(native, bytes, kMaxScriptFileBytes, &size)) return true;
  const int error = native.empty() ? ENOENT : errno;
  if (error == ENOENT) return false;
  // The project joins its folders with "\", which names the same file here:
  // the name is shown with this system's separator alone.
  CString shown = path;
  shown.Replace(u'\\', u'/');
  if (error == EFBIG)
    refusal.Format(u"The script file %s was not read: it holds %llu bytes, more than the %llu a script file may hold.",
                   shown.GetString(), static_cast<unsigned long long>(size),
                   static_cast<unsigned long long>(kMaxScriptFileBytes));
  else if (error == EINVAL || error == EISDIR)
    refusal.Format(u"The script file %s was not read: it is not a regular file.", shown.GetString());
  else
    refusal.Format(u"The script file %s was not read: %s.", shown.GetString(),
                   CString::FromUtf8(std::strerror(error)).GetString());
  return false;
}

/*
 * Reads a script through the shared named-file reader and turns its three outcomes into true or
 * false, keeping a reason for a refusal.
 */
#include "script/language/script_file.h"

#include "platform/files/named_file.h"

bool ReadScriptFile(const CString& path, std::string& bytes, CString& refusal) {
  refusal.Empty();
  std::string why;
  switch (plat_read_named_file(path.ToUtf8(), bytes, kMaxScriptFileBytes, &why, "script file")) {
    case named_read::read: return true;
    case named_read::missing: return false;
    case named_read::refused: refusal = CString::FromUtf8(why); return false;
  }
  return false;
}

#pragma once
// Scripts that write, move or delete files do so inside the project's and
// the model's folders; anywhere else the user is asked first, and nobody to
// answer means No.
#include "script/builtins/builtin_table.h"

namespace builtin {

// True when `path` lies inside the project or model folder, or the user
// allowed the `action` ("write", "delete", ...) on it.
bool FileChangeAllowed(builtin_call& c, const CString& path, const char16_t* action);
// The same for the automation objects, which run outside any function.
bool FileChangeAllowed(CDelvoScriptFunctionManager& table, const CString& path, const char16_t* action);

}  // namespace builtin

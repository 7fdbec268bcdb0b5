#pragma once
// Scripts that write files themselves (OpenFile, profiles) do so inside the
// project's and the model's folders (a package's: the folder it was
// unpacked into, never where the package lies); anywhere else the user is
// asked first, and nobody to answer means No. Copies, moves and deletes go
// to Delvo's file operation, which judges them for every caller.
#include "script/builtins/builtin_table.h"

namespace builtin {

// True when `path` lies inside those folders, or the user
// allowed the `action` ("write", "delete", ...) on it.
bool FileChangeAllowed(builtin_call& c, const CString& path, const char16_t* action);
// The same for the automation objects, which run outside any function.
bool FileChangeAllowed(CDelvoScriptFunctionManager& table, const CString& path, const char16_t* action);

}  // namespace builtin

#pragma once
// Finding, without loading, the file the loader would take for a library
// name with a folder, so that a caller can judge that file (the trust rule
// for native code) and then load exactly it with plat_load_library_file.
#include <string>
#include <string_view>

// The file that plat_load_library would look at first in the folder given
// with `name` ("Folder\Engine.DLL": libEngine.so, else Engine.DLL, matched
// without regard to case); empty when the name has no folder or neither file
// is there.
std::string plat_library_file_in_folder(std::string_view name);

// Why plat_load_library(`name`, `caller_address`) loaded nothing, for a
// program to tell its user: the file it looked for first (libNAME.so in the
// folder given with the name, else in the caller's folder; a path given
// whole names that file) and that it is not there, or the loader's reason
// for a file that is there and would not load.
std::string plat_library_load_failure(std::string_view name, const void* caller_address);

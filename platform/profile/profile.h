#pragma once
// Profile (INI) files with the Windows behaviour the system relies on, in
// UTF-8 (this header; sizes in bytes) and UTF-16 (platform/win32/profile.h:
// GetPrivateProfileStringW and the rest; sizes in characters).
//
// Reading: sections and keys are compared without regard to case; blanks
// around names and values are trimmed; one pair of surrounding double or
// single quotes is removed from a value (GetPrivateProfileString only); lines
// starting with ";" are comments; a line without "=" is no key. The first
// section of a name and the first key of a name count.
//
// Writing keeps every other line of the file (comments, blank lines, spacing,
// line ends) as it is, replaces a key's line in place, adds a new key after
// the last key of its section and a new section at the end; the file is
// written through a temporary file and a rename. Files are read as UTF-16LE
// when they start with its BOM, as UTF-8 when they are valid UTF-8 (with or
// without BOM), else as code page 1252, and written back in the encoding they
// had; new files are UTF-8 without BOM with "\r\n" line ends.
//
// File names go through plat_native_path (so "\", drive letters and case do
// not matter); a bare name without any folder ("delvo.ini") is in the Windows
// folder, as on Windows (plat_special_folder(special_folder::windows)).
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

// `section` null: every section name; `key` null: every key name of the
// section. Each name is NUL-terminated and the list ends with a second NUL;
// a list that does not fit is cut and the result is size - 2. A single value
// that does not fit is cut and the result is size - 1. A missing key gives
// `def` (null: "") without its trailing blanks. Result: characters copied,
// without the final terminator.
DWORD plat_get_private_profile_string(const char* section, const char* key, const char* def,
                                      char* out, DWORD size, const char* file);
// The leading number of the value (decimal, or hexadecimal after "0x", with
// an optional sign); `def` when the key is missing or empty, 0 when the
// value does not start with a number.
UINT plat_get_private_profile_int(const char* section, const char* key, INT def, const char* file);
// Every "key=value" line of the section (comments left out), as a list.
DWORD plat_get_private_profile_section(const char* section, char* out, DWORD size, const char* file);
DWORD plat_get_private_profile_section_names(char* out, DWORD size, const char* file);
// Creates the file and the section as needed; `value` null deletes the key,
// `key` null deletes the section with all its lines. All three null: TRUE.
BOOL plat_write_private_profile_string(const char* section, const char* key, const char* value,
                                       const char* file);
// Replaces the whole section with `data` ("k=v\0k2=v2\0\0"); null deletes it.
BOOL plat_write_private_profile_section(const char* section, const char* data, const char* file);

// C++ conveniences with the same rules.
std::string plat_profile_string(std::string_view file, std::string_view section, std::string_view key,
                                std::string_view def = {});
std::vector<std::string> plat_profile_section_names(std::string_view file);
std::vector<std::string> plat_profile_key_names(std::string_view file, std::string_view section);
bool plat_profile_write(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value);
// The native path a profile name stands for (empty when it cannot be resolved).
std::string plat_profile_path(std::string_view file, bool for_write = false);

#pragma once
// Windows special folders mapped under one root folder. The environment
// variable DELVO_PLATFORM_ROOT moves the root (tests point it at a temporary
// folder); without it the root is $HOME (else /tmp).
//
//   local_appdata    root/.local/share/
//   roaming_appdata  root/.config/
//   common_files     root/.local/share/Common Files/
//   windows          root/.local/share/Windows/
//   temp             root/tmp/ when DELVO_PLATFORM_ROOT is set, else $TMPDIR or /tmp/
//
// The variables are read at every call, so a changed root moves every folder.
#include <optional>
#include <string>
#include <string_view>

enum class special_folder { local_appdata, roaming_appdata, common_files, temp, windows };

// Native path with a trailing "/"; the folder is created when missing (the
// folders created get mode 0700).
std::string plat_special_folder(special_folder which);
// The root, with a trailing "/".
std::string plat_platform_root();
// Environment lookup that also answers the Windows variables that Linux lacks
// (LOCALAPPDATA, APPDATA, TEMP, TMP, windir, SystemRoot, CommonProgramFiles)
// from the special folders, as native paths without a trailing "/" (as
// Windows gives them). The real environment wins when it has a value. Names
// are matched exactly first, then without regard to (ASCII) case, as Windows
// does. Empty optional when the variable has no value (an empty value counts
// as none, as on Windows).
std::optional<std::string> plat_getenv(std::string_view name);

#pragma once
// Reading a script file from disk, for every script language: the project's
// Scripts folder (its Scripts.ini too), a line-language "#include" and a
// syntax check all read through here.
#include <cstdint>
#include <string>

#include "platform/files/named_file.h"
#include "platform/framework/afx.h"

// A script file is text someone typed: anything larger is not a script,
// and reading it whole (then twice its size decoded) could take gigabytes.
// The cap of every text a project names (platform/files/named_file.h).
inline constexpr uint64_t kMaxScriptFileBytes = PLAT_TEXT_FILE_CAP;

// Reads the script file at `path` into `bytes` through the one reader of a
// project's files: a regular file of at most kMaxScriptFileBytes only (a
// FIFO would never start, a device never end).
// False when it is not read; `refusal` then names the file and says why,
// except for a file that is not there, which callers pass over as they
// always did (it stays empty).
bool ReadScriptFile(const CString& path, std::string& bytes, CString& refusal);

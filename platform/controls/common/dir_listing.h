#pragma once
// The listing behind LB_DIR, CB_DIR and DlgDirList: the entries of a folder
// that match a pattern, in the form the lists show them: files by name,
// folders as "[name]" (with "[..]" below the root) when DDL_DIRECTORY is
// asked, in the order a sorted list would hold them. Patterns follow
// Windows wildcard rules ("*.*" also matches names without a dot), against
// the layer's current folder when relative.
#include <string>
#include <vector>

#include "platform/files/wildcard.h"
#include "platform/win32/types.h"

// False when the pattern's folder does not exist (LB_ERR for the callers).
bool plat_dir_listing(const char16_t* pattern, UINT attributes, std::vector<std::u16string>* entries);

#pragma once
// Reading one file of the mounted package into memory: the project file, its
// lists, scripts, screens and pictures. A package's directory only claims
// what an entry inflates to; the reader believes no claim. The bytes that
// actually come out are counted as they come: reading stops at the size the
// directory declares (a stream that inflates past it is cut there, the
// claim being all the survey of the package judged) and gives up past the
// cap, so an entry never costs more memory than the cap whatever it holds.
#include <cstdint>
#include <string>

#include "platform/framework/afx.h"

enum class package_entry_read { read, missing, too_large };

// The entry `name` (a search-path name; "\\" taken for "/") into `bytes`, at
// most `cap` bytes (0: the package limits' bound on one entry). When it is
// too large `refusal` (when given) names the entry and the cap.
package_entry_read ReadPackageEntry(const CString& name, std::string& bytes, uint64_t cap = 0,
                                    CString* refusal = nullptr);

// The refusal of an entry that inflates to more than `cap` bytes.
CString PackageEntryRefusal(const CString& package, const CString& entry, uint64_t cap);

/*
 * Reads one entry of the mounted package into a string in bounded steps, and words the refusal
 * when it is too big. The size the directory declares decides where reading stops, while the cap
 * decides whether the result is kept or thrown away.
 */
#include "ui/core/package_entry.h"

#include <algorithm>

#include "ui/core/open_file.h"
#include "ui/core/physfs_layer.h"

package_entry_read ReadPackageEntry(const CString& name, std::string& bytes, uint64_t cap, CString* refusal) {
  bytes.clear();
  if (cap == 0) cap = PackageLimits().entry_bytes;
  CString inside = name;
  inside.Replace(u"\\", u"/");
  PHYSFS_File* in = UCODE_PHYSFS_openRead(inside.GetString());
  if (!in) return package_entry_read::missing;
  const int64_t declared = UCODE_PHYSFS_fileLength(in);
  // A size the directory does not give bounds nothing: the cap alone does.
  const uint64_t stop = declared >= 0 ? uint64_t(declared) : UINT64_MAX;
  char piece[1 << 16];
  bool too_large = false;
  while (bytes.size() < stop) {
    // An entry declared as 100000 bytes is asked for as 65536 and then 34464, never past the
    // declared size.
    const uint64_t want = std::min<uint64_t>(sizeof piece, stop - bytes.size());
    const int64_t got = UCODE_PHYSFS_read(in, piece, 1, uint32_t(want));
    if (got <= 0) break;
    // Tested before appending, so the string never holds more than the cap.
    if (bytes.size() + uint64_t(got) > cap) {
      too_large = true;
      break;
    }
    bytes.append(piece, size_t(got));
  }
  UCODE_PHYSFS_close(in);
  if (!too_large) return package_entry_read::read;
  bytes.clear();
  bytes.shrink_to_fit();
  if (refusal) *refusal = PackageEntryRefusal(CString(), inside, cap);
  return package_entry_read::too_large;
}

CString PackageEntryRefusal(const CString& package, const CString& entry, uint64_t cap) {
  CString text;
  // Rounds up to whole units of 1048576 bytes: a cap of one byte over 64 of them is reported as
  // 65.
  const unsigned long long mib = (cap + (1 << 20) - 1) >> 20;
  if (package.IsEmpty())
    text.Format(u"The package's file %s was not read: it unpacks to more than %llu MB, the most one of a package's "
                u"files may hold.",
                entry.GetString(), mib);
  else
    text.Format(u"The package %s cannot be opened: its file %s unpacks to more than %llu MB, the most one of a "
                u"package's files may hold.",
                package.GetString(), entry.GetString(), mib);
  return text;
}

/*
 * Reads and writes counted groups of values so that a reader can step over the ones it has no
 * field for. Loading a group fills the known fields first and hands the remainder to the skipping
 * functions, which leaves the archive at the next count. Seven counts are present in either
 * layout, even when groups are empty, because the loading loops read exactly seven.
 */
#include "common/archive_values.h"

#include "common/typed_groups.h"

int SkipArchiveValues(CArchive& ar, int first, int count, int kind) {
  if (ar.IsStoring() || first >= count) return -1;
  // The kinds by their numbers in these records; others hold no values.
  static const GroupKind kinds[] = {GroupKind::String, GroupKind::Int,    GroupKind::Flag,  GroupKind::Float,
                                    GroupKind::Double, GroupKind::Value32, GroupKind::Bytes, GroupKind::Int};
  // With first 3 and count 5, two values are dropped. A kind outside 0 to 7 reads nothing and
  // still gives 1.
  if (kind >= 0 && kind < 8) SkipGroupValues(ar, static_cast<DWORD>(count - first), kinds[kind]);
  return 1;
}

int SkipReservedValues(CArchive& ar, int first, int count, int kind) { return SkipArchiveValues(ar, first, count, kind); }

void SerializeReservedLists(CArchive& ar) {
  for (int kind = 0; kind < 7; ++kind) {
    if (ar.IsStoring()) {
      ar << 0;
    } else {
      int count = 0;
      ar >> count;
      // A count larger than the data ends in the archive's end-of-file
      // exception from the first value that is not there.
      if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
      SkipReservedValues(ar, 0, count, kind);
    }
  }
}

namespace {

template <class T>
void store(CArchive& ar, const std::vector<T*>& fields) {
  ar << static_cast<int>(fields.size());
  for (T* f : fields) ar << *f;
}

// Returns how many values it took. With three fields, a count of 5 reads three and leaves two for
// the caller to skip; a count of 2 fills two and the third keeps its value.
template <class T>
int load(CArchive& ar, const std::vector<T*>& fields, int count) {
  int known = 0;
  for (; known < count && known < static_cast<int>(fields.size()); ++known) ar >> *fields[static_cast<size_t>(known)];
  return known;
}

}  // namespace

void SerializeTypedGroups(CArchive& ar, const typed_group_fields& f) {
  if (ar.IsStoring()) {
    store(ar, f.strings);
    store(ar, f.integers);
    store(ar, f.flags);
    store(ar, f.floats);
    // Kinds 4 to 6 have no fields here, but their zero counts must still be written.
    ar << 0 << 0 << 0;
    return;
  }
  for (int kind = 0; kind < 7; ++kind) {
    int count = 0;
    ar >> count;
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    int known = 0;
    switch (kind) {
      case 0: known = load(ar, f.strings, count); break;
      case 1: known = load(ar, f.integers, count); break;
      case 2: known = load(ar, f.flags, count); break;
      case 3: known = load(ar, f.floats, count); break;
      default: break;
    }
    if (known < count) SkipReservedValues(ar, known, count, kind);
  }
}

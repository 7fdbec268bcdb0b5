#include "common/archive_values.h"

int SkipArchiveValues(CArchive& ar, int first, int count, int kind) {
  if (ar.IsStoring() || first >= count) return -1;
  for (int i = first; i < count; ++i) {
    switch (kind) {
      case 0: {
        CString s;
        ar >> s;
        break;
      }
      case 1:
      case 2:
      case 5:
      case 7: {
        int v;
        ar >> v;
        break;
      }
      case 3: {
        float v;
        ar >> v;
        break;
      }
      case 4: {
        double v;
        ar >> v;
        break;
      }
      case 6: {
        int n;
        ar >> n;
        // The block's length comes from the file: check it before reading.
        if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        ar.CheckRemaining(static_cast<ULONGLONG>(n));
        std::vector<BYTE> bytes(static_cast<size_t>(n));
        if (n) ar.Read(bytes.data(), static_cast<UINT>(n));
        break;
      }
      default:
        return 1;
    }
  }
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

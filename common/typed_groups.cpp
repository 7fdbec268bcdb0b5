/*
 * Reads past stored values the program has no field for, leaving the archive at the start of
 * whatever follows the group. The count is read first, then the values are consumed one by one
 * according to their kind.
 */
#include "common/typed_groups.h"

#include <vector>

DWORD ReadGroupCount(CArchive& ar) {
  int count = 0;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  return static_cast<DWORD>(count);
}

void SkipGroupValues(CArchive& ar, DWORD count, GroupKind kind) {
  switch (kind) {
    case GroupKind::Double:
      ar.CheckRemaining(count, 8);
      for (DWORD i = 0; i < count; ++i) {
        double v;
        ar >> v;
      }
      return;
    case GroupKind::String:
      // A string takes at least its length byte.
      ar.CheckRemaining(count, 1);
      for (DWORD i = 0; i < count; ++i) {
        CString s;
        ar >> s;
      }
      return;
    case GroupKind::Bytes:
      ar.CheckRemaining(count, 4);
      for (DWORD i = 0; i < count; ++i) {
        int n = 0;
        ar >> n;
        if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        // Checked before the vector is sized, so a damaged length cannot cause a huge allocation.
        ar.CheckRemaining(static_cast<ULONGLONG>(n));
        std::vector<BYTE> bytes(static_cast<size_t>(n));
        if (n) ar.Read(bytes.data(), static_cast<UINT>(n));
      }
      return;
    // Int, Flag, Float, Value32 and Colour all take four bytes each.
    default:
      ar.CheckRemaining(count, 4);
      for (DWORD i = 0; i < count; ++i) {
        DWORD v;
        ar >> v;
      }
      return;
  }
}

void SerializeEmptyGroup(CArchive& ar, GroupKind kind) {
  if (ar.IsStoring()) {
    ar << 0;
    return;
  }
  SkipGroupValues(ar, ReadGroupCount(ar), kind);
}

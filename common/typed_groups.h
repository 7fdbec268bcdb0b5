#pragma once
// Typed groups: the stored form of the fields that records gained over the
// builds. A group is a 32-bit count and that many values of one kind. A
// writer writes the fields it knows; a reader takes as many of them as the
// group holds, leaves the rest at their defaults and reads and drops values
// it does not know, so that files of later builds still load.
#include <cstdint>
#include <type_traits>

#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_string.h"

// The kinds, in the order the records write them: integers, flags, floats,
// doubles, 32-bit values, byte blocks (a 32-bit length, then the bytes),
// colours and strings.
enum class GroupKind { Int, Flag, Float, Double, Value32, Bytes, Colour, String };

// Reads the count of a group; a negative one is a damaged file.
DWORD ReadGroupCount(CArchive& ar);
// Reads and drops `count` values of `kind`, each checked against the bytes
// left before anything is read.
void SkipGroupValues(CArchive& ar, DWORD count, GroupKind kind);
// A group with no fields of ours: a zero count, or a count whose values are
// read and dropped.
void SerializeEmptyGroup(CArchive& ar, GroupKind kind);
// Several empty groups in a row.
template <class... K>
void SerializeEmptyGroups(CArchive& ar, K... kinds) {
  (SerializeEmptyGroup(ar, kinds), ...);
}

// A group of the fields given, in order: 32-bit integers (ints, flags,
// colours, 32-bit values), floats, doubles or strings, all of one type.
template <class... T>
void SerializeGroup(CArchive& ar, GroupKind kind, T&... fields) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(sizeof...(T));
    (void(ar << fields), ...);
    return;
  }
  const DWORD count = ReadGroupCount(ar);
  DWORD i = 0;
  (void(i++ < count ? (ar >> fields, 0) : 0), ...);
  if (count > sizeof...(T)) SkipGroupValues(ar, count - static_cast<DWORD>(sizeof...(T)), kind);
}

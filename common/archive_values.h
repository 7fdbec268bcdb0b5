#pragma once
// Values at the end of stored records that a reader may not know: the
// typed groups and reserved lists of the newer control, graph and table
// records. Each group is a 32-bit count and that many values of one kind;
// a reader takes the values it knows and reads past the rest, so older and
// newer writers read each other's records. Compiled into every library
// that stores those records (the property editor too).
#include <vector>

#include "platform/framework/afx.h"

// Reads and drops `count - first` values of `kind` (0 string, 1 2 5 7 int,
// 3 float, 4 double, 6 a counted byte block). -1 on a storing archive or
// when first is not below count, else 1.
int SkipArchiveValues(CArchive& ar, int first, int count, int kind);
int SkipReservedValues(CArchive& ar, int first, int count, int kind);
// The seven reserved lists that end many records: writes seven zero
// counts, or reads seven counts with their values.
void SerializeReservedLists(CArchive& ar);

// The seven typed groups: for kinds 0 to 6 in turn (strings, integers,
// flags, floats, doubles, integers, counted byte blocks) a count and that
// many values. A record names the fields it keeps in each of the first
// four groups.
struct typed_group_fields {
  std::vector<CString*> strings;  // group 0
  std::vector<int*> integers;     // group 1
  std::vector<int*> flags;        // group 2
  std::vector<float*> floats;     // group 3
};

// Storing writes the four groups with their fields and three empty ones;
// loading fills the fields present, in order, and leaves the others.
void SerializeTypedGroups(CArchive& ar, const typed_group_fields& fields);

#pragma once
// The seven typed groups that end the newer control records: for kinds 0
// to 6 in turn (strings, integers, flags, floats, doubles, integers,
// counted byte blocks) a count and that many values. A record keeps its
// later fields there; a reader takes the values it knows of each group and
// skips the rest, so older and newer writers read each other's records.
#include <vector>

#include "platform/framework/afx.h"

struct typed_group_fields {
  std::vector<CString*> strings;  // group 0
  std::vector<int*> integers;     // group 1
  std::vector<int*> flags;        // group 2
  std::vector<float*> floats;     // group 3
};

// Storing writes the four groups with their fields and three empty ones;
// loading fills the fields present, in order, and leaves the others.
void SerializeTypedGroups(CArchive& ar, const typed_group_fields& fields);

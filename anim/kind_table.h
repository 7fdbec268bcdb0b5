#pragma once
// The animation kinds by name: the one table the plug-in lists and creates
// from, in the order the main library shows them.
#include "common/anim_base.h"

struct anim_kind {
  const char16_t* name;
  CAnimBase* (*make)();
};

// The kinds, in listing order.
const anim_kind* AnimKinds(int* count);
// A new object of the first kind whose name equals `name` (ignoring case),
// with the kind's defaults; null for none.
CAnimBase* CreateAnimationByName(const char16_t* name);
// Appends every kind's name to `names`; the number of kinds.
int ListAnimationNames(CStringArray* names);

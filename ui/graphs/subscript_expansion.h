#pragma once
// Every combination of the elements of a variable's subscripts, for the
// graphs that draw one series per combination.
#include "common/control_records.h"

// Fills `request.arrItems` with "[e1,e2,...]" for every combination of the
// elements of `request.arrSubscripts`, the first subscript varying slowest.
// A subscript written with a trailing "!" stands for every element of its
// range (attribute 9), any other is asked with `attribute`; one the engine
// does not answer is its own only element. With no subscripts the list is
// left alone. 1.
int ExpandSubscriptCombinations(CTrevikVarAttrib& request, int attribute);

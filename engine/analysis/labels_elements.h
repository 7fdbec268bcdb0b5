#pragma once
// The element lists of variables as the analysis tools show them: every
// element name of one variable, and the labels of the bar-type tools, which
// split a reference into the fixed text around its varying subscripts and
// one label per combination of those.
#include <cstdint>

#include "engine/foundation/model_db.h"

// Modes of variable_element_names.
constexpr int ELEMENTS_PROPER = 0;     // only the members that are elements
constexpr int ELEMENTS_ALL = 1;        // every member of a range
constexpr int ELEMENTS_EXPANDED = 2;   // a position naming one element lists its family too

// The element names of `variable` ("x[a1,b2]", the last subscript varying
// fastest; the display name alone without subscripts) into `names_out`, a
// new scratch array of scratch texts. A subscript the workbench variable has
// a choice for (element or sub-range of the same family) lists that choice
// only; each choice stands in once. The number of names; 0 when a range
// yields no member and no value slot of the variable names one.
int variable_element_names(model_db model, int32_t variable, char*** names_out, int mode);

// The bar labels of `reference` (a reference text, or null for the
// workbench variable, both in the current model). The subscripts that vary
// (a range: its elements) from the first to the last varying position form
// the labels, one per combination, the last position fastest, followed by
// one label naming the varying ranges; `prefix_out` receives the name, "["
// and the elements before them each with a comma, `suffix_out` the elements
// after them each after a comma, then "]". With exactly one varying
// position `range_out` (may be null) receives its range and `numbers_out`
// (may be null) the 1-based positions of its elements in their family; else
// 0 and null. Texts and arrays are in scratch memory. The number of
// combinations; 0 after a recovering report: 2124 unknown variable, 2125 a
// subscript missing or unknown, 2126 a subscript that is neither range nor
// element, 2127 a range without elements. 0 and no report without a
// workbench variable.
int subscript_label_lists(const char* reference, char** prefix_out, char** suffix_out, char*** labels_out,
                          int32_t* range_out, int32_t** numbers_out);

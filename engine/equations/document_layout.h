#pragma once
// The two settings of the current document that the equation renderers
// follow as they write into it (the document itself is the analysis tools'
// engine/analysis/document_output.h).
#include <cstdint>

// The current document's line width, which print_wrapped also follows.
extern int32_t document_line_width;
// Whitespace mode of docprintf: 0 keeps text as written; 1 drops blanks,
// tabs and newlines that do not stand between two letters or digits; 2
// collapses every run of them to one blank. The macro and comment renderers
// switch it off while they write.
extern int32_t document_join_mode;

#pragma once
// The one check of a number pattern that comes from a file or a user before
// it is handed to printf: it must hold exactly one floating conversion and
// nothing else that printf would read an argument for. The engine and the
// framework (CString::FormatNumber) both use it.
//
// Accepted: any text, "%%" for a percent sign, and exactly one conversion
// "%" [flags "-+ #0"] [width, at most 3 digits] ["." precision, at most 3
// digits] ["l"] and one of "e E f F g G". Refused: "*" widths, "L", "n", any
// other conversion, a second conversion, a "%" at the end.

struct number_pattern_parts {
  int start;  // offset of the conversion's "%"
  int end;    // offset just after its conversion letter
};

// True when `pattern` is a valid number pattern; `parts` (may be null) gets
// where its conversion is.
bool number_pattern_valid(const char* pattern, number_pattern_parts* parts);

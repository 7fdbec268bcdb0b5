#pragma once
// Parsed references to variables as users write them: a name, optionally with
// subscripts in brackets ("stock[region, product]"). A name is a quoted name
// ("..." with \" for a quote inside), a name between "#" marks, or a name
// character class run (a name-start character, then name characters; trailing
// blanks dropped). Blanks may stand between tokens.
#include <cstdint>

constexpr int VAR_REF_MAX_SUBSCRIPTS = 8;

struct var_reference {
  char* name;  // "" for a bare list
  char* subscripts[VAR_REF_MAX_SUBSCRIPTS];
  int32_t subscript_count;
  // The character that followed the last token (the name, or the last
  // subscript: normally "]"), as it was before any terminator was written.
  char delimiter;
  bool incomplete;    // a missing "]", a second "[", a bad subscript or a ninth one
  bool text_follows;  // something other than the end follows the reference
  // Where parsing stopped: the first non-blank character after the reference.
  // A terminator may have been written there; `delimiter` keeps what it was.
  char* end;
};

// Parses the reference at the start of `text` into `record` (a scratch record
// when null). Unless `keep_text`, the name and subscripts are terminated in
// place inside `text`; with it they are copies in scratch memory and `text` is
// not changed. A quoted name that holds only name characters loses its quotes;
// other quoted names and "#" names keep their marks. With
// `allow_bare_lists`, a reference may start with "[" and a "," after a name
// makes a list with an empty name. Null for an empty text or one that does not
// start with a name.
var_reference* parse_variable_reference(char* text, var_reference* record, bool keep_text, bool allow_bare_lists);

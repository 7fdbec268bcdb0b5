#pragma once
// How the names of model symbols are shown: capitalised by kind, with or
// without their quotes, with underscores for blanks, with their units; and
// how a name is quoted so that it reads back as the same name.
#include <cstdint>

#include "engine/foundation/model_db.h"

// Display settings (defined with the engine's settings table).
// Non-zero: names are capitalised by the kind of their symbol.
extern int32_t display_capitalize_by_kind;
// 1: blanks in names are shown as underscores.
extern int32_t display_underscore_names;

// Non-zero while names must appear in their stored (quoted) form: the
// renderer sets it around marked names. It overrides the quote mode.
extern int32_t display_name_quoting;
// While set (the renderer's marked-name mode), an index given to
// variable_display_name names an entry of the renderer's own name table,
// which this function answers (null for an unknown entry).
extern const char* (*display_marked_name)(int32_t entry);

// Writes a units entry for labels; null (the default) shows no units.
extern const char* (*label_units_text)(model_db model, uint32_t units);

// Quote modes.
constexpr int NAME_QUOTES_KEEP = 0;
constexpr int NAME_QUOTES_REMOVE = 1;        // drop the quotes of a quoted name
constexpr int NAME_QUOTES_REMOVE_MARKS = 2;  // and also runs of "#" and "#" marks

// The display form of `name` for a symbol of `kind` (-1: leave the case
// alone), optionally inside "<" and ">". The text is in scratch memory.
char* decorate_variable_name(const char* name, int kind, bool angle_brackets, int quote_mode);
// The display name of variable `index`; "error" (after a yes/no question
// whether to go on showing such reports) for 0 or an index beyond the block.
// In scratch memory.
const char* variable_display_name(model_db model, int32_t index, int quote_mode);
// Set for the rest of the engine's life once the user answers No to that question.
extern bool varformat_reports_off;

// Mode bits of variable_label_with_text.
constexpr int LABEL_PREFIX_FOR_NAME = 1;  // the prefix text stands in place of the name
constexpr int LABEL_NO_PARENTHESES = 2;   // units follow after a blank, not in " (...)"
// The display name (or the prefix) followed by the variable's units
// (" (units)"); the display name alone while it has none. In scratch memory.
const char* variable_label_with_text(model_db model, const char* prefix, int32_t index, int mode);

// The text as a name that reads back as itself: plain names and names in "#"
// marks as they are, quoted names whose inside is plain without their quotes,
// anything else quoted with backslashes where needed. Null for an empty text.
// `reserve` > 0 leaves that many bytes free after the result, < 0 before it
// (the result pointer then has -reserve writable bytes before it). In
// scratch memory. With `allow_subscripts` a bracketed list of plain names
// may follow a plain name.
char* scan_variable_name(const char* text, int reserve, bool allow_subscripts);

// ---- the fixed names and the kind table ----
constexpr const char* NAME_TIME = "Time";
constexpr const char* NAME_TIME_STEP = "TIME STEP";
constexpr const char* NAME_SAVEPER = "SAVEPER";
constexpr const char* NAME_INITIAL_TIME = "INITIAL TIME";
constexpr const char* NAME_FINAL_TIME = "FINAL TIME";
constexpr const char* NAME_NOISE_SEED = "NOISE SEED";
constexpr const char* TIME_COMMENT = "Internally defined simulation time.";
// Messages holding the default comments of the control variables.
constexpr int MSG_COMMENT_TIME_STEP = 2328;
constexpr int MSG_COMMENT_SAVEPER = 2329;
constexpr int MSG_COMMENT_INITIAL_TIME = 2330;
constexpr int MSG_COMMENT_FINAL_TIME = 2331;
constexpr int MSG_KIND_ALL = 2332;

// The lines that open and close the sketch section of a model's text.
constexpr const char* SKETCH_MARKER_OPEN = "\\\\\\---/// Sketch information - do not modify anything except names";
constexpr const char* SKETCH_MARKER_CLOSE = "///---\\\\\\";

// The nine bytes that open the text section of a binary model (then CR LF).
constexpr unsigned char TEXT_SECTION_MARKER[9] = {0x3A, 0x4C, 0x7F, 0x3C, 0x25, 0x5E, 0x45, 0x21, 0x40};

struct kind_table_row {
  int32_t kind;      // -1 all kinds, -2 orphans
  const char* name;  // for -1 the text of message 2332
};
constexpr int KIND_TABLE_ROWS = 14;
// The 14 rows, in their display order.
const kind_table_row* kind_table();
// The display name of a kind ("" for a kind without a row).
const char* kind_display_name(int32_t kind);

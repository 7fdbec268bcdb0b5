#pragma once
// Subscript ranges: the range table (model word 16) with one record per range,
// the families of the elements, and the expansion of range definitions.
//
// A range record, at a word index of the range table (an append block whose
// first item is a one-byte marker at word 5, set to 1 once a record exists):
//   word 0  family head: the range that heads the family the range belongs to
//   word 1  element count n
//   word 2  mapping count m
//   then n element symbols in order, then m mapped range symbols.
// A range's word 6 holds the word index of its record. An element's word 6
// holds the record of its family and its word 9 its position in that family.
// The table is stored with the model, so every index read from it is checked
// against the table before use.
#include <cstdint>
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

constexpr uint32_t RANGE_RECORD_HEAD_WORDS = 3;
constexpr uint32_t RANGE_TABLE_MARKER_WORD = 5;
constexpr uint32_t EMPTY_RANGE_RECORD_WORDS = 4;

// Flags of range symbols (16-bit flags at byte 56).
constexpr uint16_t RANGE_HAS_RECORD = 0x0004;
constexpr uint16_t RANGE_REPORTED = 0x0008;
constexpr uint16_t RANGE_EXPANDING = 0x0010;

// A checked copy of one range record.
struct range_record {
  uint32_t at = 0;            // word index in the range table
  int32_t family_head = 0;
  std::vector<int32_t> elements;
  std::vector<int32_t> mapped;
};

bool is_subscript_range(model_db model, int32_t symbol);
bool is_subscript_element(model_db model, int32_t symbol);

// The record at word `at` of the range table; false when the table has none
// that fits there.
bool read_range_record(model_db model, uint32_t at, range_record* out);
// The record of a range (its word 6), or of an element's family.
bool symbol_range_record(model_db model, int32_t symbol, range_record* out);
// Element count of a range (-1 when it has no sound record).
int32_t range_element_count(model_db model, int32_t range);
// Element `position` of a range, 0 when there is none.
int32_t range_element_at(model_db model, int32_t range, int32_t position);
// The range that heads the family of a range or an element; 0 when none.
int32_t family_head_of(model_db model, int32_t symbol);
// Position of an element in its family; -1 for anything else.
int32_t element_position(model_db model, int32_t element);

// The first equation of a variable as a checked span and its root (past
// pass-through nodes); null when it has none or the record is not sound.
const expr_node* variable_definition(model_db model, int32_t variable, expr_span* span);

// Counts (out null) or lists (out given) the elements that the element list
// starting at `element_list` names, expanding the ranges named in it. With
// `common_family` given it receives the record of the family that every
// element already belongs to, or 0. `count_so_far` is added to the result.
// Messages 488, 489 and 490 are reported while counting only.
int32_t expand_range_definition(model_db model, int32_t range, const expr_span& span, const expr_node* element_list,
                                uint32_t* common_family, int32_t count_so_far, std::vector<int32_t>* out);

// Forgets the numbered ranges read so far (each build starts afresh).
void clear_numbered_range_cache();

// Rebuilds the range table and the element families from the range
// definitions of the model, then checks the mappings. Returns the number of
// ranges that got a record.
int32_t build_subscript_ranges(model_db model);
// Gives `range` a record of its own family over `elements`, which become
// its elements in that order (ranges made from data rather than from a
// definition). The record's word index.
uint32_t add_plain_range_record(model_db model, int32_t range, const std::vector<int32_t>& elements);
// Forgets the element names read from spreadsheets (each pass reads anew).
void forget_sheet_elements();

// Checks the mappings of every range that has some (run by
// build_subscript_ranges; callable on its own after a build).
void check_range_mappings(model_db model);

// Logs the equations of a variable after a message. The compile pass sets it
// to its equation logger; when unset nothing is logged.
extern void (*subscript_log_equations)(model_db model, int32_t variable);
void log_subscript_equations(model_db model, int32_t variable);

// The display name used in messages ("?" for 0).
const char* subscript_symbol_name(model_db model, int32_t symbol);

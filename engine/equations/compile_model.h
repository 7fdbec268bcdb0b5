#pragma once
// The compile pass: turns a model whose equations are expression trees into a
// runnable model (kinds, range table, checks, uses table, value slots, value
// vector, slot kinds, lookup records, text store, constants and lookups,
// time bases). Every problem is a numbered message; the pass never stops at
// the first one, but once an error (level 5) was reported the allocating
// steps are skipped. Success is the model's compiled byte.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

// Variable flags of the pass (16-bit flags at byte 56).
constexpr uint16_t CF_MIXED_ELEMENTS = 0x0002;  // elements by different equations or left undefined
constexpr uint16_t CF_RANGE_RECORD = 0x0004;
constexpr uint16_t CF_RANGE_REPORTED = 0x0008;
constexpr uint16_t CF_EXPANDING = 0x0010;
constexpr uint16_t CF_CLASSIFIED = 0x0020;
constexpr uint16_t CF_CHANGED = 0x0040;
constexpr uint16_t CF_ORDER_MARK_80 = 0x0080;
constexpr uint16_t CF_USED_BY_CHANGED = 0x0100;
constexpr uint16_t CF_NO_USERS_EXPECTED = 0x0200;
constexpr uint16_t CF_RANGE_REDEFINED = 0x0400;
constexpr uint16_t CF_ORDER_FLAGGED = 0x8000;

// Bits of the model flags byte (model_compile_fields::flags).
constexpr uint8_t MF_ORDER_FLAGGED_FIRST = 0x02;
constexpr uint8_t MF_KEEP_4 = 0x04;
constexpr uint8_t MF_SPREADSHEET_DATA = 0x08;
constexpr uint8_t MF_KEEP_16 = 0x10;

// Kinds that exist only while the pass runs.
constexpr uint8_t KIND_DATA_SHEET = 6;
constexpr uint8_t KIND_11 = 11;
constexpr uint8_t KIND_ASSIGN_ONCE = 12;

// The whole pass. A nonzero `allocate` runs the allocating steps; `interactive`
// lets the spreadsheet readers ask for a workbook and, when zero, lets a failed
// pass leave compile state 2 for models whose flags have bit 2 or 4.
void compile_model(model_db model, int allocate, int interactive);

// The pass for a model read from a file that was stored compiled: the
// records, kinds, slots, range and uses tables, descriptors and slot kinds
// the stored pass derived are taken as they are; what no file keeps (the
// state, text and range slot counts, the range heads, the text slots) is
// derived from them, and the allocating steps run as in the whole pass
// (constants, lookups, text store and time bases from the equations). The
// checking steps are not repeated: the stored pass passed them. 0, with the
// model untouched, when the model does not hold all of that (every chain
// sound, compiled byte and state 1, nothing the analysing steps would
// change); the caller then runs the whole pass.
//
// What the pass finds by walking the stored equations, kept beside a model
// file's bytes (model_file_proof.h) so that a load of the same bytes in the
// same engine build need not walk them again: the walk over every chain
// passed, and the slot counts it derived; and the values the constants'
// equations gave, when reading them read nothing from outside the bytes
// and said nothing.
struct stored_pass_facts {
  int32_t special_slots = 0;
  uint32_t text_slots = 0;
  int32_t range_slots = 0;
  bool sampled_levels = false;
  bool constants_kept = false;
  std::vector<uint32_t> constants;  // slot, value bits: the slots the constants changed
  bool operator==(const stored_pass_facts&) const = default;
};
// Whether the last model taken as stored had its constants' values from
// the facts kept of its bytes.
extern bool constants_from_proof;
// `known`: the facts of these very bytes, taken instead of the walk and the
// counts. `found`: filled with the facts when the pass took the model.
int compile_stored_model(model_db model, const stored_pass_facts* known = nullptr,
                         stored_pass_facts* found = nullptr);

// The model being compiled (0 outside the pass).
model_db compiling_model();

// Start and increment of every Time Base; run again before each run.
void setup_time_bases(model_db model);

// A variable's equations, or one equation, written to the error log.
void log_variable_equations(model_db model, int32_t variable);
void log_equation(model_db model, uint32_t record);

// Whether ":IGNORE:" and A FUNCTION OF equations are tolerated (partial runs).
extern int32_t partial_run_tolerance;

// ---- the steps, callable on their own after the earlier ones ----
void classify_variables(model_db model);
void check_left_sides(model_db model);
// Returns whether an A FUNCTION OF equation was met.
bool check_right_sides(model_db model);
void describe_function_of_variables(model_db model);
void build_uses_table(model_db model);
void assign_value_slots(model_db model);
// The counts of assign_value_slots that no file keeps (state, text and range
// slots, sampled levels), from the kinds and slots a stored pass left.
void count_stored_slots(model_db model);
// The counts as count_stored_slots left them, and set from kept facts.
stored_pass_facts stored_slot_counts(model_db model);
void set_stored_slot_counts(model_db model, const stored_pass_facts& facts);
// Whether every users word of the model names an entry inside its uses table.
bool stored_uses_fit(model_db model);
// The uses table a stored pass left, as build_uses_table leaves it: without
// the lookups' user nodes (build_lookup_tables links them anew), and its
// notes on used and unused variables given again.
void take_stored_uses(model_db model);
// The two above in a walk over the variables that a caller makes anyway: a
// stored_uses_walk made before it, stored_uses_visit for each variable the
// walk meets (in list order), then take_walked_stored_uses, which gives the
// notes of the variables the walk found to need one and the table, as
// take_stored_uses does, when the walk found the table fit.
struct stored_uses_walk {
  explicit stored_uses_walk(model_db model);
  const uint32_t* table = nullptr;  // the uses table's words (null: none)
  bool fit = true;
  uint32_t end = 0;               // past the last entry named
  std::vector<int32_t> noted;     // may need a note, in list order
};
void take_walked_stored_uses(model_db model, const stored_uses_walk& walk);
// The control variables (Time and the run's settings), which are never
// noted as unused, and the kinds whose use is noted at all.
inline bool uses_control_variable(int32_t v) {
  return v == special_vars.time || v == special_vars.initial_time || v == special_vars.final_time ||
         v == special_vars.time_step || v == special_vars.saveper;
}
inline bool uses_noted_kind(uint8_t kind) {
  return !(kind == KIND_UNIT_NAME || kind == 136 || kind == KIND_GROUP || kind == 140);
}
// Inline: the walk meets every variable of the model.
inline void stored_uses_visit(stored_uses_walk& walk, int32_t v, const uint32_t* record) {
  if (!walk.table) return;
  const uint32_t at = record[VR_USERS];
  const uint32_t used = walk.table[HBLOCK_USED_WORD];
  if (at && (at < HBLOCK_HEADER_WORDS || at >= used || uint64_t{at} + 1 + walk.table[at] > used)) {
    walk.fit = false;
    return;
  }
  const uint32_t users = at ? walk.table[at] : 0;
  if (at && at + 1 + users > walk.end) walk.end = at + 1 + users;
  // As take_stored_uses' notes ask, but for the error count, which is read
  // when the notes are given.
  const uint8_t kind = record_kind(record);
  if (!uses_noted_kind(kind)) return;
  const bool expected_none = (record_flags(record) & CF_NO_USERS_EXPECTED) != 0;
  if (users > 0 ? expected_none : !expected_none && !uses_control_variable(v)) walk.noted.push_back(v);
}
void store_text_constants(model_db model);
void assign_element_kinds(model_db model);

// The right side `operand` checked against operator code `op`.
void check_equation_kind(model_db model, const expr_span& span, uint16_t op, const expr_node* operand);

// The element count of a variable's descriptor (1 for scalars).
uint32_t variable_element_count(model_db model, int32_t variable);

// The users of a variable as the uses table holds them (empty when none).
std::vector<int32_t> variable_users(model_db model, int32_t variable);

// Mask descriptors of the ":EXCEPT:" lists of a left side under `descriptor`
// (empty without lists), and whether any of them names flat element `flat`.
std::vector<uint32_t> equation_except_masks(model_db model, const expr_span& span, const expr_node* left,
                                            uint32_t descriptor);
bool element_in_except_list(model_db model, const std::vector<uint32_t>& masks, uint32_t flat);

// ---- constants, data and lookups from equations ----
// Fills constants. With `values_flag` the target is the model's value vector
// (kinds 23 and 24); without it `target` (kind 23, spreadsheet constants only).
void load_constant_values(model_db model, float* target, uint32_t target_slots, int values_flag, int ask_flag);
// Whether load_constant_values reads the equations of a variable of `kind`
// and `flags`.
inline bool constant_values_selected(uint8_t kind, uint16_t flags, int values_flag) {
  if (kind == KIND_CONSTANT || (values_flag && kind == KIND_CONSTANT_EQ)) return true;
  return (flags & CF_MIXED_ELEMENTS) &&
         (kind == KIND_AUXILIARY || kind == KIND_DATA || kind == KIND_INITIAL || kind == KIND_LEVEL);
}
// The same for the variables `selected`, which a walk over the variable list
// found as load_constant_values' own walk would (in list order, each a named
// record that constant_values_selected accepts), with nothing changed since.
void load_listed_constant_values(model_db model, const std::vector<int32_t>& selected, float* target,
                                 uint32_t target_slots, int values_flag, int ask_flag);
void build_lookup_tables(model_db model, int ask_flag);
// A data series read for one element of a data variable: its value slot,
// the times and the values (NA where a cell held none), and the
// interpolation mode (0 interpolate, 1 hold backward, 2 look forward, 3 raw).
struct data_series_record {
  int32_t slot = 0;
  std::vector<float> times;
  std::vector<float> values;
  uint8_t mode = 0;
  uint8_t source = 0;
};
// Mode 0 data series of Data variables (without `out` only the left sides
// are checked), modes 1 and 2 lookups filled from data. 0 after a failed read
// (message 515), else 1.
int load_data_function_values(model_db model, int mode, int no_ask, std::vector<data_series_record>* out = nullptr);
void sort_lookup_points(float* x, float* y, int32_t n);
void sort_with_companions(float* keys, int32_t n, float* const* companions, int32_t companion_count);

// ---- services of later parts, reached through hooks ----
// The ordering sweeps at the end of a sound pass; unset, nothing is ordered.
extern void (*compile_ordering_hook)(model_db model);
// Spreadsheet reading of constants: rows x columns values into `values` (row
// major); `name` names the variable in messages. 1 done, 0 failed. Unset,
// every read fails.
extern int (*spreadsheet_constants_hook)(model_db model, const expr_span& span, const expr_node* call,
                                         const char* name, int32_t rows, int32_t columns, std::vector<float>* values,
                                         int no_ask);
// A data request of the spreadsheet data reader: `series_count` series
// asked for, named `name` in messages; the reader sets the times (or x
// values), the values (series after series, `points` each) and `points`.
struct spreadsheet_data_request {
  std::string name;
  int32_t series_count = 1;
  int32_t points = 0;
  std::vector<float> times;
  std::vector<float> values;
};
// Reads a data call (code 148) or a lookup call (161). 1 done, 0 failed.
extern int (*spreadsheet_data_hook)(model_db model, const expr_span& span, const expr_node* call,
                                    spreadsheet_data_request* request, int lookup, int no_prompt);
// The element names of a range read from a spreadsheet (code 163): their
// symbols, inserted in the model. Their number; 0 on failure.
extern int32_t (*spreadsheet_elements_hook)(model_db model, const expr_span& span, const expr_node* call,
                                            std::vector<int32_t>* out);
// The data source current when a value or lookup slot was filled, one byte
// per slot; null when nobody keeps the map. `data_source_now` gives the
// number of the source being read.
extern std::vector<uint8_t>* data_source_map;
extern std::vector<uint8_t>* lookup_source_map;
extern int (*data_source_now)();
// Closes the spreadsheet links that external data opened.
extern void (*close_spreadsheet_links_hook)(int all);

#pragma once
// Units values and their arithmetic: the working form of a variable's units
// (canonical unit-name ids over and under the line), the equality test the
// units check is built on, product, quotient, square root and whole powers,
// and the set-up of the checker for one model (synonym groups, the
// dimensionless group, the time unit, strict mode).
//
// Values live in the checker's scratch list until units_release_values;
// operations never free them. One shared value means dimensionless and is
// also the wildcard: numbers and variables whose units are left open give
// this very value, and outside strict mode it matches any units.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

struct units_value {
  std::vector<uint32_t> numerator;
  std::vector<uint32_t> denominator;
};

// Where units problems of this module are reported (the message number and
// its one text argument, or null): the engine's reporter until the units
// check installs its own printer, which counts them.
extern void (*units_report)(int level, int number, const char* argument);

// The shared dimensionless value (the wildcard) and the time unit.
const units_value* units_dimensionless();
const units_value* units_time_unit();
// Strict mode: the wildcard rule is off.
extern bool units_strict;
// The canonical id of the dimensionless synonym group (0: none).
extern uint32_t units_dimensionless_id;

// A new empty value in the scratch list.
units_value* units_new_value();
// Frees every value made since the last release.
void units_release_values();
// The most values (and their bytes, ids included) alive at once since these
// were last set to 0: the check's scratch use.
extern size_t units_scratch_high_water;
extern size_t units_scratch_high_water_bytes;

// Removes the dimensionless id, sorts both lists and cancels ids present in
// both (once per pairing). In place; returns `value`.
units_value* units_normalise(units_value* value);
// The equality test: `b` when equal, null when not; with `wild` outside
// strict mode the wildcard matches anything (giving the other side).
const units_value* units_match(const units_value* a, const units_value* b, bool wild);
// Equal by content (normalised copies compared), without the wildcard rule.
bool units_equal(const units_value* a, const units_value* b);
const units_value* units_multiply(const units_value* a, const units_value* b);
const units_value* units_divide(const units_value* a, const units_value* b);
// Null when the units are not a perfect square.
const units_value* units_sqrt(const units_value* a);
// Powers 0.5 and 1 to 9; null after message 1761 (no whole square root) or
// 1762 (another exponent).
const units_value* units_power(const units_value* a, double exponent);

// The units of a variable (canonical ids): the wildcard for a subscript
// element or range without units; null for any other variable without
// units, and for an entry that names an index past the symbol table or a
// symbol that is no unit name (reported once per entry with 1700).
const units_value* variable_units(int32_t variable, model_db model);
// Sets the checker up for `model`: synonym links of the unit names from the
// model's synonym groups (else the built-in dimensionless group), the time
// unit from TIME STEP, strict mode from bit value 8 of the model's flags
// when `honour_options` is set.
void init_units_check(model_db model, int honour_options);

// The stored entry as written ("1/(Person*Year)"); "" for entry 0.
const char* units_text(model_db model, uint32_t entry);
// A value as the units check shows it ("Dimensionless/(Person*Year)").
std::string units_value_text(model_db model, const units_value* value);

// Synonym groups: a comma-separated list of names to the stored list form
// ("-" + name + zero byte per name, a final zero byte) and back. With no
// buffer, the size to reserve.
size_t synonyms_to_list(const char* text, char* buffer);
std::string synonyms_to_text(const char* list, const char** after);

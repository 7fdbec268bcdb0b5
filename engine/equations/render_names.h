#pragma once
// Names as text: element names of subscripted values, the owners of value,
// lookup and text slots, units entries, units expressions of macros, and the
// marked-name mode in which indices name entries of a caller's name table.
#include <cstdint>
#include <string>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

// Size of the element-name buffer; a longer name is cut at a character
// boundary so the buffer always holds a whole, terminated UTF-8 text.
constexpr size_t ELEMENT_NAME_BUFFER_BYTES = 512;

// The variable's display name followed, for a subscripted variable, by the
// names of element `element`'s subscripts in square brackets ("x[a2,b3]").
// The text lives in one engine-wide buffer that the next call overwrites.
// A position beyond a family shows as "?".
const char* element_name(model_db model, int32_t variable, int32_t element);

// The element name of the variable that owns a slot: of the value vector
// (kinds 1 to 25), of the lookup slots (kind 26) or of the text slots (kind
// 27). The owner is the first variable in list order whose slot span holds
// the slot; message 558's text when none does.
const char* value_offset_name(model_db model, int32_t slot);
const char* lookup_offset_name(model_db model, int32_t slot);
const char* text_offset_name(model_db model, int32_t slot);

// A units entry of the units store as written: numerator names joined by
// "*" ("1" without any), then "/" and the denominator names ("(a*b)" for two
// or more). "" for entry 0 or an entry outside the store.
std::string units_entry_text(model_db model, uint32_t units);
// The same through the output routine.
void print_units(model_db model, uint32_t units);

// A units expression tree (macro equations): parentheses (2), "-" "*" "/"
// (36, 37, 39), names (149) and marked names (156). Another code reports
// "%d macronot" at level 10.
void print_units_expression(model_db model, const expr_span& span, const expr_node* node);

// The marked-name mode: while a scope lives, an index that the display-name
// routine is given names entry `index` of `names` (null, shown as "error",
// for an index outside them). Scopes nest.
class render_marked_names {
 public:
  render_marked_names(const char* const* names, int32_t count);
  ~render_marked_names();
  render_marked_names(const render_marked_names&) = delete;
  render_marked_names& operator=(const render_marked_names&) = delete;

 private:
  const char* const* saved_names_;
  int32_t saved_count_;
  const char* (*saved_routine_)(int32_t);
};

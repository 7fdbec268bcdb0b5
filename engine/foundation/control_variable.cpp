// Making one control variable of group ".Control" (see control_variables.h).
#include <string>

#include "engine/foundation/control_variables.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"

namespace {

// Makes or remakes one control variable in a model. The group and the variable are found or
// inserted in the symbol table, then the equation is stored twice, as an expression tree and as a
// token string. Units, comment and unit tokens go into the model's stores, and the variable's
// record, which holds only their indexes, is filled last.
constexpr int MSG_CONTROL_GROUP = 1904;

// Unit names live in the same symbol table as variables, told apart by a leading "-": "Month" is
// looked up as "-Month". Gives 0 when the symbol can be neither found nor inserted.
int32_t unit_symbol(model_db model, const char* unit) {
  std::string name = std::string("-") + unit;
  int32_t symbol = symtab_lookup(model, name.c_str());
  if (symbol == 0) symbol = symtab_insert(model, name.c_str());
  if (symbol) var_kind_of(model, symbol) = KIND_UNIT_NAME;
  return symbol;
}

// A units entry of one unit name: a word left 0, the numerator and
// denominator counts (16 bits each), then the unit symbol.
bool single_unit_entry(model_db model, uint32_t index, int32_t unit) {
  // Index 0 stands for no units entry.
  if (index == 0) return false;
  const uint32_t* at = hblock_words(model_word_of(model, MDB_UNITS)) + index;
  // Both 16-bit counts are compared as one word, so 1 means one count of 1 in the low half and 0
  // in the high half.
  return at[1] == 1 && at[2] == static_cast<uint32_t>(unit);
}

// The units entry the control variables share: the one a control variable
// already has, else a new one.
uint32_t shared_units(model_db model, int32_t group, int32_t unit) {
  for (const control_variable_def& def : CONTROL_VARIABLES) {
    const int32_t v = symtab_lookup(model, def.name);
    if (v == 0) continue;
    const uint32_t* record = var_record(model, v);
    // The group must match too, so a variable of the same name in another group does not lend its
    // units.
    if (record[VR_GROUP] == static_cast<uint32_t>(group) && single_unit_entry(model, record[VR_UNITS], unit))
      return record[VR_UNITS];
  }
  handle_block store = model_word_of(model, MDB_UNITS);
  const uint32_t index = cblock_alloc_item(store, 12, true, 0);
  uint32_t* at = hblock_words(store) + index;
  at[0] = 0;
  at[1] = 1;
  at[2] = static_cast<uint32_t>(unit);
  return index;
}

// "NAME = number", or "NAME = OTHER" when the value is NA and a reference
// is given: the equation record and its token string, linked to the
// variable.
void add_equation(model_db model, int32_t variable, float value, int32_t reference) {
  // SAVEPER with NA and the index of TIME STEP becomes an auxiliary equation; FINAL TIME with 100
  // becomes a constant. NA without a reference also takes the constant branch and stores NA as the
  // number.
  const bool is_reference = is_na(value) && reference != 0;
  std::string tokens;
  token_add_index(&tokens, NC_REFERENCE, variable);
  token_add_code(&tokens, NC_BLANK);
  token_add_code(&tokens, NC_AUXILIARY_ROOT);
  token_add_code(&tokens, NC_BLANK);
  expr_build build;
  const int32_t root = expr_add_node(&build, is_reference ? NC_AUXILIARY_ROOT : NC_CONSTANT_ROOT, 0);
  expr_set_child(&build, root, expr_add_symbol(&build, NC_REFERENCE, variable));
  int32_t right;
  if (is_reference) {
    right = expr_add_symbol(&build, NC_REFERENCE, reference);
    token_add_index(&tokens, NC_REFERENCE, reference);
  } else {
    right = expr_add_number(&build, value);
    token_add_number(&tokens, value);
  }
  // The left side hangs below the root as its child, while the right side is linked as the root's
  // sibling.
  expr_set_sibling(&build, root, right);
  const uint32_t record = expr_store(model, &build, token_store(model, tokens));
  expr_link_to_variable(model, variable, record);
  var_kind_of(model, variable) = is_reference ? KIND_AUXILIARY : KIND_CONSTANT;
}

}  // namespace

int32_t add_control_variable(const char* name, const char* units, const char* comment, float value,
                             int32_t reference, int clear, model_db model) {
  if (!model || !name) return 0;
  int32_t group = symtab_lookup(model, CONTROL_GROUP_NAME);
  if (group == 0) group = symtab_insert(model, CONTROL_GROUP_NAME);
  if (group == 0) return 0;
  handle_block comments = model_word_of(model, MDB_COMMENTS);
  // A symbol that is already a group keeps the comment it has.
  if (var_kind_of(model, group) != KIND_GROUP) {
    var_kind_of(model, group) = KIND_GROUP;
    var_record(model, group)[VR_COMMENT] = cblock_add_string(comments, message_text(MSG_CONTROL_GROUP), 0);
  }
  int32_t v = symtab_lookup(model, name);
  if (v == 0) v = symtab_insert(model, name);
  if (v == 0) return 0;
  add_equation(model, v, value, reference);
  const int32_t unit = unit_symbol(model, units && *units ? units : CONTROL_UNITS);
  std::string units_text;
  token_add_index(&units_text, NC_UNIT_NAME, unit);
  const uint32_t units_entry = shared_units(model, group, unit);
  const uint32_t comment_item = cblock_add_string(comments, comment ? comment : "", 0);
  const uint32_t units_tokens = token_store(model, units_text);
  // The record is fetched after the last call that adds to the model's stores, so the pointer is
  // not held across any of them.
  uint32_t* record = var_record(model, v);
  record[VR_GROUP] = static_cast<uint32_t>(group);
  record[VR_COMMENT] = comment_item;
  record[VR_UNITS] = units_entry;
  record[VR_TOKENS] = units_tokens;
  if (clear) record[VR_COMMENT + 1] = 0;
  return v;
}

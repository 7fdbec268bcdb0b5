// The empty model: Time and the control variables of group ".Control", the
// model that is current while no model file is loaded.
#include <string>

#include "engine/equations/compile_model.h"
#include "engine/foundation/control_variables.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"

namespace {

// A units entry of one unit name: a word left 0, the numerator and
// denominator counts (16 bits each), then the unit symbol.
uint32_t store_single_unit(model_db model, int32_t unit) {
  handle_block store = model_word_of(model, MDB_UNITS);
  uint32_t index = cblock_alloc_item(store, 12, true, 0);
  uint32_t* at = hblock_words(store) + index;
  at[0] = 0;
  at[1] = 1;
  at[2] = static_cast<uint32_t>(unit);
  return index;
}

int32_t unit_symbol(model_db model, const char* unit) {
  std::string name = std::string("-") + unit;
  int32_t symbol = symtab_lookup(model, name.c_str());
  if (symbol == 0) symbol = symtab_insert(model, name.c_str());
  if (symbol) var_kind_of(model, symbol) = KIND_UNIT_NAME;
  return symbol;
}

// "NAME = number" or "NAME = OTHER": the equation record and its token
// string, linked to the variable.
void add_equation(model_db model, int32_t variable, const char* right_side) {
  int32_t other = symtab_lookup(model, right_side);
  bool is_reference = other != 0 && var_kind_of(model, other) != KIND_UNIT_NAME;
  std::string tokens;
  token_add_index(&tokens, NC_REFERENCE, variable);
  token_add_code(&tokens, NC_BLANK);
  token_add_code(&tokens, NC_AUXILIARY_ROOT);
  token_add_code(&tokens, NC_BLANK);
  expr_build build;
  int32_t root = expr_add_node(&build, is_reference ? NC_AUXILIARY_ROOT : NC_CONSTANT_ROOT, 0);
  int32_t left = expr_add_symbol(&build, NC_REFERENCE, variable);
  expr_set_child(&build, root, left);
  int32_t right;
  if (is_reference) {
    right = expr_add_symbol(&build, NC_REFERENCE, other);
    token_add_index(&tokens, NC_REFERENCE, other);
  } else {
    float value = std::stof(right_side);
    right = expr_add_number(&build, value);
    token_add_number(&tokens, value);
  }
  expr_set_sibling(&build, root, right);
  uint32_t record = expr_store(model, &build, token_store(model, tokens));
  expr_link_to_variable(model, variable, record);
  var_kind_of(model, variable) = is_reference ? KIND_AUXILIARY : KIND_CONSTANT;
}

void add_control_variables(model_db model) {
  int32_t group = symtab_lookup(model, CONTROL_GROUP_NAME);
  if (group == 0) group = symtab_insert(model, CONTROL_GROUP_NAME);
  var_kind_of(model, group) = KIND_GROUP;
  int32_t unit = unit_symbol(model, CONTROL_UNITS);
  handle_block comments = model_word_of(model, MDB_COMMENTS);
  for (const control_variable_def& def : CONTROL_VARIABLES) {
    int32_t v = symtab_lookup(model, def.name);
    if (v == 0) v = symtab_insert(model, def.name);
    if (v == 0) continue;
    add_equation(model, v, def.equation);
    uint32_t comment = cblock_add_string(comments, message_text(def.comment_message), 0);
    std::string units_text;
    token_add_index(&units_text, NC_UNIT_NAME, unit);
    uint32_t units_tokens = token_store(model, units_text);
    uint32_t units = store_single_unit(model, unit);
    uint32_t* record = var_record(model, v);
    record[VR_COMMENT] = comment;
    record[VR_UNITS] = units;
    record[VR_TOKENS] = units_tokens;
    record[VR_GROUP] = static_cast<uint32_t>(group);
  }
}

}  // namespace

model_db new_empty_model(const char* name, int with_settings) {
  model_db model = model_create(name ? name : "", 1);
  cache_special_variables(model);
  add_control_variables(model);
  if (with_settings) read_mdl_settings(model, "", nullptr, 0);
  message_level_counts[LEVEL_ERROR] = 0;
  model_byte_of(model, MDB_BYTE_STATE_166) = 2;
  compile_model(model, 1, 1);
  set_model_stamp(model, name ? name : "");
  model_byte_of(model, MDB_BYTE_STATE_167) = 1;
  return model;
}

// The empty model: Time and the control variables of group ".Control", the
// model that is current while no model file is loaded.
#include <string>

#include "engine/foundation/model_compile.h"
#include "engine/foundation/control_variables.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"

namespace {

void add_control_variables(model_db model) {
  // The group and the unit name come first in the symbol table, as they
  // always have.
  if (symtab_lookup(model, CONTROL_GROUP_NAME) == 0) symtab_insert(model, CONTROL_GROUP_NAME);
  const std::string unit = std::string("-") + CONTROL_UNITS;
  if (symtab_lookup(model, unit.c_str()) == 0) symtab_insert(model, unit.c_str());
  for (const control_variable_def& def : CONTROL_VARIABLES) {
    const int32_t other = symtab_lookup(model, def.equation);
    const bool is_reference = other != 0 && var_kind_of(model, other) != KIND_UNIT_NAME;
    add_control_variable(def.name, CONTROL_UNITS, message_text(def.comment_message),
                         is_reference ? na_value() : std::stof(def.equation), is_reference ? other : 0, 0, model);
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

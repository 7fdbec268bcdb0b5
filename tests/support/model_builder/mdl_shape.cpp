// Stored trees in the one-line notation of tree_shape, so tests compare what
// a model holds with what the parser made.
#include <bit>
#include <cstdio>

#include "engine/foundation/expr.h"
#include "tests/support/model_builder/model_builder.h"

namespace model_builder {

namespace {

// Writes a stored expression tree as text, going down to children by recursion and along siblings
// by the loop. Each node gives its code, then ":" and its number, text or variable name if it has
// one, then its children in parentheses; commas part siblings. variable_tree_shapes does this for
// every equation record of a variable.
void append_node(model_db model, const expr_node* node, std::string* out) {
  // Raw offsets, not the walkers: a shape shows every node that is stored.
  while (node) {
    uint16_t code = node_code(node);
    *out += std::to_string(code);
    if (code == NC_NUMBER) {
      char buffer[32];
      if (node_is_na(node))
        std::snprintf(buffer, sizeof buffer, ":NA:");
      else
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(node_number(node)));
      *out += std::string(":") + buffer;
    } else if (code == NC_TEXT) {
      *out += ":'" + std::string(node_text(node)) + "'";
    } else if (code >= NODE_FIRST_OPERAND_CODE && code <= 164) {
      *out += ":" + std::string(var_name(model, node_symbol(node)));
    }
    // Offsets count whole nodes from this one, hence the factor EXPR_NODE_WORDS; 0 means there is
    // none.
    if (int32_t child = node_child_offset(node)) {
      *out += "(";
      append_node(model, node + child * EXPR_NODE_WORDS, out);
      *out += ")";
    }
    int16_t sibling = node_sibling_offset(node);
    if (sibling) *out += ",";
    node = sibling ? node + sibling * EXPR_NODE_WORDS : nullptr;
  }
}

}  // namespace

std::string stored_tree_shape(model_db model, uint32_t record) {
  // A record that is not found gives an empty shape.
  const uint32_t* words = expr_record(model, record);
  if (!words) return "";
  std::string out;
  append_node(model, expr_root(words), &out);
  return out;
}

std::string variable_tree_shapes(model_db model, const std::string& name) {
  int32_t variable = find_variable(model, name);
  if (variable == 0) return "";
  std::string out;
  // Follows the chain of records from the variable's first equation until a link is 0, putting " |
  // " between shapes.
  for (uint32_t record = var_record(model, variable)[VR_EQUATION]; record;) {
    if (!out.empty()) out += " | ";
    out += stored_tree_shape(model, record);
    const uint32_t* words = expr_record(model, record);
    record = words ? expr_next_record(words) : 0;
  }
  return out;
}

}  // namespace model_builder

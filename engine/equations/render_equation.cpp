// Whole equations: the roots with their left and right sides, and macro
// definitions with their equations, units and comments.
#include <cstring>
#include <string>

#include "engine/equations/document_layout.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"

namespace {

// The variable a left side names (through an :EXCEPT: node), 0 when none.
int32_t left_side_variable(render_walk& walk, const expr_node* left) {
  // The named variable is the child of an :EXCEPT: node; the exception lists hang on its sibling.
  if (left && node_code(left) == NC_EXCEPT) left = render_child(walk, left);
  if (!left) return 0;
  uint16_t code = node_code(left);
  return code == NC_REFERENCE || code == NC_SUBSCRIPTED ? node_symbol(left) : 0;
}

// The pointer leads into the comment store itself, so a caller that goes on to make names must
// copy the text first. Null when the variable has no comment, the index lies outside the store's
// items, or no NUL comes before the store's end.
const char* variable_comment(model_db model, int32_t variable) {
  uint32_t index = var_record(model, variable)[VR_COMMENT];
  const uint32_t* m = hblock_words(model);
  const uint32_t* w = m && index ? hblock_words(m[MDB_COMMENTS]) : nullptr;
  if (!w || index < CB_FIRST_ITEM || index >= w[HB_CAPACITY_WORD]) return nullptr;
  const char* text = reinterpret_cast<const char*>(w + index);
  // The index counts 32-bit words: with a capacity of 100 and index 90, 40 bytes are left to
  // search.
  size_t room = (size_t{w[HB_CAPACITY_WORD]} - index) * 4;
  return std::memchr(text, 0, room) ? text : nullptr;
}

}  // namespace

// Prints at most one keyword. When several flags are set, 0x0400 wins over 0x0800, and that over
// 0x4000.
void render_interpolation_keyword(render_walk& walk, const expr_node* left_side) {
  int32_t variable = left_side_variable(walk, left_side);
  if (!model_valid_index(walk.model, variable)) return;
  uint16_t flags = var_flags_of(walk.model, variable);
  const char* keyword = (flags & 0x0400) ? ":LOOK FORWARD:" : (flags & 0x0800) ? ":HOLD BACKWARD:"
                                                          : (flags & 0x4000) ? ":RAW:" : nullptr;
  if (keyword) render_output("%s ", keyword);
}

// Prints the left side at the current indentation, then the sign or keyword and the right side 8
// further in. Each path must reach the last line, which takes the 8 off again; an early return
// would shift all later output.
void render_equation_root(render_walk& walk, const expr_node* node) {
  uint16_t code = node_code(node);
  const expr_node* left = render_child(walk, node);
  const expr_node* right = render_sibling(walk, node);
  render_node(walk, left);
  render_indent_add(8);
  if (code == NC_TEST_INPUT_ROOT || code == NC_CONSTRAINT_ROOT) {
    render_output(" %s\n", node_code_text(code));
    render_node(walk, right);
  } else if (code == NC_ASSIGN_ONCE_ROOT) {
    // The keyword belongs between the variable and ":=", so it is printed after the left side and
    // looked up from it.
    render_interpolation_keyword(walk, left);
    render_output("%s ", ":=");
    if (right) render_node(walk, right);
  } else {
    if (code == NC_CONSTANT_EQ_ROOT) {
      render_output(" == \n");
    } else {
      render_output(" = ");
      // A plain constant stays on the line of its "="; the other roots of this branch start their
      // right side on a new line.
      if (code != NC_CONSTANT_ROOT) render_output("\n");
    }
    if (code == NC_INITIAL_ROOT || code == NC_REINITIAL_ROOT || code == NC_GAME_ROOT) {
      render_output("%s( ", node_code_text(code));
      render_indent_add(5);
      render_node(walk, right);
      render_output(" )");
      render_indent_add(-5);
    } else if ((code == NC_CONSTANT_ROOT || code == NC_CONSTANT_EQ_ROOT) && right && node_code(right) == NC_DATA_CALL) {
      // A constant read from a data call needs the data call's own layout, which render_node does
      // not choose for this node.
      render_data_call(walk, right);
    } else {
      render_node(walk, right);
    }
  }
  render_indent_add(-8);
}

// The equations of a macro are those of its local symbols ("#macro.name#",
// kind 140), in list order.
void render_macro_definition(render_walk& walk, const expr_node* node) {
  // Prints the header with its arguments, then each equation of the macro's local symbols with
  // units and comment, and the end mark. Equations go through print_equation_record, which makes a
  // walk of its own, so damage in one of them is reported there and does not mark this walk.
  model_db model = walk.model;
  // Both globals steer the printing of everything below and are put back at the end. While
  // render_macro_flag is set, render_comment_node prints nothing and render_node changes how it
  // quotes names.
  int32_t saved_flag = render_macro_flag;
  int32_t saved_join = document_join_mode;
  render_macro_flag = 1;
  document_join_mode = 0;
  int32_t macro = node_symbol(node);
  render_output("%s %s( ", ":MACRO:", render_symbol_name(walk, node));
  const expr_node* arguments = render_sibling(walk, node);
  // With a colon node, the arguments before and after the colon are its child and sibling;
  // otherwise the arguments form one plain list.
  if (arguments && node_code(arguments) == NC_COLON) {
    render_node(walk, render_child(walk, arguments));
    render_output(":");
    render_node(walk, render_sibling(walk, arguments));
  } else {
    render_node(walk, arguments);
  }
  render_output(") \n");
  // For a macro named M the prefix is "#M."; the closing dot keeps the symbols of a macro M2 out.
  // An invalid macro symbol gives an empty prefix, and the loop below then prints no equations.
  std::string prefix = model_valid_index(model, macro) ? std::string("#") + var_name(model, macro) + "." : "";
  const int32_t* list = variable_list(model);
  int32_t count = variable_count(model);
  for (int32_t i = 0; !prefix.empty() && list && i < count; ++i) {
    int32_t v = list[i];
    if (!model_valid_index(model, v) || var_kind_of(model, v) != KIND_MACRO_LOCAL) continue;
    if (std::strncmp(var_name(model, v), prefix.c_str(), prefix.size()) != 0) continue;
    // Each record of the chain is visited once: a damaged chain that loops
    // ends at the store's size.
    uint32_t guard = 0;
    for (uint32_t record = var_record(model, v)[VR_EQUATION]; record && guard < 65536; ++guard) {
      const uint32_t* words = expr_record(model, record);
      if (!words) break;
      // The next index is read before anything is printed, because words points into a store that
      // may move while names are made.
      uint32_t next = expr_next_record(words);
      print_equation_record(model, record);
      render_output("\n");
      render_output("\t~ ");
      print_units(model, var_record(model, v)[VR_UNITS]);
      render_output("\n");
      render_indent_set(0);
      render_output("\t~\t");
      if (const char* comment = variable_comment(model, v)) {
        std::string copy = comment;  // the store may move while names are made
        print_wrapped(10, copy.c_str(), 2, 0);
        render_output("\n");
      }
      render_output("\t|\n");
      record = next;
    }
  }
  render_output("%s\n", ":END OF MACRO:");
  render_macro_flag = saved_flag;
  document_join_mode = saved_join;
}

// The dispatch of the expression renderer over node codes.
#include "engine/equations/render_expression.h"

#include <cstring>
#include <limits>
#include <string>

#include "engine/equations/render_internal.h"
#include "engine/equations/render_output.h"
#include "engine/equations/render_tokens.h"
#include "engine/foundation/model_display.h"

namespace {

// Follows a link of offset nodes forward from node. Offset 0 means no link; a negative one, or a
// node outside the span, marks the walk damaged and gives null. Since an accepted link only leads
// forward, a chain of links cannot loop, and the loops over siblings need no counter.
const expr_node* link_at(render_walk& walk, const expr_node* node, int64_t offset) {
  if (!node || offset == 0) return nullptr;
  if (offset < 0 || !expr_node_inside(walk.span, node)) {
    walk.damaged = true;
    return nullptr;
  }
  // Checked in nodes before any pointer is formed.
  int64_t from = (node - expr_root(walk.span.record)) / EXPR_NODE_WORDS;
  // The number of whole nodes after the header. A record shorter than its header counts as 0
  // nodes, as the subtraction would otherwise go negative.
  int64_t capacity = walk.span.size_bytes < EXPR_HEADER_BYTES
                         ? 0
                         : (int64_t{walk.span.size_bytes} - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  // With room for 10 nodes, a link of 2 from node 7 reaches the last one, node 9; a link of 3 is
  // damage.
  if (from + offset >= capacity) {
    walk.damaged = true;
    return nullptr;
  }
  return node + offset * EXPR_NODE_WORDS;
}

// Decides in render_node whether a name is followed by a space. A symbol that is no valid index
// counts as neither kind.
bool is_range_or_element(model_db model, int32_t symbol) {
  if (!model_valid_index(model, symbol)) return false;
  uint8_t kind = var_kind_of(model, symbol);
  return kind == KIND_RANGE || kind == KIND_ELEMENT;
}

// Tells the separators, whose operands are printed as a list, from the binary operators, which get
// a line of their own.
bool text_starts_with_comma(uint16_t code) { return node_code_text(code)[0] == ','; }

// The codes that render_node hands to render_equation_root before it looks up any link. A root
// missing here would fall through to the layout for separators and operators.
bool is_equation_root(uint16_t code) {
  switch (code) {
    case 8: case 12: case 15: case 17: case 22: case 23: case 24:
    case 28: case 29: case 65: case 70: case 74: case 87:
      return true;
    default:
      return false;
  }
}

// A compiled macro call names the copy of the macro's result made for it,
// "#macro:n.name#"; it shows as the call of the macro. 0 for other symbols.
int32_t macro_of_copy(model_db model, int32_t symbol) {
  // While names come from a table, symbols are no indices of the model.
  if (display_marked_name || !model_valid_index(model, symbol) || var_kind_of(model, symbol) == KIND_MACRO) return 0;
  const char* name = var_name(model, symbol);
  if (!name || name[0] != '#') return 0;
  // A macro's name may itself contain colons, so each colon is tried until digits and a dot follow
  // it. In "#a:b:2.x#" the first colon is followed by "b" and passed over; the second has "2.",
  // which gives the macro "a:b".
  for (const char* colon = std::strchr(name, ':'); colon; colon = std::strchr(colon + 1, ':')) {
    const char* digits = colon + 1;
    while (*digits >= '0' && *digits <= '9') ++digits;
    if (digits == colon + 1 || *digits != '.') continue;
    std::string macro(name + 1, colon);
    int32_t m = symtab_lookup(model, macro.c_str());
    // When the name found is not that of a macro, the answer is 0 and the call shows the symbol's
    // own name.
    return m && var_kind_of(model, m) == KIND_MACRO ? m : 0;
  }
  return 0;
}

// "%s ( " with the name, the part between, ") ", with the indentation raised.
template <class F>
void render_call(render_walk& walk, const expr_node* node, F&& arguments) {
  // Only a split call can name such a copy; the other calls print their symbol as it is.
  int32_t macro = node_code(node) == NC_SPLIT_CALL ? macro_of_copy(walk.model, node_symbol(node)) : 0;
  render_output("%s ( ", macro ? variable_display_name(walk.model, macro, NAME_QUOTES_KEEP)
                               : render_symbol_name(walk, node));
  render_indent_add(5);
  // The callback runs between the two indentation changes, so it must leave the indentation as it
  // found it.
  arguments();
  render_output(") ");
  render_indent_add(-5);
}

}  // namespace

// Only codes below NODE_FIRST_OPERAND_CODE keep a child link in the node's field. In the others
// the field has another use, such as a symbol or the place of a text, so they have no child. The
// signed cast turns a field with its top bit set into a negative offset, which link_at refuses.
const expr_node* render_child(render_walk& walk, const expr_node* node) {
  if (!node || node_code(node) >= NODE_FIRST_OPERAND_CODE) return nullptr;
  return link_at(walk, node, static_cast<int32_t>(node_field(node)));
}

const expr_node* render_sibling(render_walk& walk, const expr_node* node) {
  return node ? link_at(walk, node, node_sibling_offset(node)) : nullptr;
}

// Ends with null when the chain runs out or a link is damaged, so callers must test the result.
const expr_node* render_skip_passthrough(render_walk& walk, const expr_node* node) {
  while (node && (node_code(node) == NC_COMMENT || node_code(node) == NC_IGNORE)) node = render_sibling(walk, node);
  return node;
}

const char* render_symbol_name(render_walk& walk, const expr_node* node) {
  return variable_display_name(walk.model, node_symbol(node), NAME_QUOTES_KEEP);
}

// Finds a text node's characters, whose place is given in bytes from the node's own start. The
// place must lie past the node itself and before the record's end, else the walk is marked
// damaged. A span of the largest uint32_t size has no known end, so the search for the NUL is left
// out there.
const char* render_literal(render_walk& walk, const expr_node* node) {
  int64_t from = reinterpret_cast<const char*>(node) - reinterpret_cast<const char*>(walk.span.record);
  int64_t at = from + static_cast<int32_t>(node_field(node));
  if (static_cast<int32_t>(node_field(node)) < static_cast<int32_t>(EXPR_NODE_BYTES) || at >= walk.span.size_bytes) {
    walk.damaged = true;
    return nullptr;
  }
  const char* bytes = reinterpret_cast<const char*>(walk.span.record);
  // The NUL must come before the record ends.
  if (walk.span.size_bytes != std::numeric_limits<uint32_t>::max() &&
      !std::memchr(bytes + at, 0, static_cast<size_t>(walk.span.size_bytes - at))) {
    walk.damaged = true;
    return nullptr;
  }
  return bytes + at;
}

// The field is a byte offset into the comment store. An offset past the store, or a text without a
// NUL in it, prints nothing, and the walk is not marked damaged.
void render_comment_node(render_walk&, const expr_node* node) {
  if (!render_comment_store || render_macro_flag) return;
  uint32_t offset = node_field(node);
  if (offset >= render_comment_store_bytes) return;
  const char* text = render_comment_store + offset;
  if (!std::memchr(text, 0, render_comment_store_bytes - offset)) return;
  print_comment_text(text);
}

// Prints a node with all that hangs on it; null prints nothing. Children are printed by recursion,
// while the next item of a list replaces node and goes round the loop, so a long list does not
// deepen the stack. A case that returns must have printed its sibling or have none; one that
// continues must have moved node on.
void render_node(render_walk& walk, const expr_node* node) {
  model_db model = walk.model;
  while (node) {
    uint16_t code = node_code(node);
    if (code == NC_COMMENT) {
      render_comment_node(walk, node);
      node = render_sibling(walk, node);
      continue;
    }
    if (code == NC_IGNORE) {
      // The sibling holds what comes before the ignore mark and the child what comes after it, so
      // the sibling is printed first.
      render_node(walk, render_sibling(walk, node));
      render_output("\n");
      render_output("%s\n", node_code_text(NC_IGNORE));
      node = render_child(walk, node);
      continue;
    }
    // These nodes follow their own links, so they are handed over before child and sibling are
    // fetched.
    if (code == NC_CROSSING || code == NC_AT_LEAST_ONCE) return render_crossing(walk, node);
    if (code == NC_MACRO) return render_macro_definition(walk, node);
    if (is_equation_root(code)) return render_equation_root(walk, node);
    const expr_node* child = render_child(walk, node);
    const expr_node* sibling = render_sibling(walk, node);
    switch (code) {
      case NC_FUNCTION_OF_ROOT: {
        render_node(walk, child);
        render_output(" = %s( ", node_code_text(NC_FUNCTION_OF_ROOT));
        for (const expr_node* item = sibling; item; item = render_sibling(walk, item)) {
          if (item != sibling) render_output(",");
          uint16_t item_code = node_code(item);
          if (item_code == NC_NUMBER)
            render_output("%g", static_cast<double>(node_number(item)));
          else if (item_code == NC_REFERENCE)
            render_output("%s", render_symbol_name(walk, item));
          else
            render_output("-%s", variable_display_name(model, node_symbol(item), NAME_QUOTES_KEEP));
        }
        render_output(")");
        return;
      }
      case NC_NOT:
      case NC_PAREN:
      case NC_CLOSE_PAREN:
      case NC_NEGATE:
        render_output("%s ", node_code_text(code));
        render_node(walk, child);
        // Only NC_PAREN closes what it opens; the other three print their text and the operand.
        if (code == NC_PAREN) render_output("%s ", ")");
        return;
      case NC_DATA_ROOT:
      case NC_DATA_SHEET_ROOT:
        render_node(walk, child);
        // NC_DATA_ROOT ends after the keyword. Only the sheet root goes on with ":=" and its data
        // call.
        render_interpolation_keyword(walk, child);
        if (code == NC_DATA_SHEET_ROOT) {
          render_output("%s\n", ":=");
          render_indent_add(8);
          render_data_call(walk, sibling);
          render_indent_add(-8);
        }
        return;
      case NC_INTEG:
      case NC_SINTEG:
      case NC_DELAY_MATERIAL:
      case NC_DELAY_INFORMATION:
      case NC_DELAY_FIXED:
      case NC_SAMPLE_IF_TRUE:
      case NC_SIMULTANEOUS:
      case NC_ACTIVE_INITIAL:
        render_output("%s( ", node_code_text(code));
        render_indent_add(5);
        render_node(walk, child);
        render_output(", \n");
        render_node(walk, sibling);
        render_output(") ");
        render_indent_add(-5);
        return;
      case NC_LIST_82:
        render_node(walk, child);
        // The comma is printed only when another item follows, so the list never ends in one.
        if (!sibling) return;
        render_output(",");
        node = sibling;
        continue;
      case NC_LOOKUP_ROOT:
      case NC_WITH_LOOKUP:
        return render_lookup(walk, node);
      case NC_LOOKUP_CALL:
        render_node(walk, child);
        render_output("( ");
        render_indent_add(5);
        render_node(walk, sibling);
        render_output(") ");
        render_indent_add(-5);
        return;
      case NC_TIME_TRANSITION:
        render_indent_add(10);
        render_output("%s( \n", node_code_text(NC_TIME_TRANSITION));
        render_node(walk, child);
        render_output(" )");
        if (sibling) {
          render_indent_add(5);
          render_output("\n");
          render_output("*");
          render_node(walk, sibling);
          render_indent_add(-5);
        }
        render_indent_add(-10);
        return;
      case NC_NUMBERED_RANGE: {
        // The two ends of the range are the child and the child's sibling, while the node's own
        // sibling is the next subscript. For ends a1 and a5 this prints "(a1-a5)"; a missing end
        // prints as nothing.
        const expr_node* last = render_sibling(walk, child);
        render_output("(%s-%s)", child ? variable_display_name(model, node_symbol(child), NAME_QUOTES_KEEP) : "",
                      last ? variable_display_name(model, node_symbol(last), NAME_QUOTES_KEEP) : "");
        if (!sibling) return;
        render_output(",");
        node = sibling;
        continue;
      }
      case NC_EXPLICIT_MAP:
        render_output("(%s:", child ? variable_display_name(model, node_symbol(child), NAME_QUOTES_KEEP) : "");
        // The child is the range mapped to, and the elements follow as its siblings, which
        // render_node joins with commas: "(r:e1,e2)".
        render_node(walk, render_sibling(walk, child));
        render_output(")");
        if (!sibling) return;
        render_output(",");
        node = sibling;
        continue;
      case NC_SEMICOLON:
        render_node(walk, child);
        render_output(";\n");
        node = sibling;
        continue;
      case NC_EXCEPT:
        render_node(walk, child);
        render_output("%s ", node_code_text(NC_EXCEPT));
        // The lists have a layout of their own, so the sibling does not go through render_node.
        render_except_lists(walk, sibling);
        return;
      default:
        break;
    }
    if (code < NODE_FIRST_OPERAND_CODE) {
      if (text_starts_with_comma(code)) {
        render_node(walk, child);
        if (!sibling) return;
        render_output(", \n");
        node = sibling;
        continue;
      }
      // A binary operator: each operator starts a new line, nested ones
      // indented further.
      render_node(walk, child);
      // Raised before the line break, so that the operator's line already stands further in; the
      // left operand above keeps the outer indentation. For a + b this gives "a", then "+ b" on
      // the next line. Without a left operand there is no break.
      render_indent_add(5);
      if (child) render_output("\n");
      render_output("%s ", node_code_text(code));
      render_node(walk, sibling);
      render_indent_add(-5);
      return;
    }
    switch (code) {
      case NC_CALL_143:
      case NC_VECTOR_CALL:
      case NC_CALL_145:
      case NC_CALL_146:
      case NC_CALL_159:
      case NC_CALL_160:
      case NC_VECTOR_CALL_162:
        return render_call(walk, node, [&] { render_node(walk, sibling); });
      case NC_SPLIT_CALL: {
        const expr_node* next = sibling;
        // Comments before the first argument are printed ahead of the call, so that the test for a
        // colon below sees the first real argument.
        while (next && node_code(next) == NC_COMMENT) {
          render_comment_node(walk, next);
          next = render_sibling(walk, next);
        }
        return render_call(walk, node, [&] {
          if (next && node_code(next) == NC_COLON) {
            // A colon node parts the arguments into two groups, printed on either side of ":".
            render_node(walk, render_child(walk, next));
            render_output("%s ", ":");
            render_node(walk, render_sibling(walk, next));
          } else {
            render_node(walk, next);
          }
        });
      }
      case NC_SUBSCRIPTED:
        render_output("%s[", render_symbol_name(walk, node));
        render_node(walk, sibling);
        render_output("] ");
        return;
      case NC_RANGE_DEFINITION:
        // Sets the indentation outright instead of adding to it, and leaves it at 0, whatever it
        // was before.
        render_indent_set(8);
        render_output("%s : ", render_symbol_name(walk, node));
        render_node(walk, sibling);
        render_indent_set(0);
        return;
      case NC_RANGE_EQUIVALENCE:
        render_indent_set(8);
        render_output("%s %s ", render_symbol_name(walk, node), node_code_text(NC_RANGE_EQUIVALENCE));
        render_node(walk, sibling);
        render_indent_set(0);
        return;
      case NC_WHOLE_RANGE:
        render_output("%s!", render_symbol_name(walk, node));
        if (!sibling) return;
        render_output(",");
        node = sibling;
        continue;
      case NC_ELMCOUNT:
        render_output("%s(%s)", node_code_text(NC_ELMCOUNT), render_symbol_name(walk, node));
        return;
      default:
        break;
    }
    if (code < NC_NUMBER - 1) {  // the other references, 130 to 164
      if (render_macro_flag) {
        // Inside a macro definition names are quoted by another rule. The global is put back at
        // once, because other printing reads it too.
        int32_t saved = display_name_quoting;
        display_name_quoting = 1;
        render_output("%s", render_symbol_name(walk, node));
        display_name_quoting = saved;
      } else {
        render_output("%s", render_symbol_name(walk, node));
      }
      // Ranges and elements get no space, so that subscripts read "a,b"; inside a macro definition
      // a space follows each name.
      if (render_macro_flag || !is_range_or_element(model, node_symbol(node))) render_output(" ");
      if (!sibling) return;
      render_output(",");
      node = sibling;
      continue;
    }
    if (code == NC_TEXT) {
      const char* text = render_literal(walk, node);
      // render_literal has already marked the walk damaged, and the rest of this list is dropped.
      if (!text) return;
      render_output("'%s'", escape_text(text, 0));
    } else if (code == NC_STAR) {
      render_output("*");
    } else if (code == NC_DASH) {
      render_output("-");
    } else if (node_is_na(node)) {
      // Tested before the number is printed, since NA would otherwise come out as an ordinary
      // number.
      render_output(":NA:");
    } else {
      render_output("%g", static_cast<double>(node_number(node)));
    }
    if (!sibling) return;
    render_output(", ");
    node = sibling;
  }
}

// Damage is reported once, at the end of a walk, however many links were bad. What was printed up
// to then stays in the output, so a caller that gets false has a partial text.
bool render_finish(render_walk& walk) {
  if (walk.damaged) report_message(LEVEL_INTERNAL, "Damaged equation tree");
  return !walk.damaged;
}

// A node outside the span is damage and prints nothing; a null node is an empty expression and
// succeeds.
bool print_expression(model_db model, const expr_span& span, const expr_node* node) {
  render_walk walk{model, span};
  if (node && !expr_node_inside(span, node)) walk.damaged = true;
  else render_node(walk, node);
  return render_finish(walk);
}

// The node must be the root of its record: the header is taken to lie just before it, and links
// are measured from there.
bool print_expression(model_db model, const expr_node* node) {
  if (!node) return true;
  // The engine's own records: the node stands for a root whose record ends
  // only where its links end.
  return print_expression(model, expr_span{node - EXPR_HEADER_WORDS, std::numeric_limits<uint32_t>::max()}, node);
}

bool print_equation_record(model_db model, uint32_t record) {
  const uint32_t* words = expr_record(model, record);
  uint32_t size = expr_record_bytes(model, record);
  // The smallest record is a header and one node. This is checked before the root is taken, so a
  // shorter record prints only the message.
  if (!words || size < EXPR_HEADER_BYTES + EXPR_NODE_BYTES) {
    report_message(LEVEL_INTERNAL, "Damaged equation tree");
    return false;
  }
  return print_expression(model, expr_span{words, size}, expr_root(words));
}

// This and the three functions below print one kind of node outside a full walk. They return
// nothing, so damage shows only as render_finish's message.
void print_data_call(model_db model, const expr_span& span, const expr_node* node) {
  render_walk walk{model, span};
  render_data_call(walk, node);
  render_finish(walk);
}
void print_except_lists(model_db model, const expr_span& span, const expr_node* node) {
  render_walk walk{model, span};
  render_except_lists(walk, node);
  render_finish(walk);
}
void print_crossing(model_db model, const expr_span& span, const expr_node* node) {
  render_walk walk{model, span};
  render_crossing(walk, node);
  render_finish(walk);
}
void print_macro_definition(model_db model, const expr_span& span, const expr_node* node) {
  render_walk walk{model, span};
  render_macro_definition(walk, node);
  render_finish(walk);
}

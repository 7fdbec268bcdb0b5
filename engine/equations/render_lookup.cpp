// Lookup tables with their axis box, data calls, :EXCEPT: lists and event
// conditions.
#include <vector>

#include "engine/equations/render_internal.h"
#include "engine/equations/render_output.h"

namespace {

// The numbers of a chain (pass-through nodes skipped).
std::vector<float> chain_numbers(render_walk& walk, const expr_node* node) {
  std::vector<float> numbers;
  // A node whose code is below NC_NUMBER - 1 still adds an entry, as 0, so the numbers after it
  // keep their places and x and y do not swap.
  for (node = render_skip_passthrough(walk, node); node;
       node = render_skip_passthrough(walk, render_sibling(walk, node)))
    numbers.push_back(node_code(node) >= NC_NUMBER - 1 ? node_number(node) : 0.0f);
  return numbers;
}

double d(float value) { return static_cast<double>(value); }

// Takes the numbers in pairs from `from` on and drops an odd last one: 1,2,3,4,5 gives
// "(1,2),(3,4)". `separator_first` is itself the format of the first pair, so it must take exactly
// two doubles.
void render_points(const std::vector<float>& numbers, size_t from, const char* separator_first) {
  for (size_t i = from; i + 1 < numbers.size(); i += 2)
    render_output(i == from ? separator_first : ",(%g,%g)", d(numbers[i]), d(numbers[i + 1]));
}

void render_lookup_body(render_walk& walk, const expr_node* body) {
  body = render_skip_passthrough(walk, body);
  if (!body) return;
  if (node_code(body) == NC_DATA_POINTS) {
    render_data_call(walk, body);
    return;
  }
  const expr_node* points = body;
  // The list's children hold the axis box and its siblings the curve. The first four numbers are
  // the two corners and later pairs are points inside the brackets: 0,0,10,5,2,3 gives
  // "[(0,0)-(10,5),(2,3)],". With fewer than four numbers the box is left out and the curve still
  // follows.
  if (node_code(body) == NC_LIST) {
    std::vector<float> box = chain_numbers(walk, render_child(walk, body));
    if (box.size() >= 4) {
      render_output("[(%g,%g)-(%g,%g)", d(box[0]), d(box[1]), d(box[2]), d(box[3]));
      render_points(box, 4, ",(%g,%g)");
      render_output("],");
    }
    points = render_sibling(walk, body);
  }
  render_points(chain_numbers(walk, points), 0, "(%g,%g)");
}

}  // namespace

void render_lookup(render_walk& walk, const expr_node* node) {
  const expr_node* child = render_child(walk, node);
  if (node_code(node) == NC_WITH_LOOKUP) {
    render_output("%s( ", node_code_text(NC_WITH_LOOKUP));
    render_indent_add(5);
    render_node(walk, child);
    render_output(", \n");
    render_indent_set(12);
    render_output("(");
    // The body is the second sibling here, but the first in the plain form below.
    render_lookup_body(walk, render_sibling(walk, render_sibling(walk, node)));
    render_output(" )");
    render_output("\n");
    render_output(")");
  } else {
    render_node(walk, child);
    render_indent_set(12);
    render_output(" ( \n");
    render_lookup_body(walk, render_sibling(walk, node));
    render_output(" )");
  }
  // Both branches set an absolute indent, so it ends at 0 and not at the value the caller had.
  render_indent_set(0);
}

void render_data_call(render_walk& walk, const expr_node* node) {
  while (node && node_code(node) == NC_COMMENT) {
    render_comment_node(walk, node);
    node = render_sibling(walk, node);
  }
  if (!node) return;
  render_indent_add(8);
  render_output("%s(", render_symbol_name(walk, node));
  int32_t function = node_symbol(node);
  int32_t n = model_valid_index(walk.model, function)
                  ? reinterpret_cast<const uint8_t*>(var_record(walk.model, function))[VR_ARG_COUNT_BYTE]
                  : 0;
  std::vector<const expr_node*> arguments;
  for (const expr_node* a = render_skip_passthrough(walk, render_sibling(walk, node)); a;
       a = render_skip_passthrough(walk, render_sibling(walk, a)))
    arguments.push_back(a);
  // More nodes than the function's argument count means that the node at position n is rendered
  // alone, in place of the quoted list. For an invalid function index n is 0, so the first node is
  // taken.
  if (static_cast<int32_t>(arguments.size()) > n) {
    render_node(walk, arguments[static_cast<size_t>(n)]);
  } else {
    // The chain holds the arguments last first, so it is walked backwards: nodes c, b, a print as
    // 'a','b','c'. One that is no text, or whose literal cannot be read, prints as '' to keep the
    // others in position.
    for (size_t i = arguments.size(); i > 0; --i) {
      const expr_node* a = arguments[i - 1];
      const char* text = node_code(a) == NC_TEXT ? render_literal(walk, a) : nullptr;
      render_output("'%s'", escape_text(text ? text : "", 0));
      if (i > 1) render_output(",");
    }
  }
  render_output(")");
  render_indent_add(-8);
}

void render_except_lists(render_walk& walk, const expr_node* node) {
  while (node) {
    uint16_t code = node_code(node);
    if (code == NC_LIST) {
      // A list's child holds the earlier entries and its sibling the next one: a list over A
      // followed by B gives "[A], [B]".
      render_except_lists(walk, render_child(walk, node));
      render_output(", ");
      node = render_sibling(walk, node);
    } else if (code == NC_COMMENT) {
      render_comment_node(walk, node);
      node = render_sibling(walk, node);
    } else {
      render_output("[");
      render_node(walk, node);
      render_output("]");
      return;
    }
  }
}

void render_crossing(render_walk& walk, const expr_node* node) {
  const expr_node* condition = render_sibling(walk, node);
  if (!condition) return;
  // The condition node's child is the left operand and its sibling the right one; `node` itself
  // supplies only the count and the :IGNORE: choice. A count of 2 puts ":CROSSING: " twice between
  // operator and right operand, 0 puts ":AT LEAST ONCE: ", and a negative count adds no keyword.
  render_node(walk, render_child(walk, condition));
  render_output(" %s ", node_code_text(node_code(condition)));
  int32_t count = static_cast<int32_t>(node_field(node));
  if (count > 0) {
    // The count comes from the record: never more than a line's worth.
    for (int32_t i = 0; i < count && i < 64; ++i) render_output("%s ", ":CROSSING:");
    if (node_code(node) == NC_AT_LEAST_ONCE) render_output("%s ", ":IGNORE:");
  } else if (count == 0) {
    render_output("%s ", ":AT LEAST ONCE:");
  }
  render_node(walk, render_sibling(walk, condition));
}

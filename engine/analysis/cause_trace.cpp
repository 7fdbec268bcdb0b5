// Cause tracing of one variable element.
#include "engine/analysis/cause_trace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/labels_elements.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_except.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_values.h"

namespace {

constexpr int MSG_NO_EQUATION = 223;
constexpr int MSG_NO_BANG_RANGE = 224;
constexpr int MAX_SUBSCRIPTS = 8;
constexpr int DEEPEST_WALK = 4096;
// Bounds the walk along an equation chain, so records that link back in a circle still come to an
// end.
constexpr uint32_t LONGEST_CHAIN = 65536;
// Combinations of one array function written at most: a larger product of
// ranges is a damaged model, not a listing anyone reads.
constexpr int64_t MOST_COMBINATIONS = 1 << 20;

// The element being traced: the left side's subscripts and, for each range
// among them, the position of the requested element in it.
struct traced_element {
  int32_t count = 0;
  int32_t symbols[MAX_SUBSCRIPTS] = {};
  int32_t positions[MAX_SUBSCRIPTS] = {};
};
// Set by equation_matches when an equation is found, then read by load_left_side_loops and
// reference_elements. It holds one element at a time, so a trace must finish before the next
// search starts.
traced_element traced;

bool is_range(model_db model, int32_t symbol) {
  return model_valid_index(model, symbol) && var_kind_of(model, symbol) == KIND_RANGE;
}

// The position of `element` in `range`'s own elements; -1 when not there.
int32_t position_in(model_db model, int32_t range, int32_t element) {
  range_record record;
  if (!symbol_range_record(model, range, &record)) return -1;
  for (size_t i = 0; i < record.elements.size(); ++i)
    if (record.elements[i] == element) return static_cast<int32_t>(i);
  return -1;
}

// Whether `symbol` (an element or a range of a left side or an exception)
// covers the requested `wanted`; the position within a range goes to
// `position`.
bool covers(model_db model, int32_t symbol, int32_t wanted, int32_t* position) {
  *position = 0;
  // Symbol 0 stands for a requested name that was not found, so two zeros do not count as a match.
  if (symbol == wanted) return symbol != 0;
  if (!is_range(model, symbol) || wanted == 0) return false;
  *position = position_in(model, symbol, wanted);
  return *position >= 0;
}

// Compares the lists position by position. For a left side [Region, Adult] and a request for
// [North, Adult], with North second in Region, the positions become 1 and 0. `out` is written only
// after the whole list has matched, so a failed candidate leaves it as it was.
bool list_covers(model_db model, const std::vector<int32_t>& symbols, const std::vector<int32_t>& wanted,
                 traced_element* out) {
  if (symbols.size() != wanted.size() || symbols.size() > MAX_SUBSCRIPTS) return false;
  traced_element t;
  t.count = static_cast<int32_t>(symbols.size());
  for (size_t i = 0; i < symbols.size(); ++i) {
    t.symbols[i] = symbols[i];
    if (!covers(model, symbols[i], wanted[i], &t.positions[i])) return false;
  }
  if (out) *out = t;
  return true;
}

// The symbols of a left side (149 alone, or 150 with its subscripts).
bool left_side_symbols(const expr_span& span, const expr_node* left, std::vector<int32_t>* out) {
  out->clear();
  if (!left) return false;
  if (node_code(left) == NC_REFERENCE) return true;
  if (node_code(left) != NC_SUBSCRIPTED) return false;
  // Gathers up to nine symbols, one more than allowed, so that list_covers sees an oversized left
  // side and rejects it instead of matching a shortened one.
  for (const expr_node* s = node_next_sibling_in(span, left); s && out->size() <= MAX_SUBSCRIPTS;
       s = node_next_sibling_in(span, s)) {
    if (node_code(s) < NODE_FIRST_OPERAND_CODE) return false;
    out->push_back(node_symbol(s));
  }
  return true;
}

// Whether equation `root` defines the requested element; fills `traced`.
bool equation_matches(model_db model, const expr_span& span, const expr_node* root,
                      const std::vector<int32_t>& wanted) {
  // This root is accepted whatever element is asked for, and the traced element is emptied so that
  // no loops are loaded for it.
  if (node_code(root) == NC_FUNCTION_OF_ROOT) {
    traced = traced_element{};
    return true;
  }
  const expr_node* left = node_first_child_in(span, root);
  if (left && node_code(left) == NC_EXCEPT) {
    // Exceptions are tested before the left side: an element that one of the lists covers is not
    // defined by this equation, and the search goes on to the next record.
    for (const expr_node* list : except_lists(span, left)) {
      std::vector<int32_t> symbols;
      if (except_list_symbols(model, span, list, &symbols) && list_covers(model, symbols, wanted, nullptr))
        return false;
    }
    left = node_first_child_in(span, left);
  }
  std::vector<int32_t> symbols;
  if (!left_side_symbols(span, left, &symbols)) return false;
  return list_covers(model, symbols, wanted, &traced);
}

// Loads the traced element's ranges as the left-side loops find_for reads.
void load_left_side_loops(model_db model) {
  // Fixed elements need no loop. For [Region, Adult] traced at the second element of Region, the
  // set holds the single loop {Region, 1}.
  subscript_loop_set& set = subscript_loop_sets[LOOP_SET_LEFT_SIDE];
  set = subscript_loop_set{};
  for (int32_t i = 0; i < traced.count; ++i)
    if (is_range(model, traced.symbols[i])) set.loops[set.count++] = {traced.symbols[i], traced.positions[i]};
}

// The subscripts of a variable's families, by position (none when scalar).
std::vector<int32_t> families_of(model_db model, int32_t variable) {
  subscript_descriptor d;
  // An unreadable descriptor and a mask both count as no families, so such a variable is written
  // without brackets.
  if (!read_subscript_descriptor(model, var_record(model, variable)[VR_DESCRIPTOR], &d) || d.is_mask()) return {};
  return std::vector<int32_t>(d.families, d.families + d.dimensions);
}

const char* symbol_text(model_db model, int32_t symbol) {
  return model_valid_index(model, symbol) ? variable_display_name(model, symbol, NAME_QUOTES_KEEP) : "";
}

// The element a subscript node stands for in the traced element.
int32_t subscript_element(model_db model, const expr_node* subscript) {
  const int32_t symbol = node_symbol(subscript);
  // A "!" range takes its element from the combination that expand_array_call has set, a plain
  // range from the traced left side. So both loop sets must be loaded before references are
  // written. A result of 0 means the element is unknown here, and print_cause_reference then falls
  // back on the family's first element.
  if (node_code(subscript) == NC_WHOLE_RANGE) return find_for(model, symbol, LOOP_SET_SUMMATION, nullptr, nullptr, 1);
  if (is_range(model, symbol)) return find_for(model, symbol, LOOP_SET_LEFT_SIDE, nullptr, nullptr, 1);
  return model_valid_index(model, symbol) && var_kind_of(model, symbol) == KIND_ELEMENT ? symbol : 0;
}

// The elements of a reference whose subscripts follow `head` as siblings.
std::vector<int32_t> elements_after(model_db model, const expr_span& span, const expr_node* head) {
  std::vector<int32_t> elements;
  for (const expr_node* s = head ? node_next_sibling_in(span, head) : nullptr; s && elements.size() < MAX_SUBSCRIPTS;
       s = node_next_sibling_in(span, s))
    elements.push_back(node_code(s) >= NODE_FIRST_OPERAND_CODE ? subscript_element(model, s) : 0);
  return elements;
}

std::vector<int32_t> reference_elements(model_db model, const expr_span& span, const expr_node* node) {
  const int32_t symbol = node_symbol(node);
  switch (node_code(node)) {
    // This node takes the subscripts of the traced element itself, with each range turned into its
    // current element.
    case NC_SPECIAL_CALL: {
      std::vector<int32_t> elements;
      for (int32_t i = 0; i < traced.count; ++i)
        elements.push_back(is_range(model, traced.symbols[i])
                               ? range_element_at(model, traced.symbols[i], traced.positions[i])
                               : traced.symbols[i]);
      return elements;
    }
    case NC_SUBSCRIPTED:
      return elements_after(model, span, node);
    // The subscripts come from the left side of the named variable's own definition. Those nodes
    // lie in another record, so they are followed with `own` and not with the caller's span.
    case NC_SPLIT_CALL: {
      expr_span own{};
      const expr_node* root = variable_definition(model, symbol, &own);
      const expr_node* left = root ? node_first_child_in(own, root) : nullptr;
      if (left && node_code(left) == NC_EXCEPT) left = node_first_child_in(own, left);
      return left && node_code(left) == NC_SUBSCRIPTED ? elements_after(model, own, left) : std::vector<int32_t>{};
    }
    default:
      return {};
  }
}

bool selected_runs_show(const char* reference) {
  const std::vector<std::string>& runs = displayed_runs();
  // The selected count is capped by the list's length, so the index below stays inside `runs`.
  // With nothing selected the result is false and the combination is not written.
  const int32_t selected = std::min<int32_t>(displayed_selected_count(), static_cast<int32_t>(runs.size()));
  for (int32_t i = 0; i < selected; ++i) {
    int run = find_loaded_run(runs[static_cast<size_t>(i)].c_str());
    if (run >= 0 && run_variable_nonzero(run, reference)) return true;
  }
  return false;
}

// Whether a combination of a code-162 call is written: its first argument
// names an element with values in a run shown now, or is no reference.
bool combination_shown(model_db model, const expr_span& span, const expr_node* arguments) {
  const expr_node* first = arguments;
  // Goes down the first branch of nested lists until it meets the first real argument.
  for (int guard = 0; first && node_code(first) == NC_LIST && guard < DEEPEST_WALK; ++guard)
    first = node_first_child_in(span, first);
  if (!first || (node_code(first) != NC_REFERENCE && node_code(first) != NC_SUBSCRIPTED)) return true;
  var_reference record{};
  print_cause_reference(span, first, model, &record);
  // No name is stored when the argument is an element, a range or an invalid symbol, and the
  // combination is then left out.
  if (!record.name) return false;
  std::string text = record.name;
  // Builds the same form as a written line, such as "Flow[North,Old]", for looking the values up
  // in a run.
  for (int32_t i = 0; i < record.subscript_count; ++i) text += (i ? "," : "[") + std::string(record.subscripts[i]);
  if (record.subscript_count) text += "]";
  return selected_runs_show(text.c_str());
}

// The "!" ranges of an argument list, in the order met, at most 8.
void collect_bang_ranges(const expr_span& span, const expr_node* node, std::vector<int32_t>* ranges, int depth) {
  for (; node && depth < DEEPEST_WALK; node = node_next_sibling_in(span, node)) {
    const uint16_t code = node_code(node);
    // A range met twice is kept once, so its uses move together: with three elements in R, A[R!] *
    // B[R!] gives three combinations, not nine.
    if (code == NC_WHOLE_RANGE) {
      const int32_t range = node_symbol(node);
      if (ranges->size() < MAX_SUBSCRIPTS && std::find(ranges->begin(), ranges->end(), range) == ranges->end())
        ranges->push_back(range);
    } else if (code < NODE_FIRST_OPERAND_CODE) {
      collect_bang_ranges(span, node_first_child_in(span, node), ranges, depth + 1);
    }
  }
}

// Loads one combination at a time into the summation loops and has c_expout write the arguments
// under it. The set is left at the last combination. mark_equation_causes puts the old loops back,
// but a direct caller of trace_array_functions finds them changed.
void expand_array_call(model_db model, const expr_span& span, const expr_node* call) {
  const expr_node* arguments = node_next_sibling_in(span, call);
  std::vector<int32_t> ranges;
  collect_bang_ranges(span, arguments, &ranges, 0);
  if (ranges.empty()) {
    report_numbered(LEVEL_ERROR, MSG_NO_BANG_RANGE, symbol_text(model, node_symbol(call)));
    return;
  }
  std::vector<int32_t> sizes;
  int64_t combinations = 1;
  for (int32_t range : ranges) {
    const int32_t size = range_element_count(model, range);
    if (size <= 0) return;
    sizes.push_back(size);
    combinations *= size;
    // Tested after each factor: the product before it is at most 1 << 20, so multiplying by a
    // 32-bit size cannot overflow 64 bits.
    if (combinations > MOST_COMBINATIONS) return;
  }
  subscript_loop_set& set = subscript_loop_sets[LOOP_SET_SUMMATION];
  std::vector<int32_t> counters(ranges.size(), 0);
  for (;;) {
    set = subscript_loop_set{};
    for (size_t i = 0; i < ranges.size(); ++i) set.loops[set.count++] = {ranges[i], counters[i]};
    if (node_code(call) != NC_VECTOR_CALL_162 || combination_shown(model, span, arguments))
      c_expout(model, span, arguments);
    // Counts like an odometer. With sizes 2 and 3 the counters run 0,0 then 0,1 then 0,2 then 1,0
    // and so on to 1,2. A counter that reaches its size returns to 0 and carries to the one on its
    // left. A carry out of the first leaves d at 0, which ends the loop.
    size_t d = ranges.size();
    while (d > 0 && ++counters[d - 1] == sizes[d - 1]) counters[--d] = 0;
    if (d == 0) return;
  }
}

// Siblings are followed in the loop and first children by recursion, so the depth limit counts
// nesting and not the length of an argument list.
void walk_out(model_db model, const expr_span& span, const expr_node* node, int depth) {
  if (depth > DEEPEST_WALK) return;
  while (node) {
    const uint16_t code = node_code(node);
    const expr_node* next = node_next_sibling_in(span, node);
    switch (code) {
      case NC_REFERENCE:
        print_cause_reference(span, node, model, nullptr);
        node = next;
        continue;
      // What follows such a node as siblings is its subscripts, not further operands, so the chain
      // ends here.
      case NC_SUBSCRIPTED:
      case NC_SPECIAL_CALL:
        print_cause_reference(span, node, model, nullptr);
        return;
      case NC_SPLIT_CALL:
        // With macro variables shown, a call that names an expanded copy is written as one
        // variable. Otherwise the walk passes through it and writes what its arguments refer to.
        if (show_macro_variables() && var_kind_of(model, node_symbol(node)) != KIND_MACRO) {
          print_cause_reference(span, node, model, nullptr);
          return;
        }
        node = next;  // the call's arguments
        continue;
      // The siblings are the array function's arguments, which walk_arrays writes once per
      // combination. Going on here would list them a second time, outside any combination.
      case NC_VECTOR_CALL:
      case NC_VECTOR_CALL_162:
        return;
      case NC_LOOKUP_CALL: {
        // The called lookup hangs below the node, while its arguments follow as siblings and are
        // walked next.
        if (const expr_node* called = node_first_child_in(span, node)) print_cause_reference(span, called, model, nullptr);
        node = next;
        continue;
      }
      default:
        break;
    }
    if (code > 164) {
      if (code != NC_NUMBER && code != NC_TEXT)
        report_message(LEVEL_INTERNAL, " - c_expout unknown number node %d", code);
      // A constant may carry the next argument of a call as its sibling,
      // whose references count as much as any other's.
      node = next;
      continue;
    }
    if (code >= NODE_FIRST_OPERAND_CODE) {
      node = next;
      continue;
    }
    walk_out(model, span, node_first_child_in(span, node), depth + 1);
    node = next;
  }
}

void walk_arrays(model_db model, const expr_span& span, const expr_node* node, int depth) {
  if (depth > DEEPEST_WALK) return;
  for (; node; node = node_next_sibling_in(span, node)) {
    const uint16_t code = node_code(node);
    // The rest of the chain belongs to the call as its arguments, so the search stops once they
    // have been expanded.
    if (code == NC_VECTOR_CALL || code == NC_VECTOR_CALL_162) {
      expand_array_call(model, span, node);
      return;
    }
    if (code == NC_SPLIT_CALL || code == NC_SPECIAL_CALL) return;
    if (code < NODE_FIRST_OPERAND_CODE) walk_arrays(model, span, node_first_child_in(span, node), depth + 1);
  }
}

// Plain references come first in the document, followed by the lines of the array functions.
void trace(model_db model, const expr_span& span, const expr_node* node) {
  if (!node) return;
  c_expout(model, span, node);
  trace_array_functions(model, span, node);
}

// The element names of a variable listed by "A FUNCTION OF", each on its
// own line under the variable's tag.
void write_function_of_names(model_db model, int32_t variable) {
  set_document_line_tag(variable);
  char** names = nullptr;
  const int count = variable_element_names(model, variable, &names, ELEMENTS_PROPER);
  for (int i = 0; i < count && names; ++i) docprintf("%s\n", names[i]);
}

// Puts both loop sets back on whichever return mark_equation_causes takes, so a trace started
// while other code is using the loops does not disturb them.
struct saved_loops {
  subscript_loop_set sets[2];
  saved_loops() { std::memcpy(sets, subscript_loop_sets, sizeof sets); }
  ~saved_loops() { std::memcpy(subscript_loop_sets, sets, sizeof sets); }
};

}  // namespace

void print_cause_reference(const expr_span& span, const expr_node* node, model_db model, var_reference* record) {
  if (!node || node_code(node) < NODE_FIRST_OPERAND_CODE) return;
  const int32_t symbol = node_symbol(node);
  if (!model_valid_index(model, symbol)) return;
  const uint8_t kind = var_kind_of(model, symbol);
  if (kind == KIND_ELEMENT) {
    report_message(LEVEL_PLAIN, "%s = %d ", symbol_text(model, symbol), element_position(model, symbol) + 1);
    return;
  }
  if (kind == KIND_RANGE) {
    report_message(LEVEL_PLAIN, "%s = ? need to report this somehow", symbol_text(model, symbol));
    return;
  }
  const std::vector<int32_t> families = families_of(model, symbol);
  std::vector<int32_t> elements;
  const uint16_t code = node_code(node);
  if (!families.empty() && (code == NC_SUBSCRIPTED || code == NC_SPLIT_CALL || code == NC_SPECIAL_CALL)) {
    elements = reference_elements(model, span, node);
    // Fits the list to one element per family: missing places are filled with 0 and extra ones cut
    // off. The zeros are then replaced by the family's first element, so a subscript that could
    // not be resolved still prints as a real element.
    elements.resize(families.size(), 0);
    for (size_t i = 0; i < families.size(); ++i)
      if (elements[i] == 0) elements[i] = range_element_at(model, families[i], 0);
  }
  // With a record nothing is written and no line tag is set. The strings are scratch copies and
  // last only as long as scratch memory does.
  if (record) {
    *record = var_reference{};
    record->name = scratch_strdup(symbol_text(model, symbol));
    for (size_t i = 0; i < elements.size() && i < VAR_REF_MAX_SUBSCRIPTS; ++i)
      record->subscripts[record->subscript_count++] = scratch_strdup(symbol_text(model, elements[i]));
    return;
  }
  set_document_line_tag(symbol);
  std::string text = symbol_text(model, symbol);
  for (size_t i = 0; i < elements.size(); ++i) text += (i ? "," : "[") + std::string(symbol_text(model, elements[i]));
  if (!elements.empty()) text += "]";
  docprintf("%s\n", text.c_str());
}

void c_expout(model_db model, const expr_span& span, const expr_node* node) { walk_out(model, span, node, 0); }

void trace_array_functions(model_db model, const expr_span& span, const expr_node* node) {
  walk_arrays(model, span, node, 0);
}

int mark_equation_causes(const char* reference, int initial, int dynamic) {
  // In this mode failures return -1, because 0 is a valid position: that of the first equation.
  const bool position_only = initial == -1;
  model_db model = current_model;
  if (!reference || !model) return position_only ? -1 : 0;
  var_reference parsed{};
  // Parsing works on a scratch copy, which leaves the caller's text alone.
  char* text = scratch_strdup(reference);
  if (!parse_variable_reference(text, &parsed, false, false) || !parsed.name) return position_only ? -1 : 0;
  const int32_t variable = symtab_lookup(model, parsed.name);
  if (variable <= 0 || !model_valid_index(model, variable)) return position_only ? -1 : 0;
  std::vector<int32_t> wanted;
  for (int32_t i = 0; i < parsed.subscript_count; ++i) {
    const int32_t symbol = symtab_lookup(model, parsed.subscripts[i]);
    // An unknown subscript is kept as 0, which covers() refuses. The search then normally ends
    // with the message for a missing equation, not with the silent return for an unknown variable.
    wanted.push_back(symbol > 0 ? symbol : 0);
  }

  saved_loops keep;
  uint32_t record = var_record(model, variable)[VR_EQUATION];
  int32_t position = 0;
  expr_span span{};
  const expr_node* root = nullptr;
  // The position also counts the records that do not match. A record that fails its check ends the
  // search, since its link to the next one cannot be relied on.
  for (uint32_t count = 0; record && count < LONGEST_CHAIN; ++count, ++position) {
    if (!expr_check_store_record(model, record)) break;
    const uint32_t* words = expr_record(model, record);
    const expr_span here{words, expr_record_bytes(model, record)};
    const expr_node* candidate = skip_passthrough_nodes_in(here, expr_root(words));
    if (candidate && equation_matches(model, here, candidate, wanted)) {
      span = here;
      root = candidate;
      break;
    }
    const uint32_t next = expr_next_record(words);
    if (next == record) break;
    record = next;
  }
  // Returns before any loop is loaded or message reported, so asking for a position has no visible
  // effect.
  if (position_only) return root ? position : -1;
  if (!root) {
    report_numbered(LEVEL_ERROR, MSG_NO_EQUATION, variable_display_name(model, variable, NAME_QUOTES_KEEP));
    return 0;
  }
  // Has to come before any tracing, because references over the left side's ranges find their
  // elements through these loops.
  load_left_side_loops(model);
  const uint16_t code = node_code(root);
  // The right side is the root's sibling, whereas the left side hangs below the root as its first
  // child.
  const expr_node* right = node_next_sibling_in(span, root);
  const uint16_t right_code = right ? node_code(right) : 0;
  if (code == NC_LEVEL_ROOT || code == NC_SAMPLED_LEVEL_ROOT ||
      (code == NC_AUXILIARY_ROOT &&
       (right_code == NC_ACTIVE_INITIAL || right_code == NC_CALL_160 || right_code == NC_SIMULTANEOUS))) {
    // These two codes stand in front of the node that holds the parts, so one more step is needed
    // to reach it.
    if (right && (right_code == NC_CALL_159 || right_code == NC_CALL_160)) right = node_next_sibling_in(span, right);
    if (!right) return 1;
    // The dynamic part is the node's first child and the initial part its sibling. For INTEG(In -
    // Out, Start), `dynamic` lists In and Out, and `initial` lists Start.
    if (dynamic) trace(model, span, node_first_child_in(span, right));
    if (initial) trace(model, span, node_next_sibling_in(span, right));
    return 1;
  }
  switch (code) {
    case NC_DATA_ROOT:
      return 1;
    case NC_INITIAL_ROOT:
    case NC_REINITIAL_ROOT:
      if (initial) trace(model, span, right);
      return 1;
    case NC_FUNCTION_OF_ROOT:
      for (const expr_node* name = right; name; name = node_next_sibling_in(span, name))
        if ((node_code(name) == NC_REFERENCE || node_code(name) == NC_SUBSCRIPTED) &&
            model_valid_index(model, node_symbol(name)) && var_kind_of(model, node_symbol(name)) < KIND_ELEMENT)
          write_function_of_names(model, node_symbol(name));
      return 1;
    default:
      c_expout(model, span, right);
      // Starting at the root still covers the right side, which walk_arrays reaches as the root's
      // sibling. Neither `initial` nor `dynamic` matters for these equations.
      trace_array_functions(model, span, root);
      return 1;
  }
}

// The loop search and its dynamic filter.
#include "engine/analysis/loops_search.h"

#include <vector>

#include "engine/equations/compile_model.h"

namespace {

// Finds the feedback loops through one variable by stepping from each variable to the variables
// that use it, then sifts them by how each link enters the equations. find_loops_through starts
// loop_search at the target's uses; find recurses until it meets the target again and builds the
// paths while unwinding, with one table of marks shared by all branches to prune repeated work.
// dynamic_loops is a separate pass over finished paths: it puts their links to is_dynamic_cause,
// which walks the using variable's equation chain and searches the expressions with refers.
constexpr int DEEPEST_SEARCH = 32;
constexpr size_t MOST_KEPT_LOOPS = 32766;
// A search gathers at most this many loops: past it a model's loops are far
// more than anyone lists, and the paths would only eat memory.
constexpr size_t MOST_GATHERED_LOOPS = 200000;
constexpr int DEEPEST_WALK = 4096;
constexpr uint32_t LONGEST_CHAIN = 65536;

// nothing lets the caller mark a dead end for good. cycle and too_deep say that a branch was
// broken off, so its variables may still reach the target by another path.
enum class found_kind { nothing, cycle, too_deep, loops };

struct search_result {
  found_kind kind = found_kind::nothing;
  std::vector<loop_path> loops;
};

// Marks kept beside the model: the model's flag bits belong to the compile
// pass.
struct search_marks {
  bool on_path = false;
  bool dead_end = false;
  // Goes with cut_depth: a visit at that depth or deeper gives up at once, while a shallower one
  // has more levels left and searches again.
  bool cut = false;
  int32_t cut_depth = 0;
};

struct loop_search {
  model_db model;
  int32_t target;
  std::vector<search_marks> marks;  // by variable index

  search_marks& mark(int32_t v) { return marks[static_cast<size_t>(v)]; }

  // Joins a later use's result: its loops go first; a sentinel gathered so
  // far gives way to loops.
  static void join(search_result* gathered, search_result&& next) {
    if (next.kind != found_kind::loops) return;
    if (gathered->kind != found_kind::loops) {
      *gathered = std::move(next);
      return;
    }
    // The newer loops are kept whole and the older ones fill what room is left: with 150000 new
    // and 100000 gathered, the first 50000 gathered stay.
    size_t room = MOST_GATHERED_LOOPS > next.loops.size() ? MOST_GATHERED_LOOPS - next.loops.size() : 0;
    for (size_t i = 0; i < gathered->loops.size() && i < room; ++i) next.loops.push_back(std::move(gathered->loops[i]));
    *gathered = std::move(next);
  }

  // Each level puts its own variable in front of the paths from below. If B uses target A, C uses
  // B and A uses C, find(C) turns the empty path into [C] and find(B) turns that into [B, C].
  search_result find(int32_t v, int depth) {
    search_result result;
    if (v == 0 || !model_valid_index(model, v)) return result;
    // Tested before the depth limit, so a target met at depth 33 still closes a loop; a path can
    // thus hold 33 variables, from depths 0 to 32.
    if (v == target) {
      result.kind = found_kind::loops;
      result.loops.emplace_back();
      return result;
    }
    if (var_kind_of(model, v) == KIND_INITIAL || mark(v).dead_end) return result;
    const std::vector<int32_t> uses = variable_users(model, v);
    if (uses.empty()) return result;
    // Reported as a cycle rather than nothing, because the variable is still being searched
    // further up and must not make its users dead ends.
    if (mark(v).on_path) {
      result.kind = found_kind::cycle;
      return result;
    }
    if (depth > DEEPEST_SEARCH || (mark(v).cut && depth >= mark(v).cut_depth)) {
      result.kind = found_kind::too_deep;
      return result;
    }
    mark(v).on_path = true;
    size_t next = 0;
    for (; next < uses.size() && result.kind == found_kind::nothing; ++next) result = find(uses[next], depth + 1);
    if (result.kind == found_kind::nothing) {
      // Every use gave nothing, with no cycle or depth cut among them, so the result does not
      // depend on the current path and holds for the rest of the search.
      mark(v).dead_end = true;
      mark(v).on_path = false;
      return result;
    }
    if (result.kind == found_kind::too_deep) {
      mark(v).cut_depth = depth;
      mark(v).cut = true;
    }
    for (; next < uses.size(); ++next) join(&result, find(uses[next], depth + 1));
    mark(v).on_path = false;
    if (result.kind == found_kind::loops)
      for (loop_path& path : result.loops) path.insert(path.begin(), v);
    return result;
  }
};

// Follows the chain of equation records until visit returns true, a record fails its check, or a
// record names itself or 0 as the next. The count bounds a chain that runs in a circle.
template <class F>
void for_each_equation(model_db model, int32_t variable, F&& visit) {
  uint32_t record = var_record(model, variable)[VR_EQUATION];
  for (uint32_t count = 0; record && count < LONGEST_CHAIN; ++count) {
    if (!expr_check_store_record(model, record)) return;
    const uint32_t* words = expr_record(model, record);
    const uint32_t next = expr_next_record(words);
    if (visit(expr_span{words, expr_record_bytes(model, record)}, expr_root(words))) return;
    if (next == record) return;
    record = next;
  }
}

bool stock_form(uint16_t code) {
  switch (code) {
    case NC_INTEG: case NC_SINTEG: case NC_ACTIVE_INITIAL: case NC_SIMULTANEOUS: case NC_SAMPLE_IF_TRUE:
    case NC_DELAY_MATERIAL: case NC_DELAY_INFORMATION: case NC_DELAY_FIXED:
      return true;
    default:
      return false;
  }
}

// The first argument of a built-in call whose argument list is `arguments`.
const expr_node* first_argument(const expr_span& span, const expr_node* arguments) {
  const expr_node* first = arguments ? node_first_child_in(span, arguments) : nullptr;
  if (first && node_code(first) == NC_LIST) first = node_first_child_in(span, first);
  return first;
}

// Searches node and its following siblings, going down into operators. depth counts nesting, not
// siblings; past the limit the answer is 0.
int refers(model_db model, const expr_span& span, const expr_node* node, int32_t cause, int depth) {
  if (depth > DEEPEST_WALK) return 0;
  while (node) {
    const uint16_t code = node_code(node);
    const expr_node* next = node_next_sibling_in(span, node);
    switch (code) {
      case NC_REFERENCE: case NC_WHOLE_RANGE: case NC_SUBSCRIPTED: case NC_SPLIT_CALL: case NC_SPECIAL_CALL:
        if (node_symbol(node) == cause) return 1;
        // For the other three codes the siblings that follow are not searched, so a cause found
        // just there does not count.
        if (code != NC_REFERENCE && code != NC_WHOLE_RANGE) return 0;
        node = next;
        continue;
      case NC_INITIAL_ROOT:
        return 0;
      case NC_CALL_159:
      case NC_CALL_160:
        // The arguments of these calls are in the next sibling, not below the call node.
        return refers(model, span, first_argument(span, next), cause, depth + 1);
      default:
        break;
    }
    if (stock_form(code)) return refers(model, span, node_first_child_in(span, node), cause, depth + 1);
    // Codes from here up are operands, which are stepped over without looking for children.
    if (code >= NODE_FIRST_OPERAND_CODE) {
      node = next;
      continue;
    }
    if (refers(model, span, node_first_child_in(span, node), cause, depth + 1)) return 1;
    node = next;
  }
  return 0;
}

}  // namespace

std::vector<loop_path> find_loops_through(model_db model, int32_t variable, bool* found) {
  *found = false;
  if (!model_valid_index(model, variable)) return {};
  // One set of marks per variable index, with one extra because index 0 stands for no variable.
  loop_search search{model, variable, std::vector<search_marks>(hblock_words(model)[3] + 1)};
  search_result result;
  const std::vector<int32_t> uses = variable_users(model, variable);
  size_t next = 0;
  // find returns at once on the target, so its own uses are expanded here, in the same two phases:
  // up to the first result that is not nothing, then joining the rest.
  for (; next < uses.size() && result.kind == found_kind::nothing; ++next) result = search.find(uses[next], 0);
  for (; next < uses.size(); ++next) loop_search::join(&result, search.find(uses[next], 0));
  if (result.kind != found_kind::loops || result.loops.empty()) return {};
  *found = true;
  return std::move(result.loops);
}

int refers_dynamically(model_db model, const expr_span& span, const expr_node* node, int32_t cause) {
  return refers(model, span, node, cause, 0);
}

int is_dynamic_cause(int32_t cause, int32_t variable, model_db model) {
  if (!model_valid_index(model, variable)) return 0;
  int found = 0;
  for_each_equation(model, variable, [&](const expr_span& span, const expr_node* raw) {
    const expr_node* root = skip_passthrough_nodes_in(span, raw);
    if (!root || node_code(root) == NC_INITIAL_ROOT) return false;
    const expr_node* right = node_next_sibling_in(span, root);
    const uint16_t right_code = right ? node_code(right) : 0;
    // For these forms the search starts below the right side, so the left side, held in root, is
    // left out.
    if (stock_form(right_code))
      found = refers(model, span, node_first_child_in(span, right), cause, 0);
    else if (right_code == NC_CALL_159 || right_code == NC_CALL_160)
      found = refers(model, span, first_argument(span, node_next_sibling_in(span, right)), cause, 0);
    else
      found = refers(model, span, root, cause, 0);
    // Stopping at the first hit keeps a later equation from overwriting found with 0.
    return found != 0;
  });
  return found;
}

std::vector<loop_path> dynamic_loops(model_db model, int32_t variable, const std::vector<loop_path>& loops) {
  std::vector<loop_path> kept;
  for (const loop_path& path : loops) {
    if (kept.size() >= MOST_KEPT_LOOPS) break;
    if (path.empty()) continue;
    bool dynamic = is_dynamic_cause(variable, path.front(), model) != 0;
    for (size_t i = 1; dynamic && i < path.size(); ++i) dynamic = is_dynamic_cause(path[i - 1], path[i], model) != 0;
    if (dynamic) kept.push_back(path);
  }
  return kept;
}

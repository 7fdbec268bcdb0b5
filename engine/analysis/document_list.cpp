// The Document tool's list of variables: the four orders, the scope
// filters and the numbering.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/analysis/cause_order.h"
#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_internal.h"
#include "engine/analysis/document_tool.h"
#include "engine/equations/compile_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"

namespace {

constexpr uint32_t LONGEST_CHAIN = 65536;
// A marker in the kind table, not a real kind: variable kinds are unsigned bytes, so none can
// equal -2.
constexpr int32_t KIND_ORPHAN_ROW = -2;

bool is_time(model_db model, int32_t v) { return std::strcmp(var_name(model, v), NAME_TIME) == 0; }

// The position of a variable in the model's text: its first equation's
// record (records are stored in the order the text gives them).
uint32_t text_position(model_db model, int32_t v) { return var_record(model, v)[VR_EQUATION]; }

// Whether the scope's filter keeps `v` (scopes 2 to 5).
bool scope_keeps(const document_request& r, int32_t v) {
  model_db model = r.model;
  const uint8_t kind = var_kind_of(model, v);
  switch (r.options.scope) {
    case DOCUMENT_SCOPE_GROUP:
      // Keeps the group's own heading and its direct members; a variable whose group is another
      // one is dropped.
      return v == r.group || static_cast<int32_t>(var_record(model, v)[VR_GROUP]) == r.group;
    case DOCUMENT_SCOPE_KIND: {
      // Row 0 and rows past the table filter nothing. The test also keeps the index into
      // kind_table in range.
      if (r.options.kind == 0 || r.options.kind >= KIND_TABLE_ROWS) return true;
      const int32_t wanted = kind_table()[r.options.kind].kind;
      // Picks variables that nothing uses. Groups are left out because they would otherwise pass
      // as unused.
      if (wanted == KIND_ORPHAN_ROW) return kind != KIND_GROUP && variable_users(model, v).empty();
      // Constants, and data below, each come in two stored kinds that the filter treats as one.
      if (wanted == KIND_CONSTANT) return kind == KIND_CONSTANT || kind == KIND_CONSTANT_EQ;
      if (wanted == KIND_DATA) return kind == KIND_DATA || kind == KIND_DATA_SHEET;
      return kind == wanted;
    }
    case DOCUMENT_SCOPE_SKETCH_SELECTED:
    case DOCUMENT_SCOPE_SKETCH_VIEW:
      // The marks are indexed by variable. One beyond the end counts as unmarked, so an empty
      // vector keeps nothing.
      return static_cast<size_t>(v) < r.marked.size() && r.marked[static_cast<size_t>(v)];
    default:
      return true;
  }
}

// The list holds the order and the set holds what is already in it. The first add fixes a
// variable's place and later ones are ignored, so an order can sweep all variables at the end to
// pick up the rest.
struct list_builder {
  const document_request& r;
  std::vector<int32_t> list;
  std::unordered_set<int32_t> listed;
  void add(int32_t v) {
    if (listed.insert(v).second) list.push_back(v);
  }
  bool is_macro(int32_t v) const { return var_kind_of(r.model, v) == KIND_MACRO; }
  // A listable variable that the orders put in their lists (macros come
  // first in scopes 1 to 3 and are kept out of the rest).
  bool wanted(int32_t v) const {
    return document_listable(r.model, v) && !(is_macro(v) && r.options.order != DOCUMENT_ORDER_MODEL);
  }
};

// Computation order: a variable after everything its equations depend on
// (a level only on its initial value), depth first. The walk keeps its own
// stack: a chain of ten thousand auxiliaries is no deeper for it.
std::vector<int32_t> dependencies(const list_builder& b, int32_t v) {
  // Overwrites the shared walk options, so the caller has to save and restore them. The variables
  // are copied out of the nodes because the next collection replaces this list.
  tree_build.model = b.r.model;
  tree_build.initial_inputs = 1;
  tree_build.dynamic_inputs = 0;
  std::vector<int32_t> needs;
  for (tree_node* n = collect_variable_references(v); n; n = n->next) needs.push_back(n->variable);
  return needs;
}

// A variable enters `visiting` once and never leaves it, so cycles end. If a needs b and b needs
// a, starting at a pushes b, finds a already visited, and lists b and then a.
void add_with_dependencies(list_builder& b, int32_t v, std::unordered_set<int32_t>& visiting) {
  if (b.listed.count(v) || !visiting.insert(v).second) return;
  struct frame {
    int32_t variable;
    std::vector<int32_t> needs;
    size_t next;
  };
  std::vector<frame> stack;
  stack.push_back({v, dependencies(b, v), 0});
  while (!stack.empty()) {
    // This reference is invalid once something is pushed, as the vector may move its frames. The
    // loop therefore goes straight back to the top after a push and fetches it again.
    frame& top = stack.back();
    if (top.next < top.needs.size()) {
      const int32_t need = top.needs[top.next++];
      // A reference that is not wanted is skipped together with whatever it depends on.
      if (b.wanted(need) && !b.listed.count(need) && visiting.insert(need).second)
        stack.push_back({need, dependencies(b, need), 0});
      continue;
    }
    // Reached only when all the needs have been handled, which puts them ahead of this variable.
    b.add(top.variable);
    stack.pop_back();
  }
}

void order_model(list_builder& b, const std::vector<int32_t>& alphabetical) {
  model_db model = b.r.model;
  // Groups stand just before the first of their members; a group without
  // listed members goes last.
  std::vector<std::pair<uint64_t, int32_t>> keyed;
  std::vector<uint64_t> group_key;
  std::unordered_set<int32_t> groups;
  for (int32_t g : document_groups(model)) groups.insert(g);
  std::vector<std::pair<int32_t, uint64_t>> first_member;
  for (int32_t v : alphabetical) {
    if (!b.wanted(v)) continue;
    // Variables get odd keys, which leaves the even key just below free for a heading. Members at
    // positions 10 and 14 get 21 and 29, and their group gets 20, still after a variable at
    // position 9 with key 19.
    const uint64_t key = uint64_t(text_position(model, v)) * 2 + 1;
    keyed.emplace_back(key, v);
    const int32_t g = static_cast<int32_t>(var_record(model, v)[VR_GROUP]);
    auto at = std::find_if(first_member.begin(), first_member.end(), [g](const auto& e) { return e.first == g; });
    if (at == first_member.end())
      first_member.emplace_back(g, key - 1);
    else
      at->second = std::min(at->second, key - 1);
  }
  // first_member may also hold numbers that have no heading, such as the root group, so the
  // headings are taken from `groups` and only looked up there.
  for (int32_t g : groups) {
    auto at = std::find_if(first_member.begin(), first_member.end(), [g](const auto& e) { return e.first == g; });
    if (at != first_member.end()) keyed.emplace_back(at->second, g);
  }
  // Shell sort: an entry moves back only past strictly greater keys.
  const size_t n = keyed.size();
  // The gap halves until it reaches 0: seven entries are sorted with gaps 3 and 1, and for fewer
  // than two entries the loop does not run.
  for (size_t gap = n / 2; gap > 0; gap /= 2)
    for (size_t i = gap; i < n; ++i) {
      auto moving = keyed[i];
      size_t j = i;
      for (; j >= gap && keyed[j - gap].first > moving.first; j -= gap) keyed[j] = keyed[j - gap];
      keyed[j] = moving;
    }
  for (const auto& [key, v] : keyed) b.add(v);
}

}  // namespace

const char* document_comment(model_db model, int32_t variable) {
  if (!model_valid_index(model, variable)) return "";
  const uint32_t index = var_record(model, variable)[VR_COMMENT];
  const uint32_t* m = hblock_words(model);
  const uint32_t* w = m && index ? hblock_words(m[MDB_COMMENTS]) : nullptr;
  // The index counts words from the start of the block. Anything before the first item or at or
  // past the capacity is answered with an empty string.
  if (!w || index < CB_FIRST_ITEM || index >= w[HB_CAPACITY_WORD]) return "";
  const char* text = reinterpret_cast<const char*>(w + index);
  // The bytes left in the block: a capacity of 100 words and index 40 leave 240. The text is
  // returned only if its terminator lies within them, so callers cannot read past the block.
  const size_t room = (size_t{w[HB_CAPACITY_WORD]} - index) * 4;
  return std::memchr(text, 0, room) ? text : "";
}

bool document_listable(model_db model, int32_t v) {
  if (!model_valid_index(model, v) || !var_record(model, v)[VR_NAME] || is_time(model, v)) return false;
  const uint8_t kind = var_kind_of(model, v);
  // Tested before the equation, because a text variable is listed without one.
  if (kind == KIND_TEXT) return true;
  if (kind == KIND_DELETED || kind == KIND_GROUP || kind == KIND_MACRO_LOCAL) return false;
  return var_record(model, v)[VR_EQUATION] != 0 && !variable_is_macro_internal(model, v);
}

std::vector<int32_t> document_alphabetical(model_db model) {
  std::vector<int32_t> out;
  const int32_t* list = variable_list(model);
  const int32_t count = variable_count(model);
  for (int32_t i = 0; list && i < count; ++i)
    if (model_valid_index(model, list[i]) && var_record(model, list[i])[VR_NAME] &&
        var_kind_of(model, list[i]) != KIND_DELETED)
      out.push_back(list[i]);
  return out;
}

std::vector<int32_t> document_groups(model_db model) {
  // The model's own root group holds what no group of the text claims: it
  // gets no heading.
  const int32_t root = static_cast<int32_t>(model_word_of(model, MDB_ROOT_GROUP));
  std::vector<int32_t> out;
  for (int32_t v : document_alphabetical(model))
    if (var_kind_of(model, v) == KIND_GROUP && v != root) out.push_back(v);
  return out;
}

namespace {

// Drops repeats after the ordering, so a variable referenced several times keeps its first place.
std::vector<int32_t> ordered(tree_node* list) {
  std::vector<int32_t> out;
  for (tree_node* n = order_variable_nodes(list, nullptr); n; n = n->next)
    if (std::find(out.begin(), out.end(), n->variable) == out.end()) out.push_back(n->variable);
  return out;
}

}  // namespace

// The walk options stay as set here after the call, so a caller with a walk of its own under way
// must save tree_build first.
std::vector<int32_t> document_causes(model_db model, int32_t variable) {
  clear_tree_marks();
  tree_build.model = model;
  tree_build.initial_inputs = 1;
  tree_build.dynamic_inputs = 1;
  return ordered(collect_variable_references(variable));
}

// Works from the stored users instead of walking equations, so no walk options need setting.
std::vector<int32_t> document_uses(model_db model, int32_t variable) {
  tree_node* first = nullptr;
  tree_node* last = nullptr;
  for (int32_t user : variable_users(model, variable)) {
    if (variable_is_macro_internal(model, user) && !show_macro_variables()) continue;
    tree_node* n = new_tree_node(user);
    (last ? last->next : first) = n;
    last = n;
  }
  return ordered(first);
}

std::vector<int32_t> document_variable_list(const document_request& r, std::unordered_map<int32_t, int32_t>* numbers) {
  model_db model = r.model;
  list_builder b{r, {}, {}};
  const std::vector<int32_t> alphabetical = document_alphabetical(model);
  const uint8_t order = r.options.order;
  // Macros are added ahead of the chosen order because `wanted` refuses them everywhere but in
  // model order. In the other scopes those orders therefore list none.
  if (order != DOCUMENT_ORDER_MODEL && r.options.scope >= DOCUMENT_SCOPE_MODEL && r.options.scope <= DOCUMENT_SCOPE_KIND)
    for (int32_t v : alphabetical)
      if (var_kind_of(model, v) == KIND_MACRO && document_listable(model, v)) b.add(v);
  switch (order) {
    case DOCUMENT_ORDER_ALPHABETICAL:
      for (int32_t v : alphabetical)
        if (b.wanted(v)) b.add(v);
      break;
    case DOCUMENT_ORDER_GROUP:
      // Each heading is followed by its members in alphabetical order, and is added even when it
      // has none. The sweep after this loop appends variables without a heading, such as those of
      // the root group.
      for (int32_t g : document_groups(model)) {
        b.add(g);
        for (int32_t v : alphabetical)
          if (b.wanted(v) && static_cast<int32_t>(var_record(model, v)[VR_GROUP]) == g) b.add(v);
      }
      for (int32_t v : alphabetical)
        if (b.wanted(v)) b.add(v);
      break;
    case DOCUMENT_ORDER_COMPUTATION: {
      clear_tree_marks();
      // The dependency walks change tree_build, so its state is put back once the passes are done.
      const tree_build_state saved = tree_build;
      // Shared by all the passes, so no variable is walked twice.
      std::unordered_set<int32_t> visiting;
      auto pass = [&](auto&& take) {
        for (int32_t v : alphabetical)
          if (b.wanted(v) && take(var_kind_of(model, v))) add_with_dependencies(b, v, visiting);
      };
      // Text comes first, then data, then levels and initials, then the rest. Dependencies can
      // still move a variable forward: a constant that an initial needs is listed before it in the
      // third pass, not in the last one.
      pass([](uint8_t k) { return k == KIND_TEXT; });
      pass([](uint8_t k) { return k == KIND_DATA || k == KIND_DATA_SHEET; });
      pass([](uint8_t k) { return k == KIND_LEVEL || k == KIND_INITIAL; });
      pass([](uint8_t) { return true; });
      tree_build = saved;
      break;
    }
    default:
      order_model(b, alphabetical);
  }
  // The scope's filter, so that numbers run without gaps over what is shown.
  std::vector<int32_t> kept;
  // Filtering comes after the ordering, so variables outside the scope still influence where the
  // kept ones stand.
  for (int32_t v : b.list)
    if (scope_keeps(r, v)) kept.push_back(v);
  if (numbers) {
    numbers->clear();
    int32_t next = 0;
    for (int32_t v : kept) {
      const uint8_t kind = var_kind_of(model, v);
      // Groups and kinds above 142 are listed without a number and use none up: a heading followed
      // by two variables gives 1 and 2.
      if (kind > 142 || kind == KIND_GROUP) continue;
      (*numbers)[v] = ++next;
    }
  }
  return kept;
}

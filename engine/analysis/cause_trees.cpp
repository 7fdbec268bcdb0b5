// Cause and use trees, the kind filter and the pruning by kind.
#include "engine/analysis/cause_trees.h"

#include <unordered_set>

#include "engine/equations/compile_model.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/settings.h"

// Switches for groups of kinds, all on at the start. kind_filter_shows decides which slot a kind
// uses; slot 4, for example, serves both constant kinds.
uint8_t kind_filter[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// Shared by the collecting functions: the list being built, the variable it is built for and the
// walk options. With no model set, tree_model() uses the current one.
tree_build_state tree_build = {0, nullptr, nullptr, 0, 0, 0};

namespace {

constexpr uint16_t FIRST_CONSTANT_CODE = 165;
// A damaged tree never recurses the engine's stack away.
constexpr int DEEPEST_WALK = 4096;
// Equation chains longer than this are damaged.
constexpr uint32_t LONGEST_CHAIN = 65536;

std::unordered_set<int32_t> in_tree;  // variables that have a node in the tree
std::unordered_set<int32_t> guarded;  // hidden variables being expanded

model_db model() { return tree_model(); }

bool has_equation_kind(int32_t variable) { return model_valid_index(model(), variable); }

void collect(int32_t variable) {
  // The variable being expanded is not listed among its own references.
  if (variable == tree_build.expanding || !model_valid_index(model(), variable)) return;
  tree_node* node = new_tree_node(variable);
  // A repeated variable still gets a node, but a flagged one, and the expand functions do not go
  // below flagged nodes. This keeps a feedback loop such as A, B, A from growing for ever.
  node->duplicate = in_tree.insert(variable).second ? 0 : 1;
  if (tree_build.last)
    tree_build.last->next = node;
  else
    tree_build.first = node;
  tree_build.last = node;
}

// A macro call names a variable once the calls are expanded into their
// copies; before that it names the macro, which is no variable to list.
bool macro_call_reference(const expr_node* node) {
  if (!show_macro_variables()) return false;
  int32_t symbol = node_symbol(node);
  return model_valid_index(model(), symbol) && var_kind_of(model(), symbol) != KIND_MACRO;
}

void walk(const expr_span& span, const expr_node* node, int depth) {
  if (depth > DEEPEST_WALK) return;
  while (node) {
    const uint16_t code = node_code(node);
    const expr_node* next = node_next_sibling_in(span, node);
    if (code >= FIRST_CONSTANT_CODE) {
      node = next;
      continue;
    }
    switch (code) {
      case NC_REFERENCE:
      case NC_WHOLE_RANGE:
        collect(node_symbol(node));
        node = next;
        continue;
      case NC_SUBSCRIPTED:
      case NC_SPECIAL_CALL:
        collect(node_symbol(node));
        return;
      case NC_SPLIT_CALL:
        if (macro_call_reference(node)) {
          collect(node_symbol(node));
          return;
        }
        node = next;
        continue;
      case NC_INITIAL_ROOT:
        // The equation's right side follows as a sibling, so stopping here leaves out all of its
        // inputs.
        if (!tree_build.initial_inputs) return;
        node = next;
        continue;
      case NC_INTEG: case NC_SINTEG: case NC_ACTIVE_INITIAL: case NC_SIMULTANEOUS: case NC_SAMPLE_IF_TRUE:
      case NC_DELAY_MATERIAL: case NC_DELAY_INFORMATION: case NC_DELAY_FIXED:
        // The first child holds the dynamic inputs and the siblings the initial ones. For
        // INTEG(In, Start), dynamic_inputs lists In and initial_inputs lists Start.
        if (tree_build.dynamic_inputs) walk(span, node_first_child_in(span, node), depth + 1);
        if (!tree_build.initial_inputs) return;
        node = next;
        continue;
      case NC_CALL_159:
      case NC_CALL_160:
        // The parts belong to the following node: its first child is the dynamic part, and the
        // initial part comes after it.
        if (tree_build.dynamic_inputs && next) walk(span, node_first_child_in(span, next), depth + 1);
        if (!tree_build.initial_inputs || !next) return;
        node = node_next_sibling_in(span, next);
        continue;
      case NC_EXCEPT:
        node = node_first_child_in(span, node);
        // Continues inside the node and not past it. The right side is still reached, because the
        // loop one level up moves on from the root.
        continue;
      default:
        break;
    }
    if (code >= NODE_FIRST_OPERAND_CODE) {
      node = next;
      continue;
    }
    walk(span, node_first_child_in(span, node), depth + 1);
    node = next;
  }
}

// Calls `visit` with every sound equation of the variable, in chain order.
template <class F>
void for_each_equation(int32_t variable, F&& visit) {
  if (!model_valid_index(model(), variable)) return;
  uint32_t record = var_record(model(), variable)[VR_EQUATION];
  for (uint32_t count = 0; record && count < LONGEST_CHAIN; ++count) {
    if (!expr_check_store_record(model(), record)) return;
    const uint32_t* words = expr_record(model(), record);
    const uint32_t next = expr_next_record(words);
    visit(expr_span{words, expr_record_bytes(model(), record)}, expr_root(words));
    if (next == record) return;
    record = next;
  }
}

// Takes the first child of `node` whose variable is hidden out of its list.
tree_node* take_first_hidden(tree_node* node) {
  // Holds the link that leads to each node, so the first child is taken out in the same way as a
  // later one.
  for (tree_node** link = &node->child; *link; link = &(*link)->next) {
    if (!variable_is_macro_internal(model(), (*link)->variable)) continue;
    tree_node* found = *link;
    *link = found->next;
    found->next = nullptr;
    return found;
  }
  return nullptr;
}

void append_children(tree_node* node, tree_node* list) {
  if (!list) return;
  if (tree_node* last = tree_list_last(node->child))
    last->next = list;
  else
    node->child = list;
}

}  // namespace

model_db tree_model() { return tree_build.model ? tree_build.model : current_model; }

int kind_filter_shows(int kind) {
  switch (kind) {
    // Kind 0, which pruning uses for a node without a valid variable, passes whatever the switches
    // say. Kinds not named here are hidden.
    case 0: case KIND_ELEMENT: case KIND_RANGE: return 1;
    case KIND_LEVEL: return kind_filter[0];
    case KIND_AUXILIARY: case KIND_TIME_BASE: return kind_filter[1];
    case KIND_DATA: return kind_filter[2];
    case KIND_INITIAL: return kind_filter[3];
    case KIND_CONSTANT: case KIND_CONSTANT_EQ: return kind_filter[4];
    case KIND_LOOKUP: return kind_filter[5];
    case KIND_TEST_INPUT: return kind_filter[6];
    case KIND_CONSTRAINT: return kind_filter[7];
    default: return 0;
  }
}

// Needed before a new tree is started, or variables from the previous tree would be flagged as
// duplicates in it.
void clear_tree_marks() {
  in_tree.clear();
  guarded.clear();
}

bool variable_is_macro_internal(model_db m, int32_t variable) {
  if (!model_valid_index(m, variable)) return false;
  const char* name = var_name(m, variable);
  return name && name[0] == '#';
}

bool show_macro_variables() { return engine_settings.macro_warning_new_over[0] != 0; }

void collect_equation_references(const expr_span& span, const expr_node* node) { walk(span, node, 0); }

tree_node* collect_variable_references(int32_t variable) {
  // Starts a new list, so the previous result must already have been stored.
  tree_build.first = tree_build.last = nullptr;
  const int32_t saved = tree_build.expanding;
  tree_build.expanding = variable;
  for_each_equation(variable, [](const expr_span& span, const expr_node* root) { walk(span, root, 0); });
  tree_build.expanding = saved;
  return tree_build.first;
}

void expand_causes_tree(tree_node* node, int32_t depth) {
  if (!node) return;
  // Only nodes depth - 1 levels down are expanded. Calling with 1, then 2, then 3 therefore grows
  // the tree one level at a time.
  if (depth > 1) {
    for (tree_node* child = node->child; child; child = child->next)
      if (!child->duplicate) expand_causes_tree(child, depth - 1);
    return;
  }
  if (depth < 1 || !has_equation_kind(node->variable)) return;
  in_tree.insert(node->variable);
  node->child = collect_variable_references(node->variable);
  if (show_macro_variables()) return;
  // Hidden causes give way to their own causes, added at the end of the list. If X depends on #h
  // and #h on Y and Z, then X lists Y and Z. The guard ends the descent when hidden variables
  // depend on each other in a circle.
  while (tree_node* hidden = take_first_hidden(node)) {
    if (guarded.count(hidden->variable)) continue;
    guarded.insert(hidden->variable);
    hidden->child = nullptr;
    expand_causes_tree(hidden, 1);
    guarded.erase(hidden->variable);
    append_children(node, hidden->child);
  }
}

void expand_uses_tree(tree_node* node, int32_t depth) {
  if (!node) return;
  if (depth > 1) {
    for (tree_node* child = node->child; child; child = child->next)
      if (!child->duplicate) expand_uses_tree(child, depth - 1);
    return;
  }
  if (depth < 1 || !has_equation_kind(node->variable)) return;
  in_tree.insert(node->variable);
  tree_build.first = tree_build.last = nullptr;
  const int32_t saved = tree_build.expanding;
  // Unlike in the causes tree, a variable that uses itself is listed here.
  tree_build.expanding = 0;
  for (int32_t user : variable_users(model(), node->variable))
    if (user) collect(user);
  tree_build.expanding = saved;
  node->child = tree_build.first;
  if (show_macro_variables()) return;
  tree_node** link = &node->child;
  while (*link) {
    tree_node* child = *link;
    // A guarded hidden child stays in the list for now. The outer call that is expanding it drops
    // it below, together with the other hidden uses.
    if (!variable_is_macro_internal(model(), child->variable) || guarded.count(child->variable)) {
      link = &child->next;
      continue;
    }
    guarded.insert(child->variable);
    child->child = nullptr;
    expand_uses_tree(child, 1);
    guarded.erase(child->variable);
    // Its own hidden uses were expanded under it already; what is left of
    // them is dropped.
    tree_node* kept = nullptr;
    tree_node* kept_last = nullptr;
    for (tree_node* use = child->child; use;) {
      tree_node* following = use->next;
      use->next = nullptr;
      if (!variable_is_macro_internal(model(), use->variable)) {
        if (kept_last)
          kept_last->next = use;
        else
          kept = use;
        kept_last = use;
      }
      use = following;
    }
    if (kept) {
      kept_last->next = child->next;
      *link = kept;
      // Moves past the uses just put in, which need no second test. When none were kept, the link
      // stays put and now leads to the next child.
      link = &kept_last->next;
    } else {
      *link = child->next;
    }
  }
}

void prune_tree_by_kind(tree_node* root) {
  if (!root) return;
  // The children are pruned first, so nodes that move up below come from lists already filtered.
  // The root itself is not tested.
  for (tree_node* child = root->child; child; child = child->next) prune_tree_by_kind(child);
  tree_node* pending = root->child;
  tree_node* kept = nullptr;
  tree_node* kept_last = nullptr;
  while (pending) {
    tree_node* child = pending;
    pending = child->next;
    child->next = nullptr;
    const int kind = model_valid_index(model(), child->variable) ? var_kind_of(model(), child->variable) : 0;
    if (kind_filter_shows(kind)) {
      if (kept_last)
        kept_last->next = child;
      else
        kept = child;
      kept_last = child;
      continue;
    }
    // A hidden node gives its place to its children, each tested in turn.
    if (tree_node* grand = child->child) {
      for (tree_node* g = grand; g; g = g->next) g->hoisted = 1;
      // The moved nodes go ahead of the remaining siblings, which keeps the order: A, hidden B
      // with C and D below it, then E becomes A, C, D, E.
      tree_list_last(grand)->next = pending;
      pending = grand;
    }
  }
  root->child = kept;
}

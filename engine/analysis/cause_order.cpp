/*
 * Resolves the nodes of a variable list to numeric sort keys, splits them into plain values and a
 * tail of lookups and special kinds, sorts both parts, merges equal keys and relinks what remains.
 * The keys are stored in the nodes themselves, and links change only after the whole list has
 * resolved. Names are looked up in tree_model(), so that model must be the right one before a
 * call. Nodes left out are unlinked, not freed.
 */
#include "engine/analysis/cause_order.h"

#include <algorithm>
#include <vector>

#include "engine/analysis/cause_trees.h"
#include "engine/equations/reference_resolve.h"

namespace {

struct resolved {
  tree_node* node;
  int kind;
};

// The node's kind, its value offset as sort key; false when it names nothing.
bool resolve(tree_node* node, int* kind) {
  model_db model = tree_model();
  if (node->text) {
    int32_t value = 0;
    int32_t variable = 0;
    *kind = resolve_variable_reference(model, node->text, nullptr, &value, true, RESOLVE_PLAIN, &variable);
    if (*kind == 0) return false;
    node->sort_key = static_cast<uint32_t>(value);
    return true;
  }
  if (node->variable == 0 || !model_valid_index(model, node->variable)) return false;
  *kind = var_kind_of(model, node->variable);
  node->sort_key = var_record(model, node->variable)[VR_SLOT];
  return true;
}

bool holds_key(const std::vector<uint32_t>& keys, uint32_t key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

tree_node* order_variable_nodes(tree_node* list, tree_node* exclude) {
  if (!list || !list->next) return list;
  std::vector<uint32_t> excluded;
  int exclude_kind = 0;
  for (tree_node* node = exclude; node; node = node->next) {
    if (!resolve(node, &exclude_kind)) return list;
    excluded.push_back(node->sort_key);
  }
  std::vector<resolved> nodes;
  for (tree_node* node = list; node; node = node->next) {
    int kind = 0;
    if (!resolve(node, &kind)) return list;
    nodes.push_back({node, kind});
  }
  std::vector<tree_node*> front, back;
  uint32_t last_kinds = 0;
  for (const resolved& r : nodes)
    if (r.kind == KIND_TEXT || r.kind == KIND_TEST_INPUT || r.kind == KIND_CONSTRAINT) ++last_kinds;
  // With three such nodes the keys become ~2, ~1 and ~0, so they sort last and stay distinct.
  uint32_t last_position = 0;
  for (const resolved& r : nodes) {
    if (r.kind == KIND_TEXT || r.kind == KIND_TEST_INPUT || r.kind == KIND_CONSTRAINT) {
      // Keys above every value offset, rising in the order the nodes came.
      r.node->sort_key = ~(last_kinds - 1 - last_position++);
      back.push_back(r.node);
    } else if (r.kind == KIND_LOOKUP) {
      if (exclude_kind == KIND_LOOKUP && holds_key(excluded, r.node->sort_key)) continue;
      back.push_back(r.node);
    } else {
      if (exclude_kind != 0 && exclude_kind != KIND_LOOKUP && holds_key(excluded, r.node->sort_key)) continue;
      front.push_back(r.node);
    }
  }
  // Both sorts are stable, so nodes with equal keys stay in the order they came, which the merging
  // below relies on.
  auto by_key = [](const tree_node* a, const tree_node* b) { return a->sort_key < b->sort_key; };
  std::stable_sort(front.begin(), front.end(), by_key);
  std::stable_sort(back.begin(), back.end(), by_key);
  std::vector<tree_node*> kept;
  for (std::vector<tree_node*>* part : {&front, &back}) {
    for (tree_node* node : *part) {
      // Equal keys are neighbours after the sort. Keys 4, 7, 7, 9 leave 4, 7, 9, and the later 7
      // takes the place of the earlier one unless it is flagged as a duplicate.
      if (!kept.empty() && kept.back()->sort_key == node->sort_key) {
        if (!node->duplicate) kept.back() = node;
        continue;
      }
      kept.push_back(node);
    }
  }
  for (size_t i = 0; i < kept.size(); ++i) kept[i]->next = i + 1 < kept.size() ? kept[i + 1] : nullptr;
  return kept.empty() ? nullptr : kept.front();
}

void sort_tree_children(tree_node* node) {
  if (!node) return;
  node->child = order_variable_nodes(node->child, nullptr);
  // Runs after the ordering, so the subtree of a dropped child is not visited.
  for (tree_node* child = node->child; child; child = child->next) sort_tree_children(child);
}

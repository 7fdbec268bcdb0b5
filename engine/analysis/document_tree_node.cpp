/*
 * Makes line list nodes in scratch memory, with the text copied there too, and finds a list's last
 * node by following its links.
 */
#include "engine/analysis/document_tree_node.h"

#include "engine/foundation/memory.h"

tree_node* new_tree_node(int32_t variable, const char* text) {
  auto* node = static_cast<tree_node*>(scratch_alloc(sizeof(tree_node)));
  node->variable = variable;
  if (text) node->text = scratch_strdup(text);
  return node;
}

tree_node* tree_list_last(tree_node* first) {
  if (!first) return nullptr;
  while (first->next) first = first->next;
  return first;
}

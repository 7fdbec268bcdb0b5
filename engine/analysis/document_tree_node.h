#pragma once
// The node of the analysis tools' variable lists, cause and use trees and
// the document's collected lines. Nodes live in scratch memory: a list or a
// tree lasts until the engine call that built it ends.
#include <cstdint>

struct tree_node {
  tree_node* next;       // next sibling; null ends a list
  tree_node* child;      // first child
  int32_t variable;      // symbol index; in a line list the line's tag
  char* text;            // a reference text with elements, or a collected line; null names by index
  char** element_names;  // names of the elements the node stands for
  uint32_t sort_key;     // set by order_variable_nodes
  int32_t element_count; // entries of element_names
  uint8_t duplicate;     // the variable had a node in the tree already: never expanded
  uint8_t hoisted;       // lifted into the place of a hidden parent
};

// A zero-filled node in scratch memory naming `variable`, with a scratch
// copy of `text` when given.
tree_node* new_tree_node(int32_t variable, const char* text = nullptr);
// The last node of a sibling list (null for an empty list).
tree_node* tree_list_last(tree_node* first);

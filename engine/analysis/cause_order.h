#pragma once
// Ordering and de-duplication of variable lists: by the value slot each
// node names (so elements of one variable stay together in element order),
// lookups after the values, text variables, Test Inputs and Constraints
// last in the order they came.
#include "engine/analysis/document_tree_node.h"

// The list ordered, with one node left per value (a duplicate-flagged node
// gives way to an unflagged one); nodes also named by the exclusion list are
// dropped. The new first node, null when nothing is left; the list unchanged
// when one of its nodes names nothing.
tree_node* order_variable_nodes(tree_node* list, tree_node* exclude);
// Orders the children at every level of the tree.
void sort_tree_children(tree_node* node);

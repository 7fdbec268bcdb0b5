#pragma once
// ":EXCEPT:" lists: the lists of an except node, and their masks.
#include <cstdint>
#include <vector>

#include "engine/foundation/expr.h"

// The first subscript node of each list of an ":EXCEPT:" node (code 68), in
// order; empty when the node has none or is no except node.
std::vector<const expr_node*> except_lists(const expr_span& span, const expr_node* except_node);

// The symbols of one except list (the chain of 149 nodes from `first`);
// false when a node of it is no plain reference to a symbol of the model.
bool except_list_symbols(model_db model, const expr_span& span, const expr_node* first, std::vector<int32_t>* out);

// Whether the mask descriptor `mask` names flat element `flat` of its parent.
bool mask_names_element(model_db model, uint32_t mask, uint32_t flat);

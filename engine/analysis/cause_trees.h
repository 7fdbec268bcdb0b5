#pragma once
// Cause and use trees of the current model's variables: the causes of a
// variable are the variables its equations reference, its uses the
// variables whose equations reference it. Trees grow one level per call;
// a variable met a second time gets a node flagged duplicate that is never
// expanded, so cycles end. With SHOWMACRO off the engine's hidden variables
// (macro copies and the helpers of delays and smooths, whose names start
// with "#") are looked through: their own causes or uses take their place.
#include <cstdint>

#include "engine/analysis/document_tree_node.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

// The nine bytes of the kinds a tree or list shows (copied from the tool's
// options before a build): Level; Auxiliary and Time Base; Data; Initial;
// Constant; Lookup; Test Input; Constraint; the ninth is not read.
extern uint8_t kind_filter[9];
// 1 for kinds 0, 131 and 132, the filter byte for the listed kinds, 0 for
// every other kind.
int kind_filter_shows(int kind);

// The walk options and the collection of the tree being built.
struct tree_build_state {
  model_db model;      // the model walked; 0 the current model
  tree_node* first;    // the collection list
  tree_node* last;
  int32_t expanding;   // the variable being expanded: references to it are not collected
  int32_t initial_inputs;  // follow initial-value parts
  int32_t dynamic_inputs;  // follow the dynamic parts of stocks, delays and smooths
};
extern tree_build_state tree_build;

// Forgets every variable's in-tree mark and expansion guard; callers clear
// them before each build. The marks are kept beside the model, not in its
// flag bits, which the compile pass uses for its range records.
void clear_tree_marks();
// The model a build walks.
model_db tree_model();
// Whether the variable is one of the engine's hidden variables.
bool variable_is_macro_internal(model_db model, int32_t variable);
// Whether SHOWMACRO is on.
bool show_macro_variables();

// Appends to the collection list a node for each variable the expression
// references, from `node` through its siblings, in the current model.
void collect_equation_references(const expr_span& span, const expr_node* node);
// Collects the references of every equation of `variable` with it as the
// variable being expanded; the list replaces the collection list.
tree_node* collect_variable_references(int32_t variable);
// One more level of the causes (uses) tree under `node`: depth 1 fills the
// node's children, a greater depth goes down depth - 1 levels first.
void expand_causes_tree(tree_node* node, int32_t depth);
void expand_uses_tree(tree_node* node, int32_t depth);
// Removes the nodes whose kind the filter hides; a hidden node's children
// take its place, flagged hoisted.
void prune_tree_by_kind(tree_node* root);

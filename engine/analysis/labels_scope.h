#pragma once
// The variables an analysis tool shows, as a list of element lines: every
// variable of the model, the sketch's selected variables or all of its
// view's, each element on a line of its own; or, when that finds nothing,
// the workbench variable's elements.
#include <cstddef>
#include <cstdint>

#include "engine/analysis/document_tree_node.h"
#include "engine/windows/variable_scope_links.h"

// Scopes of build_variable_scope_list.
constexpr int SCOPE_ALL_VARIABLES = 3;
constexpr int SCOPE_SKETCH_SELECTED = 4;
constexpr int SCOPE_SKETCH_VIEW = 5;

// Lists the element names of the variables of `scope` that the kind filter
// shows, in the model's sorted order: `*root` becomes the line list, each
// line tagged with its variable and holding its own line as its one element
// name; `title_out` (may be null) receives the scope's title (2348, 2349 or
// 1703). The number of names. When the scope holds nothing but the
// workbench variable (a sketch scope without a sketch selection gives 0
// before listing anything) or nothing at all, the node `*root` (made when
// null) receives the workbench variable's element names instead.
int build_variable_scope_list(tree_node** root, int scope, char** title_out);

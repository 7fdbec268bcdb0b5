#pragma once
// What the renderer's files share: the walk over one record.
#include <cstdint>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

struct render_walk {
  model_db model;
  expr_span span;
  bool damaged = false;  // a link left the span somewhere
};

// The node a raw link points to (pass-through nodes included, since the
// renderer shows them); null for no link, null and `damaged` for a link that
// leaves the span.
const expr_node* render_child(render_walk& walk, const expr_node* node);
const expr_node* render_sibling(render_walk& walk, const expr_node* node);
// Skips pass-through nodes through their siblings.
const expr_node* render_skip_passthrough(render_walk& walk, const expr_node* node);
// The display name of a symbol node's operand.
const char* render_symbol_name(render_walk& walk, const expr_node* node);
// The text literal of a code-170 node, or null when it leaves the span.
const char* render_literal(render_walk& walk, const expr_node* node);
// The comment of a code-169 node, when comments are being printed.
void render_comment_node(render_walk& walk, const expr_node* node);

void render_node(render_walk& walk, const expr_node* node);
void render_equation_root(render_walk& walk, const expr_node* node);
void render_lookup(render_walk& walk, const expr_node* node);
void render_data_call(render_walk& walk, const expr_node* node);
void render_except_lists(render_walk& walk, const expr_node* node);
void render_crossing(render_walk& walk, const expr_node* node);
void render_macro_definition(render_walk& walk, const expr_node* node);
// The interpolation keyword of a data variable's left side, when it has one.
void render_interpolation_keyword(render_walk& walk, const expr_node* left_side);
bool render_finish(render_walk& walk);

#pragma once
// Expression trees back to text, through the renderer's output routine
// (render_output.h). Every walk stays inside its record: a link that would
// leave it ends that part of the rendering, and the damage is reported once
// at level 10 ("Damaged equation tree"), so a hostile record renders as far
// as it is sound.
#include <cstdint>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

// Renders `node` (and, where its code says so, its following siblings).
// False when a link of the tree left the span.
bool print_expression(model_db model, const expr_span& span, const expr_node* node);
// The same for a node of a record the engine built itself; the walk is
// bounded only by the links.
bool print_expression(model_db model, const expr_node* node);
// Renders expression record `record` of the model's equation store from its
// root, checked against the item's size. False (reported) when the record is
// missing or damaged; whatever was sound has been written.
bool print_equation_record(model_db model, uint32_t record);

// Parts of the renderer that callers may use on their own. Each takes the
// node it renders and stays inside `span`.
void print_data_call(model_db model, const expr_span& span, const expr_node* node);
void print_except_lists(model_db model, const expr_span& span, const expr_node* node);
void print_crossing(model_db model, const expr_span& span, const expr_node* node);
void print_macro_definition(model_db model, const expr_span& span, const expr_node* node);

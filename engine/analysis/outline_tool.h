#pragma once
// The Outline tool: the causes (or uses) tree of the workbench variable as
// an indented text outline; and the tree both it and the Tree Diagram build.
#include <cstdint>
#include <cstdio>

#include "engine/analysis/document_tree_node.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct text_output;

struct outline_options {
  font_desc font;
  int32_t depth;
  uint8_t direction;  // 0 causes, otherwise uses
  uint8_t initial_inputs;
  uint8_t dynamic_inputs;
  uint8_t kind_filter[9];
};
static_assert(sizeof(outline_options) == 56, "the Outline's option record is 56 bytes");

// The tree of `variable` in `model`: causes (uses when `uses`) to `depth`
// levels with the two walk options, pruned by `filter` (copied into the
// engine's kind filter) and ordered. `stop` (may be null) is asked between
// levels. The root names the variable.
tree_node* build_variable_tree(model_db model, int32_t variable, bool uses, int32_t depth, bool initial_inputs,
                               bool dynamic_inputs, const uint8_t filter[9], bool (*stop)() = nullptr);
// Writes the outline of `root` into the current document: "+ " before a
// node with children, "- " before a leaf, then its display name; children
// indented 5 more, each on a line of its own; a newline at the end.
void write_outline(model_db model, const tree_node* root);
// Runs the outline on `variable` into a new text output titled
// "name : tool"; null when there is no variable.
text_output* outline_variable(model_db model, int32_t variable, const outline_options& o, const char* tool_name,
                              const int16_t* placement);

outline_options default_outline_options();
int outline_tool_run(tool_record* record, const char* option);
int outline_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_outline_tool();

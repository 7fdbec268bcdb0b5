// The Outline tool and the variable trees it shares with the Tree Diagram.
#include "engine/analysis/outline_tool.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/analysis/cause_order.h"
#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/text_output.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/text_view.h"

namespace {

// Shows the causes or uses of the workbench variable as an indented text outline.
// outline_tool_setup moves the options between a tool-set line and the record and installs
// outline_tool_run, which passes them to outline_variable. That builds the tree, opens a window
// with the chosen font and writes the tree into the document begun on it. build_variable_tree
// works through the shared tree_build and kind_filter, so one build replaces the settings of the
// one before.
constexpr int OUTLINE_TOOL_INDEX = 1;  // "Outline" in the tool table
constexpr uint32_t OUTLINE_DISPLAY_WORD = 0x000F0090;
constexpr int32_t OUTLINE_INDENT = 5;
constexpr int DEEPEST_OUTLINE = 4096;

#define AT(field) int32_t(offsetof(outline_options, field))
// The order here is the order of the fields on the settings line, so moving a row changes how
// saved lines are read. The line carries eight of the nine filter bytes; the ninth keeps its
// default of 0.
const toptset_descriptor OUTLINE_OPTION_LINE[] = {
    {AT(depth), TOPT_INT},
    {AT(direction), TOPT_BYTE},
    {AT(initial_inputs), TOPT_BYTE},
    {AT(dynamic_inputs), TOPT_BYTE},
    {AT(kind_filter) + 0, TOPT_BYTE},
    {AT(kind_filter) + 1, TOPT_BYTE},
    {AT(kind_filter) + 2, TOPT_BYTE},
    {AT(kind_filter) + 3, TOPT_BYTE},
    {AT(kind_filter) + 4, TOPT_BYTE},
    {AT(kind_filter) + 5, TOPT_BYTE},
    {AT(kind_filter) + 6, TOPT_BYTE},
    {AT(kind_filter) + 7, TOPT_BYTE},
    {AT(font), TOPT_FONT},
    {-1, 0},
};
#undef AT

// Writes the node on the current line without ending it; the caller supplies the line break, so
// the root starts where the document stands.
void write_node(model_db model, const tree_node* node, int32_t indent, int depth) {
  if (depth > DEEPEST_OUTLINE) return;
  docprintf("%s%s", node->child ? "+ " : "- ", variable_display_name(model, node->variable, NAME_QUOTES_KEEP));
  for (const tree_node* child = node->child; child; child = child->next) {
    // Set again for each child, since writing a child with children of its own leaves the
    // indentation deeper, and set before the newline so that it holds for the new line.
    set_document_indentation(indent + OUTLINE_INDENT);
    docprintf("\n");
    write_node(model, child, indent + OUTLINE_INDENT, depth + 1);
  }
}

}  // namespace

tree_node* build_variable_tree(model_db model, int32_t variable, bool uses, int32_t depth, bool initial_inputs,
                               bool dynamic_inputs, const uint8_t filter[9], bool (*stop)()) {
  if (!model_valid_index(model, variable)) return nullptr;
  // Marks left by an earlier tree must be gone before the first level is expanded.
  clear_tree_marks();
  tree_build.model = model;
  tree_build.initial_inputs = initial_inputs ? 1 : 0;
  tree_build.dynamic_inputs = dynamic_inputs ? 1 : 0;
  tree_node* root = new_tree_node(variable);
  // The tree grows one level per pass from the root, so a stop between passes leaves a tree
  // complete to the level before. That shorter tree is still pruned, sorted and returned. A depth
  // of 0 or less gives the root alone.
  for (int32_t d = 1; d <= depth; ++d) {
    if (stop && stop()) break;
    if (uses)
      expand_uses_tree(root, d);
    else
      expand_causes_tree(root, d);
  }
  // The pruning below reads the shared filter, so the copy has to come first; the caller's array
  // must be at least as large as that filter.
  std::memcpy(kind_filter, filter, sizeof kind_filter);
  prune_tree_by_kind(root);
  sort_tree_children(root);
  return root;
}

void write_outline(model_db model, const tree_node* root) {
  if (!root) return;
  set_document_indentation(0);
  write_node(model, root, 0, 0);
  // Back to the margin before the last newline, so that text after the outline is not indented.
  set_document_indentation(0);
  docprintf("\n");
}

text_output* outline_variable(model_db model, int32_t variable, const outline_options& o, const char* tool_name,
                              const int16_t* placement) {
  // Built before the window is opened, so an invalid variable opens none.
  tree_node* root = build_variable_tree(model, variable, o.direction != 0, o.depth, o.initial_inputs != 0,
                                        o.dynamic_inputs != 0, o.kind_filter);
  if (!root) return nullptr;
  const std::string title = format_text("%s : %s", variable_display_name(model, variable, NAME_QUOTES_KEEP),
                                        tool_name ? tool_name : "Outline");
  text_output* out = open_text_output(title.c_str(), placement ? placement[0] : -1, placement ? placement[1] : -1,
                                      placement ? placement[2] : -1, placement ? placement[3] : -1, 0, &o.font);
  if (!out) return nullptr;
  begin_document(512, 512, 0, DOCUMENT_TEXT, out, nullptr);
  write_outline(model, root);
  return out;
}

// Two levels of causes with both walk options on and the first six kinds let through; the zeroed
// record leaves the direction at causes and the last three filter bytes off.
outline_options default_outline_options() {
  outline_options o{};
  o.depth = 2;
  o.initial_inputs = 1;
  o.dynamic_inputs = 1;
  for (int i = 0; i < 6; ++i) o.kind_filter[i] = 1;
  return o;
}

int outline_tool_run(tool_record* record, const char*) {
  if (!record || !workbench.variable || workbench.model != current_model) return 0;
  text_output* out = outline_variable(current_model, workbench.variable, *tool_options_of(record, default_outline_options), record->name.c_str(),
                                      record->placement);
  // The window's output record, which the window layer clears when it closes.
  if (out && out->view) record->current_output = out->view->record;
  return out != nullptr;
}

int outline_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  // With no record the call just answers how large the option record is.
  if (!record) return int(sizeof(outline_options));
  outline_options* o = tool_options_of(record, default_outline_options);
  if (mode == 0) {
    const font_desc font = o->font;  // no default of its own: kept from the settings file
    *o = default_outline_options();
    o->font = font;
    // Read over the defaults: without a line the defaults and the kept font stand.
    if (input_next_line(0, 0)) read_toptset(input_line(), o, OUTLINE_OPTION_LINE);
    record->display_word = OUTLINE_DISPLAY_WORD;
    record->callback = outline_tool_run;
  } else if (out) {
    write_toptset(out, o, OUTLINE_OPTION_LINE);
  }
  return int(sizeof(outline_options));
}

// Relies on the fixed position in the tool table, so the index must follow if the rows move.
void install_outline_tool() { tool_table[OUTLINE_TOOL_INDEX].handler = outline_tool_setup; }

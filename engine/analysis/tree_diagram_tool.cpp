// The Tree Diagram tool: its option record in tool-set files, the layout
// made from the causes and uses trees, and a run of it on the workbench
// variable.
#include "engine/analysis/tree_diagram_tool.h"

#include <cstddef>
#include <cstring>
#include <unordered_set>

#include "engine/analysis/cause_trees.h"
#include "engine/analysis/outline_tool.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/output_record.h"
#include "engine/windows/sketch_arrow.h"

namespace {

// Registers a tool-table handler that loads and saves an option record, then on a run turns the
// workbench variable's causes tree, uses tree or both into a table of nodes joined by index. Setup
// fills the options and sets the run callback. The run builds an output record whose tail holds a
// pointer to the diagram, prepares it, and hands it to the tool as its current output. The
// record's callbacks later draw and destroy the diagram, so the diagram lives as long as its
// record.
constexpr int TREE_DIAGRAM_TOOL_INDEX = 0;  // "Tree Diagram" in the tool table
constexpr int DEEPEST_LAYOUT = 4096;
constexpr int8_t FONT_SIZES[TREE_FONT_COUNT] = {18, 12, 10, 8, 6};

#define AT(field) int32_t(offsetof(tree_diagram_options, field))
#define FONT(i) {AT(fonts) + (i) * int32_t(sizeof(font_desc)), TOPT_FONT}
// Reading and writing share this table, so its order is the order of values in the option line,
// not that of the struct. Moving an entry changes the meaning of lines already saved. The -1
// offset ends the table.
const toptset_descriptor TREE_OPTION_LINE[] = {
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
    FONT(0), FONT(1), FONT(2), FONT(3), FONT(4),
    {AT(uses_depth), TOPT_INT},
    {AT(sketch_colours), TOPT_BYTE},
    {AT(sketch_widths), TOPT_BYTE},
    {AT(sketch_polarity), TOPT_BYTE},
    {-1, 0},
};
#undef FONT
#undef AT

// Directions other than both and uses get the causes word, which matches the fallback in
// new_tree_diagram.
uint32_t display_word(uint8_t direction) {
  return direction == TREE_BOTH ? 0x001E0090 : direction == TREE_USES ? 0x002D0010 : 0x002D0000;
}

// The tail holds a pointer and not the diagram, because the vector and strings inside need a real
// delete. Clearing the pointer makes a second call harmless.
void destroy_tree_diagram(output_record* record) {
  auto** data = static_cast<tree_diagram**>(output_tail(record));
  delete *data;
  *data = nullptr;
}

struct layout_builder {
  model_db model;
  const tree_diagram_options& o;
  tree_diagram* d;
  bool uses_side = false;
  std::unordered_set<int32_t> shown;

  // Growing the vector can move the nodes, so callers get an index; a reference held across this
  // call would dangle.
  int32_t add(const std::string& label) {
    d->nodes.emplace_back();
    d->nodes.back().label = label;
    return int32_t(d->nodes.size() - 1);
  }
  // The connector from `parent` (a variable) to its child node.
  void style_connector(int32_t parent, const tree_node* child, tree_layout_node* out) {
    out->colour = -1;
    out->width_code = 1;
    out->hoisted = child->hoisted;
    // Without a sketch option, a parent and a plain child variable there is no arrow to look up,
    // and the defaults above stay.
    if (!(o.sketch_colours || o.sketch_widths || o.sketch_polarity) || !child->variable || child->hoisted || !parent)
      return;
    int style = 0, label = 0;
    int32_t colour = -1;
    // Arrows run from cause to effect. In a causes tree the child is the cause of its parent; in a
    // uses tree it is the effect.
    const int32_t cause = uses_side ? parent : child->variable;
    const int32_t effect = uses_side ? child->variable : parent;
    if (!find_sketch_link(model, cause, effect, &style, &colour, &label)) return;
    if (o.sketch_colours) out->colour = colour;
    if (o.sketch_widths) out->width_code = sketch_width_code(style);
    if (o.sketch_polarity) out->polarity = uint8_t(label);
  }
  // Copies a linked tree depth first into the table and returns the index of its top node. A
  // variable met again appears in parentheses without children: if A depends on B and B on A, the
  // chain reads A, B, (A).
  int32_t node(const tree_node* n, int32_t parent_variable, int depth) {
    const char* name = variable_display_name(model, n->variable, NAME_QUOTES_KEEP);
    const bool again = n->duplicate || !shown.insert(n->variable).second;
    const int32_t index = add(again ? std::string("(") + name + ")" : std::string(name));
    style_connector(parent_variable, n, &d->nodes[size_t(index)]);
    // The top is depth 0, so a node at depth 4097 still gets its label but no children.
    if (again || depth > DEEPEST_LAYOUT) return index;
    // 0 can mean "no child yet" because index 0 of the table is reserved. The table is indexed
    // afresh below, since the recursion may have moved it.
    int32_t last = 0;
    for (const tree_node* c = n->child; c; c = c->next) {
      const int32_t k = node(c, n->variable, depth + 1);
      if (last)
        d->nodes[size_t(last)].next = k;
      else
        d->nodes[size_t(index)].child = k;
      last = k;
    }
    return index;
  }
};

}  // namespace

// Style 5 gives -5, 15 gives 5 and 25 gives 6. The cap at 127, reached from style 146, keeps the
// result within int8_t.
int8_t sketch_width_code(int style) {
  if (style <= 0) return 1;
  if (style <= 10) return int8_t(-style);
  if (style <= 19) return int8_t(style - 10);
  return int8_t(std::min(style - 19, 127));
}

tree_diagram_options default_tree_diagram_options() {
  // Zeroing the record selects the causes direction and turns the three sketch options off; only
  // the non-zero defaults follow.
  tree_diagram_options o{};
  const char* face = engine_settings.fonts[0].face[0] ? engine_settings.fonts[0].face : "Times New Roman";
  for (int i = 0; i < TREE_FONT_COUNT; ++i) {
    o.fonts[i] = font_desc{};
    o.fonts[i].colour = -1;
    o.fonts[i].size = FONT_SIZES[i];
    set_font_face(&o.fonts[i], face);
  }
  o.depth = 2;
  o.uses_depth = 2;
  o.initial_inputs = 1;
  o.dynamic_inputs = 1;
  for (uint8_t& k : o.kind_filter) k = 1;
  return o;
}

// The kind is tested first because the tail of another kind of output does not hold a tree_diagram
// pointer.
tree_diagram* tree_diagram_of(output_record* record) {
  if (!record || record->kind != OUTPUT_KIND_TREE) return nullptr;
  return *static_cast<tree_diagram**>(output_tail(record));
}

void free_tree_diagram(output_record* record) {
  if (!record) return;
  // The diagram goes first, as its pointer is stored inside the record.
  destroy_tree_diagram(record);
  free_output_record(record);
}

output_record* new_tree_diagram(model_db model, int32_t variable, const tree_diagram_options& o,
                                const char* tool_name) {
  if (!model_valid_index(model, variable)) return nullptr;
  output_record* record = new_output_record(sizeof(tree_diagram*), OUTPUT_KIND_TREE);
  if (!record) return nullptr;
  // From the next statement on the record owns the diagram, and its destroy callback deletes it.
  auto* d = new tree_diagram;
  *static_cast<tree_diagram**>(output_tail(record)) = d;
  record->destroy = destroy_tree_diagram;
  record->prepare = prepare_tree_diagram;
  record->draw = draw_tree_diagram;
  // An out-of-range direction byte, such as 7 from an option file, becomes causes.
  d->direction = o.direction > TREE_BOTH ? TREE_CAUSES : o.direction;
  std::memcpy(d->fonts, o.fonts, sizeof d->fonts);
  // The fonts are the output's font table too, for the hot spots.
  record->font_table = cblock_alloc_item(record->items, uint32_t(sizeof d->fonts), true, 0);
  if (record->font_table) std::memcpy(hblock_at(record->items, record->font_table), d->fonts, sizeof d->fonts);
  d->nodes.emplace_back();  // index 0 stands for none
  layout_builder b{model, o, d, false, {}};
  if (d->direction == TREE_BOTH) {
    // With both sides, a root without a label holds the two trees as siblings, and the variable
    // heads each of them.
    d->root = b.add("");
    tree_node* causes = build_variable_tree(model, variable, false, o.depth, o.initial_inputs, o.dynamic_inputs,
                                            o.kind_filter);
    const int32_t first = b.node(causes, 0, 0);
    // Without this the uses side would find its own top variable already shown and come out as a
    // bare "(name)" with no children.
    b.shown.clear();
    b.uses_side = true;
    tree_node* uses = build_variable_tree(model, variable, true, o.uses_depth, o.initial_inputs, o.dynamic_inputs,
                                          o.kind_filter);
    const int32_t second = b.node(uses, 0, 0);
    d->nodes[size_t(d->root)].child = first;
    d->nodes[size_t(first)].next = second;
  } else {
    b.uses_side = d->direction == TREE_USES;
    tree_node* root = build_variable_tree(model, variable, b.uses_side, o.depth, o.initial_inputs, o.dynamic_inputs,
                                          o.kind_filter);
    d->root = b.node(root, 0, 0);
  }
  // For a variable named Stock and no tool name the title reads "Stock: Tree Diagram".
  const std::string title = format_text("%s: %s", variable_display_name(model, variable, NAME_QUOTES_KEEP),
                                        tool_name ? tool_name : "Tree Diagram");
  set_output_title(record, title.c_str());
  return record;
}

int tree_diagram_tool_run(tool_record* tool, const char*) {
  // The workbench variable is an index into the workbench's model, so it means nothing once
  // another model is current.
  if (!tool || !workbench.variable || workbench.model != current_model) return 0;
  output_record* record = new_tree_diagram(current_model, workbench.variable, *tool_options_of(tool, default_tree_diagram_options), tool->name.c_str());
  if (!record) return 0;
  // Until it becomes the tool's current output the record belongs to this function, which must
  // free it when preparing fails.
  if (!record->prepare(record)) {
    free_tree_diagram(record);
    return 0;
  }
  set_output_drawable(record);
  tool->current_output = record;
  return 1;
}

// Without a record the call just asks for the option size. Mode 0 loads the options, and another
// mode with an open file writes them.
int tree_diagram_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  if (!record) return int(sizeof(tree_diagram_options));
  tree_diagram_options* o = tool_options_of(record, default_tree_diagram_options);
  if (mode == 0) {
    *o = default_tree_diagram_options();
    // The defaults are set beforehand, so a missing option line leaves a usable record.
    if (input_next_line(0, 0)) read_toptset(input_line(), o, TREE_OPTION_LINE);
    record->display_word = display_word(o->direction);
    record->callback = tree_diagram_tool_run;
  } else if (out) {
    write_toptset(out, o, TREE_OPTION_LINE);
  }
  return int(sizeof(tree_diagram_options));
}

void install_tree_diagram_tool() { tool_table[TREE_DIAGRAM_TOOL_INDEX].handler = tree_diagram_tool_setup; }

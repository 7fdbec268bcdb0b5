#pragma once
// The Tree Diagram tool: the causes tree, the uses tree or both of the
// workbench variable drawn as a graphic tree in the largest of five fonts
// that fits, each label a hot spot that offers its variable as the new
// workbench variable, connectors plain or styled like the sketch's arrows.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/document_tree_node.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct output_record;
struct gfx_context;

constexpr int TREE_FONT_COUNT = 5;

struct tree_diagram_options {
  font_desc fonts[TREE_FONT_COUNT];  // 18, 12, 10, 8 and 6 points
  int32_t depth;       // the tree's, or the causes side's with both sides
  int32_t uses_depth;  // the uses side's with both sides
  uint8_t direction;   // 0 causes, 1 uses, 2 both
  uint8_t initial_inputs;
  uint8_t dynamic_inputs;
  uint8_t sketch_widths;
  uint8_t sketch_colours;
  uint8_t sketch_polarity;
  uint8_t kind_filter[9];
  uint8_t spare;
};
static_assert(sizeof(tree_diagram_options) == 224, "the Tree Diagram's option record is 224 bytes");

// Directions.
constexpr uint8_t TREE_CAUSES = 0;
constexpr uint8_t TREE_USES = 1;
constexpr uint8_t TREE_BOTH = 2;

// One node of the drawn tree. Indices into the diagram's node table; 0 none.
struct tree_layout_node {
  int32_t next = 0;
  int32_t child = 0;
  std::string label;  // empty: no label (the root of both sides)
  int32_t colour = -1;  // connector colour; -1 the context's text colour
  int32_t subtree_height = 0, label_width = 0, subtree_width = 0;  // pixels at scale 1
  uint8_t hoisted = 0;
  int8_t width_code = 1;  // > 0 pen width, < 0 pen style
  uint8_t polarity = 0;   // mark drawn on the connector, 0 none
};

// The tail of a Tree Diagram output: its layout and the fitting's choice.
struct tree_diagram {
  int16_t direction = TREE_CAUSES;
  int32_t root = 1;
  std::vector<tree_layout_node> nodes;  // [0] unused
  font_desc fonts[TREE_FONT_COUNT]{};
  int font = 0;
  double scale_h = 1, scale_v = 1;
  int needed_width = 0, needed_height = 0;
};

tree_diagram_options default_tree_diagram_options();
// The connector width code of a sketch arrow's line style byte: 0 width
// 1; 1 to 10 that pen style (negative); 11 to 19 width style - 10; 20 and
// above width style - 19.
int8_t sketch_width_code(int style);

// A new Tree Diagram output of `variable` (not yet prepared): the layout
// made from the trees, the fonts copied, the title "name: tool". Null for
// no variable.
output_record* new_tree_diagram(model_db model, int32_t variable, const tree_diagram_options& o,
                                const char* tool_name);
tree_diagram* tree_diagram_of(output_record* record);
void free_tree_diagram(output_record* record);
// Chooses the font and the scales for `c` when the tree is to fill
// `available_width` × `available_height` (0: the needed size given to the
// page, as printing and exporting do).
void fit_tree_diagram(output_record* record, gfx_context* c, int available_width, int available_height);
// The prepare and draw callbacks.
int prepare_tree_diagram(output_record* record);
void draw_tree_diagram(output_record* record);

int tree_diagram_tool_run(tool_record* record, const char* option);
int tree_diagram_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_tree_diagram_tool();

#pragma once
// GRAPH and BAR-GRAPH definitions of a model's graph set built into graph
// and bar graph outputs, put behind the custom-output seam.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/simulation/graph_sets.h"
#include "engine/windows/output_record.h"

// The graph output of the GRAPH definition at store offset `definition`,
// opened; null when none was made (710 no run selected, 712 no series, 709
// not opened; nothing is left open then). A work-in-progress definition
// follows the run being simulated and joins the live list.
void* build_custom_graph(const graph_set* set, uint32_t definition);
// The bar graph output of a BAR-GRAPH definition (groups per VAR, AS-RUN
// copies, SORT, FORCE), opened; null when none was made.
void* build_custom_bar_graph(const graph_set* set, uint32_t definition);
// Puts both builders behind the custom-output seam.
void install_custom_graph_builders();

// The element references of a VAR line: its whole variable's elements, a
// reference with ranges expanded, or the text itself.
std::vector<std::string> definition_elements(model_db model, const std::string& reference, bool whole);
// Custom tick labels: "?"-separated items "value[=label]" (leading "?"
// skipped). At least two items and a range: labels with their positions in
// plot units (x from the low end, y from the top) and the range; false
// otherwise.
bool parse_tick_labels(const std::string& text, bool is_x, std::vector<std::string>* labels,
                       std::vector<int32_t>* positions, double* minimum, double* maximum);
// While set, definitions are built in work-in-progress mode: only WIP ones,
// their unset runs the run being simulated.
extern bool custom_graph_wip_mode;

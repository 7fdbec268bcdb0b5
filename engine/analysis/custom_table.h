#pragma once
// Custom tables: a table definition of the model's graph-definition set
// (title, time range, layout and a list of text lines and variables, each
// with its run and number pattern) built as a grid output with the time
// rows of the Table tool.
#include <cstdint>

struct graph_set;
struct grid_output;

// The grid of the definition at store offset `definition`; null when no
// table could be built (1725 when no item has a run).
grid_output* build_custom_table(const graph_set* set, uint32_t definition);
// Makes build_custom_table the builder of shown table definitions.
void install_custom_table_builder();

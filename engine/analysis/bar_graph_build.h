#pragma once
// Filling a bar graph output from runs: bars of elements at a time, the
// history of a variable, and histograms over time, across the simulations
// of a sensitivity run or across elements; then opening it as bars or, when
// they do not fit a page, as a line graph.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/windows/output_record.h"

struct bar_graph_request {
  std::string prefix, suffix;              // around each element: prefix + element + suffix
  std::string second_prefix, second_suffix;
  std::vector<std::string> elements;       // per group; with copies, that many equal groups in turn
  std::vector<std::string> second_elements;
  std::vector<std::string> bar_labels;     // empty: the elements; then the category label
  std::vector<int32_t> element_numbers;    // of the varying range, or empty
  int32_t range = 0;
  std::vector<float> times;                // one time, one per element, or none (history)
  std::string time_axis;                   // the time-axis variable ("" the run's own time)
  std::vector<std::string> run_names;      // the runs, `copies` times over
  std::vector<std::string> run_labels;     // the legend's text of every place of run_names; empty: the names
  std::vector<uint8_t> simulated;          // per place of run_names: 1 for the run being simulated (not opened;
                                           // its bars follow the simulation); empty: none
  int sort = 0;                            // display mode 0: by run k (1-based), < 0 descending
  int copies = 1;
  std::string category;                    // the label after the last histogram bin
};

// A run's name in a bar legend: its file name without folder and extension.
std::string run_legend_name(const std::string& path);

// Fills `output` (a new bar graph output whose options are set) from the
// runs and opens it. When the bars do not fit and are not forced, they are
// shown as a line graph and the bar output is freed. 1 when an output was
// opened; 0 after the output was freed.
int build_bar_graph(output_record* output, const bar_graph_request& request);

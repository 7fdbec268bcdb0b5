#pragma once
// What the graph tests share: a graph output the test owns (freed with its
// series when the test ends) and a small growing stock to graph.
#include <memory>

#include "engine/analysis/graph_output.h"

struct graph_deleter {
  void operator()(output_record* r) const { free_graph_output(r); }
};
using graph_ptr = std::unique_ptr<output_record, graph_deleter>;

// A stock growing at half its value a month, saved every month for ten.
inline const char* const GROWTH_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * stock ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

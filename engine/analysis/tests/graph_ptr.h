#pragma once
// A graph output the test owns: freed with its series when the test ends.
#include <memory>

#include "engine/analysis/graph_output.h"

struct graph_deleter {
  void operator()(output_record* r) const { free_graph_output(r); }
};
using graph_ptr = std::unique_ptr<output_record, graph_deleter>;

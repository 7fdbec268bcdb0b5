#pragma once
// The working settings a model carries with it beside its run options: what
// the settings lines of its file hold and what the TIMEAXIS commands change.
// Kept in the model's side record (model_parts::settings); the run options
// themselves are model_parts::run.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"

// One entry of a reference mode: a variable (with its elements) and its
// points, all x then all y.
struct reference_mode_entry {
  std::string reference;
  int32_t declared_points = 0;
  std::vector<float> x;
  std::vector<float> y;
};
struct reference_mode_set {
  std::string name;
  int32_t capacity = 0;  // entries the set may hold
  std::vector<reference_mode_entry> entries;
};
constexpr int32_t REFERENCE_MODE_SETS = 16;

struct model_settings {
  bool initialised = false;
  std::vector<std::string> loaded_runs;  // the model's displayed runs, most recent first
  std::string time_axis_variable;
  std::string workbench_variable;
  std::string graph_file;                 // graph-definition file of a set loaded on its own
  std::vector<std::string> unit_synonyms; // one comma-separated group per entry
  std::vector<std::string> spread_aliases;
  std::vector<reference_mode_set> reference_modes;
  int32_t current_reference_mode = -1;

  int16_t sketch_zoom = 100;     // percent, or 5 for fitting the window
  int16_t sketch_first_view = 0;

  // The time axis.
  double start_time = 0;
  double stop_time = 0;
  double special_time = 0;
  std::string date_label;   // shown for the time axis when dates are displayed
  std::string date_format;
  int32_t start_year = 0;
  int32_t start_month = 1;
  int32_t start_day = 1;
  int32_t time_unit = 0;
  int32_t date_display = 0;

  // The flag bytes the settings lines carry; written back only when read.
  bool has_model_flags = false;
  uint8_t model_flags = 0;
  bool has_model_flags2 = false;
  uint8_t model_flags2 = 0;
};

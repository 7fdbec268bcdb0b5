// Plot units of single values and the y range the user dragged out (the
// readable ranges are engine/foundation/axis_ranges.cpp).
#include "engine/analysis/axis_scale.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/foundation/current_model.h"
#include "engine/foundation/model_db.h"
#include "engine/windows/graph_window.h"

namespace {

// Truncates toward zero into the 16-bit range; NaN (an empty range's 0/0)
// lands below the plot, where no drawer shows it.
int16_t to_units(double v) {
  if (std::isnan(v)) return PLOT_CLAMP;
  return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

}  // namespace

int16_t x_plot_units(double x, double xmin, double xmax) {
  if (xmax == xmin) return 0;
  return to_units((x - xmin) * 10000 / (xmax - xmin));
}

int16_t y_plot_units(double y, double ymin, double ymax) {
  if (ymax == ymin) return 0;
  return to_units((ymax - y) * 10000 / (ymax - ymin));
}

requested_y_range requested_y_axis = {};

void request_y_axis_range(float minimum, float maximum) {
  requested_y_axis.minimum = minimum;
  requested_y_axis.maximum = maximum;
  requested_y_axis.requested = 1;
}

bool take_requested_y_range(double* minimum, double* maximum) {
  if (!requested_y_axis.requested) return false;
  requested_y_axis.requested = 0;
  *minimum = requested_y_axis.minimum;
  *maximum = requested_y_axis.maximum;
  return true;
}

namespace {

void note_dragged_y_range(output_record*, float minimum, float maximum) { request_y_axis_range(minimum, maximum); }

// An x range dragged on an axis of a time base (a strip graph along one)
// becomes the time span the tools show: the two values go back through
// the time base's start and increment to the model's time.
void apply_dragged_x_range(const char* name, float from, float to) {
  model_db model = current_model;
  const int32_t variable = model && name && *name ? symtab_lookup(model, name) : 0;
  if (variable <= 0 || !model_valid_index(model, variable) || var_kind_of(model, variable) != KIND_TIME_BASE) return;
  const uint32_t* record = var_record(model, variable);
  const double start = std::bit_cast<float>(record[VR_RANGE]);
  const double increment = std::bit_cast<float>(record[VR_INCREMENT]);
  model_parts* parts = model_parts_of(model);
  if (!parts || increment == 0) return;
  parts->settings.start_time = (from - start) / increment;
  parts->settings.stop_time = (to - start) / increment;
}

}  // namespace

void install_axis_request_link() {
  graph_window_links.request_y_range = note_dragged_y_range;
  graph_window_links.apply_x_range = apply_dragged_x_range;
}

void remove_axis_request_link() {
  if (graph_window_links.request_y_range == note_dragged_y_range) graph_window_links.request_y_range = nullptr;
  if (graph_window_links.apply_x_range == apply_dragged_x_range) graph_window_links.apply_x_range = nullptr;
  requested_y_axis = {};
}

// The spreadsheet readers bound to the compile pass, and the data series of a
// run's data variables read from spreadsheets when the run is set up.
#include <cmath>

#include "engine/equations/render_names.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/spreadsheet_links.h"
#include "engine/windows/spreadsheet_readers.h"
#include "engine/simulation/data_variables.h"

namespace {

constexpr int MSG_DATA_FUNCTIONS_UNREAD = 1226;
constexpr int MSG_SHEET_SERIES_EMPTY = 1228;
constexpr uint8_t DATA_MUTE_NODATA_SLOT = 0x01;

void close_links(int all) { close_spreadsheet_links(all); }
int source_now() { return current_data_source; }

}  // namespace

const bool spreadsheet_readers_bound = (bind_spreadsheet_readers(), true);

void bind_spreadsheet_readers() {
  spreadsheet_constants_hook = spreadsheet_read_constants;
  spreadsheet_data_hook = spreadsheet_read_data;
  spreadsheet_elements_hook = spreadsheet_read_subscript_elements;
  close_spreadsheet_links_hook = close_links;
  data_source_now = source_now;
  sheet_data_loader = load_sheet_data_variables;
}

int load_sheet_data_variables(model_db model, int no_prompt) {
  if (!model) return 1;
  std::vector<data_series_record> records;
  int read = load_data_function_values(model, 0, no_prompt, &records);
  close_spreadsheet_links(1);
  if (!read) {
    report_numbered(LEVEL_ERROR, MSG_DATA_FUNCTIONS_UNREAD);
    return 0;
  }
  for (const data_series_record& r : records) {
    // An empty cell is no data point: the variable is interpolated across it.
    std::vector<float> times, values;
    for (size_t i = 0; i < r.times.size() && i < r.values.size(); ++i) {
      if (r.values[i] == na_value() || std::isnan(r.values[i])) continue;
      times.push_back(r.times[i]);
      values.push_back(r.values[i]);
    }
    // A series without points is said, unless a change file marked the
    // element as without data; the element keeps one missing value.
    if (times.empty() && !(data_slot_mutes && r.slot >= 0 && r.slot < sim_slot_count &&
                           (data_slot_mutes[r.slot] & DATA_MUTE_NODATA_SLOT)))
      warn_missing_data(MSG_SHEET_SERIES_EMPTY, value_offset_name(model, r.slot));
    static constexpr uint8_t MODES[4] = {DATA_MODE_INTERPOLATE, DATA_MODE_HOLD, DATA_MODE_LOOK_AHEAD,
                                         DATA_MODE_EXACT};
    data_var* v = add_data_variable(r.slot, times.data(), values.data(), static_cast<int32_t>(times.size()),
                                    MODES[r.mode & 3]);
    v->source = r.source;
  }
  return 1;
}

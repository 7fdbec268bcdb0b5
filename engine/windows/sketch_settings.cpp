// The view settings the SKETCH commands change on a shown sketch: zoom, the
// view shown, the hidden level and the behaviour display; the runs of what
// it shows and the Flexitune set.
#include "engine/windows/sketch_settings.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/text_names.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_commands.h"
#include "engine/windows/sketch_flexitune.h"
#include "engine/windows/sketch_view.h"
#include "engine/windows/sketch_window.h"

namespace {

constexpr int MAX_HIDDEN_LEVEL = 17;

// Null both for a window without an output record and for a record of another kind, so callers
// need a single test.
output_record* sketch_record_of(engine_window frame) {
  output_record* r = output_of_window(make_handle<HWND>(frame));
  return r && r->kind == OUTPUT_KIND_SKETCH ? r : nullptr;
}

const char* view_name(const model_parts* parts, int v) {
  return reinterpret_cast<const char*>(parts->sketch_views[v].record + SV_NAME);
}

}  // namespace

// Percentages outside the accepted set, such as 7 or 600, leave the zoom as it is and still answer
// 1.
int set_sketch_zoom(engine_window frame, int percent) {
  output_record* record = sketch_record_of(frame);
  if (record && (percent == 5 || (percent >= 10 && percent <= 500))) set_sketch_zoom_at(record, percent, nullptr);
  return 1;
}

// By name the search starts at view 0; by direction it starts beside the current view. With views
// "A", "" and "B" and "A" shown, direction 1 passes over slot 1 and picks slot 2.
int select_sketch_view(engine_window frame, const char* name, int direction) {
  output_record* record = sketch_record_of(frame);
  if (!record) return 1;
  sketch_fields* sk = sketch_of(record);
  model_parts* parts = sk->model ? model_parts_of(sk->model) : nullptr;
  if (!parts) return 1;
  int count = static_cast<int>(parts->sketch_views.size());
  int target = -1;
  if (direction == 0) {
    for (int v = 0; v < count && target < 0; ++v)
      if (*view_name(parts, v) && name && name_compare(view_name(parts, v), name) == 0) target = v;
  } else {
    // Unnamed slots are passed over; before the first and after the last
    // named view there is none.
    for (int v = sk->view_index + direction; v >= 0 && v < count && target < 0; v += direction)
      if (*view_name(parts, v)) target = v;
  }
  // The view already shown is not built again, so its scroll position stays.
  if (target >= 0 && target != sk->view_index) {
    make_sketch_view_current(record, target, direction, false, 0, false);
    // Building in mode 0 may have reset the scroll origin and changed the extent, so the bars are
    // set after it.
    set_sketch_scroll_bars(record, 1);
    if (sk->surface) InvalidateRect(sk->surface, nullptr, TRUE);
  }
  return 1;
}

// Answers 0 when the frame shows no sketch, where the other setters here answer 1.
int set_sketch_behaviour(engine_window frame, int on) {
  output_record* record = sketch_record_of(frame);
  if (!record) return 0;
  sketch_of(record)->behaviour_on = on ? 1 : 0;
  if (sketch_of(record)->surface) InvalidateRect(sketch_of(record)->surface, nullptr, TRUE);
  return 1;
}

int set_sketch_hidden_level(engine_window frame, int level, int relative) {
  output_record* record = sketch_record_of(frame);
  if (!record) return 1;
  // The level commands must be numbered in sequence from SKETCH_CMD_LEVEL_0: level 25 is clamped
  // to 17 and gives SKETCH_CMD_LEVEL_0 + 17. The sign of `relative` decides first, and `level`
  // then plays no part.
  int command = relative > 0   ? SKETCH_CMD_LEVEL_MORE
                : relative < 0 ? SKETCH_CMD_LEVEL_LESS
                               : SKETCH_CMD_LEVEL_0 + std::clamp(level, 0, MAX_HIDDEN_LEVEL);
  queue_sketch_command(record, 0, command, 0);
  return 1;
}

// A busy engine drops the request and still answers 1; otherwise the answer is that of the queue.
int post_sketch_run_visible(engine_window frame) {
  output_record* record = sketch_record_of(frame);
  if (!record || sketch_engine_busy()) return 1;
  return queue_sketch_command(record, 0, SKETCH_CMD_RUN_VISIBLE, 0);
}

int collect_sketch_flexitune_set(engine_window frame, int mode) {
  return collect_flexitune_set(sketch_record_of(frame), mode, false);
}

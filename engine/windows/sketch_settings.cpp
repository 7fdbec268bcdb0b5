// The view settings the SKETCH commands change on a shown sketch: zoom, the
// view shown, the hidden level and the behaviour display.
#include "engine/windows/sketch_settings.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/text_names.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_view.h"
#include "engine/windows/sketch_window.h"

namespace {

constexpr int MAX_HIDDEN_LEVEL = 17;

output_record* sketch_record_of(engine_window frame) {
  output_record* r = output_of_window(make_handle<HWND>(frame));
  return r && r->kind == OUTPUT_KIND_SKETCH ? r : nullptr;
}

void refresh(output_record* record) {
  sketch_fields* sk = sketch_of(record);
  set_sketch_scroll_bars(record, 1);
  if (sk->io_state == 2) update_sketch_io_windows(record, true);
  if (sk->surface) InvalidateRect(sk->surface, nullptr, TRUE);
}

}  // namespace

int set_sketch_zoom(engine_window frame, int percent) {
  output_record* record = sketch_record_of(frame);
  if (!record) return 1;
  sketch_fields* sk = sketch_of(record);
  if (percent == 5) {
    sk->fit = 1;
    size_sketch_frame(record->window);
  } else if (percent >= 10 && percent <= 500) {
    // The point at the window's top left stays there.
    int32_t x = device_to_sketch(0, sk->zoom, sk->scroll_x), y = device_to_sketch(0, sk->zoom, sk->scroll_y);
    sk->fit = 0;
    sk->zoom = percent;
    sk->scroll_x = x * percent / 100;
    sk->scroll_y = y * percent / 100;
  }
  refresh(record);
  return 1;
}

int select_sketch_view(engine_window frame, const char* name, int direction) {
  output_record* record = sketch_record_of(frame);
  if (!record) return 1;
  sketch_fields* sk = sketch_of(record);
  model_parts* parts = sk->model ? model_parts_of(sk->model) : nullptr;
  if (!parts) return 1;
  int count = static_cast<int>(parts->sketch_views.size());
  int target = -1;
  if (direction == 0) {
    for (int v = 0; v < count && target < 0; ++v) {
      const char* view_name = reinterpret_cast<const char*>(parts->sketch_views[v].record + SV_NAME);
      if (*view_name && name && name_compare(view_name, name) == 0) target = v;
    }
    if (target < 0) return 1;
  } else {
    target = std::clamp(sk->view_index + direction, 0, std::max(0, count - 1));
    if (target == sk->view_index) return 1;
  }
  make_sketch_view_current(record, target, direction, false, 0, false);
  refresh(record);
  return 1;
}

int set_sketch_behaviour(engine_window frame, int on) {
  output_record* record = sketch_record_of(frame);
  if (!record) return 1;
  sketch_of(record)->behaviour_on = on ? 1 : 0;
  refresh(record);
  return 1;
}

int set_sketch_hidden_level(engine_window frame, int level, int relative) {
  output_record* record = sketch_record_of(frame);
  if (!record) return 1;
  sketch_fields* sk = sketch_of(record);
  int next = relative ? sk->hidden_level + level : level;
  sk->hidden_level = static_cast<uint8_t>(std::clamp(next, 0, MAX_HIDDEN_LEVEL));
  // Objects come and go with the level: their windows are made anew.
  close_sketch_io_windows(record);
  refresh(record);
  return 1;
}

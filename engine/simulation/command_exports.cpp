// The command exports: command text, tool commands into host windows, the
// parent window, sketch views and the interactive run's series. Each entry
// starts the engine, turns every recovery into its failure result, and ends
// with the finishing step of an engine call.
#include "engine/simulation/interface_exports.h"

#include "engine/equations/run_arena.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/command_exports.h"
#include "engine/simulation/flexitune.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/engine_call.h"

namespace {

const char* text_of(intptr_t value) { return reinterpret_cast<const char*>(value); }
engine_window window_of(intptr_t value) { return static_cast<engine_window>(static_cast<uintptr_t>(value)); }

// The frame of every entry: nothing leaves the library, and the nesting
// counter is back where it was however the call ended.
template <class F>
int32_t engine_entry(F&& body) {
  engine_entry_lock lock;
  if (!engine_ensure_started()) return 0;
  int32_t nesting = engine_call_nesting;
  int32_t result = 0;
  try {
    result = body();
  } catch (const engine_recovery&) {
    engine_call_nesting = nesting;
    result = 0;
  } catch (...) {
    engine_call_nesting = nesting;
    result = 0;
  }
  try {
    finish_engine_call();
  } catch (...) {
  }
  return result;
}

int32_t parent_window_entry(intptr_t window) {
  return engine_entry([&] {
    engine_parent_window = window_of(window);
    return 1;
  });
}

int32_t series_entry(intptr_t time_axis_out, intptr_t item, intptr_t values_out) {
  return engine_entry([&] {
    // Only the interactive run keeps live series: item n is value slot n - 1
    // of the last complete re-run. The outputs are written only with a
    // series to point at.
    if (flexitune_state != 2 || item < 1 || item > sim_slot_count || !time_axis_out || !values_out) return 0;
    const float* times = nullptr;
    const float* values = nullptr;
    int n = flexitune_series_pointers(static_cast<int32_t>(item - 1), &times, &values);
    if (n <= 0) return 0;
    *reinterpret_cast<const float**>(time_axis_out) = times;
    *reinterpret_cast<const float**>(values_out) = values;
    return n;
  });
}

}  // namespace

int execute_command(const char* text) {
  ++engine_call_nesting;
  int result;
  try {
    result = run_command_text(text ? text : "");
  } catch (...) {
    --engine_call_nesting;
    throw;
  }
  --engine_call_nesting;
  finish_engine_call();
  return result;
}

int show_sketch_view(int flag, int view, engine_window window, intptr_t zoom) {
  model_parts* parts = current_model ? model_parts_of(current_model) : nullptr;
  if (!parts || view < 1 || static_cast<size_t>(view) > parts->sketch_views.size()) return 0;
  output_target_window = window;
  notify_output_windows(window, NOTIFY_OUTPUT_CLOSE);
  if (sketch_links.open_sketch)
    sketch_links.open_sketch(current_model, view - 1, flag ? -1 : 0, static_cast<int>(zoom), -1);
  remember_tool_window(nullptr, window);
  output_target_window = 0;
  return 1;
}

int run_tool_command(const char* text, engine_window window, int flag, int keep) {
  if (!text || !*text) {
    notify_output_windows(window, NOTIFY_OUTPUT_CLOSE);
    finish_engine_call();
    return 1;
  }
  // The re-simulation that is being carried out runs further down this same
  // stack (or on the thread that owns the engine): waiting for it here would
  // never end. The host tries again later.
  if (flexitune_state != 0 && interactive_request_in_progress) return TOOL_COMMAND_BUSY;

  std::vector<remembered_tool_window> set_aside;
  if (keep == 0) swap_remembered_tool_windows(&set_aside);
  current_tool_window = window;
  if (flag != 0 && flexitune_state == 0) embedded_drawing_flag = 1;
  remembered_command_ran = 0;
  int result = 0;
  try {
    result = execute_command(text);
  } catch (...) {
    current_tool_window = 0;
    embedded_drawing_flag = 0;
    if (keep == 0) swap_remembered_tool_windows(&set_aside);
    throw;
  }
  current_tool_window = 0;
  embedded_drawing_flag = 0;
  if (keep == 0)
    swap_remembered_tool_windows(&set_aside);
  else if (remembered_command_ran)
    remember_tool_window(text, window);
  finish_engine_call();
  return result;
}

DELVO_EXPORT int32_t c4s5w8f9(intptr_t, intptr_t, intptr_t masked_text) {
  return engine_entry([&] { return execute_command(text_of(engine_mask(masked_text))); });
}

DELVO_EXPORT int32_t z8w2e4k5(intptr_t text, intptr_t, intptr_t) {
  return engine_entry([&] { return execute_command(text_of(text)); });
}

DELVO_EXPORT int32_t e1r2t3y4(intptr_t, intptr_t text, intptr_t flag, intptr_t masked_window, intptr_t) {
  return engine_entry([&] {
    return run_tool_command(text_of(text), window_of(engine_mask(masked_window)), flag != 0, 1);
  });
}

DELVO_EXPORT int32_t r1t2y3u4(intptr_t flag, intptr_t, intptr_t window, intptr_t, intptr_t masked_text) {
  return engine_entry([&] {
    return run_tool_command(text_of(engine_mask(masked_text)), window_of(window), flag != 0, 1);
  });
}

DELVO_EXPORT int32_t y3m2q9w3(intptr_t, intptr_t, intptr_t window, intptr_t) { return parent_window_entry(window); }

DELVO_EXPORT int32_t x9d2m4e7(intptr_t window, intptr_t, intptr_t, intptr_t, intptr_t) {
  return parent_window_entry(window);
}

DELVO_EXPORT int32_t f0s0g4c1(intptr_t, intptr_t masked_window, intptr_t view, intptr_t flag, intptr_t extra) {
  return engine_entry([&] {
    return show_sketch_view(flag != 0, static_cast<int>(view), window_of(engine_mask(masked_window)), extra);
  });
}

DELVO_EXPORT int32_t x6r9u6n3(intptr_t masked_window, intptr_t view, intptr_t extra, intptr_t flag, intptr_t) {
  return engine_entry([&] {
    return show_sketch_view(flag != 0, static_cast<int>(view), window_of(engine_mask(masked_window)), extra);
  });
}

DELVO_EXPORT int32_t l3n4u8r9(intptr_t time_axis_out, intptr_t, intptr_t item, intptr_t values_out) {
  return series_entry(time_axis_out, item, values_out);
}

DELVO_EXPORT int32_t o4m3i2l1(intptr_t values_out, intptr_t item, intptr_t time_axis_out) {
  return series_entry(time_axis_out, item, values_out);
}

DELVO_EXPORT int32_t p3k8d9c1(intptr_t, intptr_t, intptr_t) { return 0; }
DELVO_EXPORT int32_t r9n3m2w7(intptr_t, intptr_t, intptr_t) { return 0; }

// The live list of outputs redrawn during interactive runs.
#include "engine/windows/live_outputs.h"

#include <algorithm>

#include "engine/equations/run_arena.h"
#include "engine/foundation/report.h"
#include "engine/simulation/engine_call.h"

// Keeps a packed array of output records without duplicates and redraws them through the callbacks
// linked here. A refresh either sets a bit in the shared deferred work and stops, or walks a copy
// of the array, holding each record's lock only around its own redraw.
live_output_services live_output_links = {};
uint8_t live_redraw_deferred = 0;

namespace {

constexpr int LIVE_LOCK_MS = 50;

output_record* live[LIVE_OUTPUT_LIMIT];
int live_count = 0;

}  // namespace

bool live_output_add(output_record* record) {
  if (!record || live_count >= LIVE_OUTPUT_LIMIT) return false;
  for (int i = 0; i < live_count; ++i)
    if (live[i] == record) return true;
  live[live_count++] = record;
  return true;
}

void live_output_remove(output_record* record) {
  for (int i = 0; i < live_count; ++i)
    if (live[i] == record) {
      // With A, B, C listed and B removed, C moves to slot 1, the count becomes 2 and slot 2 is
      // cleared.
      std::copy(live + i + 1, live + live_count, live + i);
      live[--live_count] = nullptr;
      return;
    }
}

int live_output_count() { return live_count; }
output_record* live_output_at(int index) { return index >= 0 && index < live_count ? live[index] : nullptr; }

int refresh_live_outputs(int step) {
  // Only a call for a step is held off by this flag; one with step 0 goes on.
  if (step && live_redraw_deferred) {
    deferred_ui_work |= LIVE_REDRAW_PENDING;
    return 0;
  }
  if (flexitune_state != 0) {
    if (live_output_links.current_run_loaded && !live_output_links.current_run_loaded()) {
      deferred_ui_work |= LIVE_REDRAW_PENDING;
      return 0;
    }
    if (live_output_links.show_current_time) live_output_links.show_current_time();
  }
  if (live_count == 0) return 0;
  // Work on a copy: a failed output leaves the list while it is walked.
  output_record* walk[LIVE_OUTPUT_LIMIT];
  int count = live_count;
  std::copy(live, live + count, walk);
  for (int i = 0; i < count; ++i) {
    output_record* record = walk[i];
    if (!lock_output(record, LIVE_LOCK_MS, false)) continue;
    auto update = record->kind == OUTPUT_KIND_GRAPH       ? live_output_links.update_live_graph
                  : record->kind == OUTPUT_KIND_BAR_GRAPH ? live_output_links.update_live_bar_graph
                                                          : nullptr;
    if (update) {
      // The callback's result is ignored; a rise in this count is what tells that its redraw
      // reported a plain message.
      uint32_t plain_before = message_level_counts[LEVEL_PLAIN];
      update(record, step);
      if (message_level_counts[LEVEL_PLAIN] != plain_before) live_output_remove(record);
    }
    unlock_output(record);
  }
  return 1;
}

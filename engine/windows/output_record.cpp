// Output records: allocation, title, axis range record, hot spots and the
// drawing protocol over each output's lock.
#include "engine/windows/output_record.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/report.h"

namespace {

// Creates and frees output records, keeps their titles, axis ranges and hot spots, and guards
// their drawing with a lock. Texts and small structures live in the record's item block and are
// reached by index, 0 meaning none. An output cannot be painted until set_output_drawable is
// called. Each begin_output_draw, and each begin_output_paint that returns 1, needs one
// end_output_draw; nesting depth, saved context and lock bits tie the pairs together.
constexpr int DRAW_WAIT_MS = 1000;
constexpr int PAINT_WAIT_MS = 5;
constexpr size_t HEAD_BYTES = sizeof(output_record);

std::recursive_timed_mutex* lock_of(output_record* record) {
  // The record comes from calloc, which runs no constructors, so the mutex is made on first use.
  // The flag tells unlock_output and free_output_record whether there is one.
  if (!record->mutex_created) {
    record->mutex = new std::recursive_timed_mutex;
    record->mutex_created = 1;
  }
  return record->mutex;
}

bool try_lock_for(output_record* record, int milliseconds) {
  return lock_of(record)->try_lock_for(std::chrono::milliseconds(milliseconds));
}

// Records whether the begin at the current depth holds the lock.
void note_lock(output_record* record, bool held) {
  // Must run before the caller raises draw_nesting: the bit number is the depth before the begin,
  // which is the depth end_output_draw sees after lowering it.
  int depth = record->draw_nesting;
  if (depth >= 0 && depth < 64) {
    if (held)
      record->lock_held_bits |= uint64_t{1} << depth;
    else
      record->lock_held_bits &= ~(uint64_t{1} << depth);
  } else if (held) {
    // Deeper than any real nesting: give it back now rather than lose track.
    record->mutex->unlock();
  }
}

}  // namespace

output_record* new_output_record(size_t tail_size, uint8_t kind) {
  // Zeroed memory is what makes the indexes, pointers, flags and nesting depth start as none.
  void* memory = std::calloc(1, HEAD_BYTES + tail_size);
  if (!memory) {
    report_message(LEVEL_FATAL, "%s", "output record");
    return nullptr;
  }
  auto* record = static_cast<output_record*>(memory);
  record->self = record;
  record->items = cblock_create(0, 0, false);
  record->kind = kind;
  return record;
}

void set_output_drawable(output_record* record) {
  // Set before the paint is asked for, since begin_output_paint turns away an output that is not
  // drawable.
  record->drawable = 1;
  if (record->window) InvalidateRect(record->window, nullptr, FALSE);
}

void free_output_record(output_record* record) {
  if (!record) return;
  if (record->items) hblock_destroy(record->items);
  if (record->mutex_created) delete record->mutex;
  record->self = nullptr;
  std::free(record);
}

output_record* output_of_window(HWND window) {
  return window ? reinterpret_cast<output_record*>(GetWindowLongPtrW(window, 0)) : nullptr;
}

void set_output_of_window(HWND window, output_record* record) {
  if (window) SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(record));
}

const char* output_title(const output_record* record) {
  if (!record || !record->title || !record->items) return "";
  return hblock_at(record->items, record->title);
}

void set_output_title(output_record* record, const char* title) {
  // The index is stored again because replacing the string may give a new one; a null title is
  // kept as an empty string.
  record->title = cblock_replace_string(record->items, record->title, title ? title : "", 0);
}

output_axis_range* output_axis_range_of(output_record* record) {
  if (!record || !record->axis_range) return nullptr;
  return reinterpret_cast<output_axis_range*>(hblock_at(record->items, record->axis_range));
}

void set_output_axis_range(output_record* record, int16_t a, int16_t b, float minimum, float maximum,
                           int32_t further, bool is_y) {
  if (!record || record->layout_recorded) return;
  if (!record->axis_range) {
    record->axis_range = cblock_alloc_item(record->items, sizeof(output_axis_range), true, 0);
    // The index is still 0 after a failed allocation, so a later call tries again.
    if (!record->axis_range) return;
  }
  output_axis_range* range = output_axis_range_of(record);
  // The halves are filled by separate calls, and each leaves the other alone; further is used for
  // x only.
  if (is_y) {
    range->y_start = a;
    range->y_end = b;
    range->y_min = minimum;
    range->y_max = maximum;
  } else {
    range->x_start = a;
    range->x_end = b;
    range->x_min = minimum;
    range->x_max = maximum;
    range->x_name = further;
  }
}

output_hot_spot* output_hot_spot_at(output_record* record, uint32_t index) {
  if (!record || !index) return nullptr;
  return reinterpret_cast<output_hot_spot*>(hblock_at(record->items, index));
}

uint32_t output_add_hot_spot(output_record* record, const RECT& cell, uint32_t text, int32_t font) {
  if (!record || !text || record->layout_recorded) return 0;
  uint32_t index = 0;
  // A text of 0 marks a free entry. Reusing one keeps its next index, so the chain stays whole.
  for (uint32_t at = record->hot_spots; at; at = output_hot_spot_at(record, at)->next)
    if (output_hot_spot_at(record, at)->text == 0) {
      index = at;
      break;
    }
  if (!index) {
    index = cblock_alloc_item(record->items, sizeof(output_hot_spot), true, 0);
    if (!index) return 0;
    // The new entry must take over the old head before it becomes the head, or the rest of the
    // list would be lost.
    output_hot_spot_at(record, index)->next = record->hot_spots;
    record->hot_spots = index;
  }
  output_hot_spot* spot = output_hot_spot_at(record, index);
  spot->text = text;
  // Cell edges are kept in 16 bits, so they must lie between -32768 and 32767.
  spot->top = static_cast<int16_t>(cell.top);
  spot->left = static_cast<int16_t>(cell.left);
  spot->bottom = static_cast<int16_t>(cell.bottom);
  spot->right = static_cast<int16_t>(cell.right);
  spot->font = font;
  return index;
}

void output_free_hot_spots(output_record* record) {
  if (!record) return;
  for (uint32_t at = record->hot_spots; at; at = output_hot_spot_at(record, at)->next)
    output_hot_spot_at(record, at)->text = 0;
  // The entries stay linked for reuse, so a kept selection could later point at a different text.
  record->selected_hot_spot = 0;
}

int lock_output(output_record* record, int milliseconds, bool force) {
  if (!record || (!record->drawable && !force)) return 0;
  return try_lock_for(record, milliseconds) ? 1 : 0;
}

void unlock_output(output_record* record) {
  // Call once for each lock_output that returned 1; the mutex is recursive and counts its locks.
  if (record && record->mutex_created) record->mutex->unlock();
}

int begin_output_draw(output_record* record, HWND window, HDC dc, HDC reference) {
  bool held = false;
  if (record->drawable) held = try_lock_for(record, DRAW_WAIT_MS);
  // A draw nested in another shares the context already open.
  if (!record->context) record->context = gfx_open_window(window, dc, reference);
  note_lock(record, held);
  ++record->draw_nesting;
  return 1;
}

int begin_output_paint(output_record* record, HWND window) {
  if (record->printing || !record->drawable) return 0;
  // Tried before the context is touched, so a paint that gives up leaves a running draw
  // undisturbed.
  if (!try_lock_for(record, PAINT_WAIT_MS)) return 0;
  record->saved_context = record->context;
  record->context = gfx_begin_paint(window);
  note_lock(record, true);
  ++record->draw_nesting;
  return 1;
}

void end_output_draw(output_record* record) {
  // Lowered first, so the depth matches the one the begin noted. With a paint inside a draw, the
  // paint's end gets depth 1 and releases bit 1, and the draw's end gets 0 and releases bit 0.
  if (record->draw_nesting > 0) --record->draw_nesting;
  if (record->draw_nesting > 0) {
    // A saved context means a paint was nested: its own context is closed and the draw's comes
    // back. Without one the shared context stays open for the outer draw.
    if (record->saved_context) {
      gfx_close(record->context);
      record->context = record->saved_context;
      record->saved_context = nullptr;
    }
  } else {
    gfx_close(record->context);
    record->context = nullptr;
    if (record->saved_context) {
      // A paint that arrived with no draw open.
      record->saved_context = nullptr;
    }
    record->draw_nesting = 0;
  }
  int depth = record->draw_nesting;
  // The lock goes last, after the context is closed or restored, so the next holder finds the
  // record settled. A draw that timed out has no bit set and releases nothing.
  if (depth >= 0 && depth < 64 && (record->lock_held_bits >> depth & 1)) {
    record->lock_held_bits &= ~(uint64_t{1} << depth);
    record->mutex->unlock();
  }
}

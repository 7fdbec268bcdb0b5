// Lookups, text values, the non-zero test and the time-base names of a
// loaded run.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"

namespace {

// Serves what a loaded run holds besides its plain series: lookup points, texts, a non-zero test
// and the names of time bases, plus one entry that picks the reader by run kind. Lookups and texts
// are found by resolving the reference and then using the slot as an index into the lookup records
// or the text block, not into the value slots. Positions and counts taken from the file are
// checked against known limits before they are used.
constexpr uint32_t LOOKUP_X_WORD = 5;
constexpr uint32_t LOOKUP_Y_WORD = 6;
constexpr uint32_t LOOKUP_COUNT_WORD = 8;
constexpr uint32_t TEXT_OFFSET_BIAS = 7;

bool read_floats_at(const loaded_run* r, int64_t at, float* out, int64_t count) {
  // The range is tested before the buffer is made, so a count the file cannot hold allocates
  // nothing.
  if (!loaded_run_holds(r, at, 4 * count)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  if (!loaded_run_read(r, at, bytes.data(), static_cast<int64_t>(bytes.size()))) return false;
  for (int64_t i = 0; i < count; ++i) out[i] = std::bit_cast<float>(get_le32(bytes.data() + 4 * i));
  return true;
}

}  // namespace

int read_run_lookup_points(const char* reference, int run, float* x_values, float* y_values) {
  loaded_run* r = get_loaded_run(run);
  if (!r) return 0;
  int32_t slot = 0;
  int32_t v = resolve_run_reference(r->model, reference, &slot);
  if (v == 0 || var_kind_of(r->model, v) != KIND_LOOKUP) return 0;
  uint32_t lookups = model_word_of(r->model, MDB_LOOKUP_COUNT);
  if (slot < 0 || static_cast<uint32_t>(slot) >= lookups) return 0;
  uint8_t record[LOOKUP_RECORD_BYTES];
  int64_t at = r->lookups_at + int64_t{LOOKUP_RECORD_BYTES} * slot;
  if (!loaded_run_read(r, at, record, LOOKUP_RECORD_BYTES)) return 0;
  uint32_t count = get_le32(record + 4 * LOOKUP_COUNT_WORD);
  // A count above the run's largest lookup is refused, since callers size their buffers by that
  // figure. The max with 0 keeps a negative figure from turning into a huge unsigned limit.
  if (count == 0 || count > static_cast<uint32_t>(std::max(r->largest_lookup, 0))) return 0;
  // The points follow the last lookup record, and the record's words count 4-byte units from
  // there: an x word of 10 means 40 bytes in.
  int64_t chunk = r->lookups_at + int64_t{LOOKUP_RECORD_BYTES} * lookups;
  int64_t x_at = chunk + 4 * int64_t{get_le32(record + 4 * LOOKUP_X_WORD)};
  int64_t y_at = chunk + 4 * int64_t{get_le32(record + 4 * LOOKUP_Y_WORD)};
  // Either destination may be null; with both null only the count is returned. The x values may
  // already be written when reading the y values fails.
  if ((x_values && !read_floats_at(r, x_at, x_values, count)) || (y_values && !read_floats_at(r, y_at, y_values, count)))
    return 0;
  return static_cast<int>(count);
}

const char* read_run_text_value(const char* reference, int run) {
  loaded_run* r = get_loaded_run(run);
  if (!r || r->text_at == 0 || r->handle < 0) return nullptr;
  int32_t slot = 0;
  int32_t v = resolve_run_reference(r->model, reference, &slot);
  if (v == 0 || var_kind_of(r->model, v) != KIND_TEXT) return nullptr;
  if (r->text_at >= r->file_size || vfile_seek(r->handle, r->text_at, 0) != r->text_at) return nullptr;
  handle_block block = read_chunk(r->handle);
  if (!block) return nullptr;
  const uint32_t* words = hblock_words(block);
  uint32_t used = words[3];
  const char* result = nullptr;
  // The word at this index holds the text's offset, in words from the start of the block. Slot 2
  // reads word 9; if that is 40 and 50 words are used, the text has 40 bytes of room.
  uint32_t index = static_cast<uint32_t>(slot) + TEXT_OFFSET_BIAS;
  if (index < used && words[index] < used) {
    const char* text = reinterpret_cast<const char*>(words + words[index]);
    size_t room = (used - words[index]) * 4;
    size_t length = strnlen(text, room);
    // A text must end inside its block.
    if (length < room) result = scratch_strdup(std::string(text, length).c_str());
  }
  hblock_destroy(block);
  return result;
}

int run_variable_nonzero(int run, const char* reference) {
  loaded_run* r = get_loaded_run(run);
  if (!r || r->kind == 'A') return 0;
  int32_t slot = 0;
  int32_t v = resolve_run_reference(r->model, reference, &slot);
  if (v == 0) return 0;
  uint8_t kind = var_kind_of(r->model, v);
  // Kinds in this range are answered before the slot is used, as a lookup's or text's slot does
  // not number a value slot.
  if (kind >= KIND_LOOKUP && kind <= KIND_CONSTRAINT) return 0;
  switch (run_slot_use_of(loaded_run_slot_type(r, slot))) {
    case SLOT_SERIES:
    case SLOT_DATA:
      // Null values turn this call into a test that returns 1 or 0 instead of a count.
      return read_slot_values(slot, run, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    case SLOT_SINGLE: {
      float value = 0;
      return read_run_slot_series(run, slot, &value, 1) == 1 && value != 0.0f ? 1 : 0;
    }
    default:
      return 0;
  }
}

int get_run_series(const char* reference, const char* time_base, int run, float* values, float* times,
                   double* minimum, double* maximum, int32_t* data_axis) {
  if (loaded_run_kind(run) == 'A') {
    if (data_axis) *data_axis = 1;
    return expand_act(reference, time_base, run, values, times, minimum, maximum);
  }
  int n = read_run_series(reference, time_base, run, values, times, minimum, maximum, data_axis);
  // A null reference asks for the data axis, so there is no lookup to fall back on.
  if (n > 0 || !reference) return n;
  // The x values go to times and the y values to values. The time base is not applied, and this
  // call leaves the bounds and the axis flag alone.
  return read_run_lookup_points(reference, run, times, values);
}

int run_time_base_names(int run, const char*** names) {
  loaded_run* r = get_loaded_run(run);
  if (!r) return 0;
  std::vector<const char*> found;
  for_each_record_slot(r->model, [&](int32_t v) {
    // Variables without a name are passed over.
    if (var_record(r->model, v)[VR_NAME] != 0 && var_kind_of(r->model, v) == KIND_TIME_BASE)
      found.push_back(scratch_strdup(var_name(r->model, v)));
  });
  if (names) {
    // One entry more than needed keeps the request above zero bytes when there are no time bases.
    // That entry is not filled, so readers must go by the returned count.
    auto** list = static_cast<const char**>(scratch_alloc(sizeof(char*) * (found.size() + 1)));
    std::copy(found.begin(), found.end(), list);
    *names = list;
  }
  return static_cast<int>(found.size());
}

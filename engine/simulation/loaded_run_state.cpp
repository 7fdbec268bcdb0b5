// Copying the stored state of a loaded run back into the current model:
// lookups and text values (a based or resumed run's whole state goes into
// the working copies, run_changes_base.cpp).
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"

namespace {

constexpr uint32_t TEXT_TABLE_WORD = 7;

handle_block chunk_at(const loaded_run* r, int64_t position) {
  if (r->handle < 0 || position <= 0 || position >= r->file_size || vfile_seek(r->handle, position, 0) != position)
    return 0;
  return read_chunk(r->handle);
}

// Replaces a store of the current model, freeing the old one it owned.
void replace_store(model_db model, uint32_t word, handle_block block) {
  model_parts* parts = model_parts_of(model);
  handle_block old = model_word_of(model, word);
  bool owned = parts->owned_words & (uint64_t{1} << word);
  model_set_block(model, word, block);
  if (old && owned && old != block) hblock_destroy(old);
}

}  // namespace

uint32_t load_run_lookups(int index, uint8_t* records, int keep) {
  loaded_run* r = get_loaded_run(index);
  if (!r) return 0;
  uint32_t lookups = model_word_of(r->model, MDB_LOOKUP_COUNT);
  int64_t bytes = int64_t{lookups} * LOOKUP_RECORD_BYTES;
  // The count comes from the file: the records must be in it before room is
  // made for them.
  if (!loaded_run_holds(r, r->lookups_at, bytes)) return 0;
  std::vector<uint8_t> read(static_cast<size_t>(bytes));
  if (!loaded_run_read(r, r->lookups_at, read.data(), bytes)) return 0;
  if (records) std::memcpy(records, read.data(), read.size());
  // The chunk lies between the records and the text values, when there is one.
  int64_t at = r->lookups_at + bytes;
  if (lookups == 0 || at >= r->text_at) return 0;
  handle_block chunk = chunk_at(r, at);
  if (!chunk || keep || !current_model) return chunk;
  model_parts* parts = model_parts_of(current_model);
  handle_block old = model_word_of(current_model, MDB_LOOKUP_POINTS);
  replace_store(current_model, MDB_LOOKUP_POINTS, chunk);
  if (model_word_of(current_model, MDB_LOOKUP_COUNT) == lookups) {
    parts->lookup_records = read;
    model_word_of(current_model, MDB_LOOKUP_RECORDS) = 1;
  }
  if (old && lookup_value_block() == old) set_lookup_value_block(chunk);
  return chunk;
}

int64_t load_run_text_values(int index, int keep) {
  loaded_run* r = get_loaded_run(index);
  if (!r) return 0;
  // The chunk ends where the kind block of a "P" run, or the run data, begin.
  uint32_t end = r->kind == 'P' || r->kind == 'p' ? r->kind_block_at : r->run_data_at;
  handle_block chunk = r->text_at < end ? chunk_at(r, r->text_at) : 0;
  if (!chunk) return keep ? 0 : -1;
  if (keep) return chunk;
  // The file keeps a table of word positions at word (slot + 7); the model
  // keeps its texts in a store with the positions beside it.
  model_parts* parts = current_model ? model_parts_of(current_model) : nullptr;
  uint32_t used = hblock_words(chunk)[3];
  if (!parts || TEXT_TABLE_WORD + parts->compile.text_slots.size() > used) {
    hblock_destroy(chunk);
    return 0;
  }
  std::vector<uint32_t>& slots = parts->compile.text_slots;
  if (slots.empty()) {
    // No text variables to take values for.
    hblock_destroy(chunk);
    return -1;
  }
  handle_block store = hblock_create(4 * used, 0, false);
  std::vector<uint32_t> positions(slots.size(), 0);
  for (size_t i = 0; i < slots.size(); ++i) {
    uint32_t at = hblock_words(chunk)[TEXT_TABLE_WORD + i];
    if (at < HBLOCK_HEADER_WORDS || at >= used) continue;
    const char* text = reinterpret_cast<const char*>(hblock_words(chunk) + at);
    size_t room = size_t{used - at} * 4;
    size_t length = strnlen(text, room);
    if (length < room) positions[i] = hblock_add_string(store, std::string(text, length).c_str());
  }
  hblock_destroy(chunk);
  replace_store(current_model, MDB_TEXT_VALUES, store);
  slots = positions;
  return store;
}

int load_run_point_lists(int index) {
  (void)index;
  return 1;
}

// A stored run taken into the working copies of the coming run: its values
// (final, or at a time), its lookups and its texts. Everything is read first
// and put in place only when all of it was read, so a failure leaves the
// copies as they were; the loaded model is never touched.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_file_game_states.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"

namespace {

constexpr uint32_t TEXT_TABLE_WORD = 7;

// The run's text chunk as a text store and its positions, one per text slot
// of the current model; false when the chunk does not fit the model.
bool texts_of_chunk(handle_block chunk, size_t slots, handle_block* store, std::vector<uint32_t>* positions) {
  uint32_t used = hblock_words(chunk)[3];
  if (TEXT_TABLE_WORD + slots > used) return false;
  *store = hblock_create(4 * used, 0, false);
  positions->assign(slots, 0);
  for (size_t i = 0; i < slots; ++i) {
    uint32_t at = hblock_words(chunk)[TEXT_TABLE_WORD + i];
    if (at < HBLOCK_HEADER_WORDS || at >= used) continue;
    const char* text = reinterpret_cast<const char*>(hblock_words(chunk) + at);
    size_t room = size_t{used - at} * 4;
    size_t length = strnlen(text, room);
    if (length < room) (*positions)[i] = hblock_add_string(*store, std::string(text, length).c_str());
  }
  return true;
}

// The stored lookups and texts of a loaded run, read whole.
struct stored_blocks {
  std::vector<uint8_t> records;
  handle_block points = 0;
  handle_block texts = 0;
  std::vector<uint32_t> positions;
  ~stored_blocks() {
    if (points) hblock_destroy(points);
    if (texts) hblock_destroy(texts);
  }
};

bool read_stored_blocks(int run, loaded_run* r, const run_working_copies* c, stored_blocks* out) {
  // Lookups: the records and their point chunk, when the run has lookups
  // and as many as the model.
  uint32_t lookups = model_word_of(r->model, MDB_LOOKUP_COUNT);
  if (lookups != 0) {
    if (!loaded_run_holds(r, r->lookups_at, int64_t{lookups} * LOOKUP_RECORD_BYTES)) return false;
    out->records.assign(size_t{lookups} * LOOKUP_RECORD_BYTES, 0);
    out->points = load_run_lookups(run, out->records.data(), 1);
    if (!out->points) return false;
    if (out->records.size() != c->lookup_records.size()) {
      hblock_destroy(out->points);
      out->points = 0;
    }
  }
  if (!c->text_positions.empty()) {
    int64_t chunk = load_run_text_values(run, 1);
    if (chunk > 0) {
      bool fits = texts_of_chunk(handle_block(chunk), c->text_positions.size(), &out->texts, &out->positions);
      hblock_destroy(handle_block(chunk));
      if (!fits) return false;
    }
  }
  return true;
}

void install_stored_blocks(run_working_copies* c, const stored_blocks& b) {
  if (b.points) {
    c->lookup_words = block_words(b.points);
    c->lookup_records = b.records;
  }
  if (b.texts) {
    c->text_words = block_words(b.texts);
    c->text_positions = b.positions;
  }
}

}  // namespace

int take_run_lookups_and_texts(int run) {
  loaded_run* r = get_loaded_run(run);
  if (!r) return 0;
  if (!run_changes_exist() && !copy_run_working_values(0)) return 0;
  run_working_copies* c = run_changes();
  stored_blocks blocks;
  if (!c || !read_stored_blocks(run, r, c, &blocks)) return 0;
  install_stored_blocks(c, blocks);
  return 1;
}

int take_saved_state(const std::vector<float>& values, const std::vector<uint8_t>& lookup_records,
                     const std::vector<uint32_t>& point_words, const std::vector<uint32_t>& text_chunk_words) {
  if (!run_changes_exist() && !copy_run_working_values(0)) return 0;
  run_working_copies* c = run_changes();
  if (!c || values.size() != c->values.size()) return 0;
  stored_blocks blocks;
  if (!point_words.empty()) {
    if (lookup_records.size() != c->lookup_records.size()) return 0;
    blocks.points = block_of_words(point_words);
    if (!blocks.points) return 0;
    blocks.records = lookup_records;
  }
  if (!text_chunk_words.empty()) {
    handle_block chunk = block_of_words(text_chunk_words);
    if (!chunk) return 0;
    bool fits = texts_of_chunk(chunk, c->text_positions.size(), &blocks.texts, &blocks.positions);
    hblock_destroy(chunk);
    if (!fits) return 0;
  }
  c->values = values;
  install_stored_blocks(c, blocks);
  // A saved state keeps no records or random streams.
  c->based_states = run_working_copies::base_states{};
  c->resume = 1;
  return 1;
}

int load_base_run_into_changes(const char* run_name, double time) {
  run_working_copies* c = run_changes();
  if (!c || !run_name || !*run_name) return 0;
  int run = open_run_file(run_name);
  loaded_run* r = get_loaded_run(run);
  if (!r) return 0;
  if (!std::strchr("RPSrps", r->kind)) {
    report_numbered(LEVEL_ERROR, MSG_RUN_BASE_KIND);
    return 0;
  }
  if (c->identity.size() != RFH_STAMP_BYTES || std::memcmp(c->identity.data(), r->identity, RFH_STAMP_BYTES) != 0) {
    report_numbered(LEVEL_ERROR, MSG_RUN_BASE_MODEL);
    return 0;
  }

  // Values: the run's slot count sizes the read, and its single values must
  // be in the file.
  if (r->slot_count <= 0 || !loaded_run_holds(r, r->values_at, 4 * int64_t{r->slot_count})) return 0;
  std::vector<float> state(std::max(c->values.size(), size_t(r->slot_count)), 0.0f);
  if (read_run_single_values(run, state.data(), r->slot_count) <= 0) return 0;
  // The single values are the run's final state, which the states area
  // beside them belongs to.
  run_working_copies::base_states kept;
  kept.end_time = state[0];
  const game_states_found area = read_game_states(run, &kept.functions, &kept.randoms);
  kept.kept = area == GAME_STATES_READ;
  kept.damaged = area == GAME_STATES_DAMAGED;
  if (!is_na(static_cast<float>(time)) && read_run_state_at_time(run, state.data(), time, 1) == 0) {
    report_numbered(LEVEL_ERROR, MSG_RUN_BASE_TIME, r->path.c_str(), time);
    return 0;
  }

  stored_blocks blocks;
  if (!read_stored_blocks(run, r, c, &blocks)) return 0;

  std::copy_n(state.begin(), std::min(c->values.size(), size_t(r->slot_count)), c->values.begin());
  install_stored_blocks(c, blocks);
  c->based_on = run_name;
  c->based_at = static_cast<float>(time);
  kept.at_its_end = !c->values.empty() && c->values[0] == kept.end_time;
  c->based_states = std::move(kept);
  return 1;
}

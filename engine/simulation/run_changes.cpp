// The working copies of the coming run: making, keeping, dropping, lending.
#include "engine/simulation/run_changes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file_internal.h"

namespace {

// Keeps a second set of a compiled model's values, lookups and texts, so that changes for the
// coming run leave the model itself alone. setup_run_changes makes the set and may load a base run
// into it, the set_working functions edit it, and run_changes_lent swaps it into the model for as
// long as that object lives. The set is stored as plain words; a handle block is built from them
// when one is needed and destroyed again. Access goes through run_changes, which refuses copies
// that no longer fit the current model.
constexpr int MSG_BASE_RUN_FAILED = 1019;
constexpr int MSG_UNNAMED_RUN = 1021;
constexpr uint32_t TEXT_STORE_BYTES = 256;
// Counted in words, hence the factor 4 where a block is created: 400 words are 1600 bytes.
constexpr uint32_t POINT_STORE_STEP = 400;

// Meaningful only while copies_made is true; free_copies resets both together.
run_working_copies copies;
bool copies_made = false;

// The stamp bytes from the model's header, compared later to notice that the same handle now holds
// a different model.
std::vector<uint8_t> identity_of(model_db model) {
  const uint8_t* info = model_parts_of(model)->info + RFH_STAMP;
  return std::vector<uint8_t>(info, info + RFH_STAMP_BYTES);
}

void free_copies() {
  copies = run_working_copies{};
  copies_made = false;
}

// The copies stay only with the model they were made from, and only while
// their sizes still fit it.
bool copies_fit(model_db model) {
  if (!copies_made || !model || copies.model != model) return false;
  model_parts* parts = model_parts_of(model);
  return parts && copies.identity == identity_of(model) && copies.values.size() == parts->values.size() &&
         copies.lookup_records.size() == parts->lookup_records.size() &&
         copies.text_positions.size() == parts->compile.text_slots.size();
}

// Does not check the record number; the caller has to do that first.
lookup_record record_at(int32_t record) {
  lookup_record r{};
  lookup_record_decode(copies.lookup_records.data() + size_t(record) * LOOKUP_RECORD_BYTES, &r);
  return r;
}

}  // namespace

// Null means either that no copies were made or that they no longer fit; run_changes_stale tells
// the two apart. Copies that do not fit are not freed here.
run_working_copies* run_changes() {
  if (!copies_made) return nullptr;
  if (!copies_fit(current_model)) return nullptr;
  return &copies;
}

bool run_changes_exist() { return run_changes() != nullptr; }

bool run_changes_stale() { return copies_made && !copies_fit(current_model); }

void clear_run_changes() {
  resume_run = 0;
  free_copies();
}

// The old copies go before the checks, so a missing or uncompiled model leaves none behind and
// returns 0.
int copy_run_working_values(int) {
  free_copies();
  model_db model = current_model;
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts || model_byte_of(model, MDB_BYTE_COMPILED) != 1) return 0;
  copies.model = model;
  copies.identity = identity_of(model);
  copies.values = parts->values;
  copies.lookup_records = parts->lookup_records;
  // The words are copied out of the block, so later edits do not reach the model's own points.
  copies.lookup_words = block_words(model_word_of(model, MDB_LOOKUP_POINTS));
  copies.text_words = block_words(model_word_of(model, MDB_TEXT_VALUES));
  copies.text_positions = parts->compile.text_slots;
  copies_made = true;
  return 1;
}

// Makes fresh copies and then, if a base run is named, loads it into them. A base run that fails
// returns 0, but the copies stay in place.
int setup_run_changes(int mode) {
  if (!copy_run_working_values(mode == -1 ? 1 : 0)) return 0;
  const run_options& run = model_parts_of(current_model)->run;
  int result = 1;
  if (!run.base_run.empty()) {
    reset_run_keep_flags();
    // The resume time is passed only when the run resumes and has one; otherwise the missing value
    // is passed.
    double at = run.resume && !is_na(run.resume_time) ? double(run.resume_time) : double(na_value());
    result = load_base_run_into_changes(run.base_run.c_str(), at);
    close_unkept_runs(0);
    // Reported once the runs are closed: the report may return to the
    // command level.
    if (!result) report_numbered(LEVEL_RECOVER, MSG_BASE_RUN_FAILED, run.base_run.c_str());
  }
  return result;
}

int ensure_run_changes(int refuse) {
  if (run_changes_exist()) return 1;
  if (refuse) return 0;
  // The second test covers a base run that failed to load: the copies exist even so, and that is
  // enough here.
  return setup_run_changes(1) || run_changes_exist() ? 1 : 0;
}

std::string run_name_or_default() {
  if (current_model) {
    const std::string& name = model_parts_of(current_model)->run.run_name;
    if (!name.empty()) return name;
  }
  return message_text(MSG_UNNAMED_RUN);
}

int set_working_value(int32_t slot, float value) {
  run_working_copies* c = run_changes();
  if (!c || slot < 0 || size_t(slot) >= c->values.size()) return 0;
  c->values[size_t(slot)] = value;
  return 1;
}

// x and y are taken by value because they are sorted here. A failure returns 0 and leaves the
// record and the stored words as they were.
int set_working_lookup(int32_t record, std::vector<float> x, std::vector<float> y) {
  run_working_copies* c = run_changes();
  size_t records = c ? c->lookup_records.size() / LOOKUP_RECORD_BYTES : 0;
  if (!c || record < 0 || size_t(record) >= records || x.empty() || x.size() != y.size()) return 0;
  int32_t n = int32_t(x.size());
  sort_lookup_points(x.data(), y.data(), n);
  handle_block points = c->lookup_words.empty() ? hblock_create(POINT_STORE_STEP * 4, POINT_STORE_STEP * 4, false)
                                                : block_of_words(c->lookup_words);
  if (!points) return 0;
  // New points always go to fresh room: an earlier record may share the old.
  uint32_t at = hblock_alloc(points, uint32_t(2 * n) * 4, false);
  if (at) {
    auto* words = reinterpret_cast<float*>(hblock_words(points));
    std::copy(x.begin(), x.end(), words + at);
    std::copy(y.begin(), y.end(), words + at + n);
    // The block is only temporary, so its words must be taken back before it is destroyed, or the
    // record would point to points that are lost.
    c->lookup_words = block_words(points);
    lookup_record r = record_at(record);
    r.point_count = n;
    r.x_index = int32_t(at);
    r.y_index = int32_t(at) + n;
    lookup_record_encode(&r, c->lookup_records.data() + size_t(record) * LOOKUP_RECORD_BYTES);
  }
  hblock_destroy(points);
  return at ? 1 : 0;
}

// Decodes a record against a given block by making that block the current one for the call. The
// previous block is put back whether or not the points were found.
bool lookup_record_points(const std::vector<uint8_t>& records, handle_block block, int64_t index, std::vector<float>* x,
               std::vector<float>* y) {
  x->clear();
  y->clear();
  if (!block || index < 0 || size_t(index + 1) * LOOKUP_RECORD_BYTES > records.size()) return false;
  lookup_record r{};
  lookup_record_decode(records.data() + size_t(index) * LOOKUP_RECORD_BYTES, &r);
  handle_block before = lookup_value_block();
  set_lookup_value_block(block);
  lookup_points p{};
  bool ok = lookup_points_of(&r, &p);
  if (ok) {
    // Copied out here because callers may destroy the block as soon as this returns.
    x->assign(p.x, p.x + p.n);
    y->assign(p.y, p.y + p.n);
  }
  set_lookup_value_block(before);
  return ok;
}

// Without copies or stored points it returns false before x and y are touched.
bool working_lookup_points(int32_t record, std::vector<float>* x, std::vector<float>* y) {
  run_working_copies* c = run_changes();
  if (!c) return false;
  handle_block points = block_of_words(c->lookup_words);
  if (!points) return false;
  bool ok = lookup_record_points(c->lookup_records, points, record, x, y);
  hblock_destroy(points);
  return ok;
}

int set_working_text(int32_t text_slot, const char* text) {
  run_working_copies* c = run_changes();
  if (!c || !text || text_slot < 0 || size_t(text_slot) >= c->text_positions.size()) return 0;
  handle_block store = c->text_words.empty() ? hblock_create(TEXT_STORE_BYTES, TEXT_STORE_BYTES, false)
                                             : block_of_words(c->text_words);
  if (!store) return 0;
  uint32_t at = hblock_add_string(store, text);
  if (at) {
    c->text_words = block_words(store);
    // The position changes only after the string has been added, so a failure keeps the old text.
    c->text_positions[size_t(text_slot)] = at;
  }
  hblock_destroy(store);
  return at ? 1 : 0;
}

// Null means no copies or no such slot; an empty string means that the slot has no text. The
// pointer leads into text_words and ends with the next change to that vector.
const char* working_text(int32_t text_slot) {
  run_working_copies* c = run_changes();
  if (!c || text_slot < 0 || size_t(text_slot) >= c->text_positions.size()) return nullptr;
  uint32_t at = c->text_positions[size_t(text_slot)];
  if (!at || at >= c->text_words.size()) return "";
  return reinterpret_cast<const char*>(c->text_words.data() + at);
}

// The header words are included, since block_of_words needs them to build the block again.
std::vector<uint32_t> block_words(handle_block block) {
  const uint32_t* w = block ? hblock_words(block) : nullptr;
  if (!w) return {};
  return std::vector<uint32_t>(w, w + w[HB_CAPACITY_WORD]);
}

// Returns a block of its own that the caller must destroy, or 0 when the words do not reach past
// the header or memory runs out.
handle_block block_of_words(const std::vector<uint32_t>& words) {
  if (words.size() <= HB_STEP_WORD) return 0;
  auto* copy = static_cast<uint32_t*>(mem_calloc(words.size() * 4));
  if (!copy) return 0;
  std::memcpy(copy, words.data(), words.size() * 4);
  handle_block block = hblock_adopt(copy);
  // An adopted copy belongs to the block; only when the adoption fails is it freed here.
  if (!block) mem_free(copy);
  return block;
}

// The caller owns the result in both cases. Working copies that fit the model are preferred to the
// model's own points.
handle_block run_changes_lookup_clone(model_db model) {
  if (copies_fit(model)) return block_of_words(copies.lookup_words);
  handle_block own = model ? model_word_of(model, MDB_LOOKUP_POINTS) : 0;
  return own ? hblock_clone(own) : 0;
}

// When the copies do not fit, nothing is lent and the destructor has nothing to undo. During a
// loan the copies hold the model's own arrays, so set_working_value would then write to the
// model's values.
run_changes_lent::run_changes_lent(model_db model) : model_(model) {
  if (!copies_fit(model)) return;
  texts_ = block_of_words(copies.text_words);
  points_ = block_of_words(copies.lookup_words);
  swap_parts();
  lent_ = true;
}

run_changes_lent::~run_changes_lent() {
  if (!lent_) return;
  // Must come before the destroy calls: until the swap, texts_ and points_ hold the model's own
  // blocks, and afterwards they hold the temporary ones again.
  swap_parts();
  if (texts_) hblock_destroy(texts_);
  if (points_) hblock_destroy(points_);
}

// An exchange that undoes itself when repeated, so lending and returning use the same code. Values
// the run changed in the model come back in the copies.
void run_changes_lent::swap_parts() {
  model_parts* parts = model_parts_of(model_);
  std::swap(parts->values, copies.values);
  std::swap(parts->lookup_records, copies.lookup_records);
  std::swap(parts->compile.text_slots, copies.text_positions);
  std::swap(model_word_of(model_, MDB_TEXT_VALUES), texts_);
  std::swap(model_word_of(model_, MDB_LOOKUP_POINTS), points_);
}

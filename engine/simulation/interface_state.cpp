// The interface's save-state block: the simulation state of a stored run
// written into a caller's buffer, and restored from one into the working
// copies of the coming run, which then continues from it.
//
// The block, little-endian: the block signature, the version 5100, a word
// left as the caller had it, the model identity text (76 bytes), the value
// count n, the lookup count A, the count C of recorded point lists and the
// text count B; the n values as floats; with A, the A lookup records and the
// point block (its byte size, then its words); with B, the run's text chunk
// the same way; then the signature again. This engine keeps no recorded
// point lists, so C is 0.
#include <cstring>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/command.h"
#include "engine/simulation/interface_entry.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"
#include "engine/equations/sim_state.h"

namespace {

constexpr uint32_t STATE_VERSION = 5100;
constexpr size_t IDENTITY_AT = 12;
constexpr size_t IDENTITY_BYTES = 76;
constexpr size_t HEAD_BYTES = 104;

// The counts of the current model that a block must match.
struct state_counts {
  uint32_t values = 0, lookups = 0, point_lists = 0, texts = 0;
};

state_counts counts_of(model_db model) {
  const model_parts* parts = model_parts_of(model);
  state_counts c;
  c.values = uint32_t(parts->values.size());
  c.lookups = model_word_of(model, MDB_LOOKUP_COUNT);
  c.texts = parts->compile.text_slot_count;
  return c;
}

// The busy count held for the length of a save or a restore.
class busy_hold {
 public:
  busy_hold() { ++menu_busy_count; }
  ~busy_hold() { --menu_busy_count; }
  busy_hold(const busy_hold&) = delete;
  busy_hold& operator=(const busy_hold&) = delete;
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put_words(std::vector<uint8_t>& out, const std::vector<uint32_t>& words) {
  put32(out, uint32_t(words.size() * 4));
  for (uint32_t w : words) put32(out, w);
}

// The block of a stored run, whole; empty on failure.
std::vector<uint8_t> state_block(const char* run_name, const float* time) {
  model_db model = current_model;
  if (!model || !run_name) return {};
  const int run = open_run_file(run_name);
  const loaded_run* r = get_loaded_run(run);
  if (!r || !std::strchr("RPSrps", r->kind)) return {};
  const model_parts* parts = model_parts_of(model);
  if (std::memcmp(r->identity, parts->info + RFH_STAMP, IDENTITY_BYTES) != 0) return {};
  const state_counts c = counts_of(model);
  if (r->slot_count <= 0 || uint32_t(r->slot_count) != c.values) return {};

  std::vector<float> values(c.values, 0.0f);
  if (read_run_single_values(run, values.data(), int32_t(c.values)) <= 0) return {};
  if (time && !is_na(*time)) {
    if (c.point_lists != 0) return {};
    if (read_run_state_at_time(run, values.data(), double(*time), 0) == 0) return {};
  }
  std::vector<uint8_t> block;
  put32(block, HBLOCK_CHECK);
  put32(block, STATE_VERSION);
  put32(block, 0);
  block.insert(block.end(), r->identity, r->identity + IDENTITY_BYTES);
  put32(block, c.values);
  put32(block, c.lookups);
  put32(block, c.point_lists);
  put32(block, c.texts);
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(block, bits);
  }
  if (c.lookups != 0) {
    std::vector<uint8_t> records(size_t(c.lookups) * LOOKUP_RECORD_BYTES, 0);
    if (!loaded_run_holds(r, r->lookups_at, int64_t(records.size()))) return {};
    handle_block points = load_run_lookups(run, records.data(), 1);
    if (!points) return {};
    std::vector<uint32_t> words = block_words(points);
    hblock_destroy(points);
    block.insert(block.end(), records.begin(), records.end());
    put_words(block, words);
  }
  if (c.texts != 0) {
    const int64_t chunk = load_run_text_values(run, 1);
    if (chunk <= 0) return {};
    std::vector<uint32_t> words = block_words(handle_block(chunk));
    hblock_destroy(handle_block(chunk));
    put_words(block, words);
  }
  put32(block, HBLOCK_CHECK);
  return block;
}

int32_t save_state(const char* run_name, const float* time, uint8_t* buffer, int64_t length) {
  if (menu_busy_count != 0 || run_phase >= 4) return 0;
  busy_hold busy;
  reset_run_keep_flags();
  std::vector<uint8_t> block = state_block(run_name, time);
  close_unkept_runs(0);
  if (block.empty() || block.size() > size_t(INT32_MAX)) return 0;
  if (buffer) {
    if (length < int64_t(block.size())) return 0;
    // The third word stays as the caller's buffer had it.
    std::memcpy(buffer, block.data(), 8);
    std::memcpy(buffer + IDENTITY_AT, block.data() + IDENTITY_AT, block.size() - IDENTITY_AT);
  }
  return int32_t(block.size());
}

// A reader of the caller's block that checks the length left before each part.
struct block_reader {
  const uint8_t* at;
  int64_t left;
  bool take(void* out, int64_t n) {
    if (n < 0 || n > left) return false;
    if (n) std::memcpy(out, at, size_t(n));
    at += n;
    left -= n;
    return true;
  }
  bool word(uint32_t* out) {
    uint8_t b[4];
    if (!take(b, 4)) return false;
    *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool words(std::vector<uint32_t>* out) {
    uint32_t bytes;
    if (!word(&bytes) || bytes % 4 != 0 || int64_t(bytes) > left || bytes < 4 * HBLOCK_HEADER_WORDS) return false;
    out->resize(bytes / 4);
    for (uint32_t& w : *out) word(&w);
    return true;
  }
};

int32_t restore_state(const uint8_t* buffer, int64_t length) {
  if (menu_busy_count != 0 || run_phase > 4 || !buffer || !current_model) return 0;
  busy_hold busy;
  const model_parts* parts = model_parts_of(current_model);
  const state_counts c = counts_of(current_model);
  if (length < int64_t(HEAD_BYTES) + 4 * int64_t(c.values)) return 0;
  block_reader in{buffer, length};
  uint32_t signature, version, ignored, n, a, points, b;
  uint8_t identity[IDENTITY_BYTES];
  if (!in.word(&signature) || !in.word(&version) || !in.word(&ignored) || !in.take(identity, IDENTITY_BYTES) ||
      !in.word(&n) || !in.word(&a) || !in.word(&points) || !in.word(&b))
    return 0;
  if (signature != HBLOCK_CHECK || version != STATE_VERSION || n != c.values || a != c.lookups ||
      points != c.point_lists || b != c.texts || std::memcmp(identity, parts->info + RFH_STAMP, IDENTITY_BYTES) != 0)
    return 0;
  std::vector<float> values(n);
  for (float& v : values) {
    uint32_t bits;
    if (!in.word(&bits)) return 0;
    std::memcpy(&v, &bits, 4);
  }
  std::vector<uint8_t> records;
  std::vector<uint32_t> point_words, text_words;
  if (a != 0) {
    records.resize(size_t(a) * LOOKUP_RECORD_BYTES);
    if (!in.take(records.data(), int64_t(records.size())) || !in.words(&point_words)) return 0;
  }
  if (b != 0 && !in.words(&text_words)) return 0;
  uint32_t end;
  if (!in.word(&end) || end != HBLOCK_CHECK) return 0;
  // Everything was read: only now do the working copies change.
  return take_saved_state(values, records, point_words, text_words);
}

int32_t save_entry(intptr_t run, intptr_t time, intptr_t buffer, intptr_t length) {
  return interface_entry(0, true, true, [&] {
    return save_state(interface_text(run), interface_pointer<const float>(time), interface_pointer<uint8_t>(buffer),
                      length);
  });
}
int32_t restore_entry(intptr_t buffer, intptr_t length) {
  return interface_entry(0, true, true, [&] { return restore_state(interface_pointer<const uint8_t>(buffer), length); });
}

}  // namespace

DELVO_EXPORT int32_t z8s7g3l2(intptr_t run, intptr_t, intptr_t time, intptr_t buffer, intptr_t, intptr_t length) {
  return save_entry(run, time, buffer, length);
}
DELVO_EXPORT int32_t a9v7l3j4(intptr_t buffer, intptr_t length, intptr_t time, intptr_t run) {
  return save_entry(run, time, buffer, length);
}
DELVO_EXPORT int32_t c8s1g3p8(intptr_t, intptr_t, intptr_t buffer, intptr_t length) {
  return restore_entry(buffer, length);
}
DELVO_EXPORT int32_t a8e6w2m4(intptr_t buffer, intptr_t, intptr_t, intptr_t length) {
  return restore_entry(buffer, length);
}

// Opening a run file for writing: its name, the run comment chunk, and the
// model part written in front of the run data.
#include <bit>
#include <cstring>

#include "engine/equations/sim_state.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_held.h"

float run_payoff_value = 0.0f;

namespace {

// What writing a run file borrows from the model for the length of the
// model part, put back whatever happens.
class model_part_guard {
 public:
  explicit model_part_guard(model_parts* parts)
      : parts_(parts), extra_(parts->extra_chunk), values_(parts->values), values_word_(0) {
    std::memcpy(info_, parts->info, sizeof info_);
  }
  void set_values_word(model_db model) {
    model_ = model;
    values_word_ = model_word_of(model, MDB_VALUES);
  }
  ~model_part_guard() {
    std::memcpy(parts_->info, info_, sizeof info_);
    parts_->extra_chunk = extra_;
    parts_->values = std::move(values_);
    if (model_) model_word_of(model_, MDB_VALUES) = values_word_;
  }
  model_part_guard(const model_part_guard&) = delete;
  model_part_guard& operator=(const model_part_guard&) = delete;

 private:
  model_parts* parts_;
  handle_block extra_;
  std::vector<float> values_;
  uint32_t values_word_;
  model_db model_ = 0;
  uint8_t info_[CHUNK_FILE_HEADER_BYTES];
};

// A save list is in force when the save classes differ from the slot kinds.
bool save_list_in_force(model_db model, int32_t n) {
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  for (int32_t slot = 0; slot < n; ++slot) {
    uint8_t kind = static_cast<size_t>(slot) < kinds.size() ? kinds[slot] : 0;
    if (run_slot_type(slot) != kind) return true;
  }
  return false;
}

// The text values as a run file keeps them: word (text slot + 7) of the chunk
// holds the word index of the slot's text, so that a reader finds a text
// from the slot alone. 0 when the model has no text values.
handle_block text_value_chunk(model_db model) {
  const model_compile_fields& compile = model_parts_of(model)->compile;
  handle_block store = model_word_of(model, MDB_TEXT_VALUES);
  if (!store || compile.text_slots.empty()) return 0;
  auto count = static_cast<uint32_t>(compile.text_slots.size());
  handle_block chunk = hblock_create(4 * (count + 64), 0, false);
  uint32_t table = hblock_alloc(chunk, 4 * (2 + count), false);
  for (uint32_t i = 0; i < count; ++i) {
    std::string text = compile.text_slots[i] ? hblock_at(store, compile.text_slots[i]) : "";
    uint32_t at = hblock_add_string(chunk, text.c_str());
    hblock_words(chunk)[table + 2 + i] = at;
  }
  return chunk;
}

}  // namespace

uint8_t run_slot_type(int32_t slot) {
  return sim_save_class && slot >= 0 && slot < sim_slot_count ? sim_save_class[slot] : 0;
}

uint32_t run_comment_block() {
  std::string comment;
  if (model_parts* parts = sim_model ? model_parts_of(sim_model) : nullptr) comment = parts->run.run_comment;
  const std::string& summary = run_command_summary();
  auto size = static_cast<uint32_t>(comment.size() + summary.size() + 124);
  handle_block block = cblock_create(size, 0, false);
  uint32_t head = cblock_alloc_item(block, 24, true, 0);
  uint32_t summary_item = cblock_add_string(block, summary.c_str(), 0);
  uint32_t comment_item = cblock_add_string(block, comment.c_str(), 0);
  uint32_t* words = hblock_words(block);
  words[head] = summary_item;
  words[head + 1] = comment_item;
  return block;
}

const std::vector<float>& run_data_times() { return data_axis.times; }

bool run_data_series_of(int32_t slot, std::vector<uint8_t>& bits, std::vector<float>& values) {
  const data_var* v = find_data_variable(slot);
  if (!v || (v->mode & DATA_NO_VALUE) || v->values.empty()) return false;
  size_t points = data_axis.times.size();
  bits.assign(run_bitmap_bytes(static_cast<int64_t>(points)), 0);
  size_t set = 0;
  for (size_t i = 0; i < points && i < v->presence.size(); ++i)
    if (v->presence[i]) {
      bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
      ++set;
    }
  // Bits and values must agree, or a reader would take one for the other.
  if (set != v->values.size()) return false;
  values = v->values;
  return true;
}

bool open_run_file_for_writing(run_file_out& out, const char* run_name, bool sensitivity, bool wide,
                               bool time_major) {
  model_parts* parts = sim_model ? model_parts_of(sim_model) : nullptr;
  out.path = run_file_path(run_name);
  // A run held in memory is older than any file written now, and a request
  // to hold the next run went with this one.
  drop_held_run();
  hold_run_named("");
  if (!parts) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_CREATE, out.path.c_str());
    return false;
  }
  out.wide = wide;
  out.slot_count = static_cast<int32_t>(model_word_of(sim_model, MDB_LEVEL_SLOTS) +
                                        model_word_of(sim_model, MDB_OTHER_SLOTS));

  char kind = sensitivity ? 'S' : save_list_in_force(sim_model, out.slot_count) ? 'P' : 'R';
  if (time_major) kind = static_cast<char>(kind - 'A' + 'a');

  // A loaded run of this file would read a file that is about to change.
  int loaded = find_loaded_run(out.path.c_str());
  if (loaded >= 0) close_loaded_run(loaded);

  handle_block comment = run_comment_block();
  // The model part records the lookups and texts the run started from: the
  // working copies of the run, when it had any.
  run_changes_lent lent(sim_model);
  handle_block texts = text_value_chunk(sim_model);
  handle_block model_texts = model_word_of(sim_model, MDB_TEXT_VALUES);
  int handle = -1;
  {
    if (texts) model_word_of(sim_model, MDB_TEXT_VALUES) = texts;
    model_part_guard guard(parts);
    guard.set_values_word(sim_model);
    parts->info[CFH_KIND] = static_cast<uint8_t>(kind);
    std::memset(parts->info + RFH_DATA_TIMES, 0, CHUNK_FILE_HEADER_BYTES - RFH_DATA_TIMES);
    parts->extra_chunk = comment;
    put_le32(parts->info + RFH_COMMENT, 1);
    put_le32(parts->info + RFH_POINT_LISTS, 0);
    // The single values are the live ones, not those the model was loaded with.
    parts->values.assign(static_cast<size_t>(out.slot_count), 0.0f);
    for (int32_t slot = 0; slot < out.slot_count && slot < sim_slot_count; ++slot)
      parts->values[slot] = sim_values ? sim_values[slot] : 0.0f;
    model_word_of(sim_model, MDB_VALUES) = 1;
    handle = write_binary_model_file(sim_model, -1, out.path.c_str(), MODEL_FILE_RUN_PART);
    std::memcpy(out.header, parts->info, CHUNK_FILE_HEADER_BYTES);
    model_word_of(sim_model, MDB_TEXT_VALUES) = model_texts;
  }
  hblock_destroy(comment);
  hblock_destroy(texts);
  if (handle < 0) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_CREATE, out.path.c_str());
    return false;
  }
  out.handle = handle;
  put_le32(out.header + CFH_FILE_HANDLE, 0);
  if (kind == 'P' || kind == 'p') {
    // The kind block: the save class of every slot, 0 for those not saved.
    std::vector<uint8_t> types(static_cast<size_t>(out.slot_count));
    for (int32_t slot = 0; slot < out.slot_count; ++slot) types[slot] = run_slot_type(slot);
    put_le32(out.header + RFH_KIND_BLOCK, get_le32(out.header + RFH_RUN_DATA));
    if (run_write_direct(out.slot_count, handle, types.data()) != out.slot_count) return false;
    int64_t end = vfile_seek(handle, 0, 1);
    put_le32(out.header + RFH_RUN_DATA, static_cast<uint32_t>(end));
  }
  return true;
}

bool write_run_header(run_file_out& out, int64_t saved_times, int64_t data_times, bool full_length) {
  uint8_t* h = out.header;
  put_le32(h + RFH_DATA_TIMES, static_cast<uint32_t>(data_times));
  put_le32(h + RFH_SAVED_TIMES, static_cast<uint32_t>(saved_times));
  put_le32(h + RFH_LARGER_COUNT, static_cast<uint32_t>(saved_times > data_times ? saved_times : data_times));
  put_le32(h + RFH_PAYOFF, std::bit_cast<uint32_t>(run_payoff_value));
  put_le32(h + RFH_COMMENT, 1);
  h[RFH_FULL_LENGTH] = full_length ? 1 : 0;
  h[RFH_WIDE_COUNTS] = out.wide ? 1 : 0;
  put_le16(h + RFH_VERSION, out.wide ? RUN_VERSION_WIDE : RUN_VERSION_NARROW);
  if (!run_file_seek(out.handle, 0)) return false;
  return run_write_direct(static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES), out.handle, h) ==
         static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES);
}

// The table of loaded runs: opening a run file by name, finding it again,
// closing it, and the keep marks.
#include "engine/simulation/loaded_runs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/file_stamp.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_paths.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_looks.h"
#include "engine/simulation/run_own.h"
#include "engine/simulation/run_series.h"

namespace {

constexpr size_t RETRY_ABOVE = 20;

std::vector<loaded_run> table;
uint16_t sequence_counter = 0;
// Per entry: its model is lent (open_run_file_for_look), never freed, shared
// or parked by the entry.
std::vector<bool> lent_entries;

bool lent_model(const loaded_run& r) {
  const size_t e = static_cast<size_t>(&r - table.data());
  return e < lent_entries.size() && lent_entries[e];
}

bool in_use(const loaded_run& r) { return r.kind != 0; }

bool run_kind_letter(char kind) {
  return std::strchr("RPSArps", kind) != nullptr && kind != 0;
}

void suspend_run_file(int index);
int resume_run_file(int index, const char* path);

// The file layer asks about files of any kind: only the run whose file is
// exactly that path is meant, whatever its extension.
int find_run_of_file(const char* path) {
  if (!path) return -1;
  std::string canonical = canonical_path(nullptr, path);
  for (size_t i = 0; i < table.size(); ++i)
    if (in_use(table[i]) && name_compare(table[i].path.c_str(), canonical.c_str()) == 0)
      return table[i].handle < 0 ? -1 : static_cast<int>(i);
  return -1;
}

void install_file_links() {
  vfile_links.find_loaded_run = find_run_of_file;
  vfile_links.close_loaded_run = close_loaded_run;
  vfile_links.suspend_run_file = suspend_run_file;
  vfile_links.resume_run_file = resume_run_file;
}

// The data variables of a run being prepared read their series from data
// runs through this table.
struct bind_data_run_reader {
  bind_data_run_reader() {
    data_run_reader.open = open_run_file;
    data_run_reader.read_element = read_run_element_points;
    data_run_reader.read_time_base = read_run_time_base_times;
  }
} data_run_reader_binding;

void suspend_run_file(int index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size() || !in_use(table[index])) return;
  loaded_run& r = table[index];
  if (r.handle >= 0) vfile_close(r.handle);
  r.handle = -2;
  r.window_at = -1;
}

int resume_run_file(int index, const char* path) {
  if (index < 0 || static_cast<size_t>(index) >= table.size() || !in_use(table[index])) return 0;
  loaded_run& r = table[index];
  r.handle = vfile_open(path ? path : r.path.c_str(), VF_RDONLY);
  r.window_at = -1;
  if (r.handle < 0) return 0;
  r.file_size = vfile_seek(r.handle, 0, 2);
  return 1;
}

bool model_shared(const loaded_run& self) {
  for (const loaded_run& other : table)
    if (&other != &self && in_use(other) && other.model == self.model) return true;
  return false;
}

void release_entry(loaded_run& r) {
  hblock_destroy(r.comment_chunk);
  if (r.handle >= 0) vfile_close(r.handle);
  if (r.model && !lent_model(r) && !model_shared(r)) model_free(r.model);
  const size_t e = static_cast<size_t>(&r - table.data());
  if (e < lent_entries.size()) lent_entries[e] = false;
  r = loaded_run{};
}

// The run file this engine wrote last, as the file system saw it then, and
// the model it was written from: a look at that run right after (the
// displayed runs' times, the table) takes that model instead of reading the
// same model back from the file.
struct written_run_note {
  std::string path;
  file_stamp stamp;
  model_db model = 0;
  bool has_times = false;
  displayed_run_times times;
  // Held in memory, never written (run_held.h): there is no file to check.
  bool held = false;
};
written_run_note written_note;

void forget_written_model(model_db model) {
  if (written_note.model == model) written_note = written_run_note{};
}

// The model the noted file was written from, when `path` is that file and
// it is unchanged; 0 otherwise. A run held in memory is noted without a file
// (`held` allows it): a file of its name on disk is another run, which is
// never lent its model.
model_db written_model_of(const std::string& path, bool held = false) {
  if (!written_note.model || name_compare(written_note.path.c_str(), path.c_str()) != 0) return 0;
  if (written_note.held) return held ? written_note.model : 0;
  if (vfile_exists(path.c_str(), 0) != VF_ON_DISK) return 0;
  file_stamp now;
  if (!now.read(path.c_str()) || !(now == written_note.stamp)) return 0;
  return written_note.model;
}

// The bytes of the file at `position` as 32-bit words.
// They are read straight into the words (a run's directory is a word a
// slot: tens of kilobytes not copied through a block of their own), and
// turned where the processor's order is not the file's.
bool read_words(const loaded_run& r, int64_t position, std::vector<uint32_t>& words, int64_t count) {
  if (count < 0 || count > r.file_size / 4 || !loaded_run_holds(&r, position, 4 * count)) return false;
  words.resize(static_cast<size_t>(count));
  if (!loaded_run_read(&r, position, words.data(), 4 * count)) return false;
  if constexpr (std::endian::native != std::endian::little)
    for (uint32_t& w : words) w = get_le32(reinterpret_cast<const uint8_t*>(&w));
  return true;
}

bool read_floats(const loaded_run& r, int64_t position, std::vector<float>& values, int64_t count) {
  std::vector<uint32_t> words;
  if (!read_words(r, position, words, count)) return false;
  values.resize(words.size());
  for (size_t i = 0; i < words.size(); ++i) values[i] = std::bit_cast<float>(words[i]);
  return true;
}

void set_range(run_time_axis& axis) {
  axis.minimum = axis.values.empty() ? 0.0f : axis.values.front();
  axis.maximum = axis.values.empty() ? 0.0f : axis.values.back();
}

// The data axis record: count (equal to the header's), bitmap, times.
bool read_data_axis(loaded_run& r, int64_t position, run_time_axis& axis) {
  int32_t count = 0;
  if (!loaded_run_read_count(&r, position, &count) || count != r.data_times) return false;
  position += loaded_run_count_bytes(&r) + run_bitmap_bytes(count);
  if (!read_floats(r, position, axis.values, count)) return false;
  set_range(axis);
  return true;
}

// The slot directory, the kind block and the time axes. 0 on success, else
// the message that refuses the file.
// A file cut short (a copy that stopped, a full disk) loses the series at
// its end: the last series the directory lists must lie whole in the file,
// or the run would read as one without them.
bool series_inside_file(const loaded_run& r) {
  uint32_t last = 0;
  bool last_is_data = false;
  for (size_t slot = 0; slot < r.column_directory.size(); ++slot) {
    const run_slot_use use = run_slot_use_of(loaded_run_slot_type(&r, static_cast<int32_t>(slot)));
    // Single values stand in the directory itself (outside the full-length
    // form, whose directory lists only series).
    if (use != SLOT_SERIES && use != SLOT_DATA && !(slot == 0 && use == SLOT_NOT_STORED)) continue;
    const uint32_t at = r.column_directory[slot];
    if (at >= r.file_size && at != 0) return false;
    if (at > last) {
      last = at;
      last_is_data = use == SLOT_DATA;
    }
  }
  if (last == 0) return true;
  int32_t count = 0;
  if (!loaded_run_read_count(&r, last, &count)) return false;
  const int64_t times = last_is_data ? r.data_times : r.saved_times;
  const int64_t values = r.full_length && !last_is_data ? times : count;
  return loaded_run_holds(&r, last + loaded_run_count_bytes(&r), int64_t{run_bitmap_bytes(times)} + 4 * values);
}

int read_run_layout(loaded_run& r) {
  int64_t n = r.slot_count;
  const std::vector<uint8_t>& kinds = model_parts_of(r.model)->slot_kinds;
  bool typed_by_run = r.kind == 'P' || r.kind == 'p';
  if (!typed_by_run && static_cast<int64_t>(kinds.size()) < n) return MSG_RUN_NOT_RUN_FILE;
  if (r.saved_times < 0 || r.data_times < 0 || r.larger_count < 0 || r.largest_lookup < 0)
    return MSG_RUN_NOT_RUN_FILE;
  // Readers size their buffers by the larger count: it must be the larger of
  // the two (dataset runs: at least that), and no count may promise more
  // points than the file could hold.
  int32_t larger = std::max(r.saved_times, r.data_times);
  if (r.larger_count < larger || (r.kind != 'A' && r.larger_count != larger)) return MSG_RUN_BAD_COUNT;
  if (run_bitmap_bytes(r.larger_count) > r.file_size || int64_t{r.largest_lookup} * 4 > r.file_size)
    return MSG_RUN_BAD_COUNT;
  r.record_points = r.saved_times;

  if (loaded_run_time_major(&r)) {
    std::vector<uint32_t> head;
    if (!read_words(r, r.run_data_at, head, 5)) return MSG_RUN_NOT_RUN_FILE;
    r.first_row = head[0];
    r.row_width = head[1];
    r.pair_count = head[2];
    r.direct_map = ((head[4] >> 16) & 0xFF) != 0;
    int64_t map_words = r.direct_map ? n : 2 * int64_t{r.pair_count};
    if (!r.direct_map && r.pair_count > n) return MSG_RUN_NOT_RUN_FILE;
    if (!read_words(r, r.run_data_at + TIME_MAJOR_HEAD_BYTES, r.column_map, map_words)) return MSG_RUN_NOT_RUN_FILE;
    // Every saved row must lie inside the file.
    int64_t rows_end = int64_t{r.first_row} + int64_t{r.saved_times} * r.row_width * 4;
    if (r.first_row > r.file_size || rows_end > r.file_size) return MSG_RUN_BAD_COUNT;
    for (int64_t i = 0; !r.direct_map && i + 2 < map_words; i += 2)
      if (r.column_map[i + 1] >= r.column_map[i + 3]) return MSG_RUN_NOT_RUN_FILE;  // pairs sorted by slot
  } else {
    if (!read_words(r, r.run_data_at, r.column_directory, n)) return MSG_RUN_NOT_RUN_FILE;
  }

  if (typed_by_run) {
    if (!loaded_run_holds(&r, r.kind_block_at, n)) return MSG_RUN_NOT_RUN_FILE;
    r.kind_block.resize(static_cast<size_t>(n));
    if (!loaded_run_read(&r, r.kind_block_at, r.kind_block.data(), n)) return MSG_RUN_NOT_RUN_FILE;
  } else if (r.kind == 'S' || r.kind == 's') {
    r.kind_block.assign(36, 0);
    if (!loaded_run_read(&r, r.kind_block_at, r.kind_block.data(), 36)) r.kind_block.clear();
  }
  if (r.kind == 'A') return 0;
  if (!loaded_run_time_major(&r) && !series_inside_file(r)) return MSG_RUN_CUT_SHORT;

  run_time_axis main_axis, data_axis;
  if (loaded_run_time_major(&r)) {
    if (r.saved_times > 0 && r.row_width == 0) return MSG_RUN_BAD_COUNT;
    main_axis.values.resize(static_cast<size_t>(r.saved_times));
    for (int32_t t = 0; t < r.saved_times; ++t) {
      uint8_t b[4];
      if (!loaded_run_read(&r, r.first_row + int64_t{t} * r.row_width * 4, b, 4)) return MSG_RUN_BAD_COUNT;
      main_axis.values[t] = std::bit_cast<float>(get_le32(b));
    }
    int64_t map_bytes = 4 * static_cast<int64_t>(r.column_map.size());
    if (r.data_times > 0 && !read_data_axis(r, r.run_data_at + TIME_MAJOR_HEAD_BYTES + map_bytes, data_axis))
      return MSG_RUN_BAD_COUNT;
  } else {
    uint32_t at = r.column_directory.empty() ? 0 : r.column_directory[0];
    if (at != 0) {
      int32_t count = 0;
      if (!loaded_run_read_count(&r, at, &count) || count > r.saved_times) return MSG_RUN_BAD_COUNT;
      // Time's bitmap and values must be in the file before the axis is
      // made; it expands like any other series over the saved times. In the
      // full-length form of a stepped run the header counts the capacity:
      // Time's count says how many times were saved, each record has room
      // for the whole capacity, and the data axis lies behind that room.
      int64_t bits_at = at + loaded_run_count_bytes(&r);
      int64_t bitmap = run_bitmap_bytes(r.saved_times);
      int64_t room = r.full_length ? int64_t{r.saved_times} : int64_t{count};
      if (!loaded_run_holds(&r, bits_at, bitmap + 4 * room)) return MSG_RUN_BAD_COUNT;
      const int32_t times = r.full_length ? count : r.saved_times;
      main_axis.values.resize(static_cast<size_t>(times));
      std::vector<uint8_t> bits(static_cast<size_t>(bitmap));
      std::vector<float> stored;
      if (!loaded_run_read(&r, bits_at, bits.data(), static_cast<int64_t>(bits.size())) ||
          !read_floats(r, bits_at + static_cast<int64_t>(bits.size()), stored, count))
        return MSG_RUN_BAD_COUNT;
      size_t next = 0;
      float current = na_value();
      for (int32_t t = 0; t < times; ++t) {
        bool set = r.full_length || count == r.saved_times || (bits[t / 8] >> (t % 8) & 1);
        if (set && next < stored.size()) current = stored[next++];
        main_axis.values[t] = current;
      }
      if (r.data_times > 0 &&
          !read_data_axis(r, bits_at + static_cast<int64_t>(bits.size()) + 4 * room, data_axis))
        return MSG_RUN_BAD_COUNT;
      r.saved_times = times;
    } else if (r.saved_times > 0 || r.data_times > 0) {
      return MSG_RUN_BAD_COUNT;
    }
  }
  set_range(main_axis);
  r.axes.clear();
  r.axes.push_back(std::move(main_axis));
  if (r.data_times > 0) r.axes.push_back(std::move(data_axis));
  return 0;
}

void take_header(loaded_run& r, const uint8_t* header) {
  std::memcpy(r.header, header, sizeof r.header);
  r.kind = static_cast<char>(header[RFH_KIND]);
  std::memcpy(r.identity, header + RFH_STAMP, sizeof r.identity);
  r.values_at = get_le32(header + RFH_VALUES);
  r.lookups_at = get_le32(header + RFH_LOOKUPS);
  r.text_at = get_le32(header + RFH_TEXT_VALUES);
  r.run_data_at = get_le32(header + RFH_RUN_DATA);
  r.kind_block_at = get_le32(header + RFH_KIND_BLOCK);
  r.point_lists_at = get_le32(header + RFH_POINT_LISTS);
  r.largest_lookup = static_cast<int32_t>(get_le32(header + RFH_LARGEST_LOOKUP));
  r.data_times = static_cast<int32_t>(get_le32(header + RFH_DATA_TIMES));
  r.saved_times = static_cast<int32_t>(get_le32(header + RFH_SAVED_TIMES));
  r.larger_count = static_cast<int32_t>(get_le32(header + RFH_LARGER_COUNT));
  r.payoff = std::bit_cast<float>(get_le32(header + RFH_PAYOFF));
  r.full_length = header[RFH_FULL_LENGTH] != 0;
  r.wide = header[RFH_WIDE_COUNTS] != 0;
}

// The model of a run closed after a look at it (the list of displayed runs
// opens a new run for its times and closes it; the table opens it again at
// once), with the bytes of its file that it was read from. Reading a large
// model's part of the file and checking it costs far more than comparing
// its bytes.
struct parked_model {
  std::string path;
  int64_t file_size = 0;
  // The file's first bytes, which the model was read from (not zeroed first:
  // they are read over at once).
  std::unique_ptr<uint8_t[]> front;
  int64_t front_bytes = 0;
  model_db model = 0;
  handle_block comment_chunk = 0;
};
parked_model parked;

void drop_parked_model() {
  if (parked.model) model_free(parked.model);
  hblock_destroy(parked.comment_chunk);
  parked = parked_model{};
}

uint32_t message_total() {
  uint32_t total = 0;
  for (uint32_t count : message_level_counts) total += count;
  return total;
}

void park_model(loaded_run& r) {
  drop_parked_model();
  if (!r.model || lent_model(r) || r.model_part_bytes <= 0 || r.handle < 0 || model_shared(r)) return;
  int64_t size = vfile_seek(r.handle, 0, 2);
  if (size < r.model_part_bytes) return;
  parked.front.reset(new uint8_t[static_cast<size_t>(r.model_part_bytes)]);
  parked.front_bytes = r.model_part_bytes;
  if (!loaded_run_read(&r, 0, parked.front.get(), r.model_part_bytes)) {
    parked = parked_model{};
    return;
  }
  parked.path = r.path;
  parked.file_size = size;
  parked.model = r.model;
  parked.comment_chunk = r.comment_chunk;
  r.model = 0;
  r.comment_chunk = 0;
}

// Whether the open file `handle` of `path` starts with the parked bytes and
// is as long as the parked one was.
bool parked_bytes_match(int handle, const std::string& path) {
  if (!parked.model || parked.path != path || vfile_seek(handle, 0, 2) != parked.file_size) return false;
  if (vfile_seek(handle, 0, 0) != 0) return false;
  constexpr int64_t PIECE = 65536;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(PIECE, parked.front_bytes)));
  for (int64_t at = 0; at < parked.front_bytes;) {
    auto length = static_cast<int32_t>(std::min(PIECE, parked.front_bytes - at));
    if (vfile_read(handle, piece.data(), length) != length ||
        std::memcmp(piece.data(), parked.front.get() + at, static_cast<size_t>(length)) != 0)
      return false;
    at += length;
  }
  return true;
}

// Gives the entry the parked model when its file has the parked bytes; the
// parked model is dropped either way.
bool take_parked_model(loaded_run& r, int handle) {
  if (!parked_bytes_match(handle, r.path)) {
    drop_parked_model();
    return false;
  }
  r.model = parked.model;
  r.comment_chunk = parked.comment_chunk;
  r.model_part_bytes = parked.front_bytes;
  parked = parked_model{};
  model_parts* parts = model_parts_of(r.model);
  put_le32(parts->info + CFH_FILE_HANDLE, static_cast<uint32_t>(handle));
  take_header(r, parts->info);
  return true;
}

// Opens the file into entry `e`, with `lent` (when not 0) standing in for
// the model the file carries if its stamp is that model's; -1 when the chunk
// layer cannot read it.
int open_entry(size_t e, const char* path, model_db lent) {
  uint8_t header[CHUNK_FILE_HEADER_BYTES] = {};
  // The run this process made under the name is read from the file it
  // wrote, whatever another process renamed over it since.
  const int own = own_run_reopen(path);
  int handle = own >= 0 ? open_chunk_file(nullptr, header, 0, own) : open_chunk_file(path, header, 0, -1);
  if (own >= 0 && handle < 0) vfile_close(own);
  if (handle < 0) return -1;
  loaded_run& r = table[e];
  uint16_t version = get_le16(header + CFH_FORMAT + 2);
  if (get_le16(header + CFH_FORMAT) != CHUNK_FORMAT_ID ||
      (version != RUN_VERSION_NARROW && version != RUN_VERSION_WIDE) ||
      !run_kind_letter(static_cast<char>(header[RFH_KIND]))) {
    vfile_close(handle);
    report_numbered(LEVEL_ERROR, MSG_RUN_NOT_RUN_FILE, path);
    return -2;
  }
  take_header(r, header);
  r.path = path;
  r.handle = handle;
  r.valid = true;
  const model_parts* lent_parts = lent ? model_parts_of(lent) : nullptr;
  if (lent_parts && std::memcmp(lent_parts->info + RFH_STAMP, r.identity, sizeof r.identity) == 0) {
    r.model = lent;
    if (lent_entries.size() < table.size()) lent_entries.resize(table.size());
    lent_entries[e] = true;
  }
  for (const loaded_run& other : table) {
    if (r.model) break;
    if (&other == &r || !in_use(other) || other.kind == 0 || lent_model(other) || &other == &table[e]) continue;
    // Runs of one model share it by its stamp; a stamp alike on a run of
    // another model (stamped in the same second by another program) must
    // not give it that model's slots: their single-value arrays differ.
    const bool same_values = int64_t{other.lookups_at} - other.values_at == int64_t{r.lookups_at} - r.values_at;
    if (other.model && same_values && std::memcmp(other.identity, r.identity, sizeof r.identity) == 0) {
      r.model = other.model;
      break;
    }
  }
  if (r.model) {
    if (get_le32(header + RFH_COMMENT) != 0 && vfile_seek(handle, CHUNK_FILE_HEADER_BYTES, 0) >= 0)
      r.comment_chunk = read_chunk(handle);
  } else if (!take_parked_model(r, handle)) {
    r.handle = -1;
    uint32_t messages_before = message_total();
    // The own run's model is read from the file it has open too.
    model_db model = 0;
    if (own >= 0) {
      model = load_binary_model_from_slot(handle, path, LOAD_SYMBOLS_KEEP_OPEN);
    } else {
      vfile_close(handle);
      model = load_binary_model(path, LOAD_SYMBOLS_KEEP_OPEN);
    }
    if (!model) return -2;
    model_parts* parts = model_parts_of(model);
    r.model = model;
    r.handle = parts->header_file_handle;
    parts->header_file_handle = -1;
    r.comment_chunk = parts->extra_chunk;
    parts->extra_chunk = 0;
    take_header(r, parts->info);
    // The model was read from the file's front part, in file order.
    if (message_total() == messages_before) r.model_part_bytes = std::max<int64_t>(vfile_seek(r.handle, 0, 1), 0);
  }
  r.file_size = vfile_seek(r.handle, 0, 2);
  r.slot_count = static_cast<int32_t>(model_word_of(r.model, MDB_LEVEL_SLOTS) + model_word_of(r.model, MDB_OTHER_SLOTS));
  return 0;
}

}  // namespace

// ---- shared with the readers ----

loaded_run* get_loaded_run(int index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
  loaded_run& r = table[index];
  if (!in_use(r) || !r.valid) return nullptr;
  if (r.handle == -1) {
    r.handle = -2;
    report_numbered(LEVEL_RECOVER, MSG_RUN_LOST, r.path.c_str());
  }
  return &r;
}

bool loaded_run_time_major(const loaded_run* run) { return run->kind == 'r' || run->kind == 'p' || run->kind == 's'; }

uint8_t loaded_run_slot_type(const loaded_run* run, int32_t slot) {
  if (!run || slot < 0 || slot >= run->slot_count) return 0;
  if (run->kind == 'P' || run->kind == 'p') return static_cast<size_t>(slot) < run->kind_block.size() ? run->kind_block[slot] : 0;
  const std::vector<uint8_t>& kinds = model_parts_of(run->model)->slot_kinds;
  return static_cast<size_t>(slot) < kinds.size() ? kinds[slot] : 0;
}

bool loaded_run_holds(const loaded_run* run, int64_t position, int64_t length) {
  return run && position >= 0 && length >= 0 && position <= run->file_size && length <= run->file_size - position;
}

bool loaded_run_read(const loaded_run* run, int64_t position, void* bytes, int64_t length) {
  if (!run || run->handle < 0 || !loaded_run_holds(run, position, length)) return false;
  if (length == 0) return true;
  const int64_t window_at = run->window_at;
  if (window_at >= 0 && run->window_handle == run->handle && position >= window_at &&
      position - window_at + length <= static_cast<int64_t>(run->window.size())) {
    std::memcpy(bytes, run->window.data() + (position - window_at), static_cast<size_t>(length));
    return true;
  }
  constexpr int64_t WINDOW_BYTES = 65536;
  if (vfile_seek(run->handle, position, 0) != position) return false;
  if (length >= WINDOW_BYTES) return vfile_read(run->handle, bytes, static_cast<int32_t>(length)) == length;
  // A short piece brings the stretch behind it along. The file may have
  // become shorter than it was at opening: what could be read is kept.
  run->window_at = -1;
  run->window.resize(static_cast<size_t>(std::min(WINDOW_BYTES, run->file_size - position)));
  int32_t got = vfile_read(run->handle, run->window.data(), static_cast<int32_t>(run->window.size()));
  if (got < length) return false;
  run->window.resize(static_cast<size_t>(got));
  run->window_at = position;
  run->window_handle = run->handle;
  std::memcpy(bytes, run->window.data(), static_cast<size_t>(length));
  return true;
}

bool loaded_run_read_count(const loaded_run* run, int64_t position, int32_t* count) {
  uint8_t b[4];
  if (!loaded_run_read(run, position, b, loaded_run_count_bytes(run))) return false;
  *count = run->wide ? static_cast<int32_t>(get_le32(b)) : static_cast<int16_t>(get_le16(b));
  return *count >= 0;
}

uint32_t loaded_run_map_entry(const loaded_run* run, int32_t slot) {
  if (!run || slot < 0 || slot >= run->slot_count) return 0;
  if (run->direct_map) return static_cast<size_t>(slot) < run->column_map.size() ? run->column_map[slot] : 0;
  size_t low = 0, high = run->column_map.size() / 2;
  while (low < high) {
    size_t middle = (low + high) / 2;
    uint32_t s = run->column_map[2 * middle + 1];
    if (s == static_cast<uint32_t>(slot)) return run->column_map[2 * middle];
    if (s < static_cast<uint32_t>(slot))
      low = middle + 1;
    else
      high = middle;
  }
  return 0;
}

const run_time_axis* loaded_run_main_axis(const loaded_run* run) {
  return run && !run->axes.empty() && run->kind != 'A' ? &run->axes[0] : nullptr;
}
const run_time_axis* loaded_run_data_axis(const loaded_run* run) {
  return run && run->kind != 'A' && run->data_times > 0 && run->axes.size() > 1 ? &run->axes[1] : nullptr;
}

// ---- the table ----

void install_loaded_run_links() { install_file_links(); }

namespace {

int open_run_file_lending(const char* run_name, bool may_lend, bool* lent) {
  if (lent) *lent = false;
  if (!run_name) return -1;
  if (*run_name == '@') ++run_name;
  std::string path = run_file_path(run_name);
  if (table.empty()) {
    table.emplace_back();
    install_file_links();
  }
  for (size_t i = 0; i < table.size(); ++i)
    if (in_use(table[i]) && name_compare(table[i].path.c_str(), path.c_str()) == 0) return static_cast<int>(i);

  auto take_free = [&]() {
    for (size_t i = 0; i < table.size(); ++i)
      if (!in_use(table[i]) && !table[i].valid) return i;
    table.emplace_back();
    return table.size() - 1;
  };
  const model_db written = may_lend ? written_model_of(path) : 0;
  size_t e = take_free();
  int result = open_entry(e, path.c_str(), written);
  if (result == -1 && table.size() > RETRY_ABOVE) {
    // Perhaps too many files are open: the runs nobody keeps go first.
    release_entry(table[e]);
    close_unkept_runs(0);
    e = take_free();
    result = open_entry(e, path.c_str(), written);
  }
  if (result < 0) {
    release_entry(table[e]);
    return -1;
  }
  loaded_run& r = table[e];
  r.sequence = sequence_counter++;
  r.keep = 0;
  int refused = read_run_layout(r);
  if (refused) {
    if (refused == MSG_RUN_BAD_COUNT)
      report_numbered(LEVEL_ERROR, MSG_RUN_BAD_COUNT);
    else if (refused == MSG_RUN_CUT_SHORT)
      report_numbered(LEVEL_ERROR, MSG_RUN_CUT_SHORT, r.path.c_str());
    else
      report_numbered(LEVEL_ERROR, MSG_RUN_NOT_RUN_FILE, r.path.c_str());
    release_entry(r);
    return -1;
  }
  if (lent) *lent = lent_model(r);
  return static_cast<int>(e);
}

}  // namespace

int open_run_file(const char* run_name) { return open_run_file_lending(run_name, false, nullptr); }

int open_run_file_for_look(const char* run_name, bool* lent) { return open_run_file_lending(run_name, true, lent); }

void note_run_file_written(const char* path, model_db model) {
  written_note = written_run_note{};
  if (!path || !model || vfile_holding_writes() || !add_model_free_hook(forget_written_model)) return;
  if (vfile_exists(path, 0) != VF_ON_DISK || !written_note.stamp.read(path)) {
    written_note = written_run_note{};
    return;
  }
  written_note.path = path;
  written_note.model = model;
}

void note_run_held(const char* path, model_db model) {
  written_note = written_run_note{};
  if (!path || !model || !add_model_free_hook(forget_written_model)) return;
  written_note.path = path;
  written_note.model = model;
  written_note.held = true;
}

void note_written_run_times(const displayed_run_times& times) {
  if (!written_note.model) return;
  written_note.times = times;
  written_note.has_times = true;
}

bool written_run_times(const char* path, displayed_run_times* out) {
  if (!path || !written_note.has_times || !written_model_of(path, true)) return false;
  *out = written_note.times;
  return true;
}

int find_loaded_run(const char* run_name) {
  if (!run_name || table.empty()) return -1;
  std::string path = run_file_path(run_name);
  for (size_t i = 0; i < table.size(); ++i)
    if (in_use(table[i]) && name_compare(table[i].path.c_str(), path.c_str()) == 0)
      return table[i].handle < 0 ? -1 : static_cast<int>(i);
  return -1;
}

int close_loaded_run(int index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size() || !in_use(table[index])) return 0;
  release_entry(table[index]);
  return 1;
}

int close_loaded_run_keeping_model(int index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size() || !in_use(table[index])) return 0;
  park_model(table[index]);
  release_entry(table[index]);
  return 1;
}

model_db loaded_run_model(int index) {
  loaded_run* r = get_loaded_run(index);
  return r ? r->model : 0;
}

int loaded_run_opening(int index) {
  loaded_run* r = get_loaded_run(index);
  return r ? r->sequence : -1;
}

int run_saved_time_count(int index) {
  loaded_run* r = get_loaded_run(index);
  return r ? r->larger_count : 0;
}

int run_point_capacity(int index) {
  loaded_run* r = get_loaded_run(index);
  return r ? r->largest_lookup : 0;
}

char loaded_run_kind(int index) {
  loaded_run* r = get_loaded_run(index);
  return r ? r->kind : 0;
}

const char* loaded_run_path(int index) {
  loaded_run* r = get_loaded_run(index);
  return r ? r->path.c_str() : nullptr;
}

const char* loaded_run_name(int index) {
  loaded_run* r = get_loaded_run(index);
  if (!r) return nullptr;
  std::string name = path_file_name(r->path.c_str());
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return scratch_strdup(name.c_str());
}

int loaded_run_table_size() { return static_cast<int>(table.size()); }

uint8_t* run_sensitivity_header(int index, uint8_t* destination) {
  loaded_run* r = get_loaded_run(index);
  if (!r || !destination || (r->kind != 'S' && r->kind != 's') || r->kind_block.size() < 36) return nullptr;
  std::memcpy(destination, r->kind_block.data(), 36);
  return destination;
}

void reset_run_keep_flags() {
  for (loaded_run& r : table) r.keep = in_use(r) ? 1 : 0;
}

void close_unkept_runs(int all) {
  for (loaded_run& r : table)
    if (in_use(r) && (all || r.keep == 0)) release_entry(r);
  if (all) drop_parked_model();
}

int read_run_single_values(int index, float* destination, int32_t capacity) {
  loaded_run* r = get_loaded_run(index);
  if (!r || !destination || capacity <= 0) return 0;
  int32_t count = std::min(capacity, r->slot_count);
  if (!loaded_run_holds(r, r->values_at, 4 * int64_t{count})) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  if (!loaded_run_read(r, r->values_at, bytes.data(), static_cast<int64_t>(bytes.size()))) return 0;
  for (int32_t i = 0; i < count; ++i) destination[i] = std::bit_cast<float>(get_le32(bytes.data() + 4 * i));
  return count;
}

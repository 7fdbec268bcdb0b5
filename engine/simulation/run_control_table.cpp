// The saved series of a run file as a tab-separated table: the runner's
// output and a check of what a run saved.
#include "engine/simulation/run_control.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/cpu_features.h"
#include "engine/foundation/file_stamp.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_names.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_held.h"
#include "engine/foundation/run_file_format.h"
#include "engine/simulation/run_looks.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/table_number.h"
#include "engine/simulation/table_numbers.h"

namespace {

// Where a table's series come from: a loaded run's file, or the run held in
// memory in place of its file (run_held.h), which gives them back as the
// file would. One writer makes the table of either.
// The table's rows are the saved times; a data slot's series lies over the
// data axis instead (data times are not saved times: they may run past
// FINAL TIME or start after INITIAL TIME), each value going to the row of
// its own time.
struct run_table_reader {
  model_db model;
  int32_t times;  // the header's larger count of saved and data times
  int (*slot_series)(int run, int32_t slot, float* destination, int32_t capacity);
  int (*slots_series)(int run, const int32_t* slots, int32_t count, float* destination, int32_t times, int32_t* got,
                      uint8_t* single);
  // The slots' series read where they lie, or null (then they are read into
  // the table's block); none for a file.
  void (*series_in_place)(const int32_t* slots, int32_t count, int32_t times, const float** at, int32_t* got);
  // The same slot by slot (run_held.h); none for a file.
  held_series_finder (*series_finder)(int32_t times, bool singles, bool points);
  int run;  // the loaded run, for the file's readers
  int32_t saved;  // Time's saved count; -1 when not known
  const std::vector<float>* data_axis;  // null: no data times
  bool (*on_data_axis)(int run, int32_t slot);
  // The run store whose saving times' records the table reads row by row,
  // and each series slot's position in them (run_held.h); null for a file.
  const run_store_t* (*store_rows_of)();
  void (*series_positions)(const int32_t* slots, int32_t count, int32_t* position);
};

run_table_reader file_reader(int run) {
  const loaded_run* r = get_loaded_run(run);
  const run_time_axis* main = r ? loaded_run_main_axis(r) : nullptr;
  const run_time_axis* data = r ? loaded_run_data_axis(r) : nullptr;
  return {loaded_run_model(run),
          run_saved_time_count(run),
          read_run_slot_series,
          read_run_slots_series,
          nullptr,
          nullptr,
          run,
          main && !main->values.empty() ? static_cast<int32_t>(main->values.size()) : -1,
          data ? &data->values : nullptr,
          [](int run, int32_t slot) {
            return run_slot_use_of(loaded_run_slot_type(get_loaded_run(run), slot)) == SLOT_DATA;
          },
          nullptr,
          nullptr};
}

run_table_reader held_reader() {
  return {held_run_model(),
          held_run_time_count(),
          [](int, int32_t slot, float* destination, int32_t capacity) {
            return read_held_slot_series(slot, destination, capacity);
          },
          [](int, const int32_t* slots, int32_t count, float* destination, int32_t times, int32_t* got,
             uint8_t* single) { return read_held_slots_series(slots, count, destination, times, got, single); },
          held_series_in_place,
          held_series_finder_of,
          -1,
          held_run_saved_count(),
          held_run_data_axis(),
          [](int, int32_t slot) { return held_slot_on_data_axis(slot); },
          held_run_rows,
          held_series_positions};
}

// A data series over the data axis moved onto the saved times `time` (rows
// of them): a value goes to the row whose time it lies on (within a third
// of the closest spacing of the saved times); a row without one gets NA,
// which the table leaves blank. True when some row got NA.
bool place_data_on_saved_times(float* values, int32_t got, const std::vector<float>& axis, const float* time,
                               int32_t rows) {
  double spacing = 0;
  for (int32_t r = 1; r < rows; ++r) {
    const double d = double(time[r]) - time[r - 1];
    if (d > 0 && (spacing == 0 || d < spacing)) spacing = d;
  }
  const double tolerance = spacing > 0 ? spacing / 3 : 1e-6;
  const int32_t points = std::min<int32_t>(got, static_cast<int32_t>(axis.size()));
  std::vector<float> placed(static_cast<size_t>(rows), na_value());
  int32_t j = 0;
  bool gaps = false;
  for (int32_t r = 0; r < rows; ++r) {
    while (j < points && double(axis[size_t(j)]) < double(time[r]) - tolerance) ++j;
    if (j < points && std::fabs(double(axis[size_t(j)]) - time[r]) <= tolerance) placed[size_t(r)] = values[j];
    gaps = gaps || is_na(placed[size_t(r)]);
  }
  std::copy(placed.begin(), placed.end(), values);
  return gaps;
}

// The run's saved columns: their names as the header line's fields, each
// after a tab, and where each one's values lie: in the run held in memory
// where its series has a value at every saved time (copied, the 1,000-stock
// model's every-step table touched 16 MB of fresh pages for it), else in
// one block, column after column, `times` each (a block per column would be
// a small allocation and a page touched per column: tens of thousands of
// them in a large model). The block is never filled before the series are
// read into it. A column the run keeps one value of (a constant's) holds
// only its first value, in the block: the table writes its text once, and
// fills it out where a row reads it value by value.
// The header line's names, each after a tab, in a block that keeps 16
// bytes to spare past its end: a short name goes in as one 16-byte copy.
struct header_names {
  std::unique_ptr<char[]> bytes;
  size_t size = 0, room = 0;
  // Where `n` more bytes go (with the 16 to spare past them).
  char* room_for(size_t n) {
    if (size + n + 16 > room) {
      room = std::max(2 * room, size + n + 16);
      std::unique_ptr<char[]> more(new char[room]);
      if (size) std::memcpy(more.get(), bytes.get(), size);
      bytes = std::move(more);
    }
    return bytes.get() + size;
  }
  void append(const char* text, size_t n) {
    std::memcpy(room_for(n), text, n);
    size += n;
  }
};

struct saved_columns_t {
  header_names names;
  std::unique_ptr<float[]> values;
  std::vector<const float*> at;  // per column: its values
  std::vector<int32_t> rows;  // per column: the values read
  std::vector<uint8_t> single;  // per column: one value kept
  std::vector<uint8_t> data;  // per column: a data series, NA left blank
  bool data_gaps = false;  // some data column has a blank
  size_t count() const { return rows.size(); }
  // A column's room in the block (a single value's column is always there).
  float* room(size_t c) const { return const_cast<float*>(at[c]); }
};

// The kinds of variables that have value slots (each below 32).
constexpr uint32_t VALUE_KINDS = 1u << KIND_DATA | 1u << KIND_LEVEL | 1u << KIND_AUXILIARY | 1u << KIND_GAME |
                                 1u << KIND_INITIAL | 1u << KIND_CONSTANT | 1u << KIND_CONSTANT_EQ;
static_assert(KIND_DATA < 32 && KIND_LEVEL < 32 && KIND_AUXILIARY < 32 && KIND_GAME < 32 && KIND_INITIAL < 32 &&
              KIND_CONSTANT < 32 && KIND_CONSTANT_EQ < 32);
constexpr bool has_value_slots(uint8_t kind) { return kind < 32 && (VALUE_KINDS >> kind & 1); }
// The same looked up.
constexpr std::array<bool, 256> value_kinds = [] {
  std::array<bool, 256> kinds{};
  for (size_t k = 0; k < kinds.size(); ++k) kinds[k] = has_value_slots(static_cast<uint8_t>(k));
  return kinds;
}();

// "name[a,b]" for element `flat` of a subscripted variable named `name`,
// appended.
void append_element_name(std::string& out, model_db model, const char* name, size_t length,
                         const subscript_descriptor& d, uint32_t flat) {
  out.append(name, length);
  if (d.dimensions == 0) return;
  out += "[";
  for (uint16_t i = 0; i < d.dimensions; ++i) {
    uint32_t size = d.sizes[i] ? d.sizes[i] : 1;
    uint32_t stride = d.strides[i] ? d.strides[i] : 1;
    int32_t element = range_element_at(model, d.families[i], static_cast<int32_t>((flat / stride) % size));
    if (i) out += ",";
    out += element ? var_name(model, element) : "?";
  }
  out += "]";
}

// A saved variable as the walk below meets it: its name (in the model's
// name store, which a table leaves as it is; `short_name`: 16 bytes may be
// read from its start), its subscripts and the number of the descriptor
// among those the walk read, its first slot, its elements up to the last
// with a slot, and whether some of those have none.
struct saved_variable {
  const char* name;
  uint32_t name_length;
  uint32_t descriptor;
  uint32_t first_slot;
  uint32_t elements;
  bool gaps;
  bool short_name;
};

// The variables whose slots the run saved, in the order of the variable
// list (names sorted): visit(i, ...) looks at the list's entry i, and
// calls element(variable, descriptor, e, slot, scalar) for each of its
// elements with a slot, in order (`scalar` a std::bool_constant, true for a
// variable without subscripts), and then variable(variable, descriptor)
// when it has any. Neighbours in the list mostly share a descriptor: it is
// read again only when a record names another.
struct saved_walk {
  model_db model;
  uint32_t slot_count = 0;
  int32_t count = 0;  // entries in the list; 0 when there is nothing to walk
  const int32_t* list = nullptr;
  model_name_reader names;  // the model's words and its names', found once
  const uint8_t* slot_kinds = nullptr;
  size_t known_kinds = 0;
  subscript_descriptor last{};
  uint32_t last_at = ~uint32_t{0}, read = 0;
  int last_shape = 0;  // 0: the last descriptor could not be read, 1: a scalar's, 2: another

  explicit saved_walk(model_db m) : model(m) {
    const model_parts* parts = model_parts_of(model);
    list = variable_list(model);
    if (!parts || !list) return;
    slot_count = model_word_of(model, MDB_LEVEL_SLOTS) + model_word_of(model, MDB_OTHER_SLOTS);
    count = std::max(variable_count(model), 0);
    names = model_name_reader_of(model);
    slot_kinds = parts->slot_kinds.data();
    known_kinds = parts->slot_kinds.size();
  }

  template <class Element, class Variable>
  [[gnu::always_inline]] void visit(int32_t i, Element&& element, Variable&& variable) {
    const model_name_reader::found name = names.name(list[i]);
    if (!name.text || !*name.text || *name.text == '#') return;
    const uint32_t* record = names.words + list[i];
    if (!has_value_slots(reinterpret_cast<const uint8_t*>(record)[VR_KIND_BYTE])) return;
    const uint32_t at = record[VR_DESCRIPTOR];
    if (at != last_at) [[unlikely]] {
      const bool got = read_subscript_descriptor(model, at, &last);
      last_at = at;
      read += got;
      last_shape = !got ? 0 : last.dimensions == 0 ? 1 : 2;
    }
    if (last_shape == 0) return;
    saved_variable var{name.text, name.length, read - 1, record[VR_SLOT], 0, false, name.short_name};
    bool listed = false;
    if (last_shape == 1) [[likely]] {
      const uint32_t slot = var.first_slot;
      if (slot == 0 || slot >= slot_count) return;
      var.elements = 1;
      if (slot < known_kinds && slot_kinds[slot] == 0) return;
      element(var, last, 0u, slot, std::true_type{});
      listed = true;
    } else {
      const uint32_t elements = std::min<uint32_t>(last.count, INT32_MAX);
      for (uint32_t e = 0; e < elements; ++e) {
        const uint32_t slot = var.first_slot + e;
        if (slot == 0 || slot >= slot_count) break;
        var.elements = e + 1;
        if (slot < known_kinds && slot_kinds[slot] == 0) {
          var.gaps = true;
          continue;
        }
        element(var, last, e, slot, std::false_type{});
        listed = true;
      }
    }
    // A variable none of whose slots is listed has no column.
    if (listed) variable(var, last);
  }
};

template <class Element, class Variable>
void walk_saved_elements(model_db model, Element&& element, Variable&& variable) {
  saved_walk walk(model);
  for (int32_t i = 0; i < walk.count; ++i) walk.visit(i, element, variable);
}

// The saved variables (above) and the slots of all their elements in that
// order. A variable names its descriptor by its place in the list of those
// kept: most variables share one (every scalar has the same), and a
// descriptor is larger than the rest of the entry, so a copy in every entry
// made the list of a large model a block of several hundred kilobytes,
// regrown and touched page by page for one table.
struct saved_elements_t {
  std::vector<subscript_descriptor> descriptors;
  std::vector<saved_variable> variables;
  std::vector<int32_t> slots;
  size_t name_bytes = 0;  // the variables' names, each with a tab
};

saved_elements_t saved_elements(model_db model) {
  saved_elements_t saved;
  const size_t count = static_cast<size_t>(std::max(variable_count(model), 0));
  saved.variables.reserve(count);
  saved.slots.reserve(count);
  uint32_t kept_read = ~uint32_t{0};
  walk_saved_elements(
      model, [&](const saved_variable&, const subscript_descriptor&, uint32_t, uint32_t slot, auto) {
        saved.slots.push_back(static_cast<int32_t>(slot));
      },
      [&](saved_variable var, const subscript_descriptor& descriptor) {
        if (var.descriptor != kept_read) {
          saved.descriptors.push_back(descriptor);
          kept_read = var.descriptor;
        }
        var.descriptor = static_cast<uint32_t>(saved.descriptors.size() - 1);
        saved.variables.push_back(var);
        saved.name_bytes += var.name_length + 1;
      });
  return saved;
}

// A column's name after a tab, at the end of the header's names: a scalar's
// in one 16-byte copy when it is short and its store goes on that far.
[[gnu::always_inline]] inline void put_column_name(header_names& names, std::string& scratch, model_db model,
                                                   const saved_variable& var,
                                                   const subscript_descriptor& descriptor, uint32_t element) {
  if (descriptor.dimensions == 0) [[likely]] {
    const size_t length = var.name_length;
    char* to = names.room_for(1 + length);
    *to = '\t';
    if (var.short_name) [[likely]]
      std::memcpy(to + 1, var.name, 16);
    else
      std::memcpy(to + 1, var.name, length);
    names.size += 1 + length;
    return;
  }
  scratch.assign(1, '\t');
  append_element_name(scratch, model, var.name, var.name_length, descriptor, element);
  names.append(scratch.data(), scratch.size());
}

// Where the series of `slots` lie, per slot: its values, how many (0 or
// less: none) and whether the run keeps one value (`single`: then only the
// first is there). A series is read where it lies when the run can say
// where; the others are read into `block`, `times` values each.
struct slot_series_t {
  std::unique_ptr<const float*[]> at;
  std::unique_ptr<int32_t[]> got;
  std::unique_ptr<uint8_t[]> single;
  std::unique_ptr<float[]> block;
};

slot_series_t series_of_slots(const run_table_reader& run, const std::vector<int32_t>& slots, int32_t times,
                              const float* row_base = nullptr) {
  slot_series_t series;
  // Read row by row from a run store, the slots read apart are those of
  // one value (a store's run has no data times): one each, where a block
  // of `times` each, its first value written, faulted in a page a column
  // (4 MB for the 1,000-stock model's constants).
  const size_t per_column = row_base ? 1 : static_cast<size_t>(times);
  const size_t n = slots.size();
  // Each written below for every slot, so none is cleared first.
  series.at.reset(new const float*[n]);
  series.got.reset(new int32_t[n]);
  series.single.reset(new uint8_t[n]);
  const float** in_place = series.at.get();
  int32_t* got = series.got.get();
  uint8_t* single = series.single.get();
  // The series read where they lie; the others into the block, in turn.
  std::vector<int32_t> to_read;
  if (row_base) {
    // Read row by row from the run store: a series column's place is its
    // position in a row, as an address in the row at `row_base`.
    std::unique_ptr<int32_t[]> position(new int32_t[n]);
    run.series_positions(slots.data(), static_cast<int32_t>(n), position.get());
    to_read.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      in_place[i] = position[i] >= 0 ? row_base + position[i] : nullptr;
      got[i] = times;
      if (!in_place[i]) to_read.push_back(slots[i]);
    }
  } else if (run.series_in_place) {
    run.series_in_place(slots.data(), static_cast<int32_t>(n), times, in_place, got);
    to_read.reserve(n);
    for (size_t i = 0; i < n; ++i)
      if (!in_place[i]) to_read.push_back(slots[i]);
  } else {
    std::fill_n(in_place, n, nullptr);
  }
  const std::vector<int32_t>& read_slots = run.series_in_place || row_base ? to_read : slots;
  series.block.reset(new float[read_slots.size() * per_column]);
  std::unique_ptr<int32_t[]> read_got(new int32_t[read_slots.size()]());
  std::unique_ptr<uint8_t[]> read_single(new uint8_t[read_slots.size()]());
  run.slots_series(run.run, read_slots.data(), static_cast<int32_t>(read_slots.size()), series.block.get(),
                   static_cast<int32_t>(per_column), read_got.get(), read_single.get());
  for (size_t i = 0, r = 0; i < n; ++i) {
    if (in_place[i]) {
      single[i] = 0;
      continue;
    }
    in_place[i] = series.block.get() + r * per_column;
    got[i] = row_base && read_single[r] ? times : read_got[r];
    single[i] = read_single[r];
    ++r;
  }
  return series;
}

// The run's columns, those of the saved elements whose series the run file
// gives: their slots first, then every series read in one go, then the
// names of those read.
saved_columns_t saved_columns(const run_table_reader& run, model_db model, int32_t times, const float* time,
                              int32_t rows, const float* row_base = nullptr) {
  saved_columns_t columns;
  const saved_elements_t saved = saved_elements(model);
  const size_t n = saved.slots.size();
  slot_series_t series = series_of_slots(run, saved.slots, times, row_base);
  const float** in_place = series.at.get();
  int32_t* got = series.got.get();
  const uint8_t* single = series.single.get();
  // Room for every column, cut to those kept at the end.
  columns.at.resize(n);
  columns.rows.resize(n);
  columns.single.resize(n);
  columns.data.resize(n);
  columns.names.room_for(saved.name_bytes);
  std::string element_name;
  size_t kept = 0;
  // Columns without values are left out.
  size_t at = 0;
  const model_parts* parts = saved.variables.empty() ? nullptr : model_parts_of(model);
  for (const saved_variable& var : saved.variables) {
    const std::vector<uint8_t>& slot_kinds = parts->slot_kinds;
    const subscript_descriptor& descriptor = saved.descriptors[var.descriptor];
    for (uint32_t e = 0; e < var.elements; ++e) {
      const uint32_t slot = var.first_slot + e;
      if (var.gaps && slot < slot_kinds.size() && slot_kinds[slot] == 0) continue;
      const size_t i = at++;
      if (got[i] <= 0) continue;
      const bool data = !single[i] && run.data_axis && run.on_data_axis(run.run, int32_t(slot));
      if (data) {
        // (A data column is never read in place: it is the table's own.)
        columns.data_gaps |= place_data_on_saved_times(const_cast<float*>(in_place[i]), got[i], *run.data_axis, time, rows);
        got[i] = rows;
      }
      put_column_name(columns.names, element_name, model, var, descriptor, e);
      columns.at[kept] = in_place[i];
      columns.rows[kept] = got[i];
      columns.single[kept] = single[i];
      columns.data[kept] = data;
      ++kept;
    }
  }
  columns.at.resize(kept);
  columns.rows.resize(kept);
  columns.single.resize(kept);
  columns.data.resize(kept);
  columns.values = std::move(series.block);
  return columns;
}

// The run file a table was made of, as the file system saw it then; or the
// run held in memory in place of that file, which has no stamp: its number
// (held_run_generation) tells it from the run held before or after it.
struct table_source {
  std::string path;
  file_stamp stamp;
  uint64_t held = 0;  // 0: a file

  bool read(const char* file) {
    if (!file || !stamp.read(file)) return false;
    path = file;
    return true;
  }
  void read_held(const char* file) {
    path = file;
    held = held_run_generation();
  }
  bool operator==(const table_source& o) const { return path == o.path && stamp == o.stamp && held == o.held; }
};

// The last table made, kept for one more request of the same unchanged run
// file or the same held run: a host asks for the length first and then for
// the text, and the table is made only once for both.
struct kept_table {
  table_source source;
  std::string text;
  bool kept = false;
};
kept_table last_table;

// Where a table's text goes, a piece at a time: a host's writer, or a
// string. A failed piece ends the table.
struct table_output {
  run_table_sink write;
  void* context;
  int64_t written = 0;
  bool failed = false;

  void put(const char* text, size_t length) {
    if (failed || length == 0) return;
    failed = !write(context, text, length);
    written += static_cast<int64_t>(length);
  }
};

bool append_to_string(void* context, const char* text, size_t length) {
  static_cast<std::string*>(context)->append(text, length);
  return true;
}

// Whether a column's `n` values (n >= 1) are all the first one, bit for
// bit: each the same as the one before it, the block against itself one
// value on (the library's compare goes a vector at a time).
// A short column (a two-row table's) is compared in place: the call cost
// more than the compare.
bool holds_still(const float* column, size_t n) {
  if (n <= 8) {
    uint32_t differ = 0;
    for (size_t k = 1; k < n; ++k) differ |= std::bit_cast<uint32_t>(column[k]) ^ std::bit_cast<uint32_t>(column[0]);
    return differ == 0;
  }
  return std::memcmp(column, column + 1, 4 * (n - 1)) == 0;
}

// A stretch of a row: the text of a run of columns that hold one value all
// along, then the records (table_numbers.h) of the columns that follow it
// up to the next such run.
struct row_piece {
  uint32_t text_at, text_length;  // in row_layout::fixed
  uint32_t first_record, records;  // in the row's records
};

// How every row a column reaches is written, worked out once for the
// table. A run of columns that each hold one value all along (a model's
// constants, sorted side by side by name: a quarter of a stock-and-flow
// model's columns) is one text, copied whole into each row. Every other
// column has a record in a row of records, one after another in column
// order: the changing ones laid out anew for each row (where the processor
// allows, eight at a time: their values' columns and their records' places
// for the lay-out), a short run of still ones written once.
struct row_layout {
  std::vector<row_piece> pieces;
  std::string fixed;
  std::vector<uint32_t> record_columns;  // per record, its column
  std::vector<char> records;  // a row's, and a spare one past the last
  std::vector<const float*> columns;  // for count rounded up to 8
  std::vector<int32_t> places;
  size_t changing = 0;
  bool vectored = false;
};

// A run of still columns shorter than this keeps a record per column: a
// text copied apart costs a call in every row.
constexpr size_t LEAST_STILL_RUN = 4;

// A column that keeps one value (single[c]) holds only its first; it is
// filled out here where its rows read it value by value.
row_layout lay_out_rows(const saved_columns_t& columns, const int32_t* row_counts, const uint8_t* single, size_t count) {
  const std::vector<const float*>& at = columns.at;
  row_layout layout;
  // Each still column's text, a tab in front, in a room of its own; its
  // length, 0 for a changing column (a string per column was a hundred
  // thousand of them made and freed for the two-row table of a large model).
  constexpr size_t STILL_ROOM = 2 * TABLE_NUMBER_ROOM;
  std::unique_ptr<char[]> still_text(new char[count * STILL_ROOM]);
  std::unique_ptr<uint8_t[]> still_length(new uint8_t[count]);
  auto still = [&](size_t c) { return still_text.get() + c * STILL_ROOM; };
  // Room for a record of every column and the spare one, cleared once (a
  // record's room made column by column was a call each).
  layout.records.assign(TABLE_RECORD * (count + 1), 0);
  for (size_t c = 0; c < count; ++c) {
    const size_t n = static_cast<size_t>(row_counts[c]);
    still_length[c] = 0;
    if (single[c] || (n > 1 && holds_still(at[c], n))) {
      char* text = still(c);
      text[0] = '\t';
      still_length[c] = static_cast<uint8_t>(put_table_number(text + 1, TABLE_NUMBER_ROOM, at[c][0]) - text);
    }
  }
  layout.vectored = table_numbers_vectored() && TABLE_RECORD * (count + 1) <= INT32_MAX;
  layout.pieces.push_back({0, 0, 0, 0});
  for (size_t c = 0; c < count;) {
    size_t run = 0;
    while (c + run < count && still_length[c + run]) ++run;
    if (run >= LEAST_STILL_RUN) {
      if (layout.pieces.back().records) {
        layout.pieces.push_back({static_cast<uint32_t>(layout.fixed.size()), 0, static_cast<uint32_t>(layout.record_columns.size()), 0});
      }
      for (size_t k = 0; k < run; ++k) layout.fixed.append(still(c + k), still_length[c + k]);
      layout.pieces.back().text_length = static_cast<uint32_t>(layout.fixed.size() - layout.pieces.back().text_at);
      c += run;
      continue;
    }
    const size_t place = TABLE_RECORD * layout.record_columns.size();
    layout.record_columns.push_back(static_cast<uint32_t>(c));
    ++layout.pieces.back().records;
    if (still_length[c] && still_length[c] < TABLE_RECORD_LENGTH) {
      std::memcpy(&layout.records[place], still(c), still_length[c]);
      layout.records[place + TABLE_RECORD_LENGTH] = static_cast<char>(still_length[c]);
    } else {
      if (single[c]) std::fill_n(columns.room(c) + 1, row_counts[c] - 1, at[c][0]);
      if (layout.vectored) {
        layout.columns.push_back(at[c]);
        layout.places.push_back(static_cast<int32_t>(place));
      }
    }
    ++c;
  }
  // The rows copy a piece's text sixteen bytes at a time (put_text_piece),
  // which may read that far past its end.
  layout.fixed.append(TABLE_RECORD, '\0');
  // The lay-out's extra lanes read the first column and write the spare
  // record past the last.
  layout.records.resize(TABLE_RECORD * (layout.record_columns.size() + 1));
  layout.changing = layout.columns.size();
  layout.columns.resize((layout.changing + 7) / 8 * 8, count ? at[0] : nullptr);
  layout.places.resize(layout.columns.size(), static_cast<int32_t>(TABLE_RECORD * layout.record_columns.size()));
  return layout;
}

// A row's records from `record` on, each stored whole at the pen and the pen
// moved on by its length, sixteen to a turn; the new pen.
[[gnu::always_inline]] inline char* put_records(char* pen, const char* record, size_t n) {
  constexpr size_t TURN = 16;
  const char* const turns = record + TABLE_RECORD * (n & ~(TURN - 1));
  const char* const end = record + TABLE_RECORD * n;
  auto put = [&pen](const char* text) {
    std::memcpy(pen, text, TABLE_RECORD);
    pen += static_cast<uint8_t>(text[TABLE_RECORD_LENGTH]);
  };
  for (; record != turns; record += TURN * TABLE_RECORD) {
#pragma GCC unroll 16
    for (size_t k = 0; k < TURN; ++k) put(record + k * TABLE_RECORD);
  }
  for (; record != end; record += TABLE_RECORD) put(record);
  return pen;
}

// A piece's text of still columns at the pen; the new pen. A short one (a
// run of a few columns) goes as one 16-byte copy, no call: the text is
// followed by 16 bytes of room (row_layout::fixed) and so is the row.
[[gnu::always_inline]] inline char* put_text_piece(char* pen, const char* text, size_t length) {
  if (length <= TABLE_RECORD)
    std::memcpy(pen, text, TABLE_RECORD);
  else
    std::memcpy(pen, text, length);
  return pen + length;
}

// A block of text written through a pen its writer holds (in a register,
// not here): grown, and the pen moved with it, when `more` bytes and the 16
// a copy may write past them do not fit. Never cleared.
struct text_block {
  std::unique_ptr<char[]> bytes;
  char* limit = nullptr;  // the pen may go on to here, 16 bytes to spare

  [[gnu::always_inline]] char* make_room(char* pen, size_t more) {
    return static_cast<size_t>(limit - pen) >= more ? pen : grow(pen, more);
  }
  [[gnu::noinline]] char* grow(char* pen, size_t more) {
    const size_t used = bytes ? static_cast<size_t>(pen - bytes.get()) : 0;
    const size_t room = bytes ? static_cast<size_t>(limit - bytes.get()) + 16 : 0;
    const size_t larger = std::max(2 * room, used + more + 16);
    std::unique_ptr<char[]> block(new char[larger]);
    if (used) std::memcpy(block.get(), bytes.get(), used);
    bytes = std::move(block);
    limit = bytes.get() + larger - 16;
    return bytes.get() + used;
  }
  size_t size(const char* pen) const { return bytes ? static_cast<size_t>(pen - bytes.get()) : 0; }
};

// A held run's series that is not found where it lies (data, or one with
// gaps), read into `room` (`times` values) as the file would give it.
[[gnu::noinline]] held_series_finder::found read_one_series(const run_table_reader& run, uint32_t slot, int32_t times,
                                                           float* room) {
  const auto wanted = static_cast<int32_t>(slot);
  int32_t got = 0;
  uint8_t single = 0;
  run.slots_series(run.run, &wanted, 1, room, times, &got, &single);
  return {room, got, single != 0};
}

// The table of a run that saved two times (its start and its end, as a run
// saving only its end does), written in one pass over the columns: as the
// walk of the saved variables meets a column, its name goes into the header
// line and its two values beside the others', and every four columns'
// values are laid out at once into the two rows (put_two_rows). Each line
// is written whole into a block of its own and goes out as it is. The
// longer tables' lists of columns and lay-out of rows cost the 25,000-stock
// model's two-row table (100,005 columns) some 500 instructions a column.
class two_row_table {
 public:
  // `expected`: the columns the room is first made for.
  two_row_table(const run_table_reader& run, model_db model, const float* time, size_t expected)
      : run_(run), model_(model), time_(time) {
    name_pen = header.make_room(nullptr, 4 + 16 * (expected + 1));
    std::memcpy(name_pen, "Time", 4);
    name_pen += 4;
    pens_ = {rows_[0].make_room(nullptr, (expected + 1) * (TABLE_NUMBER_ROOM + 1)),
             rows_[1].make_room(nullptr, (expected + 1) * (TABLE_NUMBER_ROOM + 1))};
    pens_.first = put_table_number(pens_.first, TABLE_NUMBER_ROOM, time[0]);
    pens_.second = put_table_number(pens_.second, TABLE_NUMBER_ROOM, time[1]);
  }

  // The pen of the header's names and the next pair of values: a writer
  // may hold them (in registers) and hand them back around the calls below.
  text_block header;
  char* name_pen = nullptr;
  float* pair = pairs_;
  // A stretch of values waits for its lay-out.
  static constexpr size_t STRETCH = 256;
  float* pairs_end() { return pairs_ + 2 * STRETCH; }

  // The column of an element whose values lie at `values` (got of them, or
  // one kept for every time: single).
  template <class Scalar>
  [[gnu::always_inline]] void column(const saved_variable& var, const subscript_descriptor& descriptor,
                                     uint32_t element, uint32_t slot, Scalar scalar, const float* values, int32_t got,
                                     bool single) {
    if (got <= 0) return;
    if (scalar && var.short_name) [[likely]] {
      // A short scalar name as one 16-byte copy.
      name_pen = header.make_room(name_pen, 1 + var.name_length);
      *name_pen = '\t';
      std::memcpy(name_pen + 1, var.name, 16);
      name_pen += 1 + var.name_length;
    } else {
      long_name(var, descriptor, element);
    }
    const bool data = !single && run_.data_axis && run_.on_data_axis(run_.run, int32_t(slot));
    if (data || got < 2) [[unlikely]] {
      odd_column(const_cast<float*>(values), got, data);
      return;
    }
    pair[0] = values[0];
    pair[1] = values[!single];
    pair += 2;
    if (pair == pairs_end()) [[unlikely]] lay_out();
  }

  // The waiting values laid out.
  [[gnu::noinline]] void lay_out() {
    const auto n = static_cast<size_t>(pair - pairs_) / 2;
    pens_.first = rows_[0].make_room(pens_.first, n * (TABLE_NUMBER_ROOM + 1));
    pens_.second = rows_[1].make_room(pens_.second, n * (TABLE_NUMBER_ROOM + 1));
    pens_ = put_two_rows(pairs_, n, pens_);
    pair = pairs_;
  }

  // The lines, each as one piece.
  bool put(table_output& out) {
    lay_out();
    name_pen = header.make_room(name_pen, 1);
    *name_pen++ = '\n';
    out.put(header.bytes.get(), header.size(name_pen));
    char* ends[2] = {pens_.first, pens_.second};
    for (int r = 0; r < 2; ++r) {
      char* pen = rows_[r].make_room(ends[r], 1);
      *pen++ = '\n';
      out.put(rows_[r].bytes.get(), rows_[r].size(pen));
    }
    return !out.failed;
  }

 private:
  // A column's name after a tab, where it is not a short scalar name: a
  // long one, or an element's "name[a,b]".
  [[gnu::noinline]] void long_name(const saved_variable& var, const subscript_descriptor& descriptor, uint32_t element) {
    element_name_.assign(1, '\t');
    append_element_name(element_name_, model_, var.name, var.name_length, descriptor, element);
    name_pen = header.make_room(name_pen, element_name_.size());
    std::memcpy(name_pen, element_name_.data(), element_name_.size());
    name_pen += element_name_.size();
  }

  // A column of a data series over the saved times, or of a series that
  // stops after the first: a value NA or missing is a blank, as the longer
  // tables write it.
  [[gnu::noinline]] void odd_column(float* values, int32_t got, bool data) {
    lay_out();
    if (data) {
      // (A data column is never read in place: it is the table's own.)
      place_data_on_saved_times(values, got, *run_.data_axis, time_, 2);
      got = 2;
    }
    char* pen[2] = {rows_[0].make_room(pens_.first, TABLE_NUMBER_ROOM + 1),
                    rows_[1].make_room(pens_.second, TABLE_NUMBER_ROOM + 1)};
    for (int32_t r = 0; r < 2; ++r) {
      *pen[r]++ = '\t';
      if (r < got && !(data && is_na(values[r]))) pen[r] = put_table_number(pen[r], TABLE_NUMBER_ROOM, values[r]);
    }
    pens_ = {pen[0], pen[1]};
  }

  const run_table_reader& run_;
  model_db model_;
  const float* time_;
  std::string element_name_;
  text_block rows_[2];
  two_pens pens_{};
  alignas(32) float pairs_[2 * STRETCH];
};

// What the loop over a held run's plain columns reads (see held_columns),
// found once: the bounds below as one compare each from their least, an
// index from the first record to record_span past it, an item from the
// least to item_span past it.
struct plain_reader {
  uint64_t scalar_at;  // the descriptor of a scalar (scalar_descriptor)
  const float* pairs_end;
  const uint32_t* words;
  uint64_t record_span;
  const uint32_t* store;  // the names'
  uint32_t least_item, item_span;
  uint32_t last_slot;
  const held_series_finder* finder;
  const float* rows[2];  // the store's two rows, each row_count positions
  size_t row_count;
  size_t places, single_count;  // what the finder finds
};
// Where the loop stands: its next entry of the list, the next pair of
// values and the header's pen.
struct plain_pens {
  const int32_t* entry;
  float* pair;
  char* name_pen;
};

// A variable kind's test (value_kinds) and a slot kind's use
// (held_series_finder::uses) side by side, one base for both.
struct kind_tables_t {
  std::array<bool, 256> values;
  std::array<run_slot_use, 256> uses;
};
constexpr kind_tables_t kind_tables{value_kinds, held_series_finder::uses};

// The plain columns from `at` on, written with their pens in registers: up
// to `end` of the list, the first entry not plain (returned where it lies)
// or the pair that fills `pairs_end`. A function of its own without calls,
// so that all it reads stays in registers (within the loop of the table,
// each was read from the stack at each column, the registers taken across
// the calls of the other entries); `from_store`: the values are those of
// the store's rows at the slot's position, else where the finder finds
// them.
template <bool from_store>
[[gnu::always_inline]] inline plain_pens plain_columns_in(const plain_reader& r, plain_pens at, const int32_t* end) {
  const int32_t* entry = at.entry;
  float* pair = at.pair;
  char* name_pen = at.name_pen;
  const uint32_t* const words = r.words;
  const uint32_t* const store = r.store;
  const uint8_t* const kind = r.finder->kind;
  const int32_t* const position_of = r.finder->position_of;
  const float* const row0 = r.rows[0];
  const float* const row1 = r.rows[1];
  // The loop stops at the end of the list or at the entry whose pair fills
  // the stretch, whichever comes first: one compare a column.
  const auto room = static_cast<size_t>(r.pairs_end - pair) / 2;
  const int32_t* const stop = static_cast<size_t>(end - entry) < room ? end : entry + room;
  for (; entry != stop; ++entry) {
    const auto index = static_cast<uint32_t>(*entry);
    // What walk.visit and the finder check, in the order that settles the
    // most at once.
    if (uint64_t{index} - MDB_FIRST_RECORD > r.record_span) break;
    const uint32_t* record = words + index;
    const uint32_t item = record[VR_NAME];
    if (!kind_tables.values[reinterpret_cast<const uint8_t*>(record)[VR_KIND_BYTE]] ||
        record[VR_DESCRIPTOR] != r.scalar_at || item - r.least_item > r.item_span)
      break;
    const char* text = reinterpret_cast<const char*>(store + item);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // The name's length, 16 when it goes on past these bytes: a name of 1
    // to 15 characters, not a '#' one.
    const auto length = static_cast<uint32_t>(
        __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) | 0x10000u));
    if (length - 1 >= 15 || *text == '#') break;
    const uint32_t slot = record[VR_SLOT];
    if (slot - 1 >= r.last_slot) break;
    const run_slot_use use = kind_tables.uses[kind[slot]];
    if (use == SLOT_SERIES) [[likely]] {
      const auto p = static_cast<size_t>(position_of[slot]);
      if constexpr (from_store) {
        if (p >= r.row_count) break;
        pair[0] = row0[p];
        pair[1] = row1[p];
      } else {
        // finder.series_at.
        const held_series_finder& finder = *r.finder;
        if (p >= r.places) break;
        const size_t first = finder.first[p];
        if (finder.first[p + 1] - first != finder.saved) break;
        std::memcpy(pair, finder.values + first, 2 * sizeof(float));
      }
    } else if (use == SLOT_SINGLE) {
      if (slot >= r.single_count) break;
      pair[0] = pair[1] = r.finder->singles[slot];
    } else {
      break;
    }
    // The name after a tab, its 16 bytes in one copy.
    *name_pen = '\t';
    _mm_storeu_si128(reinterpret_cast<__m128i*>(name_pen + 1), bytes);
    name_pen += 1 + length;
    pair += 2;
  }
  return {entry, pair, name_pen};
}

template <bool from_store>
[[gnu::noinline]] plain_pens plain_columns(const plain_reader& r, plain_pens at, const int32_t* end) {
  return plain_columns_in<from_store>(r, at, end);
}
// The same where the processor has AVX2: its instructions of three
// operands leave the name's bytes where they were loaded.
template <bool from_store>
[[gnu::noinline, gnu::target("avx2")]] plain_pens plain_columns_avx2(const plain_reader& r, plain_pens at,
                                                                    const int32_t* end) {
  return plain_columns_in<from_store>(r, at, end);
}

// The columns of a run held in memory, each found slot by slot where its
// series lies. A plain column (a scalar with a short name, whose series or
// one value the run holds where it can be read, and no data times) is
// written by the loop itself, its pens in registers; any other entry of
// the list (one to leave out, subscripts, a series to read, data) goes
// through the walk, whose filter it meets.
[[gnu::noinline]] void held_columns(two_row_table& table, const run_table_reader& run, model_db model, int32_t times) {
  // The run's store read row by row, as the longer tables read it, where
  // it can be (no data times, both times saved): a series is its value at
  // its position in each of the two rows, and the run's points are never
  // gathered (that took 12.3M instructions of the 25,000-stock model's
  // table). Otherwise each series is found among the points.
  const run_store_t* store = run.store_rows_of ? run.store_rows_of() : nullptr;
  if (store && (store->saved_time_count < 2 || store->saved_slot_count <= 0)) store = nullptr;
  const float* rows[2] = {nullptr, nullptr};
  size_t row_count = 0;  // positions in a row
  // (A row not held whole in the store is made in a room of the reader's,
  // which holds both rows while it is here.)
  store_rows saved_times(store);
  if (const float* first = store ? saved_times.next() : nullptr) {
    row_count = static_cast<size_t>(store->saved_slot_count);
    rows[0] = first;
    rows[1] = saved_times.next();
  }
  if (!rows[1]) {
    store = nullptr;
    row_count = 0;
  }
  const held_series_finder finder = run.series_finder(times, true, store == nullptr);
  saved_walk walk(model);
  std::unique_ptr<float[]> room(new float[std::max<size_t>(static_cast<size_t>(times), 2)]);
  // Where a slot's values lie, as the walk asks for them.
  auto find = [&](uint32_t slot) {
    if (store && slot < finder.known && held_series_finder::uses[finder.kind[slot]] == SLOT_SERIES) {
      const auto p = static_cast<size_t>(finder.position_of[slot]);
      if (p < row_count) {
        room[0] = rows[0][p];
        room[1] = rows[1][p];
        return held_series_finder::found{room.get(), times, false};
      }
    }
    held_series_finder::found found = finder.find(slot);
    return found.at ? found : read_one_series(run, slot, times, room.get());
  };
  // An entry the loop does not write itself.
  auto through_walk = [&](int32_t i) __attribute__((noinline)) {
    walk.visit(
        i,
        [&](const saved_variable& var, const subscript_descriptor& descriptor, uint32_t element, uint32_t slot,
            auto scalar) {
          const held_series_finder::found found = find(slot);
          table.column(var, descriptor, element, slot, scalar, found.at, found.got, found.single);
        },
        [](const saved_variable&, const subscript_descriptor&) {});
  };
  const model_name_reader& names = walk.names;
  // A record may start up to here.
  const uint64_t records_end = names.used >= VAR_RECORD_WORDS ? names.used - VAR_RECORD_WORDS : 0;
  const uint32_t short_end = names.capacity >= 4 ? names.capacity - 4 : 0;  // an item's 16 bytes lie in the store
  // Slots 1 up to here have a kind in the model and a place in the run (0
  // is Time's).
  const size_t slot_end = std::min({static_cast<size_t>(walk.slot_count), walk.known_kinds, finder.known});
  const uint32_t last_slot = slot_end > 0 ? static_cast<uint32_t>(std::min<size_t>(slot_end - 1, UINT32_MAX)) : 0;
  // Every series found has both values, and no data series lies among
  // them; else every column goes through the walk.
  const size_t places = finder.kept >= 2 && run.data_axis == nullptr ? finder.places : 0;
  if (run.data_axis) row_count = 0;
  const size_t single_count = finder.times >= 2 ? finder.single_count : 0;
  // Room for the short names of a stretch of columns, made again after
  // each lay-out or entry through the walk: no name's room is looked at.
  constexpr size_t NAMES_ROOM = 16 * two_row_table::STRETCH + 1;
  char* name_pen = table.header.make_room(table.name_pen, NAMES_ROOM);
  // The descriptor of the last variable the walk met when it is a
  // scalar's, else one no record names (past 32 bits).
  auto scalar_descriptor = [&] { return walk.last_shape == 1 ? uint64_t{walk.last_at} : uint64_t{1} << 32; };
  // Where no record or no item can lie, every entry goes through the walk.
  const bool any_record = records_end >= MDB_FIRST_RECORD && short_end >= names.least_item;
  plain_reader reader{0,
                      table.pairs_end(),
                      names.words,
                            any_record ? records_end - MDB_FIRST_RECORD : 0,
                            names.store,
                            names.least_item,
                            any_record ? short_end - names.least_item : 0,
                            last_slot,
                            &finder,
                            {rows[0], rows[1]},
                            store ? row_count : 0,
                            places,
                            single_count};
  const int32_t* const list_end = walk.list + walk.count;
  const bool avx2 = cpu_has_avx2();
  plain_pens at{walk.list, table.pair, name_pen};
  while (at.entry != list_end) {
    if (any_record) {
      reader.scalar_at = scalar_descriptor();
      if (avx2)
        at = store ? plain_columns_avx2<true>(reader, at, list_end) : plain_columns_avx2<false>(reader, at, list_end);
      else
        at = store ? plain_columns<true>(reader, at, list_end) : plain_columns<false>(reader, at, list_end);
    }
    if (at.pair == table.pairs_end()) {
      table.pair = at.pair;
      table.lay_out();
      at.pair = table.pair;
      at.name_pen = table.header.make_room(at.name_pen, NAMES_ROOM);
      continue;
    }
    if (at.entry == list_end) break;
    // An entry that is not plain.
    table.name_pen = at.name_pen;
    table.pair = at.pair;
    through_walk(static_cast<int32_t>(at.entry - walk.list));
    at.name_pen = table.header.make_room(table.name_pen, NAMES_ROOM);
    at.pair = table.pair;
    ++at.entry;
  }
  table.name_pen = at.name_pen;
  table.pair = at.pair;
}

bool write_two_rows(const run_table_reader& run, model_db model, int32_t times, const float* time, table_output& out) {
  if (run.series_finder) {
    two_row_table table(run, model, time, static_cast<size_t>(std::max(variable_count(model), 0)));
    held_columns(table, run, model, times);
    return table.put(out);
  }
  // A file's series are read first, all in one go.
  const saved_elements_t saved = saved_elements(model);
  const slot_series_t series = series_of_slots(run, saved.slots, times);
  two_row_table table(run, model, time, saved.slots.size());
  size_t c = 0;
  walk_saved_elements(
      model,
      [&](const saved_variable& var, const subscript_descriptor& descriptor, uint32_t element, uint32_t slot,
          auto scalar) {
        if (c >= saved.slots.size()) return;
        table.column(var, descriptor, element, slot, scalar, series.at[c], series.got[c], series.single[c]);
        ++c;
      },
      [](const saved_variable&, const subscript_descriptor&) {});
  return table.put(out);
}

// Writes the table of an open run; false when the run cannot be read (then
// nothing was written) or a piece could not be written.
bool write_table(const run_table_reader& run, table_output& out) {
  model_db model = run.model;
  int32_t times = run.times;
  if (!model || times < 0) return false;
  // A run that saved no time (SAVEPER 0) is an empty table, not a failure.
  if (times == 0) {
    out.put("Time\n", 5);
    return !out.failed;
  }
  std::vector<float> time(static_cast<size_t>(times));
  int32_t rows = run.slot_series(run.run, 0, time.data(), times);
  if (rows <= 0) return false;
  if (run.saved > 0) rows = std::min(rows, run.saved);
  if (rows == 2) return write_two_rows(run, model, times, time.data(), out);
  // The run held in memory is read from its store a saving time at a time
  // (store_rows): a row of its values lies together, and its numbers are
  // read by their positions, where gathering every series first (a
  // transpose of all the run's values into fresh pages) cost the
  // every-step process of the 1,000-stock model about a sixth of its CPU.
  // A series column's address is then its place in `store_row`.
  const run_store_t* store = run.store_rows_of ? run.store_rows_of() : nullptr;
  if (store && (store->saved_time_count < rows || store->saved_slot_count <= 0)) store = nullptr;
  std::vector<float> store_row(store ? static_cast<size_t>(store->saved_slot_count) : 0);
  saved_columns_t columns = saved_columns(run, model, times, time.data(), rows, store ? store_row.data() : nullptr);
  // The text goes out through one buffer, never table-sized: no such block
  // is touched, zeroed or regrown on the way. Its pieces are an eighth of
  // the room the table may take, from 64 KiB to 1 MiB (and a row at least):
  // pieces of 64 KiB cost the every-step process of the 1,000-stock model
  // (a table of 27 MB) about a tenth more CPU, in the write calls and the
  // page cache's smaller pieces.
  const size_t row_room = (columns.count() + 1) * (TABLE_NUMBER_ROOM + 1);
  const size_t table_room = (static_cast<size_t>(rows) + 1) * row_room;
  const size_t buffer_size = std::max(row_room, std::clamp(table_room / 8, size_t{1} << 16, size_t{1} << 20));
  // Never cleared: only what was written goes out. A row's last copy may
  // write 16 bytes past its end (put_text_piece, put_records).
  std::unique_ptr<char[]> buffer(new char[buffer_size + TABLE_RECORD]);
  char* const begin = buffer.get();
  char* const end = begin + buffer_size;
  char* at = begin;
  auto put_text = [&](const char* text, size_t length) {
    if (static_cast<size_t>(end - at) < length) {
      out.put(begin, static_cast<size_t>(at - begin));
      at = begin;
      if (length > buffer_size) return out.put(text, length);
    }
    at = std::copy(text, text + length, at);
  };
  put_text("Time", 4);
  put_text(columns.names.bytes.get(), columns.names.size);
  put_text("\n", 1);
  const std::vector<const float*>& at_column = columns.at;
  // Rows every column reaches go without a look at each column's count.
  const size_t count = columns.count();
  const int32_t* row_counts = columns.rows.data();
  // A blank in a data column takes every row through the value-by-value
  // writer, which leaves it out.
  const int32_t shortest =
      columns.data_gaps ? 0 : count ? *std::min_element(columns.rows.begin(), columns.rows.end()) : rows;
  // A row of the store holds every column's value: none is still by its
  // values (a column of one value is still by its kind).
  std::vector<int32_t> one_row(store ? count : 0, 1);
  row_layout layout = lay_out_rows(columns, store ? one_row.data() : row_counts, columns.single.data(), count);
  // Rows past the shortest column read every column value by value.
  if (shortest < rows) {
    for (size_t c = 0; c < count; ++c)
      if (columns.single[c]) std::fill_n(columns.room(c) + 1, row_counts[c] - 1, at_column[c][0]);
  }
  const std::vector<row_piece>& pieces = layout.pieces;
  const char* const fixed = layout.fixed.data();
  const bool vectored = layout.vectored;
  const size_t changing = layout.changing;
  // A column's position in a store's row, -1 where it is not in the row.
  std::vector<int32_t> row_position(store ? count : 0, -1);
  const auto row_from = reinterpret_cast<uintptr_t>(store_row.data());
  for (size_t c = 0; c < row_position.size(); ++c) {
    const auto address = reinterpret_cast<uintptr_t>(at_column[c]);
    if (address >= row_from && address < row_from + sizeof(float) * store_row.size())
      row_position[c] = static_cast<int32_t>((address - row_from) / sizeof(float));
  }
  // Row r (below the shortest column's end) from its records: stored whole
  // when every number was laid out, else with a look at each length (the
  // values of a store's row from `row`).
  auto put_row = [&](int32_t r, const char* records, bool whole, const float* row = nullptr) {
    if (static_cast<size_t>(end - at) < row_room) {
      out.put(begin, static_cast<size_t>(at - begin));
      at = begin;
    }
    char* pen = put_table_number(at, TABLE_NUMBER_ROOM, time[static_cast<size_t>(r)]);
    if (whole) {
      for (const row_piece& piece : pieces)
        pen = put_records(put_text_piece(pen, fixed + piece.text_at, piece.text_length),
                          records + TABLE_RECORD * piece.first_record, piece.records);
    } else {
      // A number the lay-out left (every one, where it cannot lay them
      // out) is written by the one-at-a-time routine.
      const size_t row_index = static_cast<size_t>(r);
      const uint32_t* column = layout.record_columns.data();
      for (const row_piece& piece : pieces) {
        pen = put_text_piece(pen, fixed + piece.text_at, piece.text_length);
        const char* record = records + TABLE_RECORD * piece.first_record;
        for (uint32_t k = 0; k < piece.records; ++k, record += TABLE_RECORD, ++column) {
          if (const size_t length = static_cast<uint8_t>(record[TABLE_RECORD_LENGTH])) {
            std::memcpy(pen, record, TABLE_RECORD);
            pen += length;
          } else {
            *pen++ = '\t';
            const float value = !row                         ? at_column[*column][row_index]
                                : row_position[*column] >= 0 ? row[row_position[*column]]
                                                             : at_column[*column][0];
            pen = put_table_number(pen, TABLE_NUMBER_ROOM, value);
          }
        }
      }
    }
    *pen++ = '\n';
    at = pen;
  };
  int32_t r = 0;
  if (store) {
    // The changing columns' positions and places, for whole sets of
    // sixteen: the lanes past them read the row's first value into the
    // spare record. A changing column not in the row (none is: a column of
    // one value is still) keeps a record of length 0 and is written from
    // its value.
    const size_t lanes = (changing + 15) / 16 * 16;
    const auto spare = static_cast<int32_t>(TABLE_RECORD * layout.record_columns.size());
    std::vector<int32_t> positions(lanes, 0), places(lanes, spare);
    bool in_row = true;
    for (size_t i = 0; i < changing; ++i) {
      const auto address = reinterpret_cast<uintptr_t>(layout.columns[i]);
      if (address >= row_from && address < row_from + sizeof(float) * store_row.size()) {
        positions[i] = static_cast<int32_t>((address - row_from) / sizeof(float));
        places[i] = layout.places[i];
      } else {
        in_row = false;
      }
    }
    store_rows walk(store);
    for (; r < rows && !out.failed; ++r) {
      const float* row = walk.next();
      if (!row) return false;
      const bool whole =
          vectored && lay_out_table_row(row, positions.data(), places.data(), changing, layout.records.data()) && in_row;
      put_row(r, layout.records.data(), whole, row);
    }
    out.put(begin, static_cast<size_t>(at - begin));
    return !out.failed;
  }
  // Sixteen rows at a time, each column's values of them read side by side
  // as they lie, into sixteen rows of records (each a copy of the row of records
  // with the still columns' records in it).
  if (vectored && shortest >= static_cast<int32_t>(TABLE_ROWS_AT_ONCE)) {
    const size_t row_bytes = layout.records.size();
    std::vector<char> block(TABLE_ROWS_AT_ONCE * row_bytes);
    for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k) std::copy(layout.records.begin(), layout.records.end(), block.begin() + k * row_bytes);
    for (; r + static_cast<int32_t>(TABLE_ROWS_AT_ONCE) <= shortest && !out.failed; r += TABLE_ROWS_AT_ONCE) {
      const unsigned left =
          lay_out_table_rows(layout.columns.data(), static_cast<size_t>(r), layout.places.data(), changing, block.data(), row_bytes);
      for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k)
        put_row(r + static_cast<int32_t>(k), block.data() + k * row_bytes, !(left >> k & 1));
    }
  }
  std::vector<char>& records = layout.records;
  for (; r < rows && !out.failed; ++r) {
    if (r < shortest) {
      const bool whole = vectored && lay_out_table_numbers(layout.columns.data(), static_cast<size_t>(r), layout.places.data(), changing,
                                                           records.data());
      put_row(r, records.data(), whole);
      continue;
    }
    if (static_cast<size_t>(end - at) < row_room) {
      out.put(begin, static_cast<size_t>(at - begin));
      at = begin;
    }
    at = put_table_number(at, TABLE_NUMBER_ROOM, time[static_cast<size_t>(r)]);
    for (size_t c = 0; c < count; ++c) {
      *at++ = '\t';
      if (r < row_counts[c] && !(columns.data[c] && is_na(at_column[c][r])))
        at = put_table_number(at, TABLE_NUMBER_ROOM, at_column[c][r]);
    }
    *at++ = '\n';
  }
  out.put(begin, static_cast<size_t>(at - begin));
  return !out.failed;
}

std::string make_table(const run_table_reader& run) {
  std::string text;
  table_output out{append_to_string, &text};
  if (!write_table(run, out)) return {};
  return text;
}

}  // namespace

char* write_table_number(char* at, float value) { return put_table_number(at, TABLE_NUMBER_ROOM, value); }

void append_table_number(std::string& out, float value) {
  char text[TABLE_NUMBER_ROOM];
  out.append(text, write_table_number(text, value));
}

namespace {

// The table of a run: the kept one when its file is unchanged or it is the
// same held run (*was_kept), else made anew into `last_table` and kept there
// when its file or held run is known. Null when the run cannot be read.
std::string* kept_or_made_table(const char* run_name, bool* was_kept) {
  if (const char* path = run_file_path(run_name); run_is_held(path)) {
    table_source source;
    source.read_held(path);
    *was_kept = last_table.kept && last_table.source == source;
    if (!*was_kept) {
      last_table.text = make_table(held_reader());
      last_table.source = source;
      last_table.kept = !last_table.text.empty();
    }
    return &last_table.text;
  }
  bool lent = false;
  int run = open_run_file_for_look(run_name, &lent);
  if (run < 0) return nullptr;
  loaded_run_closer closer{run, lent};
  table_source source;
  bool known = source.read(loaded_run_path(run));
  *was_kept = known && last_table.kept && last_table.source == source;
  if (!*was_kept) {
    last_table.text = make_table(file_reader(run));
    last_table.source = source;
    last_table.kept = known && !last_table.text.empty();
  }
  return &last_table.text;
}

}  // namespace

std::string run_table_text(const char* run_name) {
  bool was_kept = false;
  std::string* table = kept_or_made_table(run_name, &was_kept);
  if (!table) return {};
  if (!was_kept && last_table.kept) return *table;  // kept for the next request too
  last_table.kept = false;
  return std::move(*table);
}

std::string take_run_table_text(const char* run_name) {
  bool was_kept = false;
  std::string* table = kept_or_made_table(run_name, &was_kept);
  last_table.kept = false;
  return table ? std::move(*table) : std::string{};
}

namespace {

// A table kept for a length request goes out as it is, once, when it is of
// `source`; false when none is.
bool put_kept_table(const table_source& source, table_output& out) {
  if (!last_table.kept || !(last_table.source == source)) return false;
  last_table.kept = false;
  out.put(last_table.text.data(), last_table.text.size());
  std::string().swap(last_table.text);
  return true;
}

}  // namespace

bool write_run_table(const char* run_name, run_table_sink write, void* context) {
  if (!write) return false;
  if (const char* path = run_file_path(run_name); run_is_held(path)) {
    table_output out{write, context};
    table_source source;
    source.read_held(path);
    if (put_kept_table(source, out)) return !out.failed;
    return write_table(held_reader(), out);
  }
  // The run just written is read with the model it was written from, not
  // with the model read back from its file.
  bool lent = false;
  int run = open_run_file_for_look(run_name, &lent);
  if (run < 0) return false;
  loaded_run_closer closer{run, lent};
  table_output out{write, context};
  table_source source;
  // The file is looked at only when a table is kept.
  if (last_table.kept && source.read(loaded_run_path(run)) && put_kept_table(source, out)) return !out.failed;
  return write_table(file_reader(run), out);
}

int64_t run_table_length(const char* run_name) {
  bool was_kept = false;
  const std::string* table = kept_or_made_table(run_name, &was_kept);
  return table ? static_cast<int64_t>(table->size()) : 0;
}

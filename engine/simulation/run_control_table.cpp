// The saved series of a run file as a tab-separated table: the runner's
// output and a check of what a run saved.
#include "engine/simulation/run_control.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"

namespace {

struct column {
  std::string name;
  std::vector<float> values;
};

bool has_value_slots(uint8_t kind) {
  switch (kind) {
    case KIND_DATA:
    case KIND_LEVEL:
    case KIND_AUXILIARY:
    case KIND_GAME:
    case KIND_INITIAL:
    case KIND_CONSTANT:
    case KIND_CONSTANT_EQ:
      return true;
    default:
      return false;
  }
}

// "name[a,b]" for element `flat` of a subscripted variable.
std::string element_name(model_db model, int32_t variable, const subscript_descriptor& d, uint32_t flat) {
  std::string name = var_name(model, variable);
  if (d.dimensions == 0) return name;
  name += "[";
  for (uint16_t i = 0; i < d.dimensions; ++i) {
    uint32_t size = d.sizes[i] ? d.sizes[i] : 1;
    uint32_t stride = d.strides[i] ? d.strides[i] : 1;
    int32_t element = range_element_at(model, d.families[i], static_cast<int32_t>((flat / stride) % size));
    if (i) name += ",";
    name += element ? var_name(model, element) : "?";
  }
  return name + "]";
}

// The run's columns: every element of every variable whose slots the run
// saved, in the order of the variable list (names sorted).
std::vector<column> saved_columns(int run, model_db model, int32_t times) {
  std::vector<column> columns;
  model_parts* parts = model_parts_of(model);
  if (!parts) return columns;
  uint32_t slot_count = model_word_of(model, MDB_LEVEL_SLOTS) + model_word_of(model, MDB_OTHER_SLOTS);
  int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; list && i < count; ++i) {
    int32_t v = list[i];
    const char* name = var_name(model, v);
    if (!*name || *name == '#' || !has_value_slots(var_kind_of(model, v))) continue;
    subscript_descriptor d;
    if (!read_subscript_descriptor(model, var_record(model, v)[VR_DESCRIPTOR], &d)) continue;
    uint32_t elements = d.dimensions == 0 ? 1 : d.count;
    uint32_t first = var_record(model, v)[VR_SLOT];
    for (uint32_t e = 0; e < elements; ++e) {
      uint32_t slot = first + e;
      if (slot == 0 || slot >= slot_count) break;
      if (slot < parts->slot_kinds.size() && parts->slot_kinds[slot] == 0) continue;
      column c{element_name(model, v, d, e), std::vector<float>(static_cast<size_t>(times))};
      int32_t got = read_run_slot_series(run, static_cast<int32_t>(slot), c.values.data(), times);
      if (got <= 0) continue;
      c.values.resize(static_cast<size_t>(got));
      columns.push_back(std::move(c));
    }
  }
  return columns;
}


// The run file a table was made of, as the file system saw it then.
struct table_source {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};

  bool read(const char* file) {
    struct stat st;
    if (!file || stat(file, &st) != 0) return false;
    path = file;
    device = st.st_dev;
    inode = st.st_ino;
    size = st.st_size;
    modified = st.st_mtim;
    return true;
  }
  bool operator==(const table_source& o) const {
    return path == o.path && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

// The last table made, kept for one more request of the same unchanged run
// file: a host asks for the length first and then for the text, and the
// table is made only once for both.
struct kept_table {
  table_source source;
  std::string text;
  bool kept = false;
};
kept_table last_table;

std::string make_table(int run) {
  model_db model = loaded_run_model(run);
  int32_t times = run_saved_time_count(run);
  if (!model || times < 0) return {};
  // A run that saved no time (SAVEPER 0) is an empty table, not a failure.
  if (times == 0) return "Time\n";
  std::vector<float> time(static_cast<size_t>(times));
  int32_t rows = read_run_slot_series(run, 0, time.data(), times);
  if (rows <= 0) return {};
  std::vector<column> columns = saved_columns(run, model, times);
  std::string out = "Time";
  for (const column& c : columns) out += "\t" + c.name;
  out += "\n";
  // Rows are written into a small buffer that stays in the cache and
  // appended from there: no zeroed or regrown table on the way.
  const size_t row_room = (columns.size() + 1) * (TABLE_NUMBER_ROOM + 1);
  std::vector<char> buffer(std::max<size_t>(size_t{1} << 16, row_room));
  out.reserve(out.size() + static_cast<size_t>(rows) * (columns.size() + 1) * 8);
  char* at = buffer.data();
  for (int32_t r = 0; r < rows; ++r) {
    if (static_cast<size_t>(buffer.data() + buffer.size() - at) < row_room) {
      out.append(buffer.data(), at);
      at = buffer.data();
    }
    at = write_table_number(at, time[static_cast<size_t>(r)]);
    for (const column& c : columns) {
      *at++ = '\t';
      if (r < static_cast<int32_t>(c.values.size())) at = write_table_number(at, c.values[static_cast<size_t>(r)]);
    }
    *at++ = '\n';
  }
  out.append(buffer.data(), at);
  return out;
}

}  // namespace

char* write_table_number(char* at, float value) {
  // Whole numbers below a million print as "%d" prints them (-0 excepted);
  // most saved values of constants and counts are such.
  if (value > -1e6f && value < 1e6f && value == static_cast<float>(static_cast<int32_t>(value)) &&
      !(value == 0 && std::signbit(value)))
    return std::to_chars(at, at + TABLE_NUMBER_ROOM, static_cast<int32_t>(value)).ptr;
  // The text of "%g": six significant digits, trailing zeros dropped.
  return std::to_chars(at, at + TABLE_NUMBER_ROOM, static_cast<double>(value), std::chars_format::general, 6).ptr;
}

void append_table_number(std::string& out, float value) {
  char text[TABLE_NUMBER_ROOM];
  out.append(text, write_table_number(text, value));
}

namespace {

// The table of a run: the kept one when its file is unchanged (*was_kept),
// else made anew into `last_table` and kept there when its file is known.
// Null when the run cannot be read.
std::string* kept_or_made_table(const char* run_name, bool* was_kept) {
  int run = open_run_file(run_name);
  if (run < 0) return nullptr;
  table_source source;
  bool known = source.read(loaded_run_path(run));
  *was_kept = known && last_table.kept && last_table.source == source;
  if (!*was_kept) {
    last_table.text = make_table(run);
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

int64_t run_table_length(const char* run_name) {
  bool was_kept = false;
  const std::string* table = kept_or_made_table(run_name, &was_kept);
  return table ? static_cast<int64_t>(table->size()) : 0;
}

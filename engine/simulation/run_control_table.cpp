// The saved series of a run file as a tab-separated table: the runner's
// output and a check of what a run saved.
#include "engine/simulation/run_control.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"

namespace {

// The run's saved columns: their names as the header line's fields, each
// after a tab, and their values in one block, column after column, `times`
// each (a block per column would be a small allocation and a page touched
// per column: tens of thousands of them in a large model).
struct saved_columns_t {
  std::string names;
  std::vector<float> values;
  std::vector<int32_t> rows;  // per column: the values read
  size_t count() const { return rows.size(); }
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

// "name[a,b]" for element `flat` of a subscripted variable, appended.
void append_element_name(std::string& out, model_db model, int32_t variable, const subscript_descriptor& d,
                         uint32_t flat) {
  out += var_name(model, variable);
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

// Calls `visit(variable, descriptor, element, slot)` for every element of
// every variable whose slots the run saved, in the order of the variable list
// (names sorted).
template <typename Visit>
void for_each_saved_element(model_db model, Visit visit) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return;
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
      visit(v, d, e, slot);
    }
  }
}

constexpr size_t MOST_RESERVED_VALUES = size_t{64} << 20;  // 256 MB

// The run's columns, those of the saved elements whose series the run file
// gives.
saved_columns_t saved_columns(int run, model_db model, int32_t times) {
  saved_columns_t columns;
  // Room for a series of every slot, unless that is huge: what is never
  // filled is never touched, and the block is not regrown on the way.
  const size_t slots = size_t{model_word_of(model, MDB_LEVEL_SLOTS)} + model_word_of(model, MDB_OTHER_SLOTS);
  const size_t room = slots * static_cast<size_t>(times);
  if (room <= MOST_RESERVED_VALUES) columns.values.reserve(room);
  for_each_saved_element(model, [&](int32_t v, const subscript_descriptor& d, uint32_t e, uint32_t slot) {
    const size_t at = columns.values.size();
    columns.values.resize(at + static_cast<size_t>(times));
    int32_t got = read_run_slot_series(run, static_cast<int32_t>(slot), columns.values.data() + at, times);
    if (got <= 0) {
      columns.values.resize(at);
      return;
    }
    columns.names += '\t';
    append_element_name(columns.names, model, v, d, e);
    columns.rows.push_back(got);
  });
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

// Writes the table of an open run; false when the run cannot be read (then
// nothing was written) or a piece could not be written.
bool write_table(int run, table_output& out) {
  model_db model = loaded_run_model(run);
  int32_t times = run_saved_time_count(run);
  if (!model || times < 0) return false;
  // A run that saved no time (SAVEPER 0) is an empty table, not a failure.
  if (times == 0) {
    out.put("Time\n", 5);
    return !out.failed;
  }
  std::vector<float> time(static_cast<size_t>(times));
  int32_t rows = read_run_slot_series(run, 0, time.data(), times);
  if (rows <= 0) return false;
  const saved_columns_t columns = saved_columns(run, model, times);
  // The text goes out through one small buffer that stays in the cache: no
  // table-sized block is touched, zeroed or regrown on the way.
  const size_t row_room = (columns.count() + 1) * (TABLE_NUMBER_ROOM + 1);
  std::vector<char> buffer(std::max<size_t>(size_t{1} << 16, row_room));
  char* const begin = buffer.data();
  char* const end = begin + buffer.size();
  char* at = begin;
  auto put_text = [&](const char* text, size_t length) {
    if (static_cast<size_t>(end - at) < length) {
      out.put(begin, static_cast<size_t>(at - begin));
      at = begin;
      if (length > buffer.size()) return out.put(text, length);
    }
    at = std::copy(text, text + length, at);
  };
  put_text("Time", 4);
  put_text(columns.names.data(), columns.names.size());
  put_text("\n", 1);
  const float* values = columns.values.data();
  for (int32_t r = 0; r < rows && !out.failed; ++r) {
    if (static_cast<size_t>(end - at) < row_room) {
      out.put(begin, static_cast<size_t>(at - begin));
      at = begin;
    }
    at = write_table_number(at, time[static_cast<size_t>(r)]);
    for (size_t c = 0; c < columns.count(); ++c) {
      *at++ = '\t';
      if (r < columns.rows[c]) at = write_table_number(at, values[c * static_cast<size_t>(times) + static_cast<size_t>(r)]);
    }
    *at++ = '\n';
  }
  out.put(begin, static_cast<size_t>(at - begin));
  return !out.failed;
}

std::string make_table(int run) {
  std::string text;
  table_output out{append_to_string, &text};
  if (!write_table(run, out)) return {};
  return text;
}

}  // namespace

namespace {

// Exact powers of ten in double: 10^0 .. 10^22.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The six significant digits of |value| as "%g" rounds them (`digits` in
// 100000..999999, `exponent` the power of ten of the first digit), for the
// values one multiplication or division by an exact power of ten scales
// close enough to tell the rounding; false for the others (too small or
// large, or too near a half way between two sixth digits).
bool six_digits(float value, int32_t* digits, int* exponent) {
  int binary = static_cast<int>((std::bit_cast<uint32_t>(value) >> 23) & 0xFF) - 127;
  if (binary < -60 || binary > 90) return false;  // past the exact powers below
  double a = std::fabs(static_cast<double>(value));
  // 10^x <= a < 10^(x + 2): at most one step up.
  int x = binary >= 0 ? binary * 1233 >> 12 : -((-binary * 1233 + 4095) >> 12);
  double y = 0;
  for (int pass = 0; pass < 2; ++pass) {
    int scale = 5 - x;
    if (scale > 22 || scale < -22) return false;
    y = scale >= 0 ? a * exact_powers_of_ten[scale] : a / exact_powers_of_ten[-scale];
    if (y < 1e6) break;
    ++x;
  }
  if (!(y >= 1e5 && y < 1e6)) return false;
  // y carries a relative error of at most 2^-53 (below 1e-10 here): a
  // fraction that far from a half rounds as the exact value does.
  int32_t whole = static_cast<int32_t>(y);
  double fraction = y - whole;
  if (fraction > 0.5 - 1e-9 && fraction < 0.5 + 1e-9) return false;
  whole += fraction > 0.5;
  if (whole == 1000000) {
    whole = 100000;  // 999999.5 and up: one place up
    ++x;
  }
  *digits = whole;
  *exponent = x;
  return true;
}

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%g" of a value `six_digits` took: fixed between 1e-4 and 1e6, else
// d.ddddde+XX, trailing zeros dropped. Whole pieces are copied and the
// length counted after, so that the room past the text may be scribbled on.
char* write_six_digits(char* at, bool negative, int32_t n, int x) {
  char d[16] = {};
  memcpy(d, digit_pairs + 2 * (n / 10000), 2);
  memcpy(d + 2, digit_pairs + 2 * (n / 100 % 100), 2);
  memcpy(d + 4, digit_pairs + 2 * (n % 100), 2);
  int last = 5;
  while (d[last] == '0') --last;
  *at = '-';
  at += negative;
  if (x >= 0 && x < 6) {
    memcpy(at, d, 8);
    memcpy(at + x + 1, ".", 1);
    memcpy(at + x + 2, d + x + 1, 8);
    return at + (last > x ? last + 2 : x + 1);
  }
  if (x < 0 && x >= -4) {
    memcpy(at, "0.000", 5);
    memcpy(at + 1 - x, d, 8);
    return at + 1 - x + last + 1;
  }
  at[0] = d[0];
  at[1] = '.';
  memcpy(at + 2, d + 1, 8);
  at += last > 0 ? last + 2 : 1;
  int e = x < 0 ? -x : x;  // |x| <= 27 here
  at[0] = 'e';
  at[1] = x < 0 ? '-' : '+';
  memcpy(at + 2, digit_pairs + 2 * e, 2);
  return at + 4;
}

}  // namespace

char* write_table_number(char* at, float value) {
  // Whole numbers below a million print as "%d" prints them (-0 excepted);
  // most saved values of constants and counts are such.
  if (value > -1e6f && value < 1e6f && value == static_cast<float>(static_cast<int32_t>(value)) &&
      !(value == 0 && std::signbit(value)))
    return std::to_chars(at, at + TABLE_NUMBER_ROOM, static_cast<int32_t>(value)).ptr;
  int32_t n = 0;
  int x = 0;
  if (six_digits(value, &n, &x)) return write_six_digits(at, value < 0, n, x);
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

bool write_run_table(const char* run_name, run_table_sink write, void* context) {
  int run = open_run_file(run_name);
  if (run < 0 || !write) return false;
  table_output out{write, context};
  table_source source;
  // A table kept for a length request goes out as it is, once.
  if (last_table.kept && source.read(loaded_run_path(run)) && last_table.source == source) {
    last_table.kept = false;
    out.put(last_table.text.data(), last_table.text.size());
    std::string().swap(last_table.text);
    return !out.failed;
  }
  return write_table(run, out);
}

int64_t run_table_length(const char* run_name) {
  bool was_kept = false;
  const std::string* table = kept_or_made_table(run_name, &was_kept);
  return table ? static_cast<int64_t>(table->size()) : 0;
}

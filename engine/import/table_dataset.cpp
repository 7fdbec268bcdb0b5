// Data variables from a cell table: the area, the skipped lines, the times
// of each position, then one variable per line of the area.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/import/dataset.h"
#include "engine/import/table_convert.h"

namespace {

// Walks a table either by rows or by columns and turns each named line of the area into a data
// variable. A "line" is the row or column of one variable and a "position" is a place along it, so
// the same code serves both orientations. The area is fixed first, then the time of each position,
// and then the lines are read in order, pairing their cells with those times. The order matters:
// with times found by label, a line that names a time base replaces the times for the lines after
// it. Problems are reported through messages, not returned.
constexpr int MSG_NO_LABEL_CELL = 130;
constexpr int MSG_LABEL_NOT_FOUND = 131;
constexpr int MSG_TIME_NOT_NUMBER = 132;
constexpr int MSG_BAD_TIME_BASE_TEXT = 133;
constexpr int MSG_BAD_NAME = 135;
constexpr int MSG_TIME_BASE_IN_COLUMN = 136;
constexpr int MSG_VALUE_NOT_NUMBER = 137;
constexpr int MSG_BAD_NAME_IN_COLUMN = 138;
constexpr int MSG_TIME_BASE_IN_ROW = 139;
constexpr int MSG_ROW_WITHOUT_NAME = 140;
constexpr size_t SHOWN_NAME = 60;

// The skipped indices of a list text ("1,3-5", 1-based) at or after `first`.
std::set<int32_t> skipped_indices(const std::string& list, int32_t first) {
  std::set<int32_t> out;
  const char* p = list.c_str();
  while (*p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    char* end = nullptr;
    long a = std::strtol(p, &end, 10);
    p = end;
    long b = a;
    // For "1,3-5" the first number stands alone and gives index 0, and the range gives 2, 3 and 4.
    // A "-" without a digit right after it is passed over like any other separator.
    if (*p == '-' && std::isdigit(static_cast<unsigned char>(p[1]))) {
      b = std::strtol(p + 1, &end, 10);
      p = end;
    }
    auto keep = [&](long n) {
      // The upper bound keeps the number within int32_t before the cast.
      if (n >= 1 && n - 1 >= first && n < 0x7FFFFFFF) out.insert(static_cast<int32_t>(n - 1));
    };
    if (b > a) {
      // The cap on the count keeps a range with a huge end from filling the set without limit.
      for (long n = a; n <= b && n - a < 10000000; ++n) keep(n);
    } else {
      keep(a);
      keep(b);
    }
  }
  return out;
}

bool is_quote(unsigned char c) { return c == '"' || c == '\''; }

// A name without its surrounding quotes (double, single, or the typographic
// ones: 145 to 148 of the 8-bit range, U+2018 to U+201D once in UTF-8).
std::string strip_name_quotes(std::string s) {
  // Either plain quote may pair with the other, and only one layer is taken off.
  if (s.size() >= 2 && is_quote(static_cast<unsigned char>(s.front())) && is_quote(static_cast<unsigned char>(s.back())))
    return s.substr(1, s.size() - 2);
  auto typographic = [](const std::string& t, size_t at) {
    return t.compare(at, 2, "\xE2\x80") == 0 && at + 2 < t.size() && static_cast<unsigned char>(t[at + 2]) >= 0x98 &&
           static_cast<unsigned char>(t[at + 2]) <= 0x9D;
  };
  // Each typographic quote takes three bytes in UTF-8, hence the minimum of 6 and the cut of 3 at
  // both ends.
  if (s.size() >= 6 && typographic(s, 0) && typographic(s, s.size() - 3)) return s.substr(3, s.size() - 6);
  if (s.size() >= 2) {
    auto f = static_cast<unsigned char>(s.front()), b = static_cast<unsigned char>(s.back());
    // These values are continuation bytes in UTF-8 and cannot start a character, so valid UTF-8
    // text does not match here.
    if (f >= 145 && f <= 148 && b >= 145 && b <= 148) return s.substr(1, s.size() - 2);
  }
  return s;
}

bool is_blank_text(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return false;
  return true;
}

// A number read as "%f"; false for text or NA.
bool cell_number(const char* text, float* out) {
  if (!text) return false;
  float v = 0;
  if (std::sscanf(text, "%f", &v) != 1 || is_na(v)) return false;
  *out = v;
  return true;
}

class table_reader {
 public:
  table_reader(dataset_model* d, const cell_table& t, const table_settings& s, const std::vector<std::string>& names)
      : d_(d), t_(t), s_(s), names_(names), rows_(s.orientation == 0) {}

  void run() {
    area();
    std::string label = s_.time_label;
    int32_t base = enter_time_base(d_, label.c_str());
    // When the label cannot be entered as a time base, the dataset keeps the one it had.
    if (base) d_->current_time_base = base;
    // Without a time line there is nothing to pair values with, so no line is read.
    if (!read_times()) return;
    // The time line of mode 1 holds the times, not a variable.
    for (int32_t line = first_line_; line <= last_line_; ++line)
      if (!skipped_lines_.count(line) && !(s_.time_mode == 1 && line == s_.time_line)) read_line(line);
  }

 private:
  // The cell of a line at a position; null when the table has none there.
  const char* cell(int32_t line, int32_t position) const {
    // This is the one place where line and position become row and column for reading. Rows may
    // differ in length, so a short row gives null instead of a read past its end.
    int32_t row = rows_ ? line : position, column = rows_ ? position : line;
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= t_.rows.size()) return nullptr;
    const auto& r = t_.rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)].working : nullptr;
  }
  int row_of(int32_t line, int32_t position) const { return (rows_ ? line : position) + 1; }
  int column_of(int32_t line, int32_t position) const { return (rows_ ? position : line) + 1; }

  void area() {
    // An empty table gets -1 as its last row or column, so the loops over lines or positions do
    // not run.
    int32_t last_row = t_.rows.empty() ? -1 : static_cast<int32_t>(t_.rows.size()) - 1;
    int32_t last_column = t_.column_count - 1;
    int32_t r0 = 0, c0 = 0, r1 = last_row, c1 = last_column;
    if (s_.explicit_area) {
      r0 = s_.first_row;
      c0 = s_.first_column;
      // The end of an explicit area is cut to the table. The start is not; if it lies past the
      // end, the range is simply empty.
      r1 = std::min(s_.last_row, last_row);
      c1 = std::min(s_.last_column, last_column);
    }
    std::set<int32_t> rows = skipped_indices(s_.skipped_rows, r0);
    std::set<int32_t> columns = skipped_indices(s_.skipped_columns, c0);
    // From here on only lines and positions are used. With variables in rows the lines are rows
    // and the positions columns; otherwise it is the reverse, for the skipped sets too.
    first_line_ = rows_ ? r0 : c0;
    last_line_ = rows_ ? r1 : c1;
    first_position_ = rows_ ? c0 : r0;
    last_position_ = rows_ ? c1 : r1;
    skipped_lines_ = rows_ ? rows : columns;
    skipped_positions_ = rows_ ? columns : rows;
  }

  bool is_name_or_subscript_position(int32_t p) const {
    if (p == s_.name_line) return true;
    for (int32_t line : s_.subscript_lines)
      if (line >= 0 && line == p) return true;
    return false;
  }
  // The name and subscript positions hold labels, so they carry neither a time nor a value.
  bool eligible(int32_t p) const { return !skipped_positions_.count(p) && !is_name_or_subscript_position(p); }

  // The times of every position: from start and step, or from the time line.
  bool read_times() {
    // Both vectors are indexed by the position in the table, not by its offset in the area, so
    // they also cover the unused entries before the first position.
    auto n = static_cast<size_t>(std::max(0, last_position_ + 1));
    times_.assign(n, 0.0f);
    present_.assign(n, 0);
    if (s_.time_mode == 2) {
      int32_t k = 0;
      for (int32_t p = first_position_; p <= last_position_; ++p) {
        if (!eligible(p)) continue;
        // Only eligible positions use up a step. With start 10, step 5, names at position 0 and
        // position 2 skipped, positions 1, 3 and 4 get 10, 15 and 20.
        times_[static_cast<size_t>(p)] = s_.time_start + s_.time_step * static_cast<float>(k++);
        present_[static_cast<size_t>(p)] = 1;
      }
      return true;
    }
    int32_t time_line = s_.time_line;
    if (s_.time_mode == 0) {
      time_line = -1;
      bool any_cell = false;
      // The first line whose name equals the label wins. Quotes are taken off for this comparison
      // whatever the settings' flags say.
      for (int32_t line = first_line_; line <= last_line_ && time_line < 0; ++line) {
        if (skipped_lines_.count(line)) continue;
        const char* name = cell(line, s_.name_line);
        if (!name) continue;
        any_cell = true;
        if (name_compare(strip_name_quotes(name).c_str(), s_.time_label.c_str()) == 0) time_line = line;
      }
      if (time_line < 0) {
        report_numbered(LEVEL_ERROR, !any_cell && !rows_ ? MSG_NO_LABEL_CELL : MSG_LABEL_NOT_FOUND);
        return false;
      }
    }
    // In mode 1 the line number comes straight from the settings. If it lies outside the table,
    // its cells are null and no position gets a time.
    take_times(time_line, true);
    return true;
  }

  void take_times(int32_t line, bool enter) {
    // Only the marks are cleared; an old number may stay in times_, so times_ must not be read
    // without checking present_.
    std::fill(present_.begin(), present_.end(), 0);
    for (int32_t p = first_position_; p <= last_position_; ++p) {
      if (!eligible(p)) continue;
      const char* text = cell(line, p);
      float t = 0;
      // A blank cell leaves its position without a time, and the values there are then dropped
      // without a message for the lines that use these times.
      if (cell_number(text, &t)) {
        times_[static_cast<size_t>(p)] = t;
        present_[static_cast<size_t>(p)] = 1;
        if (enter) time_axis_insert(d_, t, 1);
      } else if (!is_blank_text(text)) {
        report_numbered(LEVEL_ERROR, MSG_TIME_NOT_NUMBER, text, row_of(line, p), column_of(line, p));
      }
    }
  }

  // The name as a reference: names that are not plain go in quotes.
  std::string quoted_if_needed(const std::string& name) const {
    const uint8_t* classes = lang_class_table();
    // Bytes from 0x80 up belong to UTF-8 characters and count as name characters, so accented
    // names need no quotes.
    auto cls = [&](unsigned char c) { return c >= 0x80 ? uint8_t(CC_NAME_START | CC_NAME_CHAR) : classes[c]; };
    bool plain = !name.empty() && (cls(static_cast<unsigned char>(name[0])) & CC_NAME_START);
    // The check stops at "[", so that subscripts do not by themselves force the name into quotes.
    for (size_t i = 1; plain && i < name.size() && name[i] != '['; ++i)
      if (!(cls(static_cast<unsigned char>(name[i])) & CC_NAME_CHAR)) plain = false;
    if (plain || name.empty() || name[0] == '"') return name;
    std::string q = "\"";
    for (char c : name) {
      if (c == '"') q += '\\';
      q += c;
    }
    return q + '"';
  }

  void read_line(int32_t line) {
    std::string name;
    if (s_.flags & TABLE_NAMES_FROM_FILE) {
      // The names list is indexed by the line's number in the table, not in the area. A line past
      // its end stays nameless and is skipped below.
      if (static_cast<size_t>(line) < names_.size()) name = names_[static_cast<size_t>(line)];
    } else if (const char* text = cell(line, s_.name_line)) {
      name = text;
    }
    if (s_.flags & TABLE_STRIP_QUOTES) name = strip_name_quotes(name);
    if (is_blank_text(name.c_str())) {
      if (rows_) report_numbered(LEVEL_WARNING, MSG_ROW_WITHOUT_NAME, line + 1);
      return;
    }
    std::vector<std::string> elements;
    for (int32_t sub : s_.subscript_lines) {
      // The first unused entry ends the list, so subscript lines must be filled from the front
      // without gaps. A missing cell ends it as well.
      if (sub < 0) break;
      const char* text = cell(line, sub);
      if (!text) break;
      elements.push_back(s_.flags & TABLE_STRIP_QUOTES ? strip_name_quotes(text) : std::string(text));
    }

    // The reference, optionally followed by its time base in angle brackets.
    std::string work = quoted_if_needed(name);
    var_reference ref{};
    if (!parse_variable_reference(work.data(), &ref, true, false) || ref.incomplete || !*ref.name) {
      report_bad_name(name, line);
      return;
    }
    std::string tail_text = ref.end ? ref.end : "";
    const char* tail = tail_text.c_str();
    while (*tail == ' ' || *tail == '\t') ++tail;
    // Without angle brackets the line uses the current time base, which an earlier line may have
    // changed.
    int32_t base = d_->current_time_base;
    if (*tail == '<') {
      std::string after = tail_text.substr(static_cast<size_t>(tail - tail_text.c_str()) + 1);
      size_t close = after.find('>');
      // For a tail of "<Quarter>", `after` is "Quarter>" and `close` is 7, so `inner` is
      // "Quarter". Without a ">" substr takes the whole rest, which gives the message something to
      // show.
      std::string inner = after.substr(0, close);
      if (close == std::string::npos || inner.find('[') != std::string::npos || inner.empty()) {
        if (inner.size() > SHOWN_NAME) inner.resize(SHOWN_NAME);
        report_numbered(LEVEL_ERROR, MSG_BAD_TIME_BASE_TEXT, inner.c_str());
        return;
      }
      base = enter_time_base(d_, inner.c_str());
      if (!base) {
        report_numbered(LEVEL_ERROR, MSG_BAD_TIME_BASE_TEXT, inner.c_str());
        return;
      }
    } else if (*tail) {
      report_bad_name(name, line);
      return;
    }
    // Subscripts written in the name itself replace those collected from the subscript lines; the
    // two are not combined.
    if (ref.subscript_count > 0) {
      elements.clear();
      for (int32_t i = 0; i < ref.subscript_count; ++i) elements.emplace_back(ref.subscripts[i]);
    }
    int32_t symbols[DATASET_MAX_ELEMENTS] = {};
    // Elements beyond DATASET_MAX_ELEMENTS are dropped, which keeps the writes inside `symbols`.
    int32_t count = std::min<int32_t>(static_cast<int32_t>(elements.size()), DATASET_MAX_ELEMENTS);
    for (int32_t i = 0; i < count; ++i) symbols[i] = enter_element_name(d_, elements[static_cast<size_t>(i)].c_str());

    int32_t variable = enter_element_name(d_, ref.name);
    if (!variable) return;
    if (var_kind_of(d_->model, variable) == KIND_TIME_BASE) {
      // This return skips the restore at the end, so the new base and its times hold for the lines
      // that follow. Times given by mode 1 or 2 are fixed, so there a time base line is an error.
      if (s_.time_mode == 0) {
        d_->current_time_base = variable;
        take_times(line, false);
      } else {
        report_numbered(LEVEL_ERROR, rows_ ? MSG_TIME_BASE_IN_ROW : MSG_TIME_BASE_IN_COLUMN, ref.name, line + 1);
      }
      return;
    }
    int32_t previous = d_->current_time_base;
    // The line's own base is made current only while its variable and times are entered, and is
    // put back afterwards even when no record was made. A base in angle brackets therefore affects
    // one line only.
    d_->current_time_base = base;
    dataset_element_record* record = add_data_variable(d_, variable, symbols, count);
    if (record) {
      // A line's values are known in number before they are read: room for
      // them at once, not twice what a doubling vector would take.
      if (record->values.empty() && last_position_ >= first_position_)
        record->values.reserve(static_cast<size_t>(last_position_ - first_position_ + 1));
      for (int32_t p = first_position_; p <= last_position_; ++p) {
        if (!eligible(p) || !present_[static_cast<size_t>(p)]) continue;
        const char* text = cell(line, p);
        float v = 0;
        if (cell_number(text, &v)) {
          record->values.push_back({v, time_axis_insert(d_, times_[static_cast<size_t>(p)], 0)});
        } else if (!is_blank_text(text)) {
          // The orientation decides how serious a stray text is. In rows it is a warning and the
          // value is left out; in columns it is an error, which makes convert_table_file drop the
          // dataset.
          report_numbered(rows_ ? LEVEL_WARNING : LEVEL_ERROR, MSG_VALUE_NOT_NUMBER, text, row_of(line, p),
                          column_of(line, p));
        } else if (!is_na(s_.fill_value)) {
          record->values.push_back({s_.fill_value, time_axis_insert(d_, times_[static_cast<size_t>(p)], 0)});
        }
      }
    }
    d_->current_time_base = previous;
  }

  void report_bad_name(std::string name, int32_t line) {
    if (!rows_) {
      report_numbered(LEVEL_WARNING, MSG_BAD_NAME_IN_COLUMN, line + 1);
      return;
    }
    // A name longer than 60 bytes is cut to its first 56 and "...", 59 in all.
    if (name.size() > SHOWN_NAME) name = name.substr(0, SHOWN_NAME - 4) + "...";
    report_numbered(LEVEL_ERROR, MSG_BAD_NAME, name.c_str());
  }

  dataset_model* d_;
  // The table, settings and names are held by reference, so they must outlive the reader.
  const cell_table& t_;
  const table_settings& s_;
  const std::vector<std::string>& names_;
  bool rows_;
  // Both ends are inclusive, and the defaults describe empty ranges.
  int32_t first_line_ = 0, last_line_ = -1, first_position_ = 0, last_position_ = -1;
  std::set<int32_t> skipped_lines_, skipped_positions_;
  std::vector<float> times_;
  std::vector<uint8_t> present_;
};

}  // namespace

void table_to_dataset(dataset_model* d, const cell_table& table, const table_settings& settings,
                      const std::vector<std::string>& names) {
  // The reader lives for this one call. Nothing is returned, so a caller learns of errors from
  // message_level_counts.
  table_reader(d, table, settings, names).run();
}

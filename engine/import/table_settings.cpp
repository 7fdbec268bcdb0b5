// The conversion settings of a table: defaults, the settings file, the
// names file and the replacement files.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/import/table_convert.h"

namespace {

// Builds, reads and writes the settings that guide a table's conversion, and applies the names and
// replacement files that go with them. The settings file is positional: 25 fixed lines, then one
// replacement entry per line, so the reader and the writer must keep the same order. Names-file
// lines and replacement entries share one key syntax, which key_number parses from text already
// trimmed and upper-cased. Replacements change a cell's working text and leave its source text
// alone.
constexpr int MSG_NO_NAMES_FILE = 182;
constexpr int MSG_BAD_NAMES_KEY = 183;
constexpr int MSG_NAMES_LINE_NO_EQUALS = 184;
constexpr int MSG_NO_REPLACEMENT_FILE = 185;
constexpr int MSG_BAD_REPLACEMENT_LINE = 186;

std::string without_line_end(const char* line) {
  std::string s = line;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Every line of a text file; false when it cannot be opened.
bool read_lines(const char* file, std::vector<std::string>* lines) {
  FILE* f = file && *file ? text_file_open(file, "r") : nullptr;
  if (!f) return false;
  char buffer[4096];
  std::string line;
  while (std::fgets(buffer, sizeof buffer, f)) {
    line += buffer;
    // fgets hands over at most 4095 characters here, so a line of 5000 arrives in two pieces that
    // are joined before it is stored.
    if (line.back() != '\n' && !std::feof(f)) continue;  // a long line goes on
    lines->push_back(without_line_end(line.c_str()));
    line.clear();
  }
  // Text is still pending when the last piece filled the buffer without a newline, because end of
  // file was not yet known at that point.
  if (!line.empty()) lines->push_back(without_line_end(line.c_str()));
  text_file_close(f);
  return true;
}

std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, which a plain char above 127 can be,
  // hence the unsigned cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// "%d," reading: the field keeps its value when the line does not parse.
void read_int(const std::string& line, int32_t* field) {
  int v = 0;
  // The count is 1 once the number is read, whether or not a comma follows, so "5" and "5," both
  // give 5.
  if (std::sscanf(line.c_str(), "%d,", &v) == 1) *field = v;
}
void read_byte(const std::string& line, uint8_t* field) {
  int v = 0;
  if (std::sscanf(line.c_str(), "%d,", &v) == 1) *field = static_cast<uint8_t>(v);
}
// "%g," reading: an empty line is NA.
void read_number(const std::string& line, float* field) {
  if (trimmed(line).empty()) {
    *field = na_value();
    return;
  }
  float v = 0;
  if (std::sscanf(line.c_str(), "%g,", &v) == 1) *field = v;
}

std::string number_line(float v) {
  // NA becomes an empty line, which read_number turns back into NA.
  if (is_na(v)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

// The key of a names-file or replacement line: ROW or COL (or neither),
// then "#" (required when `hash_required`), then a number; 0 when none.
int32_t key_number(const std::string& key_upper, bool hash_required, char* which) {
  const char* p = key_upper.c_str();
  *which = 0;
  if (std::strncmp(p, "ROW", 3) == 0 || std::strncmp(p, "COL", 3) == 0) {
    *which = p[0];
    p += 3;
  } else if (hash_required) {
    return 0;
  }
  if (*p == '#') {
    ++p;
  } else if (hash_required) {
    return 0;
  }
  // Signs and spaces are refused here because strtol would accept them.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  long n = std::strtol(p, nullptr, 10);
  // Text after the digits is ignored. On overflow strtol returns the largest long, which the upper
  // bound turns into 0 even where long has 32 bits.
  return n >= 1 && n < 0x7FFFFFFF ? static_cast<int32_t>(n) : 0;
}

}  // namespace

table_settings default_table_settings(const cell_table& table) {
  table_settings s;
  s.time_label = NAME_TIME;
  s.fill_value = na_value();
  // Last row and column are zero-based and inclusive: 4 rows give 3. An empty table gives 0 as
  // well.
  s.last_row = table.rows.empty() ? 0 : static_cast<int32_t>(table.rows.size()) - 1;
  s.last_column = table.column_count > 0 ? table.column_count - 1 : 0;
  return s;
}

int read_table_settings(const char* file, table_settings* s) {
  std::vector<std::string> lines;
  if (!read_lines(file, &lines)) return 0;
  // A short file is padded with empty lines so that the fixed indexes below exist. For a missing
  // line the integer fields keep their value, but the three read_number fields become NA.
  lines.resize(std::max<size_t>(lines.size(), 25));
  s->time_label = lines[0];
  s->skipped_rows = lines[1];
  s->skipped_columns = lines[2];
  s->names_file = lines[3];
  read_number(lines[4], &s->time_start);
  read_number(lines[5], &s->time_step);
  read_number(lines[6], &s->fill_value);
  read_int(lines[7], &s->first_row);
  read_int(lines[8], &s->first_column);
  read_int(lines[9], &s->last_row);
  read_int(lines[10], &s->last_column);
  read_int(lines[11], &s->time_line);
  read_int(lines[12], &s->name_line);
  for (int i = 0; i < TABLE_SUBSCRIPT_LINES; ++i) read_int(lines[13 + i], &s->subscript_lines[i]);
  read_byte(lines[21], &s->explicit_area);
  read_byte(lines[22], &s->time_mode);
  read_byte(lines[23], &s->orientation);
  read_byte(lines[24], &s->flags);
  s->replacements.clear();
  // Entries end at the first empty line; whatever follows it is not read.
  for (size_t i = 25; i < lines.size() && !lines[i].empty(); ++i) s->replacements.push_back(lines[i]);
  return 1;
}

int write_table_settings(const char* file, const table_settings& s) {
  FILE* f = text_file_open(file, "w");
  if (!f) return 0;
  std::vector<std::string> lines = {s.time_label, s.skipped_rows, s.skipped_columns, s.names_file,
                                    number_line(s.time_start), number_line(s.time_step), number_line(s.fill_value)};
  for (int32_t v : {s.first_row, s.first_column, s.last_row, s.last_column, s.time_line, s.name_line})
    lines.push_back(std::to_string(v));
  for (int32_t v : s.subscript_lines) lines.push_back(std::to_string(v));
  // This order completes the 25 fixed lines: 7 texts and numbers, 6 positions, 8 subscript lines
  // and these 4.
  for (int v : {int{s.explicit_area}, int{s.time_mode}, int{s.orientation}, int{s.flags}})
    lines.push_back(std::to_string(v));
  for (const std::string& r : s.replacements) lines.push_back(r);
  for (const std::string& line : lines) std::fprintf(f, "%s\n", line.c_str());
  // A failed close counts as a failed write, since buffered text may reach the file only then.
  return text_file_close(f) == 0 ? 1 : 0;
}

// Goes on after a bad line, so every bad line is reported and the good ones are still stored; the
// result is 0 if there was any. Names already in the list stay unless a line sets their number.
int read_variable_names_file(const char* file, std::vector<std::string>* names) {
  std::vector<std::string> lines;
  if (!read_lines(file, &lines)) {
    report_numbered(LEVEL_ERROR, MSG_NO_NAMES_FILE);
    return 0;
  }
  int valid = 1;
  for (const std::string& line : lines) {
    if (trimmed(line).empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      report_numbered(LEVEL_ERROR, MSG_NAMES_LINE_NO_EQUALS, line.c_str(), file);
      valid = 0;
      continue;
    }
    std::string key = upper(trimmed(line.substr(0, eq)));
    char which = 0;
    // The ROW or COL prefix is not used afterwards: "ROW#2", "col2" and "2" all set names[1], and
    // the last one read stands.
    int32_t n = key_number(key, false, &which);
    if (n == 0) {
      // A line with nothing before the "=" is skipped without a message.
      if (!key.empty()) {
        report_numbered(LEVEL_ERROR, MSG_BAD_NAMES_KEY, key.c_str(), file);
        valid = 0;
      }
      continue;
    }
    if (names->size() < static_cast<size_t>(n)) names->resize(static_cast<size_t>(n));
    (*names)[static_cast<size_t>(n - 1)] = trimmed(line.substr(eq + 1));
  }
  return valid;
}

int apply_replacement_file(cell_table* table, const char* entry, int check_only) {
  std::string text = entry ? entry : "";
  size_t eq = text.find('=');
  if (eq == std::string::npos) return 0;
  std::string key = upper(trimmed(text.substr(0, eq)));
  char which = 0;
  int32_t n = key_number(key, true, &which);
  if (n == 0 || which == 0) return 0;
  // Only the key has been checked by now; the replacement file is neither opened nor required to
  // exist.
  if (check_only) return 1;

  std::string file = trimmed(text.substr(eq + 1));
  std::vector<std::string> lines;
  if (!read_lines(file.c_str(), &lines)) {
    report_numbered(LEVEL_ERROR, MSG_NO_REPLACEMENT_FILE, file.c_str());
    return 0;
  }
  // A file with a bad line changes nothing.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& line : lines) {
    if (trimmed(line).empty()) continue;
    size_t at = line.find('=');
    if (at == std::string::npos) {
      report_numbered(LEVEL_ERROR, MSG_BAD_REPLACEMENT_LINE, line.c_str(), file.c_str());
      return 0;
    }
    // Both sides keep their spaces, unlike the key and file name of the entry. The split is at the
    // first "=", so the replacement text may contain more of them.
    pairs.emplace_back(line.substr(0, at), line.substr(at + 1));
  }
  // Each replacement text is kept once, however many cells take it.
  std::vector<const char*> kept(pairs.size(), nullptr);
  auto replace = [&](cell_pair& cell) {
    if (!cell.source) return;
    for (size_t i = 0; i < pairs.size(); ++i) {
      // Comparing with the source text keeps replacements from chaining: with A=B and B=C, a cell
      // read as A becomes B. The first matching pair wins.
      if (name_compare(cell.source, pairs[i].first.c_str()) != 0) continue;
      if (!kept[i]) kept[i] = cell_table_keep_text(table, pairs[i].second);
      cell.working = kept[i];
      return;
    }
  };
  auto index = static_cast<size_t>(n - 1);
  if (which == 'R') {
    // A row or column number past the table's end changes nothing and still counts as success;
    // short rows are passed over in the same way.
    if (index < table->rows.size())
      for (cell_pair& cell : table->rows[index]) replace(cell);
  } else {
    for (auto& row : table->rows)
      if (index < row.size()) replace(row[index]);
  }
  return 1;
}

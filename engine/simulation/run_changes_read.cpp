// Reading change files into the working copies of the coming run: constants
// over elements and ranges, lookups as pairs or as flat lists, texts, and the
// data-check lines. An error is reported with its place in the line; the
// reading goes on with the next line and the file counts as failed.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/input_position.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_changes_markers.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/simulation/sql_link.h"

namespace {

enum {
  MSG_CANNOT_OPEN = 1182,
  MSG_DATA_LINK = 1183,
  MSG_DATA_LINK_CHANGES = 2583,
  MSG_DATA_LINK_GAME = 2584,
  MSG_READING = 1184,
  MSG_VALUES_PAST_END = 1185,
  MSG_BAD_ELEMENT_VALUE = 1186,
  MSG_BAD_VALUE = 1187,
  MSG_LOOKUP_PAREN = 1188,
  MSG_POINT_PAREN = 1189,
  MSG_NUMBER_MISSING = 1190,
  MSG_COMMA_OR_CLOSE = 1191,
  MSG_BAD_LIST = 1192,
  MSG_TOO_FEW_POINTS = 1194,
  MSG_ODD_COUNT = 1195,
  MSG_NO_POINTS = 1196,
  MSG_TEXT_OPERATOR = 1197,
  MSG_TEXT_MISSING = 1198,
  MSG_UNKNOWN_NAME = 1199,
  MSG_AFTER_VALUE = 1200,
  MSG_NOT_CHANGEABLE = 1201,
  MSG_NOT_A_NAME = 1202,
  MSG_SQL_FILE = 849,
  MSG_FAILED_FILES = 1181,
};

const char* const CHECK_WORDS[] = {"NODATA", "BEFORE", "AFTER", "ABOVE", "BELOW", "LABOVE", "LBELOW"};

struct change_reader {
  model_db model = 0;
  run_working_copies* copies = nullptr;
  int mode = 0;
  bool delimited = false;
  bool game_file = false;
  bool failed = false;
  bool stopped = false;     // at a time marker: the rest applies later
  double end_time = 0;      // how far a played file may take the game
  int source = 0;           // the file's number among the copies' sources
  std::string line;  // the line (or lines, for a lookup) being read
  std::string file;
};

void error_at(change_reader& r, size_t column, int message) {
  r.failed = true;
  report_at_line(LEVEL_ERROR, int(column), "%s", message_text(message));
}

size_t skip_blanks(const std::string& s, size_t at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) ++at;
  return at;
}

bool read_number(const std::string& s, size_t* at, double* value) {
  size_t p = skip_blanks(s, *at);
  if (p >= s.size()) return false;
  const char* start = s.c_str() + p;
  char* end = nullptr;
  double v = std::strtod(start, &end);
  if (end == start) return false;
  *value = v;
  *at = p + size_t(end - start);
  return true;
}

// What may follow a value: the end, a comment, ":", "<", or "," in delimited
// mode.
bool value_may_end_here(const change_reader& r, const std::string& s, size_t at) {
  at = skip_blanks(s, at);
  return at >= s.size() || s[at] == '!' || s[at] == ':' || s[at] == '<' || (r.delimited && s[at] == ',');
}

// Reads more lines into the line while its parentheses are open.
void read_until_closed(change_reader& r) {
  for (;;) {
    int depth = 0;
    for (char ch : r.line) depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
    if (depth <= 0 || !input_next_line(1, '\\')) return;
    r.line += ' ';
    r.line += input_line();
  }
}

void set_constant(change_reader& r, int32_t variable, const std::vector<int64_t>& offsets, size_t at) {
  std::string& s = r.line;
  at = skip_blanks(s, at);
  // The operator: "=", or one of "<", ">", ":" with an optional "=".
  if (at < s.size() && std::strchr("=<>:", s[at])) {
    ++at;
    if (at < s.size() && s[at] == '=') ++at;
  } else {
    error_at(r, at, MSG_BAD_VALUE);
    return;
  }
  std::vector<double> values;
  for (;;) {
    double v = 0;
    while (values.size() < offsets.size() && read_number(s, &at, &v)) {
      values.push_back(v);
      size_t next = skip_blanks(s, at);
      if (next < s.size() && s[next] == ',') at = next + 1;
    }
    if (values.size() >= offsets.size() || values.size() <= 1) break;
    // Values of the elements go on on the next line.
    if (skip_blanks(s, at) < s.size() || !input_next_line(1, '\\')) break;
    s = input_line();
    at = 0;
  }
  if (values.empty()) {
    error_at(r, at, MSG_BAD_VALUE);
    return;
  }
  if (values.size() > 1 && values.size() < offsets.size()) {
    error_at(r, at, skip_blanks(s, at) >= s.size() ? MSG_VALUES_PAST_END : MSG_BAD_ELEMENT_VALUE);
    return;
  }
  if (!value_may_end_here(r, s, at)) error_at(r, at, MSG_AFTER_VALUE);
  uint32_t first = var_record(r.model, variable)[VR_SLOT];
  for (size_t i = 0; i < offsets.size(); ++i) {
    set_working_value(int32_t(first + offsets[i]), float(values.size() == 1 ? values[0] : values[i]));
    mark_working_slot_source(int32_t(first + offsets[i]), r.source);
  }
}

// The points of a lookup line from its "(": pairs, or a flat list of the x
// values and then the y values. False after an error.
bool read_points(change_reader& r, size_t at, std::vector<float>* x, std::vector<float>* y) {
  const std::string& s = r.line;
  at = skip_blanks(s, at + 1);
  std::vector<double> numbers;
  if (at < s.size() && s[at] == '(') {
    for (;;) {
      at = skip_blanks(s, at);
      if (at >= s.size() || s[at] != '(') {
        error_at(r, at, MSG_POINT_PAREN);
        return false;
      }
      ++at;
      double px = 0, py = 0;
      if (!read_number(s, &at, &px)) return error_at(r, at, MSG_NUMBER_MISSING), false;
      at = skip_blanks(s, at);
      if (at >= s.size() || s[at] != ',') return error_at(r, at, MSG_COMMA_OR_CLOSE), false;
      ++at;
      if (!read_number(s, &at, &py)) return error_at(r, at, MSG_NUMBER_MISSING), false;
      at = skip_blanks(s, at);
      if (at >= s.size() || s[at] != ')') return error_at(r, at, MSG_COMMA_OR_CLOSE), false;
      numbers.push_back(px);
      numbers.push_back(py);
      at = skip_blanks(s, at + 1);
      if (at < s.size() && s[at] == ',') {
        ++at;
        continue;
      }
      if (at < s.size() && s[at] == ')') break;
      return error_at(r, at, MSG_COMMA_OR_CLOSE), false;
    }
    size_t n = numbers.size() / 2;
    if (n < 2) return error_at(r, at, MSG_TOO_FEW_POINTS), false;
    for (size_t i = 0; i < n; ++i) {
      x->push_back(float(numbers[2 * i]));
      y->push_back(float(numbers[2 * i + 1]));
    }
    return true;
  }
  // A flat list, behind an optional range in square brackets and ",".
  if (at < s.size() && s[at] == '[') {
    size_t close = s.find(']', at);
    if (close == std::string::npos) return error_at(r, at, MSG_BAD_LIST), false;
    at = skip_blanks(s, close + 1);
    if (at < s.size() && s[at] == ',') ++at;
  }
  for (;;) {
    double v = 0;
    if (!read_number(s, &at, &v)) return error_at(r, at, numbers.empty() ? MSG_NO_POINTS : MSG_BAD_LIST), false;
    numbers.push_back(v);
    at = skip_blanks(s, at);
    if (at < s.size() && s[at] == ',') {
      ++at;
      continue;
    }
    if (at < s.size() && s[at] == ')') break;
    return error_at(r, at, MSG_BAD_LIST + 1), false;
  }
  if (numbers.size() % 2) return error_at(r, at, MSG_ODD_COUNT), false;
  size_t n = numbers.size() / 2;
  if (n < 2) return error_at(r, at, MSG_TOO_FEW_POINTS), false;
  for (size_t i = 0; i < n; ++i) {
    x->push_back(float(numbers[i]));
    y->push_back(float(numbers[n + i]));
  }
  return true;
}

void set_lookup(change_reader& r, int32_t variable, const std::vector<int64_t>& offsets, size_t at) {
  at = skip_blanks(r.line, at);
  if (at >= r.line.size() || r.line[at] != '(') {
    error_at(r, at, MSG_LOOKUP_PAREN);
    return;
  }
  read_until_closed(r);
  std::vector<float> x, y;
  if (!read_points(r, at, &x, &y)) return;
  uint32_t first = var_record(r.model, variable)[VR_SLOT];
  for (int64_t offset : offsets) {
    set_working_lookup(int32_t(first + offset), x, y);
    mark_working_lookup_source(int32_t(first + offset), r.source);
  }
}

void set_text(change_reader& r, int32_t variable, const std::vector<int64_t>& offsets, size_t at) {
  const std::string& s = r.line;
  at = skip_blanks(s, at);
  if (s.compare(at, 1, "=") == 0) at += 1;
  else if (s.compare(at, 2, "::") == 0) at += 2;
  else if (at + 4 <= s.size() && name_compare_n(s.c_str() + at, ":IS:", 4) == 0) at += 4;
  else return error_at(r, at, MSG_TEXT_OPERATOR);
  at = skip_blanks(s, at);
  if (at >= s.size()) return error_at(r, at, MSG_TEXT_MISSING);
  std::string text = s.substr(at);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
  if (text.empty()) text = " ";
  uint32_t first = var_record(r.model, variable)[VR_SLOT];
  for (int64_t offset : offsets) set_working_text(int32_t(first + offset), text.c_str());
}

// ":NODATA a b" and its kin: the flag for every element of the variables.
bool data_check_line(change_reader& r) {
  const std::string& s = r.line;
  for (size_t i = 0; i < std::size(CHECK_WORDS); ++i) {
    size_t n = std::strlen(CHECK_WORDS[i]);
    if (s.size() <= n + 1 || name_compare_n(s.c_str() + 1, CHECK_WORDS[i], int(n)) != 0 || s[n + 1] != ' ') continue;
    if (r.mode == 1) return true;
    std::string names = s.substr(n + 2);
    for (char& ch : names)
      if (ch == ',') ch = ' ';
    size_t at = 0;
    while ((at = skip_blanks(names, at)) < names.size()) {
      size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      std::string name = names.substr(at, end - at);
      if (!mark_variable_elements(uint8_t(1u << i), name.c_str())) error_at(r, n + 2 + at, MSG_UNKNOWN_NAME);
      at = end;
    }
    return true;
  }
  return false;
}

// Game variables are auxiliaries whose value slots are of the Game kind.
bool game_slots(model_db model, int32_t variable, const std::vector<int64_t>& offsets) {
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  const uint32_t first = var_record(model, variable)[VR_SLOT];
  if (var_kind_of(model, variable) > 25) return false;
  for (int64_t offset : offsets)
    if (size_t(first + offset) >= kinds.size() || kinds[size_t(first + offset)] != KIND_GAME) return false;
  return true;
}

void read_line(change_reader& r) {
  std::string& s = r.line;
  size_t at = skip_blanks(s, 0);
  if (at >= s.size() || s[at] == '!') return;
  if (s[at] == ':') {
    // In a game, time markers; data checks in a plain run; the other colon
    // lines (host marks such as ":C") carry nothing for the run.
    double time = 0;
    time_marker marker = game_state != 0 ? read_time_marker(s, &time) : time_marker::none;
    if (marker == time_marker::at && !pass_time_marker(time, r.mode, r.end_time)) r.stopped = true;
    // Playing the game on may have renewed the copies.
    if (marker == time_marker::at && !r.stopped && !(r.copies = run_changes())) r.stopped = true;
    if (marker == time_marker::none && !r.game_file) data_check_line(r);
    return;
  }
  std::vector<char> text(s.begin() + long(at), s.end());
  text.push_back('\0');
  var_reference ref{};
  if (!parse_variable_reference(text.data(), &ref, false, false) || ref.incomplete || !ref.name || !*ref.name) {
    r.failed = true;
    report_numbered(LEVEL_ERROR, MSG_NOT_A_NAME, int(input_line_number()), r.file.c_str());
    return;
  }
  size_t after = at + size_t(ref.end - text.data());
  int32_t variable = symtab_lookup(r.model, ref.name);
  if (variable <= 0) return error_at(r, at, MSG_UNKNOWN_NAME);
  uint8_t kind = var_kind_of(r.model, variable);
  std::vector<int64_t> offsets = reference_element_offsets(r.model, variable, ref.subscripts, ref.subscript_count);
  if (offsets.empty()) return error_at(r, at, MSG_UNKNOWN_NAME);
  if (ref.end && ref.delimiter) text[size_t(ref.end - text.data())] = ref.delimiter;
  if (kind == KIND_CONSTANT || (r.game_file && game_slots(r.model, variable, offsets)))
    return set_constant(r, variable, offsets, after);
  if (kind == KIND_LOOKUP && !r.game_file) return set_lookup(r, variable, offsets, after);
  if (kind == KIND_TEXT && !r.game_file) return set_text(r, variable, offsets, after);
  error_at(r, at, MSG_NOT_CHANGEABLE);
}

std::string lower_extension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = name.substr(dot + 1);
  for (char& ch : e) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return e;
}

// One file; false when it could not be opened.
bool read_one_file(change_reader& r, const std::string& path, const std::string& shown_name) {
  if (!input_file_push(path.c_str(), 0, -1)) return false;
  int depth = input_depth();
  bool first = true;
  bool in_block = false;
  while (!r.stopped && input_depth() == depth && input_next_line(1, '\\')) {
    r.line = input_line();
    size_t at = skip_blanks(r.line, 0);
    // Blocks in braces are host notes.
    if (in_block || (at < r.line.size() && r.line[at] == '{')) {
      in_block = r.line.find('}', at) == std::string::npos;
      first = false;
      continue;
    }
    if (first) {
      first = false;
      // In a game, or when a game goes on, the files are not announced.
      if (game_state != 0 || r.mode == 2) {
        read_line(r);
        continue;
      }
      if (r.line.compare(at, 5, ":MSG ") == 0) {
        report_message(LEVEL_PLAIN, "%s", r.line.c_str() + at + 5);
        continue;
      }
      if (r.line.compare(at, 6, ":NOMSG") == 0) continue;
      // A file without a message line is announced, and its first line read
      // as any other: files written by WRITECIN begin with a change.
      report_numbered(LEVEL_PLAIN, MSG_READING, shown_name.c_str());
    }
    read_line(r);
  }
  if (input_depth() == depth) input_file_pop();
  return true;
}

}  // namespace

int mark_variable_elements(uint8_t flag, const char* name) {
  run_working_copies* copies = run_changes();
  if (!copies || !name) return 0;
  std::string copy = name;
  var_reference ref{};
  if (!parse_variable_reference(copy.data(), &ref, false, false) || ref.incomplete) return 0;
  int32_t variable = symtab_lookup(copies->model, ref.name);
  if (variable <= 0 || var_kind_of(copies->model, variable) > 25) return 0;
  std::vector<int64_t> offsets =
      reference_element_offsets(copies->model, variable, ref.subscripts, ref.subscript_count);
  if (offsets.empty()) return 0;
  if (copies->data_checks.size() != copies->values.size()) copies->data_checks.assign(copies->values.size(), 0);
  uint32_t first = var_record(copies->model, variable)[VR_SLOT];
  for (int64_t offset : offsets)
    if (size_t(first + offset) < copies->data_checks.size()) copies->data_checks[size_t(first + offset)] |= flag;
  return 1;
}

int read_change_file(const char* list, int mode, double end_time) {
  run_working_copies* copies = run_changes();
  if (!copies || !list) return 0;
  int failures = 0;
  std::string names = list;
  size_t from = 0;
  while (from <= names.size()) {
    size_t comma = names.find(',', from);
    if (comma == std::string::npos) comma = names.size();
    std::string name = names.substr(from, comma - from);
    from = comma + 1;
    size_t a = name.find_first_not_of(" \t"), b = name.find_last_not_of(" \t");
    if (a == std::string::npos) continue;
    name = name.substr(a, b - a + 1);
    std::string extension = lower_extension(name);
    if (extension.empty()) {
      name += game_state != 0 ? ".gin" : ".cin";
      extension = game_state != 0 ? "gin" : "cin";
    }
    if (extension == "qdi") {
      // Data-link commands: the values they read go into the copies. The
      // reading mode chooses what they select (0 all, 1 constants and
      // lookups, 2 data); the file's number among the copies' sources marks
      // what it set.
      // An error reported while they ran fails the file.
      if (game_state == 0)
        report_numbered(LEVEL_PLAIN, mode == 0 ? MSG_DATA_LINK : mode == 1 ? MSG_DATA_LINK_CHANGES : MSG_DATA_LINK_GAME);
      uint32_t errors = message_level_counts[LEVEL_ERROR];
      if (!sql_read_inline_file(name.c_str(), mode <= 2 ? mode : 0, working_source_number(name.c_str()))) {
        report_numbered(LEVEL_ERROR, MSG_SQL_FILE, name.c_str());
        ++failures;
        if (mode != 2) break;
        continue;
      }
      if (message_level_counts[LEVEL_ERROR] != errors) ++failures;
      continue;
    }
    change_reader r;
    r.model = copies->model;
    r.copies = copies;
    r.mode = mode;
    r.end_time = end_time;
    r.delimited = extension == "csv" || extension == "txt" || extension == "tab";
    r.game_file = extension == "gin";
    r.source = working_source_number(name.c_str());
    r.file = name;
    if (!read_one_file(r, name, name)) {
      report_numbered(LEVEL_ERROR, MSG_CANNOT_OPEN, name.c_str());
      ++failures;
      if (mode != 2) break;
      continue;
    }
    if (r.failed) ++failures;
  }
  return failures == 0 ? 1 : 0;
}

int apply_change_file(const char* list) {
  if (!ensure_run_changes(0)) return 0;
  int64_t before = message_level_counts[LEVEL_ERROR];
  int ok = read_change_file(list, 0);
  if (!ok) {
    int failures = int(int64_t(message_level_counts[LEVEL_ERROR]) - before);
    report_numbered(LEVEL_RECOVER, MSG_FAILED_FILES, failures > 0 ? failures : 1, list ? list : "");
  }
  return ok;
}

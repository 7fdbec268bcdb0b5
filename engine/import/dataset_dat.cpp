// DAT files: blocks of a variable reference (with an optional time base in
// angle brackets) followed by lines of time and value.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/import/dataset.h"

namespace {

// Reads the current text input in one forward pass into the records of a dataset model.
// read_dat_file resolves a heading line into variable, elements and time base, then has
// read_value_line add values until a line is not one; that line is kept as the next heading.
// Errors are reported and reading goes on, so the caller judges success by the error count. A time
// base named in brackets becomes d->current_time_base, which later blocks share until another is
// named; the earlier one is put back at the end.
constexpr int MSG_TIME_BASE_AS_DATA = 125;
constexpr int MSG_BAD_FIRST_LINE = 126;
constexpr int MSG_TEXT_AFTER_SUBSCRIPTS = 127;
constexpr int MSG_NOT_A_TIME_BASE = 128;
constexpr int MSG_BAD_TIME_BASE = 129;
constexpr int MSG_VALUE_NOT_NUMBER = 143;

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// "<name>" at `p`: the name, or empty when the brackets are not well formed.
std::string bracketed_name(const char* p, const char** after) {
  if (*p != '<') return {};
  // The first ">" closes the name, so "<a<b>" yields "a<b", which the bracket test below refuses.
  const char* close = std::strchr(p + 1, '>');
  if (!close) return {};
  std::string name(p + 1, close);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  size_t first = name.find_first_not_of(" \t");
  name = first == std::string::npos ? std::string() : name.substr(first);
  if (name.find_first_of("[]<>") != std::string::npos) return {};
  if (after) *after = close + 1;
  return name;
}

// Only a minus sign, a point or a digit can open a value line; "+5 1" ends the block.
bool starts_value_line(const char* p) {
  p = skip_blanks(p);
  return *p == '-' || *p == '.' || std::isdigit(static_cast<unsigned char>(*p));
}

bool is_na_word(const char* p) {
  auto same = [&](const char* word) {
    size_t n = std::strlen(word);
    // The word must end here, so "NA, x" matches and "NAME" does not.
    return strncasecmp(p, word, n) == 0 && (p[n] == 0 || p[n] == ' ' || p[n] == '\t' || p[n] == ',');
  };
  return same(":NA:") || same("NA");
}

// One value line: 1 read (a node added), 0 when it is no value line.
int read_value_line(dataset_model* d, dataset_element_record* record, const char* line) {
  if (!starts_value_line(line)) return 0;
  const char* p = skip_blanks(line);
  // In "3, 4.5" the token is "3"; the blanks and one comma are then passed, and the value is read
  // from "4.5".
  size_t n = std::strcspn(p, " \t,");
  std::string token(p, n);
  char* end = nullptr;
  float time = std::strtof(token.c_str(), &end);
  // A lone "-" gets this far but holds no number.
  if (end == token.c_str()) return 0;
  p = skip_blanks(p + n);
  if (*p == ',') p = skip_blanks(p + 1);
  // A time without a value is no value line either: it ends the block and is tried as a heading.
  if (*p == 0) return 0;
  // NA stays when the text is no number: the error is counted, yet the node is still added.
  float value = na_value();
  if (!is_na_word(p)) {
    float v = 0;
    if (std::sscanf(p, "%g", &v) == 1) {
      value = v;
    } else {
      report_at_line(LEVEL_ERROR, static_cast<int>(p - line), "%s", message_text(MSG_VALUE_NOT_NUMBER));
    }
  }
  // Gives an insertion number, not a sorted position, as later lines may still add earlier times;
  // renumber_time_axes settles the order. The time enters the axis even when there is no record.
  int32_t at = time_axis_insert(d, time, 0);
  if (record) record->values.push_back({value, at});
  return 1;
}

}  // namespace

void read_dat_file(dataset_model* d) {
  int32_t outer_base = d->current_time_base;
  bool first = true;
  bool pending = false;  // the line that ended a block starts the next
  std::string line;
  for (;;) {
    if (!pending) {
      if (!input_next_line(1, 0)) break;
      line = input_line();
    }
    pending = false;
    const char* text = skip_blanks(line.c_str());
    if (*text == 0) continue;

    // A first line may name the file's time base.
    if (first && *text == '<') {
      first = false;
      const char* after = nullptr;
      std::string name = bracketed_name(text, &after);
      int32_t base = name.empty() ? 0 : enter_time_base(d, name.c_str());
      if (base) {
        d->current_time_base = base;
      } else {
        report_numbered(LEVEL_ERROR, MSG_BAD_FIRST_LINE);
      }
      continue;
    }

    var_reference ref{};
    // The parser gets a writable copy, so `line` keeps its text.
    std::string work = text;
    if (!parse_variable_reference(work.data(), &ref, true, false) || ref.incomplete || !*ref.name) {
      // Only a bad first line is reported; later lines that do not parse are passed over silently.
      if (first) report_numbered(LEVEL_ERROR, MSG_BAD_FIRST_LINE);
      first = false;
      continue;
    }
    first = false;
    const char* tail = skip_blanks(ref.end ? ref.end : "");
    if (ref.subscript_count > 0 && *tail && *tail != '<') {
      report_numbered(LEVEL_ERROR, MSG_TEXT_AFTER_SUBSCRIPTS);
      continue;
    }

    int32_t variable = enter_element_name(d, ref.name);
    if (variable && var_kind_of(d->model, variable) == KIND_TIME_BASE) {
      report_numbered(LEVEL_ERROR, MSG_TIME_BASE_AS_DATA, ref.name);
      // Zero marks the block as unusable: it gets no record, but its value lines are still
      // consumed below.
      variable = 0;
    }
    int32_t elements[DATASET_MAX_ELEMENTS] = {};
    // Keeps the loop within the fixed array.
    int32_t count = std::min<int32_t>(ref.subscript_count, DATASET_MAX_ELEMENTS);
    for (int32_t i = 0; i < count; ++i) elements[i] = enter_element_name(d, ref.subscripts[i]);

    bool block_ok = variable != 0;
    if (*tail == '<') {
      std::string name = bracketed_name(tail, nullptr);
      if (name.empty()) {
        report_numbered(LEVEL_ERROR, MSG_BAD_TIME_BASE);
        block_ok = false;
      } else {
        int32_t base = enter_time_base(d, name.c_str());
        if (base) {
          d->current_time_base = base;
        } else {
          report_numbered(LEVEL_ERROR, MSG_NOT_A_TIME_BASE, ref.name, name.c_str());
          block_ok = false;
        }
      }
    }
    // Comes after the bracket handling, so the block's own time base is already current when the
    // variable is added.
    dataset_element_record* record = block_ok ? add_data_variable(d, variable, elements, count) : nullptr;

    // The values of the block; a record that could not be made passes its
    // lines over.
    while (input_next_line(1, 0)) {
      line = input_line();
      if (*skip_blanks(line.c_str()) == 0) continue;
      if (!read_value_line(d, record, line.c_str())) {
        pending = true;
        break;
      }
    }
    // Nothing pending means the input ran out inside the block.
    if (!pending) break;
  }
  d->current_time_base = outer_base;
  input_file_pop();
  // Records that no input is open any more, now that the one pushed by convert_dat_file is popped.
  d->input_base = -1;
}

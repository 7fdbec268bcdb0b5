// The Document tool's text: per group its heading, per variable its
// equations, units, range, group, comment, causes and uses, and the index.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/analysis/document_internal.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/document_tool.h"
#include "engine/analysis/units_check.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_names.h"
#include "engine/equations/render_output.h"
#include "engine/equations/render_tokens.h"
#include "engine/equations/units_values.h"
#include "engine/foundation/declared_range.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/ui_questions.h"

namespace {

constexpr int MSG_GROUP_PROGRESS = 312;
constexpr int MSG_USED_BY = 313;
// Stops the walk in write_equations if the records form a loop.
constexpr uint32_t LONGEST_CHAIN = 65536;
constexpr const char* STARS = "********************************\n";
// Codes of the range part of a units text.
constexpr uint8_t TOKEN_RANGE_OPEN = 178;
constexpr uint8_t TOKEN_RANGE_SEPARATOR = 177;
constexpr uint8_t TOKEN_RANGE_CLOSE = 176;
constexpr uint8_t TOKEN_RANGE_UNKNOWN = 179;

// A line of nothing but blanks and tabs counts as closed, so an indent alone does not cause
// another line break.
bool line_open() { return *document_current_line() != 0 && std::strspn(document_current_line(), " \t") != std::strlen(document_current_line()); }
void break_line_if_open() {
  if (line_open()) docprintf("\n");
}

const char* name_of(model_db model, int32_t v) { return variable_display_name(model, v, NAME_QUOTES_KEEP); }

// A variable's own token string: the units as written, then its range.
struct units_tokens {
  std::vector<uint8_t> bytes;
  uint32_t units_end = 0;  // bytes of the units text
  bool has_range = false;
  // Low, high and step, indexed by the field between separators. An entry of `known` stays false
  // when its field is absent, marked unknown or holds NA.
  float range[3] = {0, 0, 0};
  bool known[3] = {false, false, false};
};

// Splits the token string in one pass: `field` is -1 within the units and 0 to 2 within the range.
// Units "widgets" followed by a range of 0, 100 and 5 give units_end just after "widgets" and all
// three entries known; with an unknown mark for the low value and no step, only known[1] is true.
// A variable without tokens returns the empty default, whose units_end is 0.
units_tokens read_units_tokens(model_db model, int32_t v) {
  units_tokens t;
  uint32_t length = 0;
  const uint32_t index = var_record(model, v)[VR_TOKENS];
  const uint8_t* bytes = index ? token_string_bytes(model, index, &length) : nullptr;
  if (!bytes) return t;
  // The cursor below reads this copy, and write_units later prints from the same bytes.
  t.bytes.assign(bytes, bytes + length);
  token_cursor cursor{t.bytes.data(), length, 0};
  expr_token token{};
  t.units_end = length;
  int field = -1;
  uint32_t content_end = 0;  // after the last token of the units that is not a blank
  while (token_next(&cursor, &token)) {
    if (field < 0) {
      if (token.code == TOKEN_RANGE_OPEN) {
        // Ends the units at their last token that is not blank, so the spaces before the range are
        // not printed.
        t.units_end = content_end;
        t.has_range = true;
        field = 0;
      } else if (token.code != NC_BLANK && token.code != NC_BLANKS && token.code != NC_TAB) {
        content_end = cursor.position;
      }
      continue;
    }
    if (token.code == TOKEN_RANGE_CLOSE) break;
    if (token.code == TOKEN_RANGE_SEPARATOR) {
      // A fourth field would index past the three entries of range and known, so reading stops
      // here.
      if (++field > 2) break;
    } else if (token.form == TOKEN_NUMBER) {
      float value = 0;
      // The operand holds the bits of a float, so they are copied, not converted as an integer
      // would be.
      std::memcpy(&value, &token.operand, sizeof value);
      t.range[field] = value;
      t.known[field] = !is_na(value);
    } else if (token.code == TOKEN_RANGE_UNKNOWN) {
      t.known[field] = false;
    }
  }
  if (field < 0) t.units_end = content_end;
  return t;
}

// Leaves the line open so that write_range can put the range behind the units.
void write_units(const document_request& r, int32_t v, const units_tokens& t) {
  model_db model = r.model;
  break_line_if_open();
  docprintf("Units: ");
  const uint32_t entry = var_record(model, v)[VR_UNITS];
  const bool stored = t.units_end > 0;
  // The units as written win for form 0, and for the other forms too when the variable has no
  // units entry. Otherwise the entry is printed, and "**undefined**" appears when there is
  // neither.
  if (stored && (r.options.equation_form == 0 || !entry))
    print_equation_tokens(model, t.bytes.data(), t.units_end);
  else if (entry)
    print_units(model, entry);
  else
    docprintf("**undefined**");
}

// Ends the current line on both paths, with or without a range. A low of 0, an unknown high and a
// step of 5 print " [0,?,5]".
void write_range(model_db model, int32_t v, const units_tokens& t) {
  float low = na_value(), high = na_value(), step = 0;
  // A range in the variable's own tokens takes precedence; declared_range is not consulted then,
  // even for a field that is unknown.
  if (t.has_range) {
    if (t.known[0]) low = t.range[0];
    if (t.known[1]) high = t.range[1];
    if (t.known[2]) step = t.range[2];
  } else {
    float a = 0, b = 0;
    if (declared_range(model, v, &a, &b)) low = a, high = b;
  }
  // With no bound known and no positive step there is nothing to show, so the brackets are left
  // out altogether.
  if (is_na(low) && is_na(high) && !(step > 0)) {
    break_line_if_open();
    return;
  }
  docprintf(" [");
  if (is_na(low))
    docprintf("?,");
  else
    docprintf("%g,", double(low));
  if (is_na(high))
    docprintf("?");
  else
    docprintf("%g", double(high));
  if (step > 0) docprintf(",%g", double(step));
  docprintf("]\n");
}

void write_equations(const document_request& r, int32_t v) {
  model_db model = r.model;
  const uint8_t kind = var_kind_of(model, v);
  // The join mode is shared state outside this function. It is changed around a single print for
  // form 2 and put back at once, so later output keeps the caller's mode.
  const int32_t saved_join = document_join_mode;
  uint32_t record = var_record(model, v)[VR_EQUATION];
  bool first = true;
  for (uint32_t count = 0; record && count < LONGEST_CHAIN; ++count) {
    if (!expr_check_store_record(model, record)) break;
    const uint32_t* words = expr_record(model, record);
    const uint32_t next = expr_next_record(words);
    const uint32_t tokens = expr_token_string(words);
    if (!first) docprintf("\n");
    first = false;
    // The check runs before its equation is printed, and the values it builds are released after
    // each record instead of piling up along the chain. Macros and ranges are not checked.
    if (r.options.check_units && kind != KIND_MACRO && kind != KIND_RANGE) {
      check_equation_units(model, record, nullptr);
      units_release_values();
    }
    // A macro is rendered from its record even when it has tokens and form 0 is chosen.
    if (kind == KIND_MACRO || !tokens || r.options.equation_form != 0) {
      if (r.options.equation_form == 2) document_join_mode = 2;
      print_equation_record(model, record);
      document_join_mode = saved_join;
    } else {
      print_token_string(model, tokens);
    }
    if (next == record) break;
    record = next;
  }
}

// Writes the comment either wrapped or with its own line breaks, each line behind two tabs. An
// empty comment writes nothing, not even the file's closing line break.
void write_comment(const document_request& r, int32_t v, bool to_file) {
  const std::string comment = document_comment(r.model, v);
  if (comment.empty()) return;
  if (r.options.wrap_comments) {
    std::string collapsed;
    for (char c : comment) {
      const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      // Leading blanks are dropped and each later run of blanks, tabs and line ends becomes one
      // space: "  a \n b" turns into "a b".
      if (blank && (collapsed.empty() || collapsed.back() == ' ')) continue;
      collapsed += blank ? ' ' : c;
    }
    break_line_if_open();
    print_wrapped(10, collapsed.c_str(), 2, 0);
  } else {
    docprintf("\t\t");
    size_t start = 0;
    for (size_t nl; (nl = comment.find('\n', start)) != std::string::npos; start = nl + 1) {
      docprintf("%s\n", comment.substr(start, nl - start).c_str());
      docprintf("\t\t");
    }
    // The rest after the last line end is printed without a break, so the line is left open for
    // the caller to close.
    docprintf("%s", comment.c_str() + start);
  }
  if (to_file) docprintf("\n");
}

}  // namespace

namespace document_detail {

// The number of `v` in the run's format, "" when it has none.
std::string number_text(const std::unordered_map<int32_t, int32_t>& numbers, int digits, int32_t v) {
  auto at = numbers.find(v);
  if (at == numbers.end()) return "";
  char text[32];
  // Width and precision are both `digits`, which pads with zeros: with three digits, number 7
  // becomes "(007)".
  std::snprintf(text, sizeof text, "(%*.*d)", digits, digits, at->second);
  return text;
}

// A listed cause or use: [number] " name" [" - " comment].
void write_related(const document_request& r, const std::unordered_map<int32_t, int32_t>& numbers, int digits,
                   int32_t v, bool with_comment) {
  docprintf("%s %s", number_text(numbers, digits, v).c_str(), name_of(r.model, v));
  const std::string comment = with_comment ? document_comment(r.model, v) : "";
  if (!comment.empty()) {
    docprintf(" - ");
    docprint_indented_text(comment.c_str(), 2, 0);
  }
  docprintf("\n");
}

// Shared by the full document and the workbench document. The steps build on each other: the units
// leave their line open, the range step closes it, and so the group line and the comment start on
// a fresh one.
void write_variable_parts(const document_request& r, int32_t v, bool to_file) {
  model_db model = r.model;
  const document_options& o = r.options;
  const uint8_t kind = var_kind_of(model, v);
  const units_tokens t = read_units_tokens(model, v);
  if (o.units && kind != KIND_TEXT && kind != KIND_RANGE && kind != KIND_MACRO) write_units(r, v, t);
  if (o.range && kind != KIND_RANGE)
    write_range(model, v, t);
  else
    break_line_if_open();
  const int32_t group = static_cast<int32_t>(var_record(model, v)[VR_GROUP]);
  // No line is written for a variable without a group or one directly in the root group.
  if (o.group_line && group && group != static_cast<int32_t>(model_word_of(model, MDB_ROOT_GROUP)) &&
      model_valid_index(model, group))
    docprintf(":GROUP %s\n", var_name(model, group));
  if (o.comments) write_comment(r, v, to_file);
}

}  // namespace document_detail

void write_document_body(const document_request& r, bool to_file) {
  using namespace document_detail;
  model_db model = r.model;
  const document_options& o = r.options;
  std::unordered_map<int32_t, int32_t> numbers;
  // The map is filled only when numbering is on. Otherwise it stays empty, and number_text then
  // returns "" wherever a number would go.
  const std::vector<int32_t> list = document_variable_list(r, o.numbering ? &numbers : nullptr);
  int digits = 1;
  // Counts the digits of the map's size plus one: 120 entries give 121, 12, 1 and so three digits.
  // With 99 entries the width is already three.
  for (int32_t n = int32_t(numbers.size()) + 1; n >= 10; n /= 10) ++digits;
  for (int32_t v : list) {
    const uint8_t kind = var_kind_of(model, v);
    if (kind == KIND_GROUP) {
      // An alphabetical list does not follow the groups, so their headings are skipped.
      if (o.order == DOCUMENT_ORDER_ALPHABETICAL) continue;
      progress_status(0, message_text(MSG_GROUP_PROGRESS), var_name(model, v));
      docprintf("%s", STARS);
      docprintf("   %s\n", var_name(model, v));
      docprintf("%s", STARS);
      const std::string comment = document_comment(model, v);
      if (!comment.empty()) docprintf("\t\t%s\n", comment.c_str());
      docprintf("\n");
      continue;
    }
    if (o.numbering) {
      const std::string number = number_text(numbers, digits, v);
      if (!number.empty()) docprintf("%s\t", number.c_str());
    }
    if (o.equations)
      write_equations(r, v);
    else
      docprintf("%s - ", name_of(model, v));
    write_variable_parts(r, v, to_file);
    if (o.comments_of_causes) {
      break_line_if_open();
      for (int32_t cause : document_causes(model, v)) write_related(r, numbers, digits, cause, true);
    }
    // Asking for the comments of uses lists the uses too, even with the `uses` option off.
    if (o.uses || o.comments_of_uses) {
      const std::vector<int32_t> uses = document_uses(model, v);
      if (!uses.empty()) {
        break_line_if_open();
        docprintf("%s", message_text(MSG_USED_BY));
        if (to_file) docprintf("\n");
        for (int32_t use : uses) write_related(r, numbers, digits, use, o.comments_of_uses);
      }
    }
    // Two steps: finish the line if it has text, then add the blank line that separates variables.
    if (line_open()) docprintf("\n");
    docprintf("\n");
  }
  // The index is for a numbered file of the whole model in model order; its numbers lead back to
  // the entries above.
  if (to_file && o.numbering && o.scope == DOCUMENT_SCOPE_MODEL && o.order == DOCUMENT_ORDER_MODEL) {
    docprintf("\n");
    docprintf("\n");
    docprintf("  Alphabetic Index:\n");
    docprintf("\n");
    for (int32_t v : document_alphabetical(model)) {
      const std::string number = number_text(numbers, digits, v);
      // A variable without a number was not numbered in the list above, so the index could not
      // point to it.
      if (number.empty()) continue;
      docprintf("%s", number.c_str());
      docprintf("    %s", name_of(model, v));
      docprintf("\n");
    }
  }
}

// The control-file tokenizer over the input source stack.
#include "engine/foundation/ctl_tokenizer.h"

#include <cstring>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/input_position.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"

// Splits control-file lines into tokens and operators, moving one shared cursor along the current
// input line. ctl_next_token takes references, numbers and "(", and leaves other punctuation to
// ctl_next_operator, so callers alternate the two. The typed readers do just that: they pass one
// operator, such as "=", then read the value. Both scanners write to the same buffer, so a token
// must be used or copied before the next call.
char ctl_token[CTL_TOKEN_BYTES];

namespace {

constexpr int MSG_NUMBER_EXPECTED = 1214;
constexpr int MSG_SWITCH_EXPECTED = 1215;

// The digits 0 to 9 count even when the language's class table does not mark them.
bool is_digit(unsigned char c) { return (lang_class_table()[c] & CC_DIGIT) != 0 || (c >= '0' && c <= '9'); }
bool continues_name(unsigned char c) { return (lang_class_table()[c] & CC_NAME_CHAR) != 0; }

void set_token(const char* from, size_t length) {
  if (length > CTL_TOKEN_BYTES - 1) length = CTL_TOKEN_BYTES - 1;
  std::memcpy(ctl_token, from, length);
  ctl_token[length] = 0;
}

// Tabs are optional because ctl_next_operator can be asked to return a tab as a field separator.
char* skip_blanks(char* p, bool tabs) {
  while (*p == ' ' || *p == '\n' || *p == '\r' || (tabs && *p == '\t')) ++p;
  return p;
}

// Passes over blanks; with `more_lines`, reads lines while the current one
// is used up (at the end of the input the line reader leaves 0x01).
char* skip_to_content(char* p, bool more_lines, bool tabs, bool* read_lines) {
  p = skip_blanks(p, tabs);
  while (!*p && more_lines) {
    int got = input_next_line(0, '\\');
    ctl_set_cursor(const_cast<char*>(input_line()));
    // Tells the caller that a cursor saved before the call belongs to an earlier line and must not
    // be restored.
    if (read_lines) *read_lines = true;
    p = skip_blanks(ctl_cursor(), tabs);
    if (!got) break;  // the line reader left 0x01
  }
  return p;
}

// The "}" that closes the comment at `open`, or null when the line ends first.
char* comment_end(char* open) {
  // Braces nest: in "{a{b}c}" the depth goes 1, 2, 1, 0, so the last brace closes the comment.
  int depth = 0;
  for (char* p = open; *p; ++p) {
    if (*p == '{') ++depth;
    else if (*p == '}' && --depth == 0) return p;
  }
  return nullptr;
}

void report_missing(int number) {
  long column = ctl_cursor() - const_cast<char*>(input_line());
  if (column < 0) column = 0;
  report_at_position(LEVEL_ERROR, static_cast<int>(column), "%s", message_text(number));
}

}  // namespace

char* ctl_cursor() {
  // A null cursor means that nothing of the line has been read yet.
  if (!input_position.token_cursor) input_position.token_cursor = input_line();
  return const_cast<char*>(input_position.token_cursor);
}

void ctl_set_cursor(char* cursor) { input_position.token_cursor = cursor; }

int ctl_next_token(int more_lines) {
  char* start = ctl_cursor();
  char* p = skip_to_content(start, more_lines != 0, true, nullptr);
  var_reference record{};
  // References are tried before numbers. Trailing blanks are cut from the token and the cursor
  // stops in front of them.
  if (parse_variable_reference(p, &record, true, false)) {
    char* end = record.end;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    set_token(p, static_cast<size_t>(end - p));
    ctl_set_cursor(end);
    return static_cast<unsigned char>(ctl_token[0]);
  }
  unsigned char c = static_cast<unsigned char>(*p);
  // A sign belongs to the number only when a digit or point follows directly. "-2.5e+3," gives the
  // token "-2.5e+3" and leaves the cursor on the comma; in "- 5" the sign is left for
  // ctl_next_operator.
  bool sign = (c == '+' || c == '-') && (is_digit(static_cast<unsigned char>(p[1])) || p[1] == '.');
  if (is_digit(c) || c == '.' || sign) {
    char* q = p + 1;
    while (is_digit(static_cast<unsigned char>(*q)) || *q == '.') ++q;
    if (*q == 'e' || *q == 'E') {
      ++q;
      if (*q == '+' || *q == '-') ++q;
      while (is_digit(static_cast<unsigned char>(*q))) ++q;
    }
    set_token(p, static_cast<size_t>(q - p));
    ctl_set_cursor(q);
    return c;
  }
  if (c == '~') return 0;
  if (c == '{') {
    char* close = comment_end(p);
    if (!close) return 0;
    ctl_set_cursor(close + 1);
    // The rest of the line after a comment is scanned without reading further lines, so a comment
    // that ends its line yields 0 even with `more_lines`.
    return ctl_next_token(0);
  }
  if (c == '(') {
    set_token("(", 1);
    ctl_set_cursor(p + 1);
    return '(';
  }
  ctl_token[0] = 0;
  ctl_set_cursor(p);
  return 0;
}

int ctl_skip_bracket() {
  // The opening bracket has already been passed, so the count starts at 1: from "a[b]c] d" the
  // second "]" ends the search.
  int depth = 1;
  char* p = ctl_cursor();
  for (;;) {
    for (; *p; ++p) {
      if (*p == '[') ++depth;
      else if (*p == ']' && --depth == 0) {
        ctl_set_cursor(p + 1);
        return ']';
      }
    }
    if (input_file_read_line(0) == 0) return 0;
    p = const_cast<char*>(input_line());
    ctl_set_cursor(p);
  }
}

int ctl_next_operator(int more_lines, int tab_is_operator) {
  // Further lines may be read only in the first pass; after a comment the search stays on its
  // line.
  for (bool lines_allowed = more_lines != 0;; lines_allowed = false) {
    char* before = ctl_cursor();
    bool read_lines = false;
    char* p = skip_to_content(before, lines_allowed, !tab_is_operator, &read_lines);
    ctl_token[0] = 0;
    unsigned char c = static_cast<unsigned char>(*p);
    if (!c || c == '"' || continues_name(c) || c == '(' || c == '~' || (c == '.' && is_digit(static_cast<unsigned char>(p[1])))) {
      // A word, a quoted name, a number or a bracket follows: the cursor
      // stays before the blanks, or at the start of a line that was read.
      ctl_set_cursor(read_lines ? const_cast<char*>(input_line()) : before);
      return 0;
    }
    if (c == '{') {
      char* close = comment_end(p);
      if (!close) return 0;
      ctl_set_cursor(close + 1);
      continue;
    }
    // Only "<=" and ">=" are two characters wide. The return value is the first character alone,
    // so a caller tells "<=" from "<" by ctl_token.
    size_t width = (c == '<' || c == '>') && p[1] == '=' ? 2 : 1;
    set_token(p, width);
    ctl_set_cursor(p + width);
    return c;
  }
}

int ctl_read_double(double* out) {
  // Passes at most one operator before the value: "= 12.5" stores 12.5. On failure `out` is left
  // as it was.
  ctl_next_operator(0, 0);
  ctl_next_token(0);
  double value;
  if (ctl_token[0] && text_scanf(ctl_token, "%lg", &value) == 1) {
    *out = value;
    return 1;
  }
  report_missing(MSG_NUMBER_EXPECTED);
  return 0;
}

int ctl_read_int_or_bool(int* out, int integer_mode, int false_value, int true_value) {
  ctl_next_operator(0, 0);
  ctl_next_token(0);
  if (ctl_token[0]) {
    int32_t number;
    // The integer is tried first, so in the integer modes "0" and "1" store 0 and 1, not
    // `false_value` and `true_value`.
    if (integer_mode != 0 && text_scanf(ctl_token, "%d", &number) == 1) {
      *out = number;
      return 1;
    }
    auto word = [](const char* w) { return name_compare(ctl_token, w) == 0; };
    if (true_value != -1 && (word("1") || word("ON") || word("YES"))) return *out = true_value, 1;
    if (word("TRUE")) return *out = true_value, 1;
    if (false_value != -1 && (word("0") || word("OFF") || word("NO"))) return *out = false_value, 1;
    if (word("FALSE")) return *out = false_value, 1;
  }
  // Mode 2 cannot fail: a missing or unknown word stores 1 without a message.
  if (integer_mode == 2) return *out = 1, 1;
  report_missing(integer_mode != 0 ? MSG_NUMBER_EXPECTED : MSG_SWITCH_EXPECTED);
  return 0;
}

void ctl_strip_quotes() {
  char* p = ctl_cursor();
  if (*p != '"') return;
  *p++ = ' ';
  int doubled = 0;
  for (; *p; ++p) {
    if (*p != '"') continue;
    if (p[1] == '"') {
      // Of each doubled quote one stays beside the text it encloses: the
      // second of an opening pair, the first of a closing pair.
      ++doubled;
      // Quotes are blanked, not removed, so the text keeps its length. In "a ""b"" c" the first
      // pair loses its first quote and the second pair its second, which leaves "b" in single
      // quotes.
      if (doubled % 2 == 1) p[0] = ' ';
      else p[1] = ' ';
      ++p;
    } else {
      *p = ' ';
    }
  }
}

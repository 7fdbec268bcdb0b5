// Character-table rules. Code points are hexadecimal ("0041" or "U+0041"), a
// range is "0041-005A"; every code point of a table rule lies in 0000-0587.
//
//   case <upper range> <first lower>   a run of case pairs: upper + i <-> lower + i
//   alternate <range>                  pairs at (first, first+1), (first+2, first+3) ...
//                                      with the upper-case letter first in each pair
//   title <cp> <upper> <lower>         a title-case letter and its two other forms
//   upper <cp> <upper>                 a lower-case letter whose upper-case form maps
//                                      one way only (the form is not mapped back)
//   lower <cp> <lower>                 an upper-case letter mapped one way to lower case
//   sort <cp> <weight>                 an explicit sort weight
//   class <range> [add] <flags...>     set (or with "add", add) class bits:
//                                      upper lower digit blank start name, or none
//
// Case rules also give their letters the classes upper or lower, start and
// name. Sort weights fold case: each code point weighs as its lower-case
// mapping, or as itself when it has none, unless a sort rule says otherwise.
// Rules apply in the order read; two rules that set one entry differently are
// an error.
#include <cctype>
#include <cstdio>

#include "tools/langc/catalogue.h"

namespace langc {

char_tables::char_tables() {
  for (int c = 0; c < CHAR_COUNT; ++c) {
    lower[c] = upper[c] = sort[c] = static_cast<uint16_t>(c);
    lower_rule[c] = upper_rule[c] = sort_rule[c] = 0;
  }
  classes.fill(0);
}

namespace {

constexpr uint8_t LETTER_UPPER = CLASS_UPPER | CLASS_START | CLASS_NAME;
constexpr uint8_t LETTER_LOWER = CLASS_LOWER | CLASS_START | CLASS_NAME;

uint32_t parse_code_point(const std::string& word, uint32_t limit, const source_pos& pos) {
  std::string digits = word;
  if (digits.size() > 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+') digits = digits.substr(2);
  bool ok = !digits.empty() && digits.size() <= 6;
  for (char c : digits) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
  if (!ok) throw compile_error(pos, "bad code point \"" + word + "\" (hexadecimal, as 00C0 or U+00C0)");
  uint32_t value = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
  if (value > limit) {
    char bound[16];
    std::snprintf(bound, sizeof bound, "%04X", limit);
    throw compile_error(pos, "code point " + word + " is above " + bound);
  }
  if (value >= 0xD800 && value <= 0xDFFF) throw compile_error(pos, "code point " + word + " is a surrogate");
  return value;
}

uint32_t table_point(const std::string& word, const source_pos& pos) {
  return parse_code_point(word, CHAR_COUNT - 1, pos);
}

void parse_range(const std::string& word, const source_pos& pos, uint32_t* first, uint32_t* last) {
  size_t dash = word.find('-');
  *first = table_point(word.substr(0, dash), pos);
  *last = dash == std::string::npos ? *first : table_point(word.substr(dash + 1), pos);
  if (*last < *first) throw compile_error(pos, "range " + word + " runs backwards");
}

class rule_writer {
 public:
  rule_writer(char_tables& tables, const source_pos& pos) : t_(tables), pos_(pos) {
    t_.rules.push_back(pos);
    rule_ = static_cast<int>(t_.rules.size());
  }
  void lower(uint32_t c, uint32_t value) { set(t_.lower, t_.lower_rule, c, value, "lower-case mapping"); }
  void upper(uint32_t c, uint32_t value) { set(t_.upper, t_.upper_rule, c, value, "upper-case mapping"); }
  void sort(uint32_t c, uint32_t value) { set(t_.sort, t_.sort_rule, c, value, "sort weight"); }
  void add_class(uint32_t c, uint8_t bits) { t_.classes[c] |= bits; }
  void pair(uint32_t up, uint32_t low) {
    if (up == low) throw compile_error(pos_, "a case pair needs two different code points");
    lower(up, low);
    upper(low, up);
    add_class(up, LETTER_UPPER);
    add_class(low, LETTER_LOWER);
  }

 private:
  void set(std::array<uint16_t, CHAR_COUNT>& table, std::array<int, CHAR_COUNT>& rules, uint32_t c,
           uint32_t value, const char* what) {
    if (rules[c] && table[c] != value) {
      char text[64];
      std::snprintf(text, sizeof text, "the %s of %04X is already %04X by the rule at ", what, c, table[c]);
      throw compile_error(pos_, text + where(t_.rules[rules[c] - 1]));
    }
    table[c] = static_cast<uint16_t>(value);
    rules[c] = rule_;
  }
  char_tables& t_;
  const source_pos& pos_;
  int rule_;
};

void need_words(const std::vector<std::string>& words, size_t count, const char* usage, const source_pos& pos) {
  if (words.size() != count) throw compile_error(pos, std::string("usage: ") + usage);
}

uint8_t class_flag(const std::string& word, const source_pos& pos) {
  if (word == "upper") return CLASS_UPPER;
  if (word == "lower") return CLASS_LOWER;
  if (word == "digit") return CLASS_DIGIT;
  if (word == "blank") return CLASS_BLANK;
  if (word == "start") return CLASS_START;
  if (word == "name") return CLASS_NAME;
  if (word == "none") return 0;
  throw compile_error(pos, "unknown class \"" + word + "\" (upper lower digit blank start name none)");
}

}  // namespace

bool is_table_rule(const std::string& keyword) {
  return keyword == "case" || keyword == "alternate" || keyword == "title" || keyword == "upper" ||
         keyword == "lower" || keyword == "sort" || keyword == "class";
}

void read_table_rule(char_tables& tables, const std::vector<std::string>& words, const source_pos& pos) {
  const std::string& rule = words[0];
  rule_writer w(tables, pos);
  if (rule == "case") {
    need_words(words, 3, "case <upper range> <first lower>", pos);
    uint32_t first, last;
    parse_range(words[1], pos, &first, &last);
    uint32_t low = table_point(words[2], pos);
    if (low + (last - first) >= CHAR_COUNT) throw compile_error(pos, "the lower-case run ends above 0587");
    for (uint32_t c = first; c <= last; ++c) w.pair(c, low + (c - first));
  } else if (rule == "alternate") {
    need_words(words, 2, "alternate <range>", pos);
    uint32_t first, last;
    parse_range(words[1], pos, &first, &last);
    if ((last - first) % 2 == 0)
      throw compile_error(pos, "an alternating range holds whole pairs: it must end on the lower-case letter of its last pair");
    for (uint32_t c = first; c < last; c += 2) w.pair(c, c + 1);
  } else if (rule == "title") {
    need_words(words, 4, "title <code point> <upper> <lower>", pos);
    uint32_t c = table_point(words[1], pos);
    w.upper(c, table_point(words[2], pos));
    w.lower(c, table_point(words[3], pos));
    w.add_class(c, LETTER_UPPER);
  } else if (rule == "upper" || rule == "lower") {
    need_words(words, 3, "upper|lower <code point> <mapped code point>", pos);
    uint32_t c = table_point(words[1], pos);
    uint32_t to = parse_code_point(words[2], 0xFFFF, pos);
    if (rule == "upper") {
      w.upper(c, to);
      w.add_class(c, LETTER_LOWER);
    } else {
      w.lower(c, to);
      w.add_class(c, LETTER_UPPER);
    }
  } else if (rule == "sort") {
    need_words(words, 3, "sort <code point> <weight>", pos);
    w.sort(table_point(words[1], pos), parse_code_point(words[2], 0xFFFF, pos));
  } else {  // class
    if (words.size() < 3) throw compile_error(pos, "usage: class <range> [add] <flags...>");
    uint32_t first, last;
    parse_range(words[1], pos, &first, &last);
    bool add = words[2] == "add";
    size_t from = add ? 3 : 2;
    if (from >= words.size()) throw compile_error(pos, "class rule without flags");
    uint8_t bits = 0;
    for (size_t i = from; i < words.size(); ++i) bits |= class_flag(words[i], pos);
    for (uint32_t c = first; c <= last; ++c) tables.classes[c] = add ? (tables.classes[c] | bits) : bits;
  }
}

void derive_sort_weights(char_tables& tables) {
  for (int c = 0; c < CHAR_COUNT; ++c)
    if (!tables.sort_rule[c]) tables.sort[c] = tables.lower[c];
}

}  // namespace langc

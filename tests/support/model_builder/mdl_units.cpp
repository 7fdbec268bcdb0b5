// Units texts of entries.
#include "tests/support/model_builder/mdl_units.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "tests/support/model_builder/mdl_lexer.h"

namespace model_builder {

namespace {

// Reads a units text by recursive descent with one cursor, filling the name lists, the range and
// the token list in a single pass. Products call terms, and a term in parentheses calls product
// again, handing down a flag that says which side of the fraction names fall on. Whatever the
// cursor passes is also appended as tokens, so reading order is token order. The first failure
// sets the error and returns false through all callers, leaving the result partly filled.
class units_reader {
 public:
  units_reader(const std::string& text, parsed_units* units) : s_(text), u_(units) {}

  bool run(std::string* error) {
    skip_space();
    // An empty text, or one that starts with the range, leaves `present` false.
    if (p_ < s_.size() && s_[p_] != '[') {
      u_->present = true;
      // Blanks are already consumed, so this is the index of the first term's own token, which the
      // lone "1" case below overwrites.
      size_t first_term = u_->tokens.size();
      int terms = 0;
      bool only_one = true;
      if (!product(false, &terms, &only_one, error)) return false;
      // "1" alone is the unit named 1; inside a product it only holds a place.
      if (terms == 1 && only_one && u_->numerator.empty() && u_->denominator.empty()) {
        // "1/1" has two terms and "(1)" clears the flag, so both leave the two lists empty.
        u_->numerator.push_back("1");
        u_->tokens[first_term] = ptoken{};
        u_->tokens[first_term].code = 135;
        u_->tokens[first_term].name = unit_symbol_name("1");
      }
    }
    skip_space();
    if (p_ < s_.size() && s_[p_] == '[') {
      if (!range(error)) return false;
      skip_space();
    }
    if (p_ < s_.size()) {
      *error = "unexpected \"" + s_.substr(p_, 1) + "\" in the units";
      return false;
    }
    return true;
  }

 private:
  void skip_space() {
    size_t start = p_;
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
    // The blanks passed are recorded too. A second call at the same place adds nothing, so at_char
    // can be tried for several characters in a row.
    token_space(&u_->tokens, s_.substr(start, p_ - start));
  }

  bool at_char(char c) {
    skip_space();
    return p_ < s_.size() && s_[p_] == c;
  }

  // term (("*" | "/") term)*; `inverted` puts the whole product below the line.
  bool product(bool inverted, int* terms, bool* only_one, std::string* error) {
    if (!term(inverted, only_one, error)) return false;
    ++*terms;
    for (;;) {
      if (at_char('*')) {
        token_code(&u_->tokens, 37);
        ++p_;
        if (!term(inverted, only_one, error)) return false;
      } else if (at_char('/')) {
        token_code(&u_->tokens, 39);
        ++p_;
        // The flip is taken from the product's own side and holds for this one term: in a/b*c only
        // b goes below, and in a/(b/c) the c comes back to the top.
        if (!term(!inverted, only_one, error)) return false;
      } else {
        return true;
      }
      ++*terms;
    }
  }

  bool term(bool inverted, bool* only_one, std::string* error) {
    skip_space();
    if (p_ >= s_.size()) {
      *error = "a unit name is missing";
      return false;
    }
    if (s_[p_] == '(') {
      token_code(&u_->tokens, 2);
      ++p_;
      // The inner count and flag are dropped; the outer product counts the whole group as one
      // term.
      int terms = 0;
      bool inner_one = false;
      if (!product(inverted, &terms, &inner_one, error)) return false;
      if (!at_char(')')) {
        *error = "a \")\" is missing in the units";
        return false;
      }
      token_code(&u_->tokens, 3);
      ++p_;
      *only_one = false;
      // No power is read after a group, so "(a*b)^2" ends in run's complaint about the "^".
      return true;
    }
    size_t start = p_;
    while (p_ < s_.size() && std::strchr("*/()[]^", s_[p_]) == nullptr) ++p_;
    // Blanks inside a name belong to it; "Widget Year" is one unit.
    std::string name = s_.substr(start, p_ - start);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
      name.pop_back();
      // Trailing blanks are given back to the cursor so that the next skip_space records them as
      // tokens.
      --p_;
    }
    if (name.empty()) {
      *error = "a unit name is missing";
      return false;
    }
    int power = 1;
    if (name == "1") {
      token_number(&u_->tokens, 1);
    } else {
      *only_one = false;
      token_name(&u_->tokens, 135, unit_symbol_name(name));
    }
    if (at_char('^')) {
      token_code(&u_->tokens, 40);
      ++p_;
      skip_space();
      size_t digits = p_;
      bool negative = p_ < s_.size() && s_[p_] == '-';
      if (negative) ++p_;
      while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
      // The sign is stepped over, so `power` holds the size alone. For "s^-2" it is 2, the side
      // flips, and s goes into the denominator twice.
      std::from_chars(s_.data() + digits + (negative ? 1 : 0), s_.data() + p_, power);
      if (p_ == digits + (negative ? 1 : 0)) {
        *error = "a whole power is missing after \"^\" in the units";
        return false;
      }
      token_number(&u_->tokens, static_cast<float>(negative ? -power : power));
      if (negative) inverted = !inverted;
    }
    if (name != "1") {
      auto& side = inverted ? u_->denominator : u_->numerator;
      // A power of 0 adds no name. The lists take plain names, since store_units adds the leading
      // "-" itself.
      for (int i = 0; i < power; ++i) side.push_back(name);
    }
    return true;
  }

  // True when the three letters `word` (in capitals) stand at the cursor as
  // a bound of their own, in any case.
  bool at_word(const char* word) const {
    // The length test comes first so that the character after the word is read only when there is
    // one. A longer word such as "info" does not match.
    return p_ + 3 <= s_.size() && normalized_name(s_.substr(p_, 3)) == word &&
           (p_ + 3 == s_.size() || std::strchr(" \t,]", s_[p_ + 3]));
  }

  bool range_value(float* value, std::string* error) {
    skip_space();
    if (p_ < s_.size() && s_[p_] == '?') {
      token_code(&u_->tokens, 179);
      ++p_;
      // `*value` is left alone and keeps the missing value parse_units put there.
      return true;
    }
    // "nan" is how some writers leave a bound out: the same as "?".
    if (at_word("NAN")) {
      token_code(&u_->tokens, 179);
      p_ += 3;
      return true;
    }
    size_t start = p_;
    // The sign is passed before the word test so that "-inf" is recognised; `start` still points
    // at it.
    if (p_ < s_.size() && (s_[p_] == '-' || s_[p_] == '+')) ++p_;
    // "inf" bounds a range by infinity (written "inf" again).
    if (at_word("INF")) {
      p_ += 3;
      *value = s_[start] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
      token_number(&u_->tokens, *value);
      return true;
    }
    while (p_ < s_.size() && std::strchr("0123456789.eE+-", s_[p_]) != nullptr) ++p_;
    double number = 0;
    // from_chars accepts a leading "-" but not a "+", hence the skip. The scan above takes any mix
    // of number characters, so "1-2" is caught by from_chars stopping short of the cursor.
    auto result = std::from_chars(s_.data() + start + (s_[start] == '+' ? 1 : 0), s_.data() + p_, number);
    if (p_ == start || result.ptr != s_.data() + p_) {
      *error = "a number or \"?\" is expected in the range of the units";
      return false;
    }
    *value = static_cast<float>(number);
    token_number(&u_->tokens, *value);
    return true;
  }

  bool range(std::string* error) {
    u_->has_range = true;
    token_code(&u_->tokens, 178);
    ++p_;
    float* fields[] = {&u_->range_min, &u_->range_max, &u_->range_step};
    for (int i = 0; i < 3; ++i) {
      if (!range_value(fields[i], error)) return false;
      // A comma is taken only after the first two values. "[0,1]" leaves the step missing, and a
      // fourth value runs into the "]" check.
      if (at_char(',') && i < 2) {
        token_code(&u_->tokens, 177);
        ++p_;
        continue;
      }
      break;
    }
    if (!at_char(']')) {
      *error = "a \"]\" is missing after the range of the units";
      return false;
    }
    token_code(&u_->tokens, 176);
    ++p_;
    return true;
  }

  // Held by reference, so the text must outlive the reader.
  const std::string& s_;
  parsed_units* u_;
  size_t p_ = 0;
};

}  // namespace

std::string unit_symbol_name(const std::string& unit) { return "-" + unit; }

bool parse_units(const std::string& text, parsed_units* units, std::string* error) {
  *units = parsed_units{};
  // Must come before the reading, which writes only the bounds actually given.
  units->range_min = units->range_max = units->range_step = na_value();
  return units_reader(text, units).run(error);
}

}  // namespace model_builder

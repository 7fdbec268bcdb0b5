// Tokens of equation text.
#include "tests/support/model_builder/mdl_lexer.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_utf8.h"

namespace model_builder {

namespace {

// The keywords written between colons that the reader knows. Anything else
// after a colon is the colon of a range definition or of a macro header.
const char* const KEYWORDS[] = {
    "AND", "OR", "NOT", "EXCEPT", "IS", "NA", "INTERPOLATE", "RAW", "HOLD BACKWARD", "LOOK FORWARD",
    "MACRO", "END OF MACRO", "TEST INPUT", "THE CONDITION", "IMPLIES", "IGNORE",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The character of `name` from `at` as the user wrote it, and its code point
// as "U+XXXX".
std::string character_at(const std::string& name, size_t at, size_t length, int32_t code_point) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code_point));
  return "\"" + name.substr(at, length) + "\" (" + number + ")";
}

class lexer {
 public:
  lexer(const std::string& text, int line) : s_(text), line_(line) {}

  std::vector<lex_token> run() {
    std::vector<lex_token> out;
    for (;;) {
      lex_token token;
      gather_gaps(&token.before);
      token.line = line_;
      if (p_ >= s_.size()) {
        token.kind = LX_END;
        out.push_back(token);
        return out;
      }
      read_token(&token);
      out.push_back(token);
    }
  }

 private:
  char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  // A backslash that ends a line joins the next one; true when one is at `i`
  // (its length in `length`).
  bool continuation_at(size_t i, size_t* length) const {
    if (at(i) != '\\') return false;
    size_t j = i + 1;
    if (at(j) == '\r') ++j;
    if (at(j) != '\n') return false;
    *length = j + 1 - i;
    return true;
  }

  void gather_gaps(std::vector<lex_gap>* gaps) {
    std::string space;
    auto flush = [&] {
      if (space.empty()) return;
      gaps->push_back({false, space});
      space.clear();
    };
    while (p_ < s_.size()) {
      char c = s_[p_];
      size_t length = 0;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (c == '\n') ++line_;
        space += c;
        ++p_;
      } else if (continuation_at(p_, &length)) {
        ++line_;
        space += '\n';
        p_ += length;
      } else if (c == '{') {
        flush();
        size_t end = s_.find('}', p_);
        if (end == std::string::npos) end = s_.size() - 1;
        std::string comment = s_.substr(p_, end + 1 - p_);
        for (char k : comment) line_ += k == '\n';
        gaps->push_back({true, comment});
        p_ = end + 1;
      } else {
        break;
      }
    }
    flush();
  }

  void read_token(lex_token* token) {
    char c = s_[p_];
    if (name_start_byte(static_cast<unsigned char>(c))) return read_name(token);
    if (c == '"') return read_quoted(token);
    if (c == '#') return read_marked(token);
    if (is_digit(c) || (c == '.' && is_digit(at(p_ + 1)))) return read_number(token);
    if (c == '\'') return read_text(token);
    if (c == ':' && read_keyword(token)) return;
    read_operator(token);
  }

  void read_name(lex_token* token) {
    std::string name;
    size_t length = 0;
    // Trailing blanks belong to the next token's gap: the name ends after its
    // last byte that is no blank.
    size_t end_position = p_;
    size_t end_length = 0;
    while (p_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[p_]);
      if (name_byte(c)) {
        name += static_cast<char>(c);
        ++p_;
        if (c != ' ') {
          end_position = p_;
          end_length = name.size();
        }
      } else if (continuation_at(p_, &length) && name_byte(static_cast<unsigned char>(at(p_ + length)))) {
        // A name broken over two lines: the break counts as a blank.
        name += ' ';
        p_ += length;
        ++line_;
        while (at(p_) == ' ' || at(p_) == '\t') ++p_;
      } else {
        break;
      }
    }
    for (size_t i = end_position; i < p_; ++i) line_ -= s_[i] == '\n';
    p_ = end_position;
    name.resize(end_length);
    std::string collapsed;
    for (char c : name)
      if (!(c == ' ' && !collapsed.empty() && collapsed.back() == ' ')) collapsed += c;
    token->kind = LX_NAME;
    token->text = collapsed;
    // The engine finds a plain name only when its tables take every
    // character of it: one they do not is refused here, by the character,
    // rather than built into a name no command could reach.
    size_t bytes = 0;
    int32_t code_point = 0;
    if (size_t at = first_character_outside_names(collapsed, &bytes, &code_point); at != std::string::npos) {
      token->kind = LX_BAD;
      token->text = "the name \"" + collapsed + "\" holds " + character_at(collapsed, at, bytes, code_point) +
                    ", which a name holds only in double quotes";
      return;
    }
    // "nan" alone is the number that is not a number, as spreadsheets write it.
    if (normalized_name(collapsed) == "NAN") {
      token->kind = LX_NUMBER;
      token->number = std::numeric_limits<double>::quiet_NaN();
    }
  }

  void read_quoted(lex_token* token) {
    size_t close = quoted_name_close(s_, p_);
    if (close == std::string::npos) {
      token->kind = LX_BAD;
      token->text = "an unclosed quote";
      p_ = s_.size();
      return;
    }
    // A backslash at a line's end joins the next line as in plain names: the
    // break and the blanks around it are one blank.
    std::string inside;
    size_t length = 0;
    for (size_t q = p_ + 1; q < close;) {
      if (continuation_at(q, &length)) {
        while (!inside.empty() && (inside.back() == ' ' || inside.back() == '\t')) inside.pop_back();
        inside += ' ';
        q += length;
        ++line_;
        while (q < close && (s_[q] == ' ' || s_[q] == '\t')) ++q;
        continue;
      }
      if (s_[q] == '\\' && q + 1 < close) {
        inside += s_[q];
        inside += s_[q + 1];
        q += 2;
        continue;
      }
      if (s_[q] == '\n') ++line_;
      inside += s_[q++];
    }
    p_ = close + 1;
    token->kind = LX_NAME;
    // A quoted name that holds only name characters is that plain name.
    size_t bytes = 0;
    int32_t code_point = 0;
    bool plain = !inside.empty() && first_character_outside_names(inside, &bytes, &code_point) == std::string::npos;
    plain = plain && inside.back() != ' ';
    token->quoted = !plain;
    token->in_quotes = true;
    token->text = plain ? inside : "\"" + inside + "\"";
  }

  void read_marked(lex_token* token) {
    size_t end = s_.find('#', p_ + 1);
    if (end == std::string::npos) {
      token->kind = LX_BAD;
      token->text = "#";
      ++p_;
      return;
    }
    token->kind = LX_NAME;
    token->text = s_.substr(p_, end + 1 - p_);
    p_ = end + 1;
  }

  void read_number(lex_token* token) {
    size_t start = p_;
    while (is_digit(at(p_))) ++p_;
    if (at(p_) == '.') {
      ++p_;
      while (is_digit(at(p_))) ++p_;
    }
    if ((at(p_) == 'e' || at(p_) == 'E') &&
        (is_digit(at(p_ + 1)) || ((at(p_ + 1) == '+' || at(p_ + 1) == '-') && is_digit(at(p_ + 2))))) {
      p_ += 2;
      while (is_digit(at(p_))) ++p_;
    }
    token->kind = LX_NUMBER;
    token->text = s_.substr(start, p_ - start);
    double value = 0;
    std::from_chars(token->text.data(), token->text.data() + token->text.size(), value);
    token->number = value;
  }

  void read_text(lex_token* token) {
    size_t q = p_ + 1;
    std::string text;
    while (q < s_.size() && s_[q] != '\'') {
      if (s_[q] == '\\' && q + 1 < s_.size()) ++q;
      if (s_[q] == '\n') ++line_;
      text += s_[q++];
    }
    if (q >= s_.size()) {
      token->kind = LX_BAD;
      token->text = "an unclosed text literal";
      p_ = s_.size();
      return;
    }
    p_ = q + 1;
    token->kind = LX_TEXT;
    token->text = text;
  }

  bool read_keyword(lex_token* token) {
    size_t end = s_.find(':', p_ + 1);
    if (end == std::string::npos || end == p_ + 1) return false;
    std::string word = s_.substr(p_ + 1, end - p_ - 1);
    for (char c : word)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '_')) return false;
    std::string normal = normalized_name(word);
    for (const char* keyword : KEYWORDS) {
      if (normal == keyword) {
        token->kind = LX_KEYWORD;
        token->text = normal;
        p_ = end + 1;
        return true;
      }
    }
    return false;
  }

  void read_operator(lex_token* token) {
    static const char* const LONG[] = {"<->", "->", "<=", ">=", "<>", "==", ":="};
    for (const char* op : LONG) {
      if (s_.compare(p_, std::strlen(op), op) == 0) {
        token->kind = LX_OP;
        token->text = op;
        p_ += std::strlen(op);
        return;
      }
    }
    char c = s_[p_];
    if (std::strchr("+-*/^()[],;!=<>:", c) != nullptr) {
      token->kind = LX_OP;
      token->text = std::string(1, c);
    } else {
      token->kind = LX_BAD;
      token->text = std::string(1, c);
    }
    ++p_;
  }

  const std::string& s_;
  size_t p_ = 0;
  int line_;
};

}  // namespace

size_t quoted_name_close(const std::string& s, size_t open) {
  for (size_t q = open + 1; q < s.size(); ++q) {
    if (s[q] == '"') return q;
    if (s[q] != '\\' || q + 1 >= s.size()) continue;
    if (s[q + 1] == '\\' && q + 2 < s.size() && s[q + 2] == '"') {
      // \\" : what follows the quote tells whether it closes the name.
      size_t next = q + 3;
      while (next < s.size() && s[next] != '\0' && std::strchr(" \t\r\n", s[next])) ++next;
      if (next >= s.size() || (s[next] != '\0' && std::strchr("=([~+-*/^<>:,)|]!;{", s[next]))) return q + 2;
      q += 2;  // a backslash and an escaped quote, inside the name
      continue;
    }
    ++q;
  }
  return std::string::npos;
}

bool name_start_byte(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

size_t first_character_outside_names(const std::string& name, size_t* length, int32_t* code_point) {
  for (size_t at = 0; at < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[at]);
    const bool first = at == 0;
    if (c < 0x80) {
      *length = 1;
      *code_point = c;
      if (first ? !name_start_byte(c) : !name_byte(c)) return at;
      ++at;
      continue;
    }
    // Beyond ASCII the engine's character tables decide, as its reader of
    // references does: a letter may begin a name, a name character go on.
    int bytes = 0;
    *code_point = utf8_decode_at(name.c_str(), static_cast<int>(at), &bytes);
    *length = bytes > 0 ? static_cast<size_t>(bytes) : 1;
    if (bytes == 0 || !(char_class(*code_point) & (first ? CC_NAME_START : CC_NAME_CHAR))) return at;
    at += *length;
  }
  return std::string::npos;
}

bool name_byte(unsigned char c) {
  return name_start_byte(c) || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '$';
}

std::string normalized_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '_' || c == '\t') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<lex_token> lex_equation(const std::string& text, int first_line) {
  return lexer(text, first_line).run();
}

}  // namespace model_builder

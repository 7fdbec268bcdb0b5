// A small reader of JavaScript's tokens: enough to tell code from strings,
// comments and regular expressions, to match brackets and to find the
// keywords that open loops and functions.
#include "platform/script_control/loop_guard.h"

#include <algorithm>
#include <vector>

namespace {

enum class kind { word, number, string, regex, punct };

struct token {
  kind k;
  size_t begin, end;
};

bool word_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

class reader {
 public:
  explicit reader(std::string_view s) : s_(s) {}

  std::vector<token> read() {
    std::vector<token> out;
    size_t i = 0;
    while (i < s_.size()) {
      const unsigned char c = s_[i];
      if (c == '/' && at(i + 1) == '/') {
        i = line_end(i);
      } else if (c == '/' && at(i + 1) == '*') {
        const size_t close = s_.find("*/", i + 2);
        i = close == std::string_view::npos ? s_.size() : close + 2;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        ++i;
      } else if (c == '"' || c == '\'' || c == '`') {
        const size_t end = quoted(i, c);
        out.push_back({kind::string, i, end});
        i = end;
      } else if (c == '/' && regex_may_start(out)) {
        const size_t end = regex(i);
        out.push_back({kind::regex, i, end});
        i = end;
      } else if (digit(c) || (c == '.' && digit(at(i + 1)))) {
        size_t end = i + 1;
        while (end < s_.size() && (word_char(s_[end]) || s_[end] == '.')) ++end;
        out.push_back({kind::number, i, end});
        i = end;
      } else if (word_char(c)) {
        size_t end = i + 1;
        while (end < s_.size() && word_char(s_[end])) ++end;
        out.push_back({kind::word, i, end});
        i = end;
      } else {
        out.push_back({kind::punct, i, i + 1});
        ++i;
      }
    }
    return out;
  }

 private:
  unsigned char at(size_t i) const { return i < s_.size() ? s_[i] : 0; }

  size_t line_end(size_t i) const {
    const size_t nl = s_.find('\n', i);
    return nl == std::string_view::npos ? s_.size() : nl;
  }

  // A string ends at its own quote; an escape takes the next byte with it,
  // a line continuation included. An unclosed string ends at the line's end
  // (the engine reports it); a template may span lines.
  size_t quoted(size_t i, unsigned char quote) const {
    for (size_t j = i + 1; j < s_.size(); ++j) {
      if (s_[j] == '\\') {
        ++j;
      } else if (static_cast<unsigned char>(s_[j]) == quote) {
        return j + 1;
      } else if (s_[j] == '\n' && quote != '`') {
        return j;
      }
    }
    return s_.size();
  }

  // A slash starts a regular expression where a value may start: not after
  // a name, a number, a string or a closing bracket, but after keywords
  // that take an expression.
  bool regex_may_start(const std::vector<token>& out) const {
    if (out.empty()) return true;
    const token& t = out.back();
    if (t.k == kind::number || t.k == kind::string || t.k == kind::regex) return false;
    if (t.k == kind::punct) {
      const char c = s_[t.begin];
      // After "++" or "--" a slash divides: "a++ / 2" (a value cannot
      // follow a prefix "++" as a regular expression).
      if ((c == '+' || c == '-') && out.size() >= 2) {
        const token& before = out[out.size() - 2];
        if (before.k == kind::punct && s_[before.begin] == c && before.end == t.begin) return false;
      }
      return c != ')' && c != ']' && c != '}';
    }
    static const std::string_view kTakesValue[] = {"return", "typeof", "instanceof", "in",   "of",   "new",  "delete",
                                                   "void",   "throw",  "case",       "do",   "else", "yield"};
    const std::string_view w = s_.substr(t.begin, t.end - t.begin);
    return std::find(std::begin(kTakesValue), std::end(kTakesValue), w) != std::end(kTakesValue);
  }

  size_t regex(size_t i) const {
    bool in_class = false;
    size_t j = i + 1;
    for (; j < s_.size() && s_[j] != '\n'; ++j) {
      if (s_[j] == '\\') {
        ++j;
      } else if (s_[j] == '[') {
        in_class = true;
      } else if (s_[j] == ']') {
        in_class = false;
      } else if (s_[j] == '/' && !in_class) {
        ++j;
        while (j < s_.size() && word_char(s_[j])) ++j;  // flags
        return j;
      }
    }
    return j;
  }

  std::string_view s_;
};

constexpr size_t npos = std::string_view::npos;

struct insertion {
  size_t at;
  std::string text;
};

class guarder {
 public:
  guarder(std::string_view source, std::string_view loop_check, std::string_view entry, std::string_view eval_source,
          std::string_view eval_alias)
      : s_(source),
        call_(loop_check),
        entry_(entry),
        eval_source_(eval_source),
        eval_alias_(eval_alias),
        t_(reader(source).read()),
        match_(t_.size(), npos) {
    // Brackets matched once, so a file of unclosed loops costs no more
    // than its length.
    std::vector<size_t> open;
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].k != kind::punct) continue;
      const char c = s_[t_[i].begin];
      if (c == '(' || c == '[' || c == '{') {
        open.push_back(i);
      } else if ((c == ')' || c == ']' || c == '}') && !open.empty()) {
        match_[open.back()] = i;
        open.pop_back();
      }
    }
  }

  std::string run() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].k != kind::word || (i > 0 && is(i - 1, '.'))) continue;
      const std::string_view w = text(i);
      if (w == "while") guard_while(i);
      else if (w == "for") guard_for(i);
      else if (w == "function") guard_function(i);
      else if (w == "eval" && !eval_source_.empty()) guard_eval(i);
    }
    std::stable_sort(ins_.begin(), ins_.end(), [](const insertion& a, const insertion& b) { return a.at < b.at; });
    std::string out;
    out.reserve(s_.size() + ins_.size() * (call_.size() + entry_.size()));
    size_t from = 0;
    for (const insertion& in : ins_) {
      out.append(s_.substr(from, in.at - from));
      out.append(in.text);
      from = in.at;
    }
    out.append(s_.substr(from));
    return out;
  }

 private:
  std::string_view text(size_t i) const { return s_.substr(t_[i].begin, t_[i].end - t_[i].begin); }
  bool is(size_t i, char c) const { return i < t_.size() && t_[i].k == kind::punct && s_[t_[i].begin] == c; }

  // The index of the bracket closing the one at `open`, or npos.
  size_t closing(size_t open) const { return match_[open]; }

  void wrap(size_t first, size_t last) {  // tokens first..last-1 become check && (...)
    if (first == last) {
      ins_.push_back({t_[first].begin, call_});
      return;
    }
    ins_.push_back({t_[first].begin, call_ + " && ("});
    ins_.push_back({t_[last - 1].end, ")"});
  }

  void guard_while(size_t i) {
    if (!is(i + 1, '(')) return;
    const size_t close = closing(i + 1);
    if (close == npos) return;
    wrap(i + 2, close);
  }

  void guard_for(size_t i) {
    size_t open = i + 1;
    if (open < t_.size() && t_[open].k == kind::word && text(open) == "each") ++open;
    if (!is(open, '(')) return;
    const size_t close = closing(open);
    if (close == npos) return;
    size_t semis[2];
    int found = 0;
    int depth = 0;
    for (size_t j = open + 1; j < close; ++j) {
      if (t_[j].k != kind::punct) continue;
      const char c = s_[t_[j].begin];
      if (c == '(' || c == '[' || c == '{') ++depth;
      else if (c == ')' || c == ']' || c == '}') --depth;
      else if (c == ';' && depth == 0 && found < 2) semis[found++] = j;
    }
    if (found != 2) return;  // for (x in o): ends with its object
    wrap(semis[0] + 1, semis[1]);
  }

  void guard_function(size_t i) {
    size_t j = i + 1;
    if (j < t_.size() && t_[j].k == kind::word) ++j;  // its name
    if (!is(j, '(')) return;
    const size_t close = closing(j);
    if (close == npos || !is(close + 1, '{')) return;
    const size_t body = close + 1;
    // A directive ("use strict") must stay the body's first statement.
    if (body + 1 < t_.size() && t_[body + 1].k == kind::string) {
      if (is(body + 2, ';')) ins_.push_back({t_[body + 2].end, entry_});
      return;
    }
    ins_.push_back({t_[body].end, entry_});
  }

  // A call of eval keeps its own scope, its text guarded on the way in;
  // eval named as a value (an alias made of it) becomes the guarded alias.
  // A member named eval ("o.eval", "{eval: ...}") is left.
  void guard_eval(size_t i) {
    if (is(i + 1, '(')) {
      const size_t close = closing(i + 1);
      if (close == npos) return;
      ins_.push_back({t_[i + 1].end, eval_source_ + "("});
      ins_.push_back({t_[close].begin, ")"});
      return;
    }
    if (is(i + 1, ':') && i > 0 && (is(i - 1, '{') || is(i - 1, ','))) return;
    ins_.push_back({t_[i].begin, eval_alias_});
  }

  std::string_view s_;
  std::string call_;
  std::string entry_;
  std::string eval_source_;
  std::string eval_alias_;
  std::vector<token> t_;
  std::vector<size_t> match_;
  std::vector<insertion> ins_;
};

}  // namespace

std::string plat_guard_loops(std::string_view source, std::string_view loop_check, std::string_view entry,
                             std::string_view eval_source, std::string_view eval_alias) {
  return guarder(source, loop_check, entry, eval_source, eval_alias).run();
}

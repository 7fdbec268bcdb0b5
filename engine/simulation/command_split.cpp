// Splitting command text into commands: category, subcommand, arguments.
#include <string>
#include <vector>

#include "engine/simulation/command.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The end of a command given whole in double quotes: the matching quote that
// no backslash escapes; npos when there is none.
size_t closing_quote(const std::string& text, size_t open) {
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      ++i;
      continue;
    }
    if (text[i] == '"') return i;
  }
  return std::string::npos;
}

struct splitter {
  const std::string& text;
  size_t at = 0;

  bool done() const { return at >= text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  void skip_blanks() {
    while (!done() && is_blank(text[at])) ++at;
  }

  // One command; `ampersand_ends` is false inside a command given whole in
  // quotes, where "&" is an ordinary character. Leaves `at` after the "&"
  // that ended it, or at the end.
  command_entry command(bool ampersand_ends) {
    command_entry entry;
    std::string category;
    while (!done() && text[at] != '>' && !(ampersand_ends && text[at] == '&')) category += text[at++];
    entry.category = trimmed(category);
    if (done() || text[at] == '&') {
      if (!done()) ++at;
      return entry;
    }
    ++at;  // ">"

    std::string sub;
    bool quoted = false;
    while (!done()) {
      char c = text[at];
      if (!quoted && (c == '|' || (ampersand_ends && c == '&'))) break;
      if (c == '"') quoted = !quoted;
      sub += c;
      ++at;
    }
    sub = trimmed(sub);
    // A subcommand given whole in quotes loses them; one that only begins
    // with a quoted name (TEST>"a name"=5) keeps its quotes.
    if (!sub.empty() && sub[0] == '"') {
      const size_t close = closing_quote(sub, 0);
      if (close == std::string::npos || close + 1 == sub.size()) {
        sub.erase(0, 1);
        if (!sub.empty() && sub.back() == '"') sub.pop_back();
      }
    }
    entry.subcommand = sub;
    if (done()) return entry;
    if (text[at] == '&') {
      ++at;
      return entry;
    }
    ++at;  // "|"
    arguments(&entry, ampersand_ends);
    return entry;
  }

  void arguments(command_entry* entry, bool ampersand_ends) {
    for (;;) {
      skip_blanks();
      std::string arg;
      bool quoted = false;
      bool more = false;  // a "|" ended it: another argument follows
      while (!done()) {
        char c = text[at];
        if (!quoted && c == '|') {
          more = true;
          ++at;
          break;
        }
        if (!quoted && ampersand_ends && c == '&') {
          ++at;
          break;
        }
        if (c == '\\' && at + 1 < text.size() && text[at + 1] == '"') {
          // Inside quotes the pair stays as it is; outside, the quote is kept
          // as a plain character.
          if (quoted) arg += '\\';
          arg += '"';
          at += 2;
          continue;
        }
        if (c == '"') quoted = !quoted;
        arg += c;
        ++at;
      }
      if (!arg.empty() || more) entry->arguments.push_back(arg);
      if (!more) return;
    }
  }
};

}  // namespace

std::vector<command_entry> split_commands(const char* text, int keep_raw) {
  std::vector<command_entry> commands;
  if (!text) return commands;
  std::string copy = text;
  splitter s{copy};
  s.skip_blanks();
  if (s.done()) return commands;
  if (keep_raw) {
    command_entry whole;
    whole.category = copy.substr(s.at);
    commands.push_back(whole);
    return commands;
  }
  while (!s.done()) {
    s.skip_blanks();
    if (s.done()) break;
    if (s.peek() == '"') {
      size_t close = closing_quote(copy, s.at);
      if (close != std::string::npos) {
        std::string inside = copy.substr(s.at + 1, close - s.at - 1);
        splitter inner{inside};
        inner.skip_blanks();
        commands.push_back(inner.command(false));
        s.at = close + 1;
        s.skip_blanks();
        if (s.peek() == '&') ++s.at;
        continue;
      }
    }
    commands.push_back(s.command(true));
  }
  return commands;
}

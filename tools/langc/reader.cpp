// Reading catalogue sources line by line: comments, messages, table rules and
// the blocks of dialogs, cursors and bitmaps.
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "tools/langc/catalogue.h"

namespace langc {

// Turns the text of one source into catalogue entries, one line at a time. Outside a block, the
// first character or word of a line decides which reader gets it. Between a block keyword and
// "end", lines are gathered with their positions and compiled together when the block closes. A
// compile_error raised on the way is caught in the loop and stored in cat.errors, so reading goes
// on and one run can report several faults.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Both bounds are allowed values. With what "class code", word "19" and bounds 0 and 18 the
// message reads "class code 19 is outside 0 to 18".
int64_t parse_number(const std::string& word, int64_t low, int64_t high, const char* what,
                     const source_pos& pos) {
  int64_t value = 0;
  if (!tool_source::parse_integer(word, value)) throw compile_error(pos, std::string("bad ") + what + " \"" + word + "\"");
  if (value < low || value > high)
    throw compile_error(pos, std::string(what) + " " + word + " is outside " + std::to_string(low) + " to " +
                                 std::to_string(high));
  return value;
}

namespace {

// A '#' counts only when nothing but blanks stands before it, so "colour # 000000" stays data. A
// false result promises at least one word, which lets read_source use line[0] and words[0]
// unchecked.
bool is_comment_or_blank(const std::string& line) {
  for (char c : line) {
    if (c == '#') return true;
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

bool is_block_keyword(const std::string& word) {
  return word == "dialog" || word == "cursor" || word == "bitmap";
}

struct open_block {
  block_line head;
  std::string keyword;
  std::vector<block_line> body;
};

// Dialogs, cursors and bitmaps share one set of indexes; the first holder of an index stays.
void add_resource(catalogue& cat, uint32_t index, resource_entry entry) {
  auto found = cat.resources.find(index);
  if (found != cat.resources.end())
    throw compile_error(entry.pos, "resource " + std::to_string(index) + " is already defined at " +
                                       where(found->second.pos));
  cat.resources.emplace(index, std::move(entry));
}

void close_block(catalogue& cat, const open_block& block) {
  uint32_t index = 0;
  resource_entry entry;
  if (block.keyword == "dialog")
    entry = read_dialog(block.head, block.body, &index);
  else if (block.keyword == "cursor")
    entry = read_cursor(block.head, block.body, &index);
  else
    entry = read_bitmap(block.head, block.body, &index);
  add_resource(cat, index, std::move(entry));
}

}  // namespace

void read_source(catalogue& cat, const source_text& source) {
  const std::string& text = source.text;
  // A byte-order mark that an editor put at the start is no part of line 1.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line_number = 0;
  bool in_block = false;
  open_block block;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    // CR LF sources would otherwise carry the CR into message texts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    source_pos pos{source.name, line_number};
    if (is_comment_or_blank(line)) continue;
    try {
      if (in_block) {
        std::vector<std::string> words = split_words(line);
        if (words.size() == 1 && words[0] == "end") {
          // Cleared before close_block, which may throw: left set, it would make the following
          // lines part of a block that has already ended.
          in_block = false;
          close_block(cat, block);
        } else if (is_block_keyword(words[0])) {
          // Pushed rather than thrown, so that the block starting on this line can still be
          // opened. The unfinished one is dropped uncompiled.
          cat.errors.push_back(where(block.head.pos) + ": " + block.keyword + " has no \"end\" before line " +
                               std::to_string(line_number));
          block = open_block{{line, pos}, words[0], {}};
        } else {
          block.body.push_back({line, pos});
        }
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(line[0]))) {
        // Gets the raw line, because splitting into words would lose the blanks inside the text.
        read_message_line(cat, line, pos);
        continue;
      }
      std::vector<std::string> words = split_words(line);
      if (is_block_keyword(words[0])) {
        block = open_block{{line, pos}, words[0], {}};
        in_block = true;
      } else if (is_table_rule(words[0])) {
        read_table_rule(cat.tables, words, pos);
      } else if (line[0] == '|' || words[0] == "end" || words[0] == "item" || words[0] == "colour") {
        throw compile_error(pos, "\"" + words[0] + "\" outside a dialog, cursor or bitmap block");
      } else if (line[0] == ' ' || line[0] == '\t') {
        throw compile_error(pos, "a line may not start with a blank outside a block");
      } else {
        throw compile_error(pos, "unknown keyword \"" + words[0] + "\"");
      }
    } catch (const compile_error& e) {
      cat.errors.push_back(e.what());
    }
  }
  // A block cannot continue into the next source, since its state is local to this call.
  if (in_block) cat.errors.push_back(where(block.head.pos) + ": " + block.keyword + " has no \"end\"");
}

}  // namespace langc

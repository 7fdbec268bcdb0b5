/*
 * Turns a stored token string back into text by stepping a cursor through its bytes and writing
 * each token through the current output routine. Names are looked up in the model, while comments
 * and literals go to helpers that write them in bounded pieces. A comment also moves the cursor
 * past the layout bytes behind it, so the token loop never sees those. Line feeds are put in the
 * format rather than in the argument, since the buffer routine looks there to decide on
 * indentation.
 */
#include "engine/equations/render_tokens.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/document_layout.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/model_display.h"

namespace {

// The line buffer of comments and literals holds 512 bytes: a piece, the
// line feed, the NUL and one byte of escape.
constexpr size_t LINE_PIECE_BYTES = 509;

void write_piece(std::string* piece, bool line_feed) {
  render_output(line_feed ? "%s\n" : "%s", piece->c_str());
  piece->clear();
}

}  // namespace

// The text must not be null. "a{b}c" is written as "a{b}", but the result still points past the
// NUL after "c". A "}" with nothing open is an ordinary character, and a "{" that is never closed
// lets the whole text through.
const char* print_comment_text(const char* text) {
  int32_t saved_indent = render_indentation();
  int32_t saved_join = document_join_mode;
  render_indent_set(0);
  document_join_mode = 0;
  std::string line;
  int depth = 0;
  bool braced = false;
  const char* p = text;
  for (; *p; ++p) {
    if (*p == '\n') {
      write_piece(&line, true);
      continue;
    }
    line += *p;
    if (*p == '{') {
      ++depth;
      braced = true;
    } else if (*p == '}' && depth > 0 && --depth == 0 && braced) {
      break;
    }
    if (line.size() >= LINE_PIECE_BYTES) write_piece(&line, true);
  }
  // The last piece gets no line feed, so the caller decides what follows on the same line.
  if (!line.empty()) write_piece(&line, false);
  while (*p) ++p;  // what follows the closing brace is not shown
  render_indent_set(saved_indent);
  document_join_mode = saved_join;
  return p + 1;
}

// A backslash and its apostrophe are added before the size is tested, so a break never falls
// between them.
void print_quoted_text(const char* text) {
  std::string piece = "'";
  for (const char* p = text; *p; ++p) {
    if (*p == '\'') piece += '\\';
    piece += *p;
    if (piece.size() >= LINE_PIECE_BYTES) write_piece(&piece, true);
  }
  piece += '\'';
  write_piece(&piece, false);
}

void print_equation_tokens(model_db model, const uint8_t* bytes, uint32_t length) {
  token_cursor cursor{bytes, length, 0};
  expr_token token{};
  while (token_next(&cursor, &token)) {
    switch (token.form) {
      case TOKEN_INDEX:
        render_output("%s", variable_display_name(model, static_cast<int32_t>(token.operand), NAME_QUOTES_KEEP));
        break;
      case TOKEN_MARKED_INDEX: {
        // The quoting mode is global, so it is raised for this one name and put back before the
        // next token.
        int32_t saved = display_name_quoting;
        display_name_quoting = 1;
        render_output("%s", variable_display_name(model, static_cast<int32_t>(token.operand), NAME_QUOTES_KEEP));
        display_name_quoting = saved;
        break;
      }
      case TOKEN_NUMBER:
        // The NA value is recognised by its bits, before they are read as a float. Other numbers
        // show six significant digits at most: 1234567 becomes 1.23457e+06.
        if (token.operand == NA_BITS)
          render_output(":NA:");
        else
          render_output("%g", static_cast<double>(std::bit_cast<float>(token.operand)));
        break;
      case TOKEN_OPERAND:
        break;
      case TOKEN_COMMENT: {
        print_comment_text(token.text);
        // Layout tokens right after a comment are its own; a new line ends it.
        while (cursor.position < length) {
          uint8_t next = bytes[cursor.position];
          if (next == NC_BLANK || next == NC_TAB) {
            cursor.position += 1;
          } else if (next == NC_BLANKS) {
            // This code takes two bytes, itself and its count. A comment followed by a run of 4
            // blanks and a new line therefore shows just the line feed.
            cursor.position += 2;
          } else {
            if (next == NC_NEW_LINE) {
              render_output("\n");
              cursor.position += 1;
            }
            break;
          }
        }
        break;
      }
      case TOKEN_LITERAL:
        print_quoted_text(token.text);
        break;
      case TOKEN_CHAR:
        render_output("%c", static_cast<char>(token.operand));
        break;
      case TOKEN_BLANKS:
        // An empty string padded to the operand's width: 3 gives three blanks.
        render_output("%*s", static_cast<int>(token.operand), "");
        break;
      case TOKEN_LINES: {
        const char* start = token.text;
        // "a\nb" goes out as "a" with a line feed, then "b" without one.
        for (const char* nl; (nl = std::strchr(start, '\n')) != nullptr; start = nl + 1) {
          std::string line(start, nl);
          render_output("%s\n", line.c_str());
        }
        render_output("%s", start);
        break;
      }
      case TOKEN_END:
        return;
      case TOKEN_PLAIN:
        render_output("%s", node_code_text(token.code));
        break;
    }
  }
}

void print_token_string(model_db model, uint32_t index) {
  uint32_t length = 0;
  const uint8_t* bytes = token_string_bytes(model, index, &length);
  if (!bytes) return;
  std::vector<uint8_t> copy(bytes, bytes + length);
  print_equation_tokens(model, copy.data(), length);
}

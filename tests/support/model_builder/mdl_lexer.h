#pragma once
// The tokens of an equation's text. Names keep their blanks (one blank for a
// run, none at the ends) so that built-in names of several words ("IF THEN
// ELSE") arrive as one name; quoted names keep their quotes unless what they
// hold is a plain name; words between colons (":AND:") are keywords.
// Whitespace and {comments} before a token travel with it, so the token
// string can show the equation as it was written.
#include <cstdint>
#include <string>
#include <vector>

namespace model_builder {

enum lex_kind : uint8_t {
  LX_END,      // end of the text
  LX_NAME,     // a name, plain or quoted
  LX_NUMBER,   // a number
  LX_TEXT,     // 'a text literal' (text: without the apostrophes, escapes undone)
  LX_KEYWORD,  // :WORD: (text: the word in capitals with single blanks, no colons)
  LX_OP,       // an operator or punctuation: + - * / ^ ( ) [ ] , ; ! = == := < <= > >= <> : -> <->
  LX_BAD,      // a character that starts no token, or an unclosed quote
};

// What went before a token: blanks and line breaks, or a {comment}.
struct lex_gap {
  bool comment = false;
  std::string text;  // the whitespace, or the comment with its braces
};

struct lex_token {
  lex_kind kind = LX_END;
  std::string text;    // the name as stored, the operator, the keyword, the literal
  double number = 0;
  bool quoted = false;     // a name kept with its quotes (it holds more than name characters)
  bool in_quotes = false;  // a name written in quotes, which is never a built-in's
  int line = 0;
  std::vector<lex_gap> before;

  // Filled by the parser for the token string: the token code and, for index
  // tokens, the symbol's name (0: the token's default form).
  uint8_t token = 0;
  std::string token_name;
};

// Splits `text` (which starts on line `first_line`) into tokens ending with
// LX_END. A backslash before a line break continues the line.
std::vector<lex_token> lex_equation(const std::string& text, int first_line);

// The position of the quote that closes the quoted name opened at `open`,
// or npos. One rule for every reader, the one by which the engine quotes
// names: a backslash keeps the character after it, except that \\" followed
// by more of the name is a backslash and a quote inside it; before "=", "(",
// "[", "~", an operator, ",", ")", "|" or the end it is an escaped backslash
// and the closing quote.
size_t quoted_name_close(const std::string& text, size_t open);

// Name rules shared with the other readers.
bool name_start_byte(unsigned char c);
bool name_byte(unsigned char c);
// Where the first character of `name` lies that a plain name cannot hold by
// the engine's character tables (at the start, one that cannot begin a
// name), with its byte length and code point; npos when there is none.
size_t first_character_outside_names(const std::string& name, size_t* length, int32_t* code_point);
// Upper case (ASCII), "_" as a blank, runs of blanks as one, no blanks at the
// ends: the form in which names and keywords are compared.
std::string normalized_name(const std::string& name);

}  // namespace model_builder

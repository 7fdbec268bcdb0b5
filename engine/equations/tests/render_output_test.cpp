// Token strings, quoted and wrapped texts, escapes and the output routine.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/document_output.h"
#include "engine/equations/render_output.h"
#include "engine/equations/render_tokens.h"
#include "engine/foundation/expr.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// The length is passed along because operands may hold zero bytes. Callers append the closing zero
// themselves, which lets a test leave it out.
std::string render_tokens(model_db model, const std::string& tokens) {
  render_capture capture;
  print_equation_tokens(model, reinterpret_cast<const uint8_t*>(tokens.data()), static_cast<uint32_t>(tokens.size()));
  return capture.text();
}

TEST(RenderOutputTest, TokenStrings) {
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text("growth rate = 1 ~ ~ |\n", "tokens.mdl", &errors);
  int32_t v = model_builder::find_variable(model, "growth rate");
  std::string t;
  token_add_index(&t, NC_REFERENCE, v);
  token_add_code(&t, NC_ADD);
  token_add_number(&t, 2.5f);
  EXPECT_EQ(render_tokens(model, t + std::string(1, '\0')), "growth rate+2.5");
  // Token 171 ends the text.
  std::string ended = t;
  // The reference added after the end token must not show, so the expected text is the same as
  // before.
  token_add_code(&ended, NC_END_DISPLAY);
  token_add_index(&ended, NC_REFERENCE, v);
  EXPECT_EQ(render_tokens(model, ended + std::string(1, '\0')), "growth rate+2.5");
  // NA, blanks, one character, a literal, lines, a stepped-over operand.
  std::string more;
  // The bits of NA_BITS are taken over unchanged, so the token holds that exact pattern and prints
  // as :NA: instead of a number.
  token_add_number(&more, std::bit_cast<float>(NA_BITS));
  token_add_byte(&more, NC_BLANKS, 3);
  token_add_byte(&more, NC_CHAR, '?');
  token_add_text(&more, NC_TEXT, "it's");
  token_add_index(&more, NC_DATA_CALL, 12345);
  token_add_text(&more, NC_LINES, "one\ntwo");
  // In order: :NA:, three blanks, the question mark, the literal with its apostrophe escaped,
  // nothing for the data call, then the two lines unchanged.
  EXPECT_EQ(render_tokens(model, more + std::string(1, '\0')), ":NA:   ?'it\\'s'one\ntwo");
  // A comment keeps what its first brace holds; a new line after it stays.
  std::string comment;
  token_add_text(&comment, NC_COMMENT, "{note} rest");
  // This blank stands between the comment and the new line and leaves no trace in the output.
  token_add_code(&comment, NC_BLANK);
  token_add_code(&comment, NC_NEW_LINE);
  token_add_index(&comment, NC_REFERENCE, v);
  EXPECT_EQ(render_tokens(model, comment + std::string(1, '\0')), "{note}\ngrowth rate");
  // A token whose operand runs past the bytes ends the text there.
  EXPECT_EQ(render_tokens(model, std::string("\x95\x01", 2)), "");
  model_free(model);
}

TEST(RenderOutputTest, QuotedTextsComeInPieces) {
  render_capture capture;
  print_quoted_text(std::string(600, 'a').c_str());
  // The 600 characters come out as 508 and 92 with a line break between them; the quotes stand at
  // the two ends only, not around each piece.
  std::string expected = "'" + std::string(508, 'a') + "\n" + std::string(92, 'a') + "'";
  EXPECT_EQ(capture.text(), expected);
}

TEST(RenderOutputTest, EscapeText) {
  // With 0 only the apostrophe gets a backslash; with 1 double quotes and backslashes get one as
  // well.
  EXPECT_STREQ(escape_text("plain", 0), "plain");
  EXPECT_STREQ(escape_text("it's", 0), "it\\'s");
  EXPECT_STREQ(escape_text("a\"b\\c", 0), "a\"b\\c");
  EXPECT_STREQ(escape_text("a\"b\\c'", 1), "a\\\"b\\\\c\\'");
}

TEST(RenderOutputTest, WrappedTexts) {
  // The width is a global, saved here and put back at the end. The checks between are EXPECTs,
  // which do not return early, so the restore is reached.
  int32_t saved = document_line_width;
  document_line_width = 30;
  struct wrap_case {
    int column;
    const char* text;
    int continuation;
    const char* wrapped;
  };
  // From column 10, "alpha beta gamma " reaches column 27 and "delta" would end at 32, past the
  // width of 30, so the line breaks before it and keeps its blank. A continuation of 1 adds a
  // backslash before the break. The 36 letters have no blank to break at and are cut after 30.
  const wrap_case cases[] = {
      {10, "short text", 0, "short text"},
      {10, "alpha beta gamma delta epsilon zeta", 0, "alpha beta gamma \n\t\tdelta epsilon zeta"},
      {10, "alpha beta gamma delta epsilon zeta", 1, "alpha beta gamma \\\n\t\tdelta epsilon zeta"},
      {0, "abcdefghijklmnopqrstuvwxyzabcdefghij", 0, "abcdefghijklmnopqrstuvwxyzabcd\n\t\tefghij"},
  };
  for (const auto& c : cases) {
    render_capture capture;
    print_wrapped(c.column, c.text, 2, c.continuation);
    EXPECT_EQ(capture.text(), c.wrapped) << c.text;
  }
  document_line_width = saved;
}

TEST(RenderOutputTest, DocumentOutputAsTheRoutine) {
  render_output_routine saved = render_output;
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  render_output = docprintf;
  render_output("%s\n", "x = 1");
  // Put back before the ASSERT, which could leave the test with docprintf still installed.
  render_output = saved;
  // The newline ends the line and is not stored with it.
  ASSERT_EQ(document_lines().size(), 1u);
  EXPECT_EQ(document_lines()[0], "x = 1");
}

}  // namespace

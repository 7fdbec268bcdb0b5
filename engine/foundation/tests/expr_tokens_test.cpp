// Token strings: reading them without leaving their bytes, rendering them
// as text, and converting them from the other byte order.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "engine/foundation/expr.h"
#include "engine/foundation/expr_checks.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/tests/model_db_test_support.h"

namespace {

// Builds token strings with the token_add functions and checks what becomes of them: the text they
// render as, where the cursor stops in a cut string, whether a check accepts them, and how their
// operands are converted in place from the other byte order. SetUp makes a new model with one
// variable, whose index x the reference tokens carry. A token is a code byte, followed for some
// codes by one byte, a four-byte operand or text up to a NUL; a 0 in place of a code ends the
// string. The byte offsets in the tests follow from this layout.
class TokenTest : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    model = model_create("m", 0);
    x = symtab_insert(model, "stock level");
  }
  std::string render(const std::string& tokens) {
    return token_string_text(model, reinterpret_cast<const uint8_t*>(tokens.data()),
                             static_cast<uint32_t>(tokens.size()));
  }
  int32_t x = 0;
};

TEST_F(TokenTest, AReferencePlusANumber) {
  std::string tokens;
  token_add_index(&tokens, NC_REFERENCE, x);
  token_add_code(&tokens, NC_ADD);
  token_add_number(&tokens, 3.5f);
  tokens.push_back('\0');
  EXPECT_EQ(render(tokens), "stock level+3.5");

  // The stored string holds the index of x and not its name, so the same stored tokens render
  // differently once the variable's kind and the capitalizing setting change.
  uint32_t stored = token_store(model, tokens);
  EXPECT_EQ(token_store_text(model, stored), "stock level+3.5");
  display_capitalize_by_kind = 1;
  var_kind_of(model, x) = KIND_LEVEL;
  EXPECT_EQ(token_store_text(model, stored), "Stock Level+3.5") << "names show in their display form";
}

TEST_F(TokenTest, EveryTokenForm) {
  struct form_case {
    const char* what;
    std::string tokens;
    const char* text;
  };
  auto with = [](auto&& build) {
    std::string t;
    build(t);
    return t;
  };
  form_case cases[] = {
      {"missing value", with([](std::string& t) { token_add_number(&t, std::bit_cast<float>(NA_BITS)); }), ":NA:"},
      {"small number", with([](std::string& t) { token_add_number(&t, 1e-7f); }), "1e-07"},
      {"character", with([](std::string& t) { token_add_byte(&t, NC_CHAR, 'q'); }), "q"},
      {"blanks", with([](std::string& t) {
         token_add_code(&t, NC_OPEN_BRACKET);
         token_add_byte(&t, NC_BLANKS, 3);
         token_add_code(&t, NC_CLOSE_BRACKET);
       }),
       "[   ]"},
      {"literal", with([](std::string& t) { token_add_text(&t, NC_TEXT, "it's"); }), "'it\\'s'"},
      {"comment and lines", with([](std::string& t) {
         // These two texts come out as they are, while the NC_TEXT literal above gains quotes and
         // a backslash before its apostrophe.
         token_add_text(&t, NC_COMMENT, "{note}");
         token_add_text(&t, NC_LINES, "a\nb");
       }),
       "{note}a\nb"},
      {"operand stepped over", with([](std::string& t) {
         // The operand adds nothing to the text; a lone "~" shows that all four of its bytes were
         // passed and none was taken for a token.
         token_add_index(&t, NC_DATA_CALL, 0x00A6A6A6);
         token_add_code(&t, NC_TILDE);
       }),
       "~"},
      {"end of display", with([](std::string& t) {
         token_add_code(&t, NC_MULTIPLY);
         token_add_code(&t, NC_END_DISPLAY);
         token_add_code(&t, NC_DIVIDE);
       }),
       "*"},
      {"keywords", with([](std::string& t) {
         token_add_code(&t, NC_INTEG);
         token_add_code(&t, NC_PAREN);
         token_add_code(&t, NC_CLOSE_PAREN);
         token_add_code(&t, NC_NEW_LINE);
       }),
       "INTEG()\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.tokens + '\0'), c.text) << c.what;
}

TEST_F(TokenTest, ReadingNeverLeavesTheBytes) {
  std::string tokens;
  token_add_code(&tokens, NC_ADD);
  token_add_index(&tokens, NC_REFERENCE, x);
  token_add_text(&tokens, NC_TEXT, "abc");
  // Cut inside the index, and inside the text before its NUL.
  struct cut_case {
    uint32_t length;
    uint32_t tokens_read;
    // A token that does not fit leaves the cursor at its own code byte. The codes stand at 0, 1
    // and 6 and the string is 11 bytes long, so a cut to 9 falls inside "abc": two tokens are read
    // and the cursor stays at 6.
    uint32_t stop;
  } cases[] = {{3, 1, 1}, {6, 2, 6}, {9, 2, 6}, {11, 3, 11}, {0, 0, 0}};
  for (const auto& c : cases) {
    token_cursor cursor{reinterpret_cast<const uint8_t*>(tokens.data()), c.length, 0};
    expr_token token{};
    uint32_t read = 0;
    while (token_next(&cursor, &token)) ++read;
    EXPECT_EQ(read, c.tokens_read) << c.length;
    EXPECT_EQ(cursor.position, c.stop) << c.length;
  }
  EXPECT_EQ(token_store_text(model, 0), "");
  EXPECT_EQ(token_store_text(model, 0x7FFFFFFF), "");
}

// The check of a token string read from a file takes a string exactly when
// the reader reads it to its ending 0 inside the bytes and every variable
// it names is a record of the model: whatever the bytes are cut to, and
// wherever a name of no record stands (the check steps over most tokens
// without testing the length, near the end with it).
TEST_F(TokenTest, TheCheckTakesWhatTheReaderReadsWhole) {
  const uint32_t* words = hblock_words(model);
  const record_starts records(words);
  // The yardstick for both checks: a plain walk with token_next that refuses an index naming no
  // record but lets 0 pass as naming no variable.
  auto reads_whole = [&](const std::string& t, uint32_t length) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
    token_cursor cursor{bytes, length, 0};
    expr_token token{};
    while (token_next(&cursor, &token))
      if ((token.form == TOKEN_INDEX || token.form == TOKEN_MARKED_INDEX) && token.operand != 0 &&
          !model_record_at(words, static_cast<int32_t>(token.operand)))
        return false;
    // The walk also stops at a token that does not fit, so the stop counts as an end only where a
    // 0 byte lies inside the cut. The length is tested first, which keeps the byte behind the cut
    // from being read.
    return cursor.position < length && bytes[cursor.position] == 0;
  };
  auto string_naming = [&](int32_t named) {
    std::string t;
    token_add_index(&t, NC_REFERENCE, x);
    token_add_code(&t, NC_BLANK);
    token_add_number(&t, 2.5f);
    token_add_byte(&t, NC_BLANKS, 2);
    token_add_index(&t, NC_REFERENCE, 0);
    token_add_text(&t, NC_TEXT, "ab");
    // Its value names no record, so a check that took this operand for a variable index would
    // refuse the string.
    token_add_index(&t, NC_DATA_CALL, 0x7FFFFFF0);  // an operand, not a name
    token_add_index(&t, NC_MARKED_154, named);
    token_add_code(&t, NC_ADD);
    token_add_byte(&t, NC_CHAR, 'q');
    token_add_number(&t, 1.0f);
    token_add_index(&t, NC_REFERENCE, x);
    t.push_back('\0');
    t += "tail";
    return t;
  };
  for (int32_t named : {x, 45, 0x7FFFFFF0}) {
    const std::string t = string_naming(named);
    const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
    for (uint32_t length = 0; length <= t.size(); ++length) {
      SCOPED_TRACE(testing::Message() << "naming " << named << ", cut to " << length);
      const bool whole = reads_whole(t, length);
      EXPECT_EQ(token_string_check_in_model(bytes, length, words), whole);
      EXPECT_EQ(token_string_check_in_records(bytes, length, records), whole);
      // With x as the name only the length decides. The tokens fill 45 bytes of the 50, the ending
      // 0 is at offset 45 and "tail" follows, so cuts to 46 and more are whole.
      if (named == x) {
        EXPECT_EQ(whole, length > t.size() - 5) << "sound once its 0 is inside";
      }
    }
  }
}

TEST_F(TokenTest, OtherByteOrderConvertsBack) {
  std::string tokens;
  token_add_index(&tokens, NC_REFERENCE, 0x01020304);
  token_add_text(&tokens, NC_TEXT, "xyzw");
  token_add_byte(&tokens, NC_BLANKS, 0x7F);
  token_add_number(&tokens, 2.0f);
  token_add_code(&tokens, NC_END_DISPLAY);
  // Placed behind NC_END_DISPLAY, where rendering stops, to show that the conversion goes on to
  // the ending 0.
  token_add_index(&tokens, NC_DATA_CALL_163, 0x0A0B0C0D);
  tokens.push_back('\0');
  std::string other = tokens;
  // Reverses the three four-byte operands by hand. Their codes are at 0, 13 and 19, so the
  // operands start at 1, 14 and 20; the text and the blank count at 12 are single bytes and stay
  // as they are.
  for (size_t at : {size_t{1}, size_t{14}, size_t{20}}) std::swap(other[at], other[at + 3]), std::swap(other[at + 1], other[at + 2]);
  ASSERT_NE(other, tokens);
  ASSERT_TRUE(token_string_swap(reinterpret_cast<uint8_t*>(other.data()), static_cast<uint32_t>(other.size())));
  EXPECT_EQ(other, tokens);
  EXPECT_FALSE(token_string_swap(reinterpret_cast<uint8_t*>(other.data()), 3)) << "an operand cut off";
}

}  // namespace

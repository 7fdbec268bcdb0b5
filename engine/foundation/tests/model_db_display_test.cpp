// Display names: capitalisation by kind, quotes, underscores, bad indices,
// labels, and quoting names so that they read back.
#include <cstring>
#include <string>

#include "engine/foundation/tests/model_db_test_support.h"

namespace {

using DisplayTest = ModelDbTest;

// Checks the text shown for a stored name and the reverse step, where typed text becomes a name
// that can be read back. Tests set a display setting or hook first, then call the function and
// compare the string it returns. decorate_variable_name and scan_variable_name work on plain text,
// while variable_display_name and variable_label_with_text look an entry up in a model that the
// test creates.
TEST_F(DisplayTest, CapitalisationByKind) {
  struct kind_case {
    const char* name;
    // Kind decides which letters change: a level raises each word, a group only the letter after
    // each dot, so ".model.sub group" gives ".Model.Sub group". With -1 no kind applies and the
    // name stays as written.
    int kind;
    const char* capitalised;
    const char* plain;  // with the setting off
  } cases[] = {
      {"sales data", KIND_DATA, "SALES data", "sales data"},
      {"Revenue", KIND_DATA, "REVenue", "Revenue"},
      {"stock of goods", KIND_LEVEL, "Stock Of Goods", "stock of goods"},
      {"TIME", KIND_TIME_BASE, "Time", "TIME"},
      {"Growth Rate", KIND_AUXILIARY, "growth rate", "Growth Rate"},
      {"Player Move", KIND_GAME, "player move", "Player Move"},
      {"Region", KIND_RANGE, "region", "Region"},
      {"-meter per SECOND", KIND_UNIT_NAME, "Meter per second", "meter per SECOND"},
      {".model.sub group", KIND_GROUP, ".Model.Sub group", ".model.sub group"},
      {"MiXed", -1, "MiXed", "MiXed"},
      {"price", KIND_CONSTANT, "PRICE", "price"},
      {"north", KIND_ELEMENT, "NORTH", "north"},
      {"\xC3\xA9t\xC3\xA9 stock", KIND_LEVEL, "\xC3\x89t\xC3\xA9 Stock", "\xC3\xA9t\xC3\xA9 stock"},
  };
  for (const auto& c : cases) {
    display_capitalize_by_kind = 1;
    EXPECT_STREQ(decorate_variable_name(c.name, c.kind, false, NAME_QUOTES_KEEP), c.capitalised) << c.name;
    // With the setting off the letters stay as written, yet the leading "-" of the unit name is
    // still dropped.
    display_capitalize_by_kind = 0;
    EXPECT_STREQ(decorate_variable_name(c.name, c.kind, false, NAME_QUOTES_KEEP), c.plain) << c.name;
  }
}

TEST_F(DisplayTest, QuotesMarksUnderscoresAndBrackets) {
  struct quote_case {
    const char* name;
    // REMOVE takes off the outer quotes and undoes the escapes inside them, but leaves "#" alone;
    // REMOVE_MARKS drops the "#" characters too, so "x##y" in quotes becomes xy.
    int mode;
    const char* shown;
  } cases[] = {
      {"\"a \\\"b\\\" c\"", NAME_QUOTES_KEEP, "\"a \\\"b\\\" c\""},
      {"\"a \\\"b\\\" c\"", NAME_QUOTES_REMOVE, "a \"b\" c"},
      {"\"x\\\\y\\_z\"", NAME_QUOTES_REMOVE, "x\\y_z"},
      {"\"x##y\"", NAME_QUOTES_REMOVE, "x##y"},
      {"\"x##y\"", NAME_QUOTES_REMOVE_MARKS, "xy"},
      {"#marked name#", NAME_QUOTES_REMOVE, "#marked name#"},
      {"#marked name#", NAME_QUOTES_REMOVE_MARKS, "marked name"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(decorate_variable_name(c.name, -1, false, c.mode), c.shown) << c.name << " mode " << c.mode;

  EXPECT_STREQ(decorate_variable_name("stock level", -1, true, 0), "<stock level>");
  display_underscore_names = 1;
  EXPECT_STREQ(decorate_variable_name("stock level", -1, false, 0), "stock_level");
  display_underscore_names = 2;
  EXPECT_STREQ(decorate_variable_name("stock level", -1, false, 0), "stock level") << "only the value 1 counts";
}

TEST_F(DisplayTest, DisplayNamesOfVariables) {
  model = model_create("m", 1);
  display_capitalize_by_kind = 1;
  EXPECT_STREQ(variable_display_name(model, symtab_lookup(model, "Time"), 0), "Time");
  EXPECT_STREQ(variable_display_name(model, symtab_lookup(model, "TIME STEP"), 0), "TIME STEP");
  // Nothing is inserted in this test, so the names looked up are those model_create put in.
  EXPECT_STREQ(variable_display_name(model, symtab_lookup(model, ".m"), 0), ".M");

  std::vector<std::string> asked;
  question_responder = [&](const std::string& q) {
    asked.push_back(q);
    return 0;
  };
  // The order matters: index 3 raises the question, the answer 0 silences the report for index 0,
  // and so the one recorded question names 3.
  EXPECT_STREQ(variable_display_name(model, 3, 0), "error");
  EXPECT_STREQ(variable_display_name(model, 0, 0), "error");
  ASSERT_EQ(asked.size(), 1u) << "a no stops further reports";
  EXPECT_EQ(asked[0], "Varformat error 3 - show again?");

  // Text from this hook is returned as it is, even with capitalisation by kind switched on.
  display_marked_name = [](int32_t entry) -> const char* { return entry == 7 ? "marked" : nullptr; };
  EXPECT_STREQ(variable_display_name(model, 7, 0), "marked");
  display_marked_name = nullptr;
}

TEST_F(DisplayTest, LabelsWithUnits) {
  model = model_create("m", 0);
  int32_t x = symtab_insert(model, "x rate");
  EXPECT_STREQ(variable_label_with_text(model, "prefix", x, 0), "x rate");
  // The flag puts the prefix in place of the name, not in front of it; without the flag the prefix
  // is ignored.
  EXPECT_STREQ(variable_label_with_text(model, "prefix", x, LABEL_PREFIX_FOR_NAME), "prefix");
  // A nonzero units word makes the label ask for units text. The value itself is arbitrary,
  // because the printer set below ignores its arguments.
  var_record(model, x)[VR_UNITS] = 7;
  // An engine started by an earlier test may have put its printer in.
  auto* const installed = label_units_text;
  label_units_text = nullptr;
  EXPECT_STREQ(variable_label_with_text(model, nullptr, x, 0), "x rate") << "no units printer";
  label_units_text = [](model_db, uint32_t) -> const char* { return "Widget/Month"; };
  EXPECT_STREQ(variable_label_with_text(model, nullptr, x, 0), "x rate (Widget/Month)");
  EXPECT_STREQ(variable_label_with_text(model, nullptr, x, LABEL_NO_PARENTHESES), "x rate Widget/Month");
  // The checks above are EXPECT, which does not leave the test, so the printer is put back even
  // after a mismatch.
  label_units_text = installed;
}

TEST_F(DisplayTest, ScanVariableNameQuotesWhatWouldNotReadBack) {
  struct scan_case {
    const char* text;
    // When true, a closed bracket list may stay unquoted. An unclosed one, as in "a[b, c", is
    // quoted either way.
    bool subscripts;
    const char* result;  // null: no name
  } cases[] = {
      {"   stock level", false, "stock level"},
      {"", false, nullptr},
      {"    ", false, nullptr},
      {"#any thing!#", false, "#any thing!#"},
      {"x_y$2", false, "x_y$2"},
      {"a[b, c]", true, "a[b, c]"},
      {"a[b, c]", false, "\"a[b, c]\""},
      {"a[b, c", true, "\"a[b, c\""},
      {"\"plain name\"", false, "plain name"},
      {"\"odd-name\"", false, "\"odd-name\""},
      {"\"odd\"name\"", false, "\"\\\"odd\\\"name\\\"\""},
      {"say \"hi\"  ", false, "\"say \\\"hi\\\"\""},
      {"1st", false, "\"1st\""},
      {"back\\", false, "\"back\\\\\""},
      {"a\\\\b", false, "\"a\\\\\\b\""},
      {"a-b_c", false, "\"a-b\\_c\""},
  };
  for (const auto& c : cases) {
    char* result = scan_variable_name(c.text, 0, c.subscripts);
    if (!c.result) {
      EXPECT_EQ(result, nullptr) << c.text;
      continue;
    }
    // ASSERT ends the test here, so a null result is not passed on to the string comparison.
    ASSERT_NE(result, nullptr) << c.text;
    EXPECT_STREQ(result, c.result) << c.text;
  }

  display_underscore_names = 1;
  // The leading underscores vanish like leading blanks and the inner one needs no escape, whereas
  // the table above expects "a-b\_c" for the same ending. The hyphen still forces the quotes.
  EXPECT_STREQ(scan_variable_name("__a-b_c", 0, false), "\"a-b_c\"") << "underscores stand for blanks";

  char* before = scan_variable_name("name", -4, false);
  std::memcpy(before - 4, "abc ", 4);  // the reserve before the result is ours to write
  char* after = scan_variable_name("name", 8, false);
  // A positive reserve lies after the terminator: "name" fills bytes 0 to 3, the terminator is
  // byte 4, and the seven digits with their own terminator take exactly the 8 bytes from 5 on.
  std::memcpy(after + 5, "1234567", 8);
  EXPECT_STREQ(after, "name");
}

}  // namespace

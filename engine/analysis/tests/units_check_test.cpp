// The Units Check on model files written by the builder: each model's
// messages in order, the report's details and the verdict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/document_output.h"
#include "engine/analysis/units_check.h"
#include "engine/analysis/units_check_file.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds small models from equation text, writes each to a model file and runs units_check_file on
// it. The checks then look at two places: the report text in the result, and the verdict among the
// shown messages, which gather until they are cleared. These control variables end every model and
// make Year its unit of time, so a delay or start time given in Month is reported.
const char* const UNITS_CONTROLS =
    "FINAL TIME = 10 ~ Year ~|\n"
    "INITIAL TIME = 0 ~ Year ~|\n"
    "SAVEPER = TIME STEP ~ Year ~|\n"
    "TIME STEP = 1 ~ Year ~|\n";

// One model and what its check must give. An empty message list means that the model must pass,
// which also decides the verdict that is looked for. The last two members have defaults, so most
// cases leave them out; flags is narrowed to eight bits when it is stored in the model.
struct units_case {
  const char* name;
  std::vector<std::string> rows;  // "equation ~ units"
  std::vector<int> messages;      // message numbers in the report, in order
  std::vector<std::string> shown; // texts the report must hold
  std::vector<std::string> synonyms = {};
  int flags = 0;
};

class UnitsCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
  }
  void TearDown() override { lang_file_load(1, nullptr); }

  // Returns the path of the written model file, or an empty string if the model could not be
  // built. The name of the case becomes the file name, so names must differ and be valid in a
  // path.
  std::string write(const units_case& c) {
    std::string text;
    // The row "Lifetime = 50 ~ Year" becomes "Lifetime = 50 ~ Year ~|". A row such as "c = 3" gets
    // no units field at all, which is how a variable without units is made.
    for (const std::string& row : c.rows) text += row + " ~|\n";
    text += UNITS_CONTROLS;
    std::vector<model_builder::build_error> errors;
    model_db model = model_builder::build_model_from_text(text, std::string(c.name) + ".mdl", &errors);
    EXPECT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
    if (!model) return "";
    // The settings go into the model before settings_lines_text turns them into the text stored
    // with the file; set later, they would not reach the check, which sees only the file.
    model_parts_of(model)->settings.unit_synonyms = c.synonyms;
    model_parts_of(model)->settings.model_flags = static_cast<uint8_t>(c.flags);
    std::string path = dir.file(std::string(c.name) + ".qmf"), error;
    // The marker is copied by its array size, so the copy does not stop at a zero byte and needs
    // none at the end.
    std::string section = "///---\\\\\\\r\n" + std::string(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) +
                          "\r\n" + settings_lines_text(model);
    EXPECT_TRUE(model_builder::write_model_file(model, path, section, &error)) << error;
    model_free(model);
    return path;
  }
  // Where the text of message `number` (up to its first argument) starts in
  // `text` at or after `from`; npos when it does not.
  static size_t find_message(const std::string& text, int number, size_t from) {
    std::string wanted = message_text(number);
    // A message without arguments has no percent sign; find then gives npos and substr keeps the
    // whole text.
    wanted = wanted.substr(0, wanted.find('%'));
    return text.find(wanted, from);
  }
  // Level and text must match in the same message. The text may be just a part of it.
  bool verdict_shown(int level, const std::string& text) {
    for (const shown_message& m : shown_messages())
      if (m.level == level && m.text.find(text) != std::string::npos) return true;
    return false;
  }
  delvo_test::temp_dir dir;
};

TEST_F(UnitsCheckTest, ModelsGiveTheirMessagesInOrder) {
  // Several cases come in pairs that differ in one thing. 3 + Price passes with flags 0 and gives
  // 1778 with flags 8; the XIDZ fallback passes in Person/Year and gives 1792 in Widget. In
  // flow_in_stock_units the inflow is in Person instead of Person/Year, so summing it over time
  // gives the Person*Year that the report must hold.
  const std::vector<units_case> cases = {
      {"consistent",
       {"Population = INTEG(Births - Deaths, 100) ~ Person", "Births = Population * Birth Rate ~ Person/Year",
        "Birth Rate = 0.1 ~ 1/Year", "Deaths = Population / Lifetime ~ Person/Year", "Lifetime = 50 ~ Year",
        "Share = IF THEN ELSE(Population > 10, MIN(Births, Deaths), 0) ~ Person/Year"},
       {},
       {}},
      {"flow_in_stock_units",
       {"Stock = INTEG(Inflow, Initial Stock) ~ Person", "Initial Stock = 10 ~ Person",
        "Inflow = Stock * Fraction ~ Person", "Fraction = 0.1 ~ Dmnl"},
       {1807, 1810, 1802},
       {"Person*Year"}},
      {"delay_in_months",
       {"Out = DELAY FIXED(In, Delay, 0) ~ Widget", "In = 5 ~ Widget", "Delay = 3 ~ Month"},
       {1768, 1769},
       {"Delay has the units Month", "Expected units: Year"}},
      {"constant_without_units", {"c = 3", "a = c * 2 ~ Dmnl"}, {1808}, {"Variable without units: c"}},
      {"lookup_input_with_units",
       {"tab((0,0),(1,1)) ~ Dmnl", "y = tab(x) ~ Dmnl", "x = 1 ~ Year"},
       {1809, 1777},
       {" Year"}},
      {"power_of_a_variable",
       {"p2 = Population ^ Exponent ~ Person", "Exponent = 2 ~ Dmnl", "Population = 1 ~ Person"},
       {1780},
       {"Population has the units Person"}},
      {"fractional_power", {"a = Len ^ 2.5 ~ m", "Len = 1 ~ m"}, {1762}, {}},
      {"dmnl_times_person", {"a = Frac * Pop ~ Person", "Frac = 1 ~ Dmnl", "Pop = 1 ~ Person"}, {}, {}},
      {"fraction_is_dimensionless",
       {"a = F / Pop ~ 1/Person", "F = 1 ~ Fraction", "Pop = 1 ~ Person"},
       {},
       {},
       {"Dimensionless,Fraction"}},
      {"year_and_yr",
       {"a = Pop / Span ~ Person/Year", "Span = 1 ~ Yr", "Pop = 1 ~ Person"},
       {},
       {},
       {"Year,Yr"}},
      {"number_plus_price", {"a = 3 + Price ~ Dollar", "Price = 1 ~ Dollar"}, {}, {}},
      {"strict_number_plus_price", {"a = 3 + Price ~ Dollar", "Price = 1 ~ Dollar"}, {1778}, {}, {}, 8},
      {"smoothing_time_in_months", {"s = SMOOTH(In, Delay) ~ Widget", "In = 5 ~ Widget", "Delay = 3 ~ Month"},
       {1768, 1769}, {"Expected units: Year"}},
      {"triangular_in_persons",
       {"r = RANDOM TRIANGULAR(Lo, Hi, Lo, Hi, Hi, 1) ~ Person", "Lo = 1 ~ Person", "Hi = 2 ~ Person"}, {}, {}},
      {"triangular_start_in_years",
       {"r = RANDOM TRIANGULAR(Lo, Hi, Start, Hi, Hi, 1) ~ Person", "Lo = 1 ~ Person", "Hi = 2 ~ Person",
        "Start = 1 ~ Year"},
       {1785}, {"Argument 3 of RANDOM TRIANGULAR"}},
      {"step_start_in_months", {"x = STEP(Height, Start) ~ Widget", "Height = 1 ~ Widget", "Start = 1 ~ Month"},
       {1795}, {"Start has the units Month", "Expected units: Year"}},
      {"exponential_of_persons", {"c = EXP(Pop) ~ Dmnl", "Pop = 1 ~ Person"}, {1758}, {"Argument 1 of EXP"}},
      {"variable_mismatch", {"a = Price ~ Person", "Price = 1 ~ Dollar"}, {1805}, {"a has the units Person"}},
      {"xidz_fallback_in_other_units",
       {"a = XIDZ(Pop, Span, Other) ~ Person/Year", "Pop = 1 ~ Person", "Span = 1 ~ Year", "Other = 1 ~ Widget"},
       {1792}, {"Pop / Span"}},
      {"xidz_fallback_agrees", {"a = XIDZ(Pop, Span, Other) ~ Person/Year", "Pop = 1 ~ Person", "Span = 1 ~ Year",
                                "Other = 1 ~ Person/Year"}, {}, {}},
  };
  for (const units_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A verdict left over from the case before would otherwise satisfy verdict_shown.
    clear_shown_messages();
    std::string path = write(c);
    ASSERT_FALSE(path.empty());
    units_check_result result = units_check_file(path.c_str());
    ASSERT_TRUE(result.loaded);
    size_t at = 0;
    for (int number : c.messages) {
      size_t found = find_message(result.text, number, at);
      ASSERT_NE(found, std::string::npos) << "message " << number << " in\n" << result.text;
      // The next search starts past this match, which enforces the order and keeps one occurrence
      // from serving twice. Other messages in between are not noticed here.
      at = found + 1;
    }
    for (const std::string& text : c.shown) EXPECT_NE(result.text.find(text), std::string::npos) << result.text;
    // The count is of problems and not of printed messages: flow_in_stock_units prints 1807, 1810
    // and 1802 and still counts as one.
    const int expected = c.messages.empty() ? 0 : 1;
    EXPECT_EQ(result.messages, expected) << result.text;
    EXPECT_EQ(result.report_opened, expected != 0) << "a clean model opens no report";
    if (expected)
      EXPECT_TRUE(verdict_shown(LEVEL_RECOVER, format_text(message_text(1757), expected)));
    else
      EXPECT_TRUE(verdict_shown(6, message_text(1756)));
  }
}

TEST_F(UnitsCheckTest, MessagesAreCountedAndBounded) {
  // The first problem is a, declared in Person but equal to a price in Dollar; the second is b,
  // which has no units.
  units_case c{"two_problems", {"a = Price ~ Person", "Price = 1 ~ Dollar", "b = 2 * a"}, {}, {}};
  std::string path = write(c);
  units_check_result result = units_check_file(path.c_str());
  EXPECT_EQ(result.messages, 2) << result.text;
  EXPECT_TRUE(verdict_shown(LEVEL_RECOVER, format_text(message_text(1757), 2)));
  // Outside a run the printer writes into the current document; an
  // over-long text is reported and shown as far as it fits.
  begin_document(4096, 4096, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  clear_shown_messages();
  units_message(LEVEL_PLAIN, "%s", std::string(300, 'x').c_str());
  // Stops the test here if nothing was printed, because back() on an empty list is undefined.
  ASSERT_FALSE(document_lines().empty());
  // Of the 300 characters, 255 are kept, and 1811 must be shown beside the shortened line.
  EXPECT_EQ(document_lines().back(), std::string(255, 'x'));
  bool too_long = false;
  for (const shown_message& m : shown_messages())
    too_long = too_long || (m.level == LEVEL_INTERNAL && m.text.find(message_text(1811)) != std::string::npos);
  EXPECT_TRUE(too_long);
}

}  // namespace

// Units values: normalising, matching with and without the wildcard,
// synonym groups, powers and the two texts, on models made by the builder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/units_values.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Builds models whose variables carry units and checks how those units are stored, reduced,
// compared, raised to powers and printed. build() writes the synonym groups and flags into the
// model's settings before init_units_check runs, because that call takes them up. of() then
// fetches a variable's units, with null meaning none, and text() prints them. The report hook and
// the strict flag are global: SetUp swaps the hook and TearDown puts it back, then releases the
// units values before the model.
class UnitsValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
    // The units check's printer takes these messages when the analysis side
    // is linked in; here they are shown as plain messages.
    kept_report_ = units_report;
    units_report = [](int level, int number, const char* argument) {
      // A null argument takes the shorter call, so it is not handed on as text to insert.
      if (argument)
        report_numbered(level, number, argument);
      else
        report_numbered(level, number);
    };
  }
  void TearDown() override {
    units_report = kept_report_;
    units_release_values();
    if (model) model_free(model);
    lang_file_load(1, nullptr);
  }
  // Each row "name ~ units": a constant of those units.
  void build(const std::vector<std::string>& rows, const std::vector<std::string>& synonyms = {}, int flags = 0) {
    std::string text;
    // The added "~" closes the units field and leaves the comment empty: "p = 1 ~ Person" becomes
    // "p = 1 ~ Person ~ |". A row without units, such as "open = 1", ends up with an empty units
    // field.
    for (const std::string& row : rows) text += row + " ~ |\n";
    std::vector<model_builder::build_error> errors;
    // An earlier model is not freed here, so a test that builds twice must release the values and
    // free the model first.
    model = model_builder::build_model_from_text(text, "units.mdl", &errors);
    ASSERT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
    model_parts_of(model)->settings.unit_synonyms = synonyms;
    model_parts_of(model)->settings.model_flags = static_cast<uint8_t>(flags);
    init_units_check(model, 1);
  }
  const units_value* of(const char* name) { return variable_units(model_builder::find_variable(model, name), model); }
  std::string text(const units_value* v) { return v ? units_value_text(model, v) : "(none)"; }
  // The variable's units normalised, as the check compares them.
  std::string normalised(const char* name) {
    const units_value* v = of(name);
    if (!v) return "(none)";
    // units_normalise works on the value it is given, so a copy is reduced and the variable's own
    // units stay as stored.
    units_value* copy = units_new_value();
    *copy = *v;
    return text(units_normalise(copy));
  }
  bool shown(int number) {
    std::string wanted = message_text(number);
    // The message template is cut at its first '%', so the inserted argument need not be known.
    // Without a '%', find gives npos and the whole text is kept.
    wanted = wanted.substr(0, wanted.find('%'));
    for (const shown_message& m : shown_messages())
      if (m.text.find(wanted) != std::string::npos) return true;
    return false;
  }
  model_db model = 0;
  void (*kept_report_)(int, int, const char*) = nullptr;
};

TEST_F(UnitsValuesTest, ArithmeticAndMatching) {
  build({"p = 1 ~ Person", "py = 1 ~ Person*Year/Year", "yyy = 1 ~ Year/(Year*Year)", "dp = 1 ~ Dmnl*Person",
         "per = 1 ~ 1/(Person*Year)", "y = 1 ~ Year", "d = 1 ~ Dmnl", "mm = 1 ~ m*m", "m = 1 ~ m",
         "price = 1 ~ Dollar", "open = 1", "TIME STEP = 1 ~ Year"});
  EXPECT_EQ(text(of("py")), "Person*Year/Year") << "as stored";
  EXPECT_EQ(normalised("py"), "Person");
  EXPECT_EQ(text(units_normalise(units_new_value())), "Dimensionless");
  // Year/(Year*Year) comes back with one Year already cancelled, although text() itself does not
  // reduce. The empty upper part prints as Dimensionless.
  EXPECT_EQ(text(units_divide(of("y"), units_multiply(of("y"), of("y")))), "Dimensionless/Year");
  // yyy is stored unreduced as Year/(Year*Year) and still equals Dmnl/Year, so equality does not
  // depend on how the units were written.
  EXPECT_TRUE(units_equal(of("yyy"), units_divide(of("d"), of("y"))));
  EXPECT_TRUE(units_equal(of("dp"), of("p"))) << "Dmnl*Person is Person";
  EXPECT_TRUE(units_equal(units_divide(units_multiply(of("p"), of("p")), of("p")), of("p")));
  EXPECT_EQ(text(of("per")), "Dimensionless/(Person*Year)");
  // units_text gives the entry as written, with its 1, where units_value_text printed
  // Dimensionless.
  EXPECT_STREQ(units_text(model, var_record(model, model_builder::find_variable(model, "per"))[VR_UNITS]),
               "1/(Person*Year)");
  EXPECT_STREQ(units_text(model, 0), "");
  // Labels show the units as written.
  EXPECT_STREQ(variable_label_with_text(model, nullptr, model_builder::find_variable(model, "per"), 0),
               "per (1/(Person*Year))");
  // The wildcard: a variable with open units gives none; a number is the
  // shared dimensionless value and matches anything outside strict mode.
  EXPECT_EQ(of("open"), nullptr);
  const units_value* p = of("p");
  // Pointers are compared here: the match hands back the side that is not the wildcard, whichever
  // side that is. Passing false as the last argument turns the wildcard off, and null means no
  // match.
  EXPECT_EQ(units_match(units_dimensionless(), p, true), p);
  EXPECT_EQ(units_match(p, units_dimensionless(), true), p);
  EXPECT_EQ(units_match(p, units_dimensionless(), false), nullptr);
  EXPECT_EQ(units_match(p, of("price"), true), nullptr);
  EXPECT_EQ(units_multiply(p, units_dimensionless()), p);
  // A value that is merely empty (Price/Price) is no wildcard.
  EXPECT_EQ(units_match(units_divide(of("price"), of("price")), of("p"), true), nullptr);
  EXPECT_EQ(text(units_time_unit()), "Year");
}

TEST_F(UnitsValuesTest, Powers) {
  build({"mm = 1 ~ m*m", "m = 1 ~ m", "d = 1 ~ Dmnl", "per = 1 ~ 1/(s*s)"});
  // A fractional power works only when the unit counts divide evenly: m*m to 0.5 gives m, but a
  // single m cannot be halved and gives message 1761. Exponents 10, 2.5 and 0 on m give 1762,
  // while a dimensionless base accepts 2.5.
  const struct {
    const char* name;
    double exponent;
    const char* result;  // "(none)" on failure
    int message;
  } cases[] = {
      {"mm", 0.5, "m", 0},           {"per", 0.5, "Dimensionless/s", 0}, {"m", 0.5, "(none)", 1761},
      {"m", 3, "m*m*m", 0},          {"m", 10, "(none)", 1762},          {"m", 2.5, "(none)", 1762},
      {"m", 0, "(none)", 1762},      {"d", 2.5, "Dimensionless", 0},
  };
  for (const auto& c : cases) {
    // shown() searches every message kept, so one left from the previous case would count for this
    // one.
    clear_shown_messages();
    const units_value* r = units_power(of(c.name), c.exponent);
    EXPECT_EQ(text(r), c.result) << c.name << "^" << c.exponent;
    if (c.message) {
      EXPECT_TRUE(shown(c.message)) << c.name << "^" << c.exponent;
    }
    if (std::string(c.name) == "d") {
      // The text alone cannot tell the shared dimensionless value from one that is merely empty.
      // Only the shared one acts as the wildcard, hence the pointer check.
      EXPECT_EQ(r, units_dimensionless());
    }
  }
}

TEST_F(UnitsValuesTest, SynonymGroupsAndStrictMode) {
  const std::vector<std::string> rows = {"f = 1 ~ Fraction/Person", "inv = 1 ~ 1/Person", "a = 1 ~ Person/Year",
                                         "b = 1 ~ Person/Yr", "d = 1 ~ Dmnl*Person", "p = 1 ~ Person"};
  build(rows, {"Dimensionless, Fraction", " Year ,Yr"});
  // Fraction stands in the same group as Dimensionless, so Fraction/Person equals 1/Person.
  EXPECT_TRUE(units_equal(of("f"), of("inv")));
  EXPECT_TRUE(units_equal(of("a"), of("b")));
  EXPECT_FALSE(units_equal(of("d"), of("p"))) << "the model's group replaces the built-in one";
  units_release_values();
  model_free(model);
  // Groups that do not name Dimensionless leave the built-in group in force.
  build(rows, {"Year,Yr"});
  EXPECT_TRUE(units_equal(of("d"), of("p")));
  EXPECT_TRUE(units_equal(of("a"), of("b")));
  EXPECT_FALSE(units_strict);
  units_release_values();
  model_free(model);
  // Strict mode (bit value 8): a number matches only dimensionless.
  build(rows, {}, 8);
  EXPECT_TRUE(units_strict);
  EXPECT_EQ(units_match(units_dimensionless(), of("p"), true), nullptr);
  // A value without any units still matches a number in strict mode, as both are dimensionless.
  units_value none;
  EXPECT_NE(units_match(units_dimensionless(), &none, true), nullptr);
  // The model's flags still hold 8, but a second argument of 0 leaves them unapplied and strict
  // mode goes off.
  init_units_check(model, 0);
  EXPECT_FALSE(units_strict) << "options not honoured";
}

TEST_F(UnitsValuesTest, DamagedEntriesGiveNoUnits) {
  build({"p = 1 ~ Person", "q = 1 ~ Person", "TIME STEP = 1 ~ Year"});
  int32_t p = model_builder::find_variable(model, "p");
  int32_t q = model_builder::find_variable(model, "q");
  uint32_t* words = hblock_words(model_word_of(model, MDB_UNITS));
  uint32_t entry = var_record(model, p)[VR_UNITS];
  const uint32_t past_the_table = 0x00FFFFF0u;
  const struct {
    const char* what;
    // Written over a symbol index inside p's units entry. q is a valid index but names a variable,
    // so a range check alone would let it through; the kind of symbol has to be checked as well.
    uint32_t id;
  } cases[] = {{"an index past the symbol table", past_the_table}, {"a variable, no unit name", uint32_t(q)}};
  for (const auto& c : cases) {
    clear_shown_messages();
    words[entry + 2] = c.id;
    EXPECT_EQ(of("p"), nullptr) << c.what;
    EXPECT_TRUE(shown(1700)) << c.what;
  }
  // An entry reference outside the store.
  var_record(model, p)[VR_UNITS] = 0x7FFFFFF0u;
  EXPECT_EQ(of("p"), nullptr);
}

TEST_F(UnitsValuesTest, SynonymListForms) {
  const char* text = " Year , Yr,Annum ";
  // With a null buffer only the size is returned. It is an upper bound: 17 characters, plus a dash
  // and a zero for each of 3 names, plus the closing zero, make 24. The filled list uses 18,
  // because the 4 blanks and 2 commas are dropped.
  size_t size = synonyms_to_list(text, nullptr);
  EXPECT_EQ(size, std::strlen(text) + 2 * 3 + 1);
  std::vector<char> list(size);
  size_t used = synonyms_to_list(text, list.data());
  // The length 18 is given because the list contains zeros, at the first of which a plain C string
  // would end.
  EXPECT_EQ(std::string(list.data(), used), std::string("-Year\0-Yr\0-Annum\0\0", 18));
  const char* after = nullptr;
  EXPECT_EQ(synonyms_to_text(list.data(), &after), "Year,Yr,Annum");
  // after points just past the closing zero, where data following the list would begin.
  EXPECT_EQ(after, list.data() + used);
}

}  // namespace

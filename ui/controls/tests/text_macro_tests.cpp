// Text macros: values with their formats, keywords, file and run macros,
// the string table, attributes, run values, string variables, equations
// and series templates; refused formats; no expansion without end.
#include "ui/controls/run_data.h"
#include "ui/controls/tests/control_fixture.h"
#include "ui/controls/text_macros.h"

namespace {

class text_macros : public controls_test {
 protected:
  void SetUp() override {
    controls_test::SetUp();
    ControlGlobals().decimal_separator = u".";
    ControlGlobals().thousands_separator = u",";
    // The second run has no extension. The run name macros are expected to show it as policy.qdf,
    // while its series is keyed with .QDF, so both spellings matter.
    services.runs = {u"C:\\runs\\base.qdf", u"C:\\runs\\policy"};
    services.values[u"FINAL TIME"] = 10;
    services.values[u"INITIAL TIME"] = 0;
    services.values[u"\u00AB\u00ABDELVO\u00BBSPECIAL TIME\u00BB"] = 4;
    services.series[u"C:\\runs\\policy.QDF|Stock"] = {{0, 100}, {5, 150}, {10, 200}};
    services.attributes[u"Population|01"] = {u"people"};
    services.strings[u"Region"] = u"North";
    services.strings[u"Self"] = u"again @Self@";
    services.status = 5;
  }
  std::string Expand(const char16_t* text) {
    CString s = text;
    ProcessControlText(&s, &s, FALSE, nullptr);
    return s.ToUtf8();
  }
};

// A value without a format gets two decimals, and 12345678 goes to exponent form in spite of its
// %.0f. Run numbers count from 0, so 1 is policy: with INITIAL TIME it is read at time 0 and gives
// 100.0, and without a time it gives the last point, 200.00. An unknown name stays as typed.
TEST_F(text_macros, tokens_expand_as_their_kind_says) {
  struct row {
    float value;  // of Population
    const char16_t* text;
    const char* expected;
  } rows[] = {
      {1234.5f, u"@Population@", "1234.50"},
      {1234.6f, u"@%.0f,Population@", "1235"},
      {1234567.0f, u"@%THOU.0f,Population@", "1,234,567"},
      {-123456.0f, u"@%THOU.0f,Population@", "-123,456"},
      {12345678.0f, u"@%.0f,Population@", "1.234568e+07"},
      {1.0f, u"@SPECIAL TIME@ @SPECIAL_TIME@", "4.00 4.00"},
      {1.0f, u"@TrevikStatus@", "In game"},
      {1.0f, u"@RUNNAME@", "C:\\runs\\policy.qdf"},
      {1.0f, u"@RUNNAMENOPATH@", "policy.qdf"},
      {1.0f, u"@RUNNAME3@", "NOT LOADED"},
      {1.0f, u"@RUNNAMENOPATH1@", "policy.qdf"},
      {1.0f, u"@UNITS:Population@", "people"},
      {1.0f, u"@QDF:1:%.1f,INITIAL TIME:Stock@", "100.0"},
      {1.0f, u"@QDF:1:Stock@", "200.00"},
      {1.0f, u"@Region@ and @Nothing@", "North and @Nothing@"},
      {1.0f, u"@12.5@", "12.50"},
  };
  for (const row& r : rows) {
    services.values[u"Population"] = r.value;
    EXPECT_EQ(Expand(r.text), r.expected) << CString(r.text).ToUtf8();
  }
}

TEST_F(text_macros, formats_that_are_not_one_floating_conversion_are_refused) {
  services.values[u"Population"] = 12.0f;
  // Each of these makes printf fetch something other than one double: a pointer, an int or a
  // second argument. The token must come back as typed.
  for (const char16_t* text : {u"@%s,Population@", u"@%n,Population@", u"@%f%f,Population@", u"@%d,Population@"}) {
    EXPECT_EQ(Expand(text), CString(text).ToUtf8());
  }
  CString out;
  EXPECT_FALSE(FormatMacroValue(&out, u"%s", 1.0));
}

TEST_F(text_macros, a_run_value_that_cannot_be_read_leaves_the_whole_text) {
  CString text = u"@Region@ @QDF:7:Stock@";
  CString out = u"before";
  CStringArray tokens;
  CollectMacroTokens(text, &tokens);
  // SetUp loads two runs, so run 7 cannot be read. One failure spoils the whole text: out keeps
  // "before" although @Region@ alone could expand.
  EXPECT_EQ(ExpandControlText(tokens, &out, &text, nullptr), 0);
  EXPECT_EQ(out, CString(u"before"));
}

TEST_F(text_macros, string_variables_expand_once) {
  // A value that holds its own token is not expanded again.
  EXPECT_EQ(ExpandStringVariables(u"<@Self@>").ToUtf8(), "<again @Self@>");
  // A missing string variable vanishes here, whereas ProcessControlText leaves an unknown token in
  // the text.
  EXPECT_EQ(ExpandStringVariables(u"@Region@-@Missing@!").ToUtf8(), "North-!");
  CString text = u"@Self@";
  EXPECT_EQ(ExpandAtReferences(&text), 1);
  EXPECT_EQ(text.ToUtf8(), "again @Self@");
}

TEST_F(text_macros, equations_evaluate_until_one_fails) {
  struct row {
    const char16_t* text;
    const char* expected;
  } rows[] = {
      {u"EQUATION[2*3,%.0f]", "6"},
      {u"a EQUATION[1+1] b EQUATION[2^3,%.1f]", "a 2.00 b 8.0"},
      {u"EQUATION[2*(] EQUATION[1+1]", "EQUATION[2*(] EQUATION[1+1]"},
      {u"EQUATION[1,%s]", "EQUATION[1,%s]"},
  };
  for (const row& r : rows) {
    CString text = r.text;
    // A failure stops the work on the text, so in the third row the valid EQUATION[1+1] after the
    // broken one stays unexpanded too.
    ExpandEquationMacros(&text);
    EXPECT_EQ(text.ToUtf8(), r.expected);
  }
}

// Commas inside the brackets do not split the series text: North,South stays one part, from which
// @SUBSC2@ gives the second element in capitals. An empty pattern hands the series text back
// unchanged.
TEST_F(text_macros, series_templates_fill_their_parts) {
  struct row {
    const char16_t* series;
    const char16_t* pattern;
    int kind;
    const char* expected;
  } rows[] = {
      {u"Stock[North],Base, LHS", u"@PARAM@ (@RUNNAME@)", 1, "Stock (Base)"},
      {u"DelvoSeries_3, Stock[North,South],Base, RHS", u"@SUBSC2@/@SUBSC@ @AXIS@", 1, "SOUTH/North,South RHS"},
      {u"Stock[North],Base, LHS", u"@PARAM@ @Region@ @Self@", 1, "Stock North again @Self@"},
      {u"Stock[North],Base, LHS", u"", 1, "Stock[North],Base, LHS"},
  };
  for (const row& r : rows) {
    CString out;
    ExpandGraphSeriesText(r.series, &out, r.pattern, r.kind);
    EXPECT_EQ(out.ToUtf8(), r.expected) << CString(r.series).ToUtf8();
  }
}

TEST_F(text_macros, run_values_by_kind) {
  struct row {
    int kind;
    float time;
    float expected;
  } rows[] = {{5, 0, 200}, {4, 0, 100}, {3, 10.5f, 200}, {3, 7, 150}, {3, -1, -7}, {1, 0, 200}, {0, 0, 100}};
  for (const row& r : rows) {
    // The start value -7 shows whether anything was written: time -1 lies before the first point,
    // so -7 survives although the answer is 1. Time 7 gives 150, the point at 5, where
    // interpolation would give 170.
    float value = -7, time = r.time;
    int index = 1;
    CString run = u"1";
    EXPECT_EQ(GetRunValue(u"Stock", &value, &time, &run, &index, r.kind), 1);
    EXPECT_EQ(value, r.expected) << r.kind << " " << r.time;
  }
  float value = 0, time = 0;
  // Index -2 works only together with a name: null is refused with -1, while x is accepted though
  // SetUp loads no such run.
  int index = -2;
  EXPECT_EQ(GetRunValue(u"Stock", &value, &time, nullptr, &index, 5), -1);
  CString name = u"x";
  index = -2;
  EXPECT_EQ(GetRunValue(u"Stock", &value, &time, &name, &index, 5), 1);
  EXPECT_EQ(value, 200);
  index = 7;
  EXPECT_EQ(GetRunValue(u"Stock", &value, &time, &name, &index, 5), -1);
}

TEST_F(text_macros, time_series_texts_take_one_value_per_point) {
  services.series[u"C:\\runs\\policy.QDF|Time"] = {{0, 0}, {5, 5}, {10, 10}};
  CStringArray texts;
  EXPECT_EQ(BuildTimeSeriesTexts(&texts, u"C:\\runs\\policy", 0, u"t=@Stock,%.0f@ @Stock,%s@"), 3);
  EXPECT_EQ(texts[1].ToUtf8(), "t=150 @Stock,%s@");
  EXPECT_EQ(BuildTimeSeriesTexts(&texts, u"x", 0, u""), -1);
}

TEST_F(text_macros, element_answers_are_kept_per_variable) {
  services.attributes[u"Stock|09"] = {u"North"};
  services.attributes[u"Flow|09"] = {u"East"};
  EXPECT_TRUE(HasSubscriptElement(u"Stock", u"Stock[North]"));
  // The element text is the same as in the call before, so a cache keyed by it alone would answer
  // with Stock's result.
  EXPECT_FALSE(HasSubscriptElement(u"Flow", u"Stock[North]"));
  // The answers outlive the call, so they are dropped here before another test can meet them.
  ClearSubscriptElementCache();
}

}  // namespace

// Time labels from letter patterns, and values of a model's time basis.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/labels_time.h"
#include "engine/foundation/calendar.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

class LabelsTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
  }
  void TearDown() override {
    if (model) model_free(model);
    lang_file_load(1, nullptr);
  }
  model_db build(const char* text) {
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(text, "basis.mdl", &errors, nullptr, options);
    EXPECT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
    return model;
  }
  model_db model = 0;
};

TEST_F(LabelsTimeTest, Patterns) {
  const double day = day_number(2020, 3, 5);  // Thursday 5 March 2020, in days
  struct label_case {
    double time;
    int basis;
    const char* pattern;
    const char* label;
  } cases[] = {
      {day, TIME_UNIT_DAYS, "DD/MM/YYYY", "05/03/2020"},
      {day, TIME_UNIT_DAYS, "dd/mm/yyyy", "05/03/2020"},  // letters fold
      {day, TIME_UNIT_DAYS, "YY", "20"},
      {day, TIME_UNIT_DAYS, "NNN", "Mar"},
      {day, TIME_UNIT_DAYS, "N D, Y", "Mar 5, 2020"},
      {day, TIME_UNIT_DAYS, "\\D", "D"},              // a backslash copies the next character
      {day, TIME_UNIT_DAYS, "D\\", "5\\"},            // and itself at the end
      {day, TIME_UNIT_DAYS, "Q-QQ-AB", "1-01-"},     // letters that name no part are dropped
      {day, TIME_UNIT_DAYS, "YYYYYYYYYY", "00002020"},  // padding stops at 8 digits
      {day + 13.5 / 24, TIME_UNIT_DAYS, "HH:II", "13:30"},
      {3725.25, TIME_UNIT_SECONDS, "H:II:SS.SS", "1:02:05.25"},  // the run after "." is the fraction
      {3725.75, TIME_UNIT_SECONDS, "SS", "05"},
      {2020.0, TIME_UNIT_YEARS, "Y N", "2020 Jan"},
      {7.0, TIME_UNIT_HOURS, "N/H", "/7"},  // no month in hours: no name
  };
  for (const label_case& c : cases) EXPECT_STREQ(format_time_label(c.time, c.pattern, c.basis), c.label) << c.pattern;
  // A label stops once it has passed 70 bytes.
  EXPECT_EQ(std::string(format_time_label(day, std::string(100, '-').c_str(), TIME_UNIT_DAYS)).size(), 71u);
  EXPECT_STREQ(format_time_label(day, nullptr, TIME_UNIT_DAYS), "");
  scratch_release_all();
}

TEST_F(LabelsTimeTest, TimeBasisValuesAndTexts) {
  ASSERT_TRUE(build("clock = TIME BASE(2000, 0.1) ~ Year ~|\n"
                    "FINAL TIME = 10 ~ Month ~|\nINITIAL TIME = 0 ~ Month ~|\n"
                    "SAVEPER = 1 ~ Month ~|\nTIME STEP = 1 ~ Month ~|\n"));
  model_parts_of(model)->settings.time_axis_variable = "Time";
  double value = 0;
  char text[64] = "";
  EXPECT_EQ(time_basis_label(model, 1000, &value, 0, text), 2);
  EXPECT_EQ(value, 1000.0);
  EXPECT_STREQ(text, "1000");
  EXPECT_EQ(time_basis_label(model, 12.5, &value, 0, text), 2);
  EXPECT_STREQ(text, "12.5");
  // The basis' start and increment are floats, the arithmetic is not:
  // 0.1 * 3 + 2000 keeps the digits a float sum would lose.
  model_parts_of(model)->settings.time_axis_variable = "clock";
  EXPECT_EQ(time_basis_label(model, 3, &value, 0, nullptr), 2);
  EXPECT_NEAR(value, 2000.3, 1e-6);
  EXPECT_EQ(time_basis_label(model, 3, &value, 1, text), 2);  // a duration has no start
  EXPECT_NEAR(value, 0.3, 1e-7);
  EXPECT_EQ(time_basis_label(model, 1e5, &value, 0, text), 2);
  EXPECT_STREQ(text, "12000");
  EXPECT_TRUE(shown_messages().empty());

  struct refusal_case {
    const char* basis;
    const char* message;
  } refusals[] = {
      {"", "In time_basis_label with no time basis"},
      {"nosuch", "In time_basis_label with no time basis"},
      {"FINAL TIME", "Got a time basis that is not a time basis"},
  };
  for (const refusal_case& r : refusals) {
    clear_shown_messages();
    model_parts_of(model)->settings.time_axis_variable = r.basis;
    value = -1;
    std::strcpy(text, "kept");
    EXPECT_EQ(time_basis_label(model, 3, &value, 0, text), 0) << r.basis;
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(text, "kept");
    ASSERT_EQ(shown_messages().size(), 1u) << r.basis;
    EXPECT_EQ(shown_messages()[0].level, LEVEL_INTERNAL);
    EXPECT_NE(shown_messages()[0].text.find(r.message), std::string::npos) << shown_messages()[0].text;
  }
  scratch_release_all();
}

}  // namespace

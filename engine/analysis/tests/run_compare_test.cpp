// Two runs compared, and the levels of a run out of equilibrium.
#include "engine/analysis/document_output.h"
#include "engine/analysis/run_compare.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// The test model with a SAVEPER of its own.
const char* const COMPARE_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * stock ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "other rate = 0.25 ~ 1/Month ~|\n"
    "region : north, south ~~|\n"
    "price[region] = 1, 2 ~ Dmnl ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

// The same without "other rate".
const char* const SMALLER_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * stock ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "region : north, south ~~|\n"
    "price[region] = 1, 2 ~ Dmnl ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

// Each test starts with COMPARE_MODEL loaded, a fresh document and no shown messages. make_run
// simulates and returns the number of the opened run, write_runs_compare takes two such numbers
// and writes its findings into the current document, and document_has() looks for them there. A
// test that compares more than once begins a new document in between, so that earlier lines can't
// satisfy a later check.
class RunCompareTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("compare.qmf", settings_section(""), COMPARE_MODEL)), 1);
    begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
    // Drops whatever loading the model showed, so shown_number() answers only for what the test
    // does.
    clear_shown_messages();
  }
  // Runs the current model with the changes given; the loaded run.
  int make_run(const std::string& name, const std::string& changes = "") {
    std::string text = changes.empty() ? "" : changes + "&";
    // Commands are joined by "&" and run in order, so the changes have to come before MENU>RUN to
    // affect the run. For "still" the text is SIMULATE>SETVAL|rate=0, then the run name, then
    // MENU>RUN.
    text += "SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN";
    EXPECT_EQ(run_command_text(text.c_str()), 1) << shown_errors_text();
    // The tests treat a negative number as a run that could not be opened.
    return open_run_file(dir.file(name + ".qdf").c_str());
  }
  static bool document_has(const std::string& part) {
    for (const std::string& line : document_lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  static std::string document() {
    std::string all;
    for (const std::string& line : document_lines()) all += line + "\n";
    return all;
  }
};

TEST_F(RunCompareTest, RunsThatCannotBeCompared) {
  int a = make_run("a");
  ASSERT_GE(a, 0);
  // A refused comparison returns -1, which keeps it apart from 0, the result when no differences
  // are counted. Here both sides are the same run.
  EXPECT_EQ(write_runs_compare("a", a, "a", a, 0, 23, 0, 0), -1);
  EXPECT_TRUE(shown_number(1932));
  clear_shown_messages();
  // No run is loaded under number 40, which gives a different message from comparing a run with
  // itself.
  EXPECT_EQ(write_runs_compare("a", a, "none", 40, 0, 23, 0, 0), -1);
  EXPECT_TRUE(shown_number(1935));
}

TEST_F(RunCompareTest, TimeAxes) {
  int a = make_run("a");
  int late = make_run("late", "SIMULATE>SETVAL|INITIAL TIME=1");
  int coarse = make_run("coarse", "SIMULATE>SETVAL|SAVEPER=2");
  ASSERT_GE(a, 0);
  ASSERT_GE(late, 0);
  ASSERT_GE(coarse, 0);
  // Different first times: 1937 and nothing more.
  EXPECT_EQ(write_runs_compare("a", a, "late", late, 0, 17, 0, 0), 0);
  EXPECT_TRUE(document_has("start at different times")) << document();
  // A single line proves that the comparison stopped at the time axes and wrote no value
  // differences.
  EXPECT_EQ(document_lines().size(), 1u) << document();
  // Saved every 1 and every 2: 1938 with the initial time, then the values
  // are still compared index by index.
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  int differences = write_runs_compare("a", a, "coarse", coarse, 0, 8, 0, 0);
  EXPECT_TRUE(document_has("differ after time 0")) << document();
  // With rate 0.5 the stock goes 10, 15, 22.5. Index 1 is time 1 in "a" (15) but time 2 in
  // "coarse" (22.5), so the values differ there, and the report gives the time of the first run.
  EXPECT_EQ(differences, 1) << "stock at index 1; the axes themselves are not counted\n" << document();
  EXPECT_TRUE(document_has("stock differs at time 1")) << document();
}

TEST_F(RunCompareTest, Tolerances) {
  int base = make_run("base", "SIMULATE>SETVAL|rate=100");
  int near = make_run("near", "SIMULATE>SETVAL|rate=100.5");
  int far = make_run("far", "SIMULATE>SETVAL|rate=102");
  struct tolerance_case {
    int run;
    float relative, absolute;
    int differences;
  };
  // The base rate is 100, so a relative tolerance of 0.01 allows 1: near is off by 0.5 and passes,
  // far is off by 2 and is counted. With both tolerances 0 even 0.5 counts, and an absolute
  // tolerance of 5 covers far's 2.
  const tolerance_case cases[] = {
      {near, 0.01f, 0, 0},
      {far, 0.01f, 0, 1},
      {near, 0, 0, 1},
      {far, 0, 5, 0},
  };
  for (const tolerance_case& c : cases) {
    SCOPED_TRACE(c.run);
    begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
    EXPECT_EQ(write_runs_compare("base", base, "other", c.run, 0, 23, c.relative, c.absolute), c.differences)
        << document();
    if (c.differences) {
      EXPECT_TRUE(document_has("rate differs")) << document();
      EXPECT_TRUE(document_has("     100           base")) << document();
    }
  }
}

TEST_F(RunCompareTest, VariableOnlyInTheFirstRun) {
  int a = make_run("a");
  std::string smaller = write_model("smaller.qmf", settings_section(""), SMALLER_MODEL);
  // Replaces the current model, so the next make_run simulates without "other rate". Run a was
  // opened before this and can still be compared.
  ASSERT_EQ(load(smaller), 1);
  int b = make_run("b");
  ASSERT_GE(b, 0);
  EXPECT_EQ(write_runs_compare("a", a, "b", b, 0, 23, 0, 0), 1) << document();
  EXPECT_TRUE(document_has("other rate is in a but not in b")) << document();
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  // Everything in b also exists in a with equal values, so with the runs swapped there is nothing
  // to report.
  EXPECT_EQ(write_runs_compare("b", b, "a", a, 1, 23, 0, 0), 0) << "the reverse pass finds nothing missing";
}

TEST_F(RunCompareTest, LevelsOutOfEquilibrium) {
  // With rate 0.5 the first inflow is 0.5 * 10 = 5, so stock changes and is listed. With rate 0
  // the inflow is 0 and stock stays at 10.
  int moving = make_run("moving");
  std::vector<run_value_row> rows;
  EXPECT_EQ(collect_run_value_rows(moving, &rows, 0, 0), 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].element, "stock");
  int still = make_run("still", "SIMULATE>SETVAL|rate=0");
  // Emptied so that the check below speaks for the second call alone and not for the row of the
  // first.
  rows.clear();
  clear_shown_messages();
  EXPECT_EQ(collect_run_value_rows(still, &rows, 0, 0), 0);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(shown_number(1980));
}

}  // namespace

// Cause tracing of one element over a built model: the equation that
// defines it, the stock split by the two flags, ranges and exceptions, the
// array-function odometer, "A FUNCTION OF", elements used as numbers and
// the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/cause_trace.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/tests/current_model_test.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// y has two equations, one for a and c through :EXCEPT: and one for b, so the subscript decides
// which is traced. b is the second element of r, which is where the number 2 in the message for g
// comes from. w has two subscripts so that SUM must step through both ranges.
const char* const TRACE_MODEL =
    "r : a, b, c ~~|\n"
    "q : p1, p2 ~~|\n"
    "x[r] = 1 ~~|\n"
    "z[q] = 2 ~~|\n"
    "w[r, q] = 3 ~~|\n"
    "y[r] :EXCEPT: [b] = x[r] * 2 ~~|\n"
    "y[b] = z[p1] ~~|\n"
    "s = INTEG(inflow - outflow, s0) ~~|\n"
    "inflow = 1 ~~|\n"
    "outflow = 2 ~~|\n"
    "s0 = 3 ~~|\n"
    "k = 5 ~~|\n"
    "m = MAX(inflow, outflow) ~~|\n"
    "total = SUM(x[r!]) ~~|\n"
    "pair = SUM(w[r!, q!]) ~~|\n"
    "f = A FUNCTION OF(k, x) ~~|\n"
    "g = x[b] + b ~~|\n"
    "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

class CauseTraceTest : public current_model_test {
 protected:
  // An ASSERT inside use_model returns from that function alone, so the failure is checked here
  // before going on. Messages from building the model are cleared because several tests expect an
  // empty list.
  void SetUp() override {
    use_model(TRACE_MODEL, "trace.mdl");
    if (HasFatalFailure()) return;
    clear_shown_messages();
  }
};

// One call and its outcome: the element to trace, the two flags that choose the initial and the
// dynamic inputs of a stock, the return value, and the lines in the order they must be written.
struct trace_case {
  const char* reference;
  int initial, dynamic;
  int result;
  std::vector<std::string> lines;
};

TEST_F(CauseTraceTest, EdgeCases) {
  // A constant such as k has no causes and still returns 1. For s the dynamic flag alone gives the
  // two flows and the initial flag alone gives s0. In pair the last subscript runs fastest:
  // w[a,p1], w[a,p2], then w[b,p1], which makes 3 * 2 = 6 lines.
  const trace_case cases[] = {
      {"k", 1, 1, 1, {}},
      {"s", 0, 1, 1, {"inflow", "outflow"}},
      {"s", 1, 0, 1, {"s0"}},
      {"y[c]", 1, 1, 1, {"x[c]"}},
      {"y[b]", 1, 1, 1, {"z[p1]"}},
      {"m", 1, 1, 1, {"inflow", "outflow"}},
      {"total", 1, 1, 1, {"x[a]", "x[b]", "x[c]"}},
      {"pair", 1, 1, 1, {"w[a,p1]", "w[a,p2]", "w[b,p1]", "w[b,p2]", "w[c,p1]", "w[c,p2]"}},
      {"f", 1, 1, 1, {"k", "x[a]", "x[b]", "x[c]"}},
      {"g", 1, 1, 1, {"x[b]"}},
  };
  for (const trace_case& c : cases) {
    SCOPED_TRACE(c.reference);
    // Starting the document anew empties the line list, so a case does not see the lines of the
    // one before.
    begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
    EXPECT_EQ(mark_equation_causes(c.reference, c.initial, c.dynamic), c.result);
    EXPECT_EQ(document_lines(), c.lines);
  }
  // Each line is tagged with the variable it names.
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  mark_equation_causes("y[b]", 1, 1);
  ASSERT_NE(document_line_list(), nullptr);
  // The text of the line is z[p1], but its tag is the variable z as a whole, without the
  // subscript.
  EXPECT_EQ(document_line_list()->variable, model_builder::find_variable(model, "z"));
}

TEST_F(CauseTraceTest, ElementUsedAsNumberIsReportedNotListed) {
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  clear_shown_messages();
  mark_equation_causes("g", 1, 1);
  bool reported = false;
  // The text must begin with \"b = 2\", the element and its position in r; a match further inside
  // the message does not count.
  for (const shown_message& m : shown_messages()) reported = reported || (m.level == 0 && m.text.find("b = 2") == 0);
  EXPECT_TRUE(reported);
}

// With both flags at -1 nothing is traced and the call returns the zero-based position of the
// defining equation: y[a] is found in the first equation of y, y[b] in the second. An unknown name
// gives -1 without a message.
TEST_F(CauseTraceTest, PositionOfTheDefiningEquation) {
  EXPECT_EQ(mark_equation_causes("y[a]", -1, -1), 0);
  EXPECT_EQ(mark_equation_causes("y[b]", -1, -1), 1);
  EXPECT_EQ(mark_equation_causes("nothing", -1, -1), -1);
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(CauseTraceTest, BadInput) {
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  EXPECT_EQ(mark_equation_causes("nothing", 1, 1), 0);
  // An unknown name and an empty one are refused silently. A known variable with an unknown
  // subscript also returns 0, but with one error that names the variable.
  EXPECT_EQ(mark_equation_causes("", 1, 1), 0);
  EXPECT_TRUE(shown_messages().empty());
  EXPECT_EQ(mark_equation_causes("y[nowhere]", 1, 1), 0);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].level, LEVEL_ERROR);
  EXPECT_NE(shown_messages()[0].text.find(format_text(message_text(223), "y")), std::string::npos);
  EXPECT_TRUE(document_lines().empty());
}

// This test needs a model of its own, so it does by hand what the fixture does elsewhere: load the
// messages, swap the current model and put it back.
TEST(CauseTraceArrays, ArrayFunctionWithoutRangeIsReported) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1);
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text("bad = SUM(k) ~~|\nk = 1 ~~|\n", "bad.mdl", &errors);
  ASSERT_NE(model, 0u);
  model_db saved = current_model;
  current_model = model;
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  clear_shown_messages();
  // The trace still counts as done and returns 1; the error is seen in the message, and no cause
  // is listed because k has no range to step through.
  EXPECT_EQ(mark_equation_causes("bad", 1, 1), 1);
  EXPECT_TRUE(document_lines().empty());
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].level, LEVEL_ERROR);
  EXPECT_NE(shown_messages()[0].text.find(format_text(message_text(224), "SUM")), std::string::npos)
      << shown_messages()[0].text;
  // The earlier model is made current again before this one is freed, so current_model does not
  // point at a freed model.
  current_model = saved;
  model_free(model);
  lang_file_load(1, nullptr);
}

}  // namespace

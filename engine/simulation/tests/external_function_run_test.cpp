// Models that call functions of an external library: with the library bound
// the calls compute, and call the engine back through the callback block;
// without it, or when it declines, each failing call is reported once and the
// run finishes. A library outside the trusted folders, of another version or
// without a required entry is refused with its message.
#include <dlfcn.h>

#include <filesystem>

#include "engine/foundation/lang_file.h"
#include "tests/support/shown_errors.h"

#include "engine/simulation/external_functions.h"
#include "engine/simulation/tests/sim_test_support.h"

namespace {

std::string test_library() { return engine_folder() + "libExternalFunctionsTest.so"; }

class ExternalFunctionRunTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (!std::filesystem::exists(test_library())) GTEST_SKIP() << "the test library was not built";
  }
  void TearDown() override {
    close_external_functions();
    question_responder = nullptr;
    SimTest::TearDown();
  }
  bool shown_message_number(int number) const {
    return shown(delvo_test::longest_format_literal(message_text(number)));
  }
  // The library's own count of the engine's set-up and shut-down calls.
  std::pair<int, int> setup_and_shutdown_calls() {
    void* handle = dlopen(test_library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return {-1, -1};
    auto setups = reinterpret_cast<int32_t (*)()>(dlsym(handle, "test_setup_calls"));
    auto shutdowns = reinterpret_cast<int32_t (*)()>(dlsym(handle, "test_shutdown_calls"));
    std::pair<int, int> calls{setups ? setups() : -1, shutdowns ? shutdowns() : -1};
    dlclose(handle);
    return calls;
  }
  int count_shown(const std::string& part) const {
    int n = 0;
    for (const shown_message& m : shown_messages()) n += m.text.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(ExternalFunctionRunTest, BoundLibraryComputesAndFailuresAreReportedOnce) {
  build(control_text(0, 3, 1, 1) + "x = EXTERNAL SUM(Time, 10) ~~|\ny = EXTERNAL FAIL(Time, 1) ~~|\n");
  // The library sits in the engine's own folder, which is trusted.
  ASSERT_EQ(open_external_functions(test_library().c_str()), 1) << errors_text();
  ASSERT_EQ(run({"x", "y"}), 1) << errors_text();
  EXPECT_EQ(saved.values[0], (std::vector<float>{10, 11, 12, 13}));
  EXPECT_EQ(saved.values[1], (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(count_shown("failed while computing y"), 1) << errors_text();
  EXPECT_EQ(count_shown("failed while computing x"), 0) << errors_text();
}

TEST_F(ExternalFunctionRunTest, WithoutALibraryTheRunFinishes) {
  build(control_text(0, 2, 1, 1) + "x = EXTERNAL SUM(Time, 10) ~~|\nz = Time * 2 ~~|\n");
  close_external_functions();
  ASSERT_EQ(run({"x", "z"}), 1) << errors_text();
  EXPECT_EQ(saved.values[0], (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(saved.values[1], (std::vector<float>{0, 2, 4}));
  EXPECT_EQ(count_shown("failed while computing x"), 1) << errors_text();
}

TEST_F(ExternalFunctionRunTest, UntrustedLibraryIsAskedAboutAndRefused) {
  delvo_test::temp_dir elsewhere;
  std::filesystem::copy_file(test_library(), elsewhere.file("libfunctions.so"));
  int asked = 0;
  question_responder = [&](const std::string& question) {
    asked += question.find("external function library") != std::string::npos;
    return 0;
  };
  EXPECT_EQ(open_external_functions(elsewhere.file("libfunctions.so").c_str()), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(trevik_external, nullptr);
}

// The library calls the engine back during the run: the share of a request
// at its priority (q / 2), the status word of a run under way, an element of
// its own vector, the value offset of a named variable; it was set up once
// before the simulation and is shut down after it.
TEST_F(ExternalFunctionRunTest, LibraryCallsTheEngineBackThroughTheBlock) {
  build(control_text(0, 2, 1, 1) +
        "rate = 0.75 ~~|\nshare = EXTERNAL SHARE(10, 5, 2, 5) ~~|\nstatus = EXTERNAL STATUS(Time) ~~|\n"
        "element = EXTERNAL ELEMENT(Time) ~~|\noffset = EXTERNAL OFFSET(0) ~~|\nopen = EXTERNAL OPEN(0) ~~|\n");
  ASSERT_EQ(open_external_functions(test_library().c_str()), 1) << errors_text();
  EXPECT_EQ(external_function_set_version(), 7);
  const std::pair<int, int> before = setup_and_shutdown_calls();
  ASSERT_EQ(run({"share", "status", "element", "offset", "open"}), 1) << errors_text();
  EXPECT_EQ(saved.values[0], (std::vector<float>{5, 5, 5}));
  for (float status : saved.values[1]) EXPECT_TRUE(status == 1 || status == 2) << status << ": a run under way";
  EXPECT_EQ(saved.values[2], (std::vector<float>{10, 20, 30}));
  const float offset = float(slot("rate") + 1);
  EXPECT_EQ(saved.values[3], (std::vector<float>{offset, offset, offset}));
  EXPECT_EQ(saved.values[4], (std::vector<float>{1, 1, 1})) << "set up for the whole run";
  const std::pair<int, int> after = setup_and_shutdown_calls();
  EXPECT_EQ(after.first - before.first, 1);
  EXPECT_EQ(after.second - before.second, 1);
}

// A built-in that abandons its evaluation inside a slot does not throw
// through the library: the slot answers, and the step ends once the call is
// back in the engine. The library is still shut down after the run.
TEST_F(ExternalFunctionRunTest, AbandonedBuiltInEndsTheStepAfterTheLibrarysCall) {
  build(control_text(0, 3, 1, 1) + "checked = EXTERNAL RANGE(Time + 3) ~~|\n");
  ASSERT_EQ(open_external_functions(test_library().c_str()), 1) << errors_text();
  const std::pair<int, int> before = setup_and_shutdown_calls();
  run({"checked"});
  EXPECT_TRUE(shown_message_number(1120)) << errors_text();
  EXPECT_FALSE(outside_step_end);
  const std::vector<float> checked = run_file_series("checked");
  ASSERT_FALSE(checked.empty());
  EXPECT_EQ(checked.front(), 1.0f);
  EXPECT_LT(checked.size(), 4u) << "the run ended at the failing step";
  const std::pair<int, int> after = setup_and_shutdown_calls();
  EXPECT_EQ(after.first - before.first, after.second - before.second);
}

// Libraries that are refused: nothing stays loaded and the message names the
// fault.
TEST_F(ExternalFunctionRunTest, LibrariesThatDoNotFitAreRefused) {
  struct refusal {
    const char* library;  // in the engine's folder
    const char* variable;
    const char* value;
    int message;
    const char* shown;
  };
  const refusal cases[] = {
      {"libExternalFunctionsTest.so", "DELVO_TEST_EXT_VERSION", "51049", 691, "found 51049"},
      {"libExternalFunctionsTest.so", "DELVO_TEST_EXT_REFUSE_BLOCK", "1", 691, "found -2"},
      {"libExternalFunctionsNoUSER_DEFINITION.so", nullptr, nullptr, 690, nullptr},
      {"libExternalFunctionsNoCOMPUTE.so", nullptr, nullptr, 689, nullptr},
      {"libNoSuchFunctions.so", nullptr, nullptr, 683, nullptr},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.library);
    std::unique_ptr<delvo_test::scoped_env> env;
    if (c.variable) env = std::make_unique<delvo_test::scoped_env>(c.variable, c.value);
    clear_shown_messages();
    EXPECT_EQ(open_external_functions((engine_folder() + c.library).c_str()), 0);
    EXPECT_EQ(trevik_external, nullptr);
    EXPECT_TRUE(shown_message_number(c.message)) << errors_text();
    if (c.shown) {
      EXPECT_TRUE(shown(c.shown)) << errors_text();
    }
  }
}

// Data, lookups and constants a model reads through functions of the
// library reach it with their request and arguments; what it hands back is
// the run's; a function it declines is reported by its name (956 for data,
// 966 for constants) and the model does not run, also without a library.
TEST_F(ExternalFunctionRunTest, DataLookupsAndConstantsComeFromTheLibrary) {
  ASSERT_EQ(open_external_functions(test_library().c_str()), 1) << errors_text();
  build(control_text(0, 10, 5, 5) + "side : left, right ~~|\n"
        "series[side] := EXTERNAL DATA('two', 'x', 'A', 'B2') ~~|\n"
        "shape( EXTERNAL LOOKUPS('one', 'x', 'A', 'B2')) ~~|\n"
        "m[side] = EXTERNAL CONSTANTS('matrix', 'x', 'A1') ~~|\n"
        "a = series[right] ~~|\nb = shape(Time) ~~|\nc = m[left] + 10 * m[right] ~~|\n");
  ASSERT_EQ(run({"a", "b", "c"}), 1) << errors_text();
  EXPECT_EQ(saved.values[0], (std::vector<float>{100, 105, 110}));
  EXPECT_EQ(saved.values[1], (std::vector<float>{1, 11, 21}));
  EXPECT_EQ(saved.values[2], (std::vector<float>{21, 21, 21}));

  struct declined_case {
    const char* what;
    bool library;
    std::string equation;
    int message;
    const char* function;
  };
  const declined_case cases[] = {
      {"data declined", true, "d := EXTERNAL NODATA('a', 'b', 'c', 'd') ~~|\nz = d ~~|\n", 956, "EXTERNAL NODATA"},
      {"constants declined", true, "k = EXTERNAL NOCONSTANTS('a', 'b', 'c') ~~|\n", 966, "EXTERNAL NOCONSTANTS"},
      {"constants without a library", false, "k = EXTERNAL CONSTANTS('matrix', 'b', 'c') ~~|\n", 966,
       "EXTERNAL CONSTANTS"},
      {"data without a library", false, "d := EXTERNAL DATA('a', 'b', 'c', 'd') ~~|\nz = d ~~|\n", 956,
       "EXTERNAL DATA"},
  };
  for (const declined_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.library) close_external_functions();
    clear_shown_messages();
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model_db built = model_builder::build_model_from_text(control_text(0, 2, 1, 1) + c.equation, "test.mdl",
                                                          &problems, nullptr, options);
    ASSERT_NE(built, 0u);
    bool failed = model_byte_of(built, MDB_BYTE_COMPILED) != 1;
    if (!failed) {
      model = built;
      current_model = built;
      model_parts_of(built)->run.run_name = "declined";
      failed = run({"z"}) != 1;
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(shown_message_number(c.message)) << errors_text();
    EXPECT_EQ(count_shown(c.function), 1) << errors_text();
  }
}

}  // namespace

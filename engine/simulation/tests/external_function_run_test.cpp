// Models that call functions of an external library: with the library bound
// the calls compute; without it, or when it declines, each failing call is
// reported once and the run finishes. A library outside the trusted folders
// is asked about and, refused, not loaded.
#include <filesystem>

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

}  // namespace

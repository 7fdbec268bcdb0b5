#pragma once
// Fixture of the compile tests: models built from text and compiled, with
// the messages shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_loops.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shown_errors.h"
#include "tests/support/equation_state.h"

// The control variables every model text starts with.
inline const char* const CONTROL_TEXT =
    "FINAL TIME = 100 ~ Month ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n";

class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
  }
  void TearDown() override {
    delvo_test::forget_equation_state();
    if (model) model_free(model);
    lang_file_load(1, nullptr);
  }
  // Builds the model of the control variables and `text`, and compiles it.
  void compile(const std::string& text) {
    std::vector<model_builder::build_error> problems;
    if (model) model_free(model);
    model = 0;
    model = model_builder::build_model_from_text(CONTROL_TEXT + text, "test.mdl", &problems);
    ASSERT_NE(model, 0u) << (problems.empty() ? "" : problems[0].message);
    clear_shown_messages();
    compile_model(model, 1, 0);
  }
  int32_t v(const std::string& name) {
    int32_t index = model_builder::find_variable(model, name);
    EXPECT_NE(index, 0) << name;
    return index;
  }
  uint8_t kind(const std::string& name) { return var_kind_of(model, v(name)); }
  uint32_t slot(const std::string& name) { return var_record(model, v(name))[VR_SLOT]; }
  float value(const std::string& name, uint32_t element = 0) {
    return model_parts_of(model)->values.at(slot(name) + element);
  }
  uint8_t slot_kind(const std::string& name, uint32_t element = 0) {
    return model_parts_of(model)->slot_kinds.at(slot(name) + element);
  }
  bool compiled() { return model_byte_of(model, MDB_BYTE_COMPILED) == 1; }
  // Texts of the messages shown above plain output.
  std::vector<std::string> errors() const { return delvo_test::shown_error_texts(); }
  std::string all_errors() const { return delvo_test::shown_errors_text(); }

  delvo_test::temp_dir folder;
  // The engine's error log lies in the test's folder while the test runs.
  delvo_test::scoped_env log_env{"TREVIKERROR", folder.path()};
  model_db model = 0;
};

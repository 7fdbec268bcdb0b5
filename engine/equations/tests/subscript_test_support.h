#pragma once
// Fixture of the subscript tests: a model built from text with its range
// table built, and the messages shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_except.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/shown_errors.h"
#include "tests/support/equation_state.h"

class SubscriptTest : public ::testing::Test {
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
  // Builds the model of `text` and its range table.
  void build(const std::string& text) {
    if (model) model_free(model);
    std::vector<model_builder::build_error> problems;
    model = model_builder::build_model_from_text(text, "subs.mdl", &problems);
    ASSERT_NE(model, 0u) << (problems.empty() ? "" : problems[0].message);
    clear_shown_messages();
    build_subscript_ranges(model);
  }
  int32_t v(const std::string& name) {
    int32_t index = model_builder::find_variable(model, name);
    EXPECT_NE(index, 0) << name;
    return index;
  }
  // Texts of the messages shown above plain output.
  std::vector<std::string> errors() const { return delvo_test::shown_error_texts(); }
  // The root of a variable's first equation.
  const expr_node* root_of(const std::string& name, expr_span* span) { return variable_definition(model, v(name), span); }

  model_db model = 0;
};

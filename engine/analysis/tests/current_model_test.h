#pragma once
// A test whose model, compiled from text by the model builder, is the
// engine's current model; the one before is given back afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "tests/support/model_builder/model_builder.h"

class current_model_test : public ::testing::Test {
 protected:
  void use_model(const char* text, const char* name) {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(text, name, &errors, nullptr, options);
    ASSERT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
    saved_model = current_model;
    current_model = model;
  }
  void TearDown() override {
    current_model = saved_model;
    if (model) model_free(model);
    model = 0;
    lang_file_load(1, nullptr);
  }
  model_db model = 0;
  model_db saved_model = 0;
};

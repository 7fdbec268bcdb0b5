#pragma once
// Shared fixture of the model database tests: the real language file, a
// fresh model, recorded messages, and the settings every test may change put
// back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/text_names.h"
#include "engine/windows/ui_services.h"

class ModelDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
  }
  void TearDown() override {
    if (model) model_free(model);
    symbol_creation_setting = 0;
    building_subscript_ranges = 0;
    display_capitalize_by_kind = 0;
    display_underscore_names = 0;
    varformat_reports_off = false;
    question_responder = nullptr;
    text_responder = nullptr;
    lang_file_load(1, nullptr);
  }

  // The names of the variable list in list order ("" for nameless records).
  std::vector<std::string> list_names() const {
    std::vector<std::string> names;
    const int32_t* list = variable_list(model);
    for (int32_t i = 0; i < variable_count(model); ++i) names.emplace_back(var_name(model, list[i]));
    return names;
  }

  // Named entries come first, in ascending order, and nameless ones after them.
  void expect_list_sorted() const {
    std::vector<std::string> names = list_names();
    bool nameless_seen = false;
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].empty()) {
        nameless_seen = true;
        continue;
      }
      EXPECT_FALSE(nameless_seen) << "named entry " << names[i] << " after a nameless one";
      if (i > 0 && !names[i - 1].empty()) {
        EXPECT_LT(name_compare_qu(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " / " << names[i];
      }
    }
  }

  bool message_shown(const std::string& part) const {
    for (const shown_message& m : shown_messages())
      if (m.text.find(part) != std::string::npos) return true;
    return false;
  }

  model_db model = 0;
};

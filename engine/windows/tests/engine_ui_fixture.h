#pragma once
// Tests of the engine's boxes and dialogs: the language file loaded and a
// clean platform responder (no rules, empty record, lenient mode) each time.
#include <gtest/gtest.h>

#include "engine/foundation/lang_file.h"
#include "platform/responder/responder.h"

class engine_ui_fixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    plat_responder_install();
    reset_responder();
  }
  void TearDown() override {
    reset_responder();
    lang_file_load(1, nullptr);
  }
  static void reset_responder() {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(false);
  }
};

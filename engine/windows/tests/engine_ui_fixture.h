#pragma once
// Tests of the engine's boxes and dialogs: the language file loaded, the
// default settings (a dialog is laid out with the settings' dialog fonts) and
// a clean platform responder (no rules, empty record, lenient mode) each time.
#include <gtest/gtest.h>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "platform/responder/responder.h"

class engine_ui_fixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    set_default_settings();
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

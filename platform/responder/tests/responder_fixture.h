#pragma once
// A clean responder for each test (no rules, empty record, lenient mode),
// and small rule builders.
#include <gtest/gtest.h>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"

namespace responder_test {

class Responder : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(false);
  }
};

inline plat_ui_action act(plat_ui_action::type_t type, int id = 0, std::u16string text = {}) {
  plat_ui_action a;
  a.type = type;
  a.id = id;
  a.text = std::move(text);
  return a;
}

inline plat_ui_action run(std::function<void(HWND)> call) {
  plat_ui_action a;
  a.type = plat_ui_action::run;
  a.call = std::move(call);
  return a;
}

inline plat_ui_rule rule(std::string kind, std::vector<plat_ui_action> actions, std::u16string caption = {},
                         int times = -1) {
  plat_ui_rule r;
  r.kind = std::move(kind);
  r.caption = std::move(caption);
  r.actions = std::move(actions);
  r.times = times;
  return r;
}

}  // namespace responder_test

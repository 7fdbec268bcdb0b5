#pragma once
// A clean responder for each test (no rules, empty record, lenient mode),
// and small rule builders.
#include <gtest/gtest.h>

#include "platform/responder/responder.h"
#include "tests/support/every_test/responder_failures.h"
#include "tests/support/responder_rules.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"

namespace responder_test {

using delvo_test::act;
using delvo_test::rule;
using delvo_test::run;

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

}  // namespace responder_test

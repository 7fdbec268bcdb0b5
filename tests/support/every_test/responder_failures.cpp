// Linked into every test program: in strict mode, a rule of the responder
// that cannot act as a user would (its item hidden, disabled, covered or
// missing) and a dialog the lint finds laid out wrong fail the running
// test, naming the dialog, the item and why. Rules act by the user's route
// (the responder's default) in every test.
#include "tests/support/every_test/responder_failures.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/responder/responder.h"

namespace delvo_test {

void fail_tests_on_responder_failures() {
  plat_responder_set_failure_hook(
      [](const std::string& failure) { ADD_FAILURE() << "the strict responder: " << failure; });
}

}  // namespace delvo_test

namespace {

const bool installed = [] {
  delvo_test::fail_tests_on_responder_failures();
  return true;
}();

}  // namespace

// Linked into every test program: a rule of the responder that cannot act
// as a user would (its item hidden, disabled, covered or missing) fails the
// running test in strict mode, naming the dialog, the item and why. Rules act
// by the user's route (the responder's default) in every test.
#include <gtest/gtest.h>

#include <string>

#include "platform/responder/responder.h"

namespace {

const bool installed = [] {
  plat_responder_set_failure_hook(
      [](const std::string& failure) { ADD_FAILURE() << "the responder could not act: " << failure; });
  return true;
}();

}  // namespace

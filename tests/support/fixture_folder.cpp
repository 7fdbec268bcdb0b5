/*
 * Joins the build's fixture root and a kind, without checking that the folder exists.
 */
#include "tests/support/fixture_folder.h"

namespace delvo_test {

std::string fixture_folder(const std::string& kind) { return std::string(DELVO_TEST_FIXTURES) + "/" + kind + "/"; }

}  // namespace delvo_test

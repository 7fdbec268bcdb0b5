// A library that must never be loaded by the trust rule tests: loading it
// runs its constructor, which leaves a mark in the environment, as a hostile
// library would run its code before anybody calls it.
#include <cstdlib>

namespace {

__attribute__((constructor)) void mark_payload_ran() { setenv("DELVO_TEST_PAYLOAD_RAN", "1", 1); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int trust_payload_answer() { return 1; }

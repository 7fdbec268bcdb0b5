#pragma once
// The failure hook every test program starts with (responder_failures.cpp),
// for tests that listen to the responder's failures themselves to put back.
namespace delvo_test {
void fail_tests_on_responder_failures();
}

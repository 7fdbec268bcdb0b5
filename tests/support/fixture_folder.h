#pragma once
// Where the build keeps the tests' stand-in libraries (external links that
// log their calls, the network library with a message queue, the plug-ins
// that log their calls): in a folder of the test build apart from the
// programs' own, so the programs' File > Open never shows them.
#include <string>

namespace delvo_test {

// The folder of one kind of stand-in ("fake_links", "fake_net",
// "fake_plugins"), with a trailing "/".
std::string fixture_folder(const std::string& kind);

}  // namespace delvo_test

// A shell command run as std::system runs it, with the most memory that
// command (it or a process it waited for) held at once (GNU time measures it). A test
// process's own RUSAGE_CHILDREN figure spans every child any earlier test
// of the same program ran, so it cannot speak for one command.
#pragma once

#include <string>

namespace delvo_test {

// Runs `command` with /bin/sh; returns its wait status (as std::system
// does, -1 when it could not start) and raises `*peak_kb` to the command's
// largest resident size in kilobytes, when that is larger. Under the
// address sanitizer its quarantine of freed blocks is kept small, so the
// figure is the program's.
int system_measured(const std::string& command, long* peak_kb);

}  // namespace delvo_test

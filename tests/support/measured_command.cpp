#include "tests/support/measured_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace delvo_test {

// The command runs under GNU time, which reports the most memory its child
// held. A child forked from the test program itself would count the test
// program's own pages, copied by the fork, as its memory; GNU time's child
// is forked from a small process.
int system_measured(const std::string& command, long* peak_kb) {
  char report[] = "/tmp/delvo-peak-XXXXXX";
  const int fd = mkstemp(report);
  if (fd < 0) return -1;
  close(fd);
  const pid_t child = fork();
  if (child < 0) {
    std::remove(report);
    return -1;
  }
  if (child == 0) {
    // Under the address sanitizer freed blocks wait in its quarantine (up
    // to 256 MB by default), which would count as the program's own memory.
    std::string options = "quarantine_size_mb=8";
    if (const char* given = std::getenv("ASAN_OPTIONS")) options = std::string(given) + ":" + options;
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execl("/usr/bin/time", "time", "-q", "-f", "%M", "-o", report, "/bin/sh", "-c", command.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) {
      std::remove(report);
      return -1;
    }
  long kb = 0;
  std::ifstream(report) >> kb;
  std::remove(report);
  if (peak_kb) *peak_kb = std::max(*peak_kb, kb);
  return status;
}

}  // namespace delvo_test

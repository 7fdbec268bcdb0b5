#include "tests/support/measured_command.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace delvo_test {

int system_measured(const std::string& command, long* peak_kb) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Under the address sanitizer freed blocks wait in its quarantine (up to
    // 256 MB by default), which would count as the program's own memory.
    std::string options = "quarantine_size_mb=8";
    if (const char* given = std::getenv("ASAN_OPTIONS")) options = std::string(given) + ":" + options;
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage used {};
  while (wait4(child, &status, 0, &used) < 0)
    if (errno != EINTR) return -1;
  if (peak_kb) *peak_kb = std::max(*peak_kb, long(used.ru_maxrss));
  return status;
}

}  // namespace delvo_test

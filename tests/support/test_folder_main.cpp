// delvo-test-folder PATH: prints the folder a command-line test given the
// work folder PATH works in (test_work_folder), so that a test script run
// from a build the trust rule does not accept still works where it does.
#include <cstdio>

#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: delvo-test-folder PATH\n", stderr);
    return 2;
  }
  std::printf("%s\n", delvo_test::test_work_folder(argv[1]).c_str());
  return 0;
}

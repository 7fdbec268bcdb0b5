// sample-project FOLDER MODEL.qmf: writes a project folder for Delvo around
// the model (see sample_project.h). Exit status 0 when written.
#include <cstdio>

#include "tests/support/sample_project/sample_project.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sample-project FOLDER MODEL.qmf\n");
    return 2;
  }
  delvo_test::sample_project spec;
  spec.scripts = true;
  spec.graphs_screen = true;
  return delvo_test::write_sample_project(argv[1], argv[2], spec) ? 0 : 1;
}

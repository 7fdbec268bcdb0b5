// model-builder MODEL.mdl OUT.qmf: turns a model text into a binary model
// file through the engine's own writer. Errors go to standard error, each
// with the line it concerns; the exit status is 0 on success, 1 when the
// model has errors or cannot be written, 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "tests/support/model_builder/model_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: model-builder MODEL.mdl OUT.qmf\n");
    return 2;
  }
  // The language file gives the writer's own messages their texts; the
  // builder works without it.
  lang_file_load(0, nullptr);
  std::string text_path = argv[1];
  std::vector<model_builder::build_error> errors;
  bool ok = model_builder::build_model_file(text_path, argv[2], &errors);
  for (const auto& error : errors) {
    if (error.line > 0)
      std::fprintf(stderr, "%s:%d: error: %s\n", text_path.c_str(), error.line, error.message.c_str());
    else
      std::fprintf(stderr, "%s: error: %s\n", text_path.c_str(), error.message.c_str());
  }
  return ok && errors.empty() ? 0 : 1;
}

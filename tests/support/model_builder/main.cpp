// model-builder MODEL.mdl OUT.qmf: turns a model text into a binary model
// file through the engine's own writer, or into a packaged model when OUT
// ends in ".qpm". Errors and warnings go to standard
// error, each with the line it concerns; the exit status is 0 on success
// (warnings or not), 1 when the model has errors or cannot be written, 2 for
// a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/foundation/lang_file.h"
#include "tests/support/model_builder/model_builder.h"
#include "platform/text/shown_input.h"

namespace {

const char* const usage_line = "usage: model-builder MODEL.mdl OUT.qmf|OUT.qpm\n";

const char* const help_text =
    "Builds the model text MODEL.mdl (its equations, settings, sketch and definition sections)\n"
    "into the binary model file OUT.qmf through the engine's own writer, compiled against the\n"
    "folder of OUT.qmf (files its equations read are found there). An OUT ending in .qpm gets\n"
    "the packaged model, holding the model text and the binary model, which projects open.\n"
    "Errors and warnings go to standard error, each with the line it concerns; a model the\n"
    "engine's compile pass refuses is not written, and what the engine said is shown.\n"
    "\n"
    "  -h, --help    shows this help\n"
    "\n"
    "Exit status: 0 built (warnings or not), 1 the model has errors or cannot be written,\n"
    "2 wrong command line.\n";

bool is_option(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(usage_line, stdout);
    std::fputs(help_text, stdout);
    return 0;
  }
  if (argc != 3 || is_option(argv[1]) || is_option(argv[2])) {
    if (argc >= 2 && is_option(argv[1]))
      std::fprintf(stderr, "model-builder: unknown option %s\n", plat_shown_input(argv[1]).c_str());
    else if (argc == 3)
      std::fprintf(stderr, "model-builder: unknown option %s\n", plat_shown_input(argv[2]).c_str());
    else
      std::fputs("model-builder: give the model text and the file to write\n", stderr);
    std::fputs(usage_line, stderr);
    return 2;
  }
  // The language file gives the writer's own messages their texts; the
  // builder works without it.
  lang_file_load(0, nullptr);
  struct stat target;
  if (stat(argv[2], &target) == 0 && S_ISDIR(target.st_mode)) {
    std::fprintf(stderr, "model-builder: %s is a folder; give the name of the model file to write\n", argv[2]);
    return 1;
  }
  std::string text_path = argv[1];
  std::vector<model_builder::build_error> errors;
  bool ok = model_builder::build_model_file(text_path, argv[2], &errors);
  for (const auto& error : errors) {
    const char* what = error.warning ? "warning" : "error";
    if (error.line > 0)
      std::fprintf(stderr, "%s:%d: %s: %s\n", text_path.c_str(), error.line, what, error.message.c_str());
    else
      std::fprintf(stderr, "%s: %s: %s\n", text_path.c_str(), what, error.message.c_str());
  }
  return ok && !model_builder::has_errors(errors) ? 0 : 1;
}

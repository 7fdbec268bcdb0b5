#pragma once
// TrvInfo's command line, for runs without a person at the screen:
//   --responder FILE   answers dialogs and boxes by the rules in FILE
//   --png FILE         saves the main dialog as PNG once it is shown, then ends
//   --screen WxH       the screen's size (the dialog is maximised on it)
//   -h, --help         what the options do
#include <string>

struct trvinfo_options {
  std::string responder;
  std::string png;
  int screen_width = 0;  // 0: the layer's own
  int screen_height = 0;
  bool help = false;  // only the help is wanted
};

// The command line's form, and what each option does.
extern const char* const trvinfo_usage;
extern const char* const trvinfo_help;

// False with a message in `error` on a wrong command line.
bool trvinfo_parse_options(int argc, char** argv, trvinfo_options* options, std::string* error);
// Installs the options (screen, responder rules, the PNG rule). False with a
// message when the rule file cannot be read.
bool trvinfo_apply_options(const trvinfo_options& options, std::string* error);

#pragma once
// delvosim-run's engine dialogs: --dialog NAME opens one of the dialogs the
// engine exports for a host (the sensitivity control file, the save list,
// or the two as a wizard) once the model is loaded and set, before the
// commands and the run, so that a user writes a control file or save list
// through it. The procedure is bound by its exported name and run on its
// template of the engine's language file, as a host runs it. The dialog is
// answered by the user on the display (--display), by the rules of
// --responder RULES, or, with neither, by its default button.
#include <string>
#include <vector>

#include "platform/loader/loader.h"

struct dialog_request {
  std::vector<std::string> dialogs;  // the names given to --dialog, in order
  std::string responder;             // the rules file, "" none
};

// Reads argv[*i] when it is --dialog or --responder (and its value); false
// when it is neither. A missing value or an unknown dialog sets `problem`.
bool parse_dialog_option(int argc, char** argv, int* i, dialog_request* request, std::string* problem);
// Loads the rules of --responder; "" when they were read, else why not.
std::string load_dialog_rules(const dialog_request& request);
// Opens every dialog asked for, in order, on the engine `module`; "" when
// each ended with OK (Finish), else what failed: a dialog cancelled, or a
// rule that could not act as a user would (an item hidden or disabled).
std::string run_dialogs(HMODULE module, const dialog_request& request);
// The lines --help gives the options.
extern const char* const dialog_help;

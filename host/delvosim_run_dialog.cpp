// delvosim-run's engine dialogs, opened through their exported procedures.
#include "host/delvosim_run_dialog.h"

#include "platform/responder/responder.h"
#include "platform/win32/dialogs.h"

namespace {

// The dialogs a user may open: the exported procedure and its template.
struct engine_dialog {
  // Compared exactly, case included, with the value given to --dialog.
  const char* name;
  // Looked up by name in the engine module only when the dialog is about to run, so a misspelt
  // entry shows up in run_dialogs and not at build time.
  const char* procedure;
  int template_index;
  // Spliced into the middle of run_dialogs' messages, as in "the save-list dialog was cancelled",
  // hence the article and the small letter.
  const char* what;
};
// The names are also written out in dialog_help and in parse_dialog_option's error text, so a new
// row needs both changed.
constexpr engine_dialog DIALOGS[] = {
    {"sensitivity", "sens_list_proc", 251, "the sensitivity dialog"},
    {"save-list", "save_list_proc", 196, "the save-list dialog"},
    {"wizard", "sens_container_proc", 252, "the sensitivity wizard"},
};

// The result points into the constant table, so it stays valid for the whole run and is not to be
// freed.
const engine_dialog* find_dialog(const std::string& name) {
  for (const engine_dialog& d : DIALOGS)
    if (name == d.name) return &d;
  return nullptr;
}

using dialog_box_fn = int (*)(int, DLGPROC);

}  // namespace

const char* const dialog_help =
    "  --dialog NAME        before the commands and the run, opens the engine's dialog NAME:\n"
    "                       sensitivity (writes a sensitivity control file .qsc), save-list (a save\n"
    "                       list .lst) or wizard (both, one page after the other) (repeatable)\n"
    "  --responder RULES    answers the dialogs and questions by the rules in file RULES (one a line:\n"
    "                       when dialog template N set ID \"TEXT\" choose ID N press ID ...; see\n"
    "                       delvo-host --help); without it and --display, each takes its default\n";

bool parse_dialog_option(int argc, char** argv, int* i, dialog_request* request, std::string* problem) {
  const std::string arg = argv[*i];
  if (arg != "--dialog" && arg != "--responder") return false;
  if (*i + 1 >= argc) {
    *problem = arg + " needs a value";
    // True means the option was recognised, not that it was good: the caller has to look at the
    // problem text as well.
    return true;
  }
  // Leaves *i on the value, so a caller's loop that steps by one goes on to the next option.
  const std::string value = argv[++*i];
  if (arg == "--responder") {
    // A second --responder replaces the first, while each --dialog adds to the list, the same name
    // twice included.
    request->responder = value;
  } else if (!find_dialog(value)) {
    *problem = "--dialog takes sensitivity, save-list or wizard, not \"" + value + "\"";
  } else {
    request->dialogs.push_back(value);
  }
  return true;
}

std::string load_dialog_rules(const dialog_request& request) {
  // Installed ahead of the early return, so the responder is in place even when no rules file was
  // given.
  plat_responder_install();
  if (request.responder.empty()) return "";
  std::string error;
  if (!plat_responder_load_file(request.responder.c_str(), &error)) return request.responder + ": " + error;
  return "";
}

std::string run_dialogs(HMODULE module, const dialog_request& request) {
  if (request.dialogs.empty()) return "";
  auto dialog_box = reinterpret_cast<dialog_box_fn>(plat_get_proc_address(module, "trevik_dialog_box"));
  if (!dialog_box) return "the engine library has no dialog entry";
  for (const std::string& name : request.dialogs) {
    // Relies on parse_dialog_option having let in only names that find_dialog knows; a request
    // filled in another way must keep to that.
    const engine_dialog& d = *find_dialog(name);
    auto procedure = reinterpret_cast<DLGPROC>(plat_get_proc_address(module, d.procedure));
    if (!procedure) return std::string("the engine library does not export ") + d.procedure;
    plat_responder_clear_log();
    const int ended = dialog_box(d.template_index, procedure);
    // A rule that could not do what a user would (an item hidden or
    // disabled) did not answer the dialog as its writer meant.
    std::string failures;
    for (const std::string& failure : plat_responder_failures()) failures += "\n  " + failure;
    // Tested before the dialog's result, so a failed rule is reported even when the dialog ended
    // with OK. The first problem ends the loop and later dialogs are not opened.
    if (!failures.empty()) return std::string("the responder could not answer ") + d.what + ":" + failures;
    // Must come before the IDOK test, which would report -1 as a cancelled dialog.
    if (ended == -1) return std::string("the engine could not open ") + d.what;
    if (ended != IDOK) return std::string(d.what) + " was cancelled";
  }
  return "";
}

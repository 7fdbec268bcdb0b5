// CUSTOM, WORKBENCH and ERROR: the commands that show outputs (a model's
// custom graphs, the tools of the tool set, the messages so far). A host
// sends them through the tool-command export; command files may not hold
// them.
#include <string>

#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/foundation/engine_state.h"

void* current_output_record = nullptr;

namespace {

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

// Raises the engine call nesting counter for the length of an output.
struct nesting_scope {
  nesting_scope() { ++engine_call_nesting; }
  ~nesting_scope() {
    --engine_call_nesting;
    current_output_record = nullptr;
    current_custom_target = nullptr;
  }
};

}  // namespace

int custom_command(void*, const command_entry& command) {
  if (command.subcommand.empty()) return 0;
  const char* option = command.arg(0);
  bool to_record = option && option[0] == '!';
  if (is(command.category, "WORKBENCH")) {
    tool_record* tool = find_tool_by_name(command.subcommand.c_str());
    if (!tool) return 1;
    nesting_scope nesting;
    if (to_record) current_output_record = tool;
    run_tool(tool, option);
    return 1;
  }
  if (is(command.category, "CUSTOM")) {
    std::string name = command.subcommand;
    if (name[0] == '?') {
      const char* chosen = choose_custom_graph(name.c_str() + 1);
      if (!chosen || !*chosen) return 0;
      name = chosen;
    }
    nesting_scope nesting;
    // The temporary record lives for this output only.
    custom_output_target target;
    if (to_record) {
      current_custom_target = &target;
      current_output_record = &target;
    }
    show_custom_graph(name.c_str(), 0, 0);
    return 1;
  }
  if (is(command.category, "ERROR")) {
    nesting_scope nesting;
    // An empty line brings the message window up with what it holds.
    report_message(LEVEL_PLAIN, "%s", "");
    return 1;
  }
  return 0;
}

// Refreshing the tool outputs that depend on the workbench variable.
#include "engine/analysis/workbench_refresh.h"

#include <string>
#include <vector>

#include "engine/foundation/text_names.h"
#include "engine/simulation/tool_windows.h"
#include "engine/simulation/workbench.h"

namespace {

// Only a WORKBENCH command's output is made from the workbench variable; a
// CUSTOM graph, an ERROR list or a sketch view is not.
bool follows_workbench(const std::string& text) {
  static const char lead[] = "WORKBENCH>";
  return text.size() >= sizeof lead - 1 &&
         name_compare_flags(text.c_str(), lead, 0, int(sizeof lead - 1)) == 0;
}

// Each command runs into its own window again.
void refresh_workbench_tools() {
  const std::vector<remembered_tool_window> windows = remembered_tool_windows();
  for (const remembered_tool_window& entry : windows)
    if (entry.window && follows_workbench(entry.text)) rerun_tool_window(entry);
}

}  // namespace

void install_workbench_refresh() { workbench_links.refresh_tools = refresh_workbench_tools; }

void remove_workbench_refresh() {
  if (workbench_links.refresh_tools == refresh_workbench_tools) workbench_links.refresh_tools = nullptr;
}

// Writing the tool grid as a tool-set file; the small file-name services of
// the tool-set readers and writers; running a tool.
#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/tool_sets.h"
#include "engine/foundation/vfile.h"
#include "engine/foundation/ui_questions.h"

namespace {
// Writes a tool grid out as text and supplies the path, overwrite and run helpers around it. The
// writer walks the slots row by row; each filled slot gives a kind line and a numbers line, then
// its kind's handler adds the option lines. The helpers share nothing with the writer but the
// message texts, and the overwrite question is left to the caller, since the writer does not ask.
constexpr int MSG_HEADER = 2350;
constexpr int MSG_REPLACE = 1276;
}  // namespace

// The lines of the built-in tool set: the header, the grid line and the
// tools, as the language file words them.
const int32_t builtin_toolset_messages[] = {
    2350, 2360, 2361, 2362, 2363, 2364, 2365, 2366, 2367, 2368, 2369, 2370, 2371, 2372,
    2373, 2374, 2375, 2376, 2377, 2378, 2379, 2380, 2381, 2382, 2383, 2384, 2385, 2386,
    2387, 2388, 2389, 2390, 2391, 2392, 2393, 2394, 2395, 2396, 2397,
};
// Taken from the array, so a number added there is counted by itself; now 39: 2350, then 2360 to
// 2397.
const int32_t builtin_toolset_message_count = sizeof builtin_toolset_messages / sizeof builtin_toolset_messages[0];

tool_services tool_links = {};
std::vector<tool_run_request> tool_run_requests;

int write_settings_file(const char* name, int which) {
  if (!name || !*name || which < 0 || which > 1) return 0;
  const tool_grid& g = tool_grids[which];
  FILE* out = text_file_open(name, "w");
  if (!out) return 0;
  std::fprintf(out, "%s\n", message_text(MSG_HEADER));
  std::fprintf(out, "Rows=%d,Columns=%d,Width=0,Height=0,Spacing=0,Options=0,\n", g.rows, g.columns);
  // Only passed on as the handler's line argument. At 16 bytes it cannot hold a full input line,
  // so a handler's mode 1 must not build one in it.
  char line[16];
  for (int32_t row = 0; row < g.rows; ++row)
    for (int32_t column = 0; column < g.columns; ++column) {
      tool_record* tool = g.at(row, column);
      if (!tool) continue;
      const char* kind = tool_table[tool->table_index].name;
      if (tool->name == kind) std::fprintf(out, "%s\n", kind);
      else std::fprintf(out, "%s|%s\n", kind, tool->name.c_str());
      // Row and Column come from the loop, since a record does not hold its own place. Flags
      // carries value3.
      std::fprintf(out, "Row=%d,Column=%d,Value1=%d,Value2=%d,Flags=%d,Left=%d,Top=%d,Width=%d,Height=%d,\n", row,
                   column, tool->value1, tool->value2, tool->value3, tool->placement[0], tool->placement[1],
                   tool->placement[2], tool->placement[3]);
      tool_table[tool->table_index].handler(1, tool, out, line);
    }
  return text_file_close(out) == 0 ? 1 : 0;
}

int confirm_overwrite(const char* name) {
  if (!name || vfile_exists(name, 0) == VF_ABSENT) return 1;
  // The message text is itself the format here, with the name as its argument. With no window
  // layer the answer is yes, so the overwrite goes ahead.
  return ask_yes_no(message_text(MSG_REPLACE), name) ? 1 : 0;
}

char* path_join_with_ext(const char* folder, const char* name, char character, int backslash) {
  std::string path = folder ? folder : "";
  if (backslash && !path.empty()) {
    char last = path.back();
    if (last != '/' && last != ':' && last != '\\') path += '\\';
  }
  std::string file = name ? name : "";
  if (character) {
    size_t n = file.size();
    size_t from = n > 4 ? n - 4 : 0;
    // "run.qdf" with '2': the search starts at 3, finds the point there and gives "run.2qdf". In
    // "a.model" the point lies before the last four characters, so the result is "a.model.2".
    size_t point = file.find('.', from);
    if (point != std::string::npos) file.insert(point + 1, 1, character);
    else {
      file += '.';
      file += character;
    }
  }
  return scratch_strdup((path + file).c_str());
}

int run_tool(tool_record* record, const char* option) {
  if (!record) return 0;
  if (record->callback) return record->callback(record, option);
  if (tool_links.run_tool) return tool_links.run_tool(record, option);
  // Recording counts as success, and a null option is kept as an empty text.
  tool_run_requests.push_back({record->name, record->kind, option ? option : ""});
  return 1;
}

// Reading tool-set files into the tool grid, and the tool table.
#include "engine/foundation/tool_sets.h"

#include <cstring>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Loads a tool-set file, or the built-in set kept as messages, into the first tool grid.
// read_settings_file picks a source and pushes it on the input stack, checks the header, sizes the
// grid, then reads each tool as a name line, a line of numbers and the option lines its handler
// takes. place_tool puts the record in its slot or in another free one. The grid owns the records,
// and input_scope makes sure that the pushed source is popped on each way out.
constexpr int MSG_HEADER = 2350;
constexpr int MSG_CANNOT_OPEN = 2264;
constexpr int MSG_INCOMPLETE = 2265;
constexpr int MSG_NO_HEADER = 2266;
constexpr int MSG_UNKNOWN_KIND = 2267;
constexpr int MSG_SLOT_TAKEN = 2268;
constexpr int MSG_NO_TOOLS = 2269;
constexpr int ROWS_MIN = 2, ROWS_MAX = 64, COLUMNS_MIN = 8, COLUMNS_MAX = 128;

// Until the analysis tools read their own option records, a tool's lines are
// kept as text and written back unchanged.
int kept_text_handler(int mode, tool_record* record, FILE* out, char*) {
  // A call without a record asks for the size of the option record; 0 lets the caller use its
  // default size.
  if (!record) return 0;
  if (mode == 0) {
    // Needs table_index already set in the record, since the number of lines comes from the table.
    // A source that ends early leaves fewer lines kept.
    int32_t count = tool_table[record->table_index].option_line_count;
    for (int32_t i = 0; i < count; ++i) {
      if (!input_next_line(0, 0)) break;
      std::string line = input_line();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      record->option_lines.push_back(line);
    }
  } else if (out) {
    for (const std::string& line : record->option_lines) std::fprintf(out, "%s\n", line.c_str());
  }
  return 0;
}

// The current line without its line break.
std::string current_line() {
  std::string line = input_line();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The integers that follow each "=" of a line, at most `count`; 0 for those
// that do not read. The number found.
int numbers_after_equals(const char* line, int32_t* values, int count) {
  int found = 0;
  const char* p = line;
  for (int i = 0; i < count; ++i) {
    // Set before the search, so the places after the last "=" also read as 0. For "a=,b=5" and a
    // count of 2 the values are 0 and 5 and the result is 1: it counts numbers read, not places
    // passed.
    values[i] = 0;
    p = p ? std::strchr(p, '=') : nullptr;
    if (!p) continue;
    ++p;
    if (text_scanf(p, "%d", &values[i]) == 1) ++found;
  }
  return found;
}

bool slot_free(const tool_grid& g, int32_t row, int32_t column) {
  // A tool takes its own column and the next, so the last column can never be a start. With 20
  // columns the highest start is 18.
  if (row < 0 || row >= g.rows || column < 0 || column >= g.columns - 1) return false;
  if (g.at(row, column) || g.at(row, column + 1)) return false;
  // A tool in the column to the left would reach into this one.
  return column == 0 || !g.at(row, column - 1);
}

void place_tool(tool_grid& g, std::unique_ptr<tool_record> tool, int32_t row, int32_t column) {
  if (!slot_free(g, row, column)) {
    // Reported with the position asked for, before row and column are changed to the substitute.
    report_numbered(LEVEL_ERROR, MSG_SLOT_TAKEN, row, column);
    bool found = false;
    // Takes the first free place, row by row from the top. If there is none the grid grows by one
    // row, and the tool goes to that row's first column.
    for (int32_t r = 0; r < g.rows && !found; ++r)
      for (int32_t c = 0; c < g.columns && !found; ++c)
        if (slot_free(g, r, c)) {
          row = r;
          column = c;
          found = true;
        }
    if (!found) {
      g.slots.resize(g.slots.size() + size_t(g.columns));
      row = g.rows++;
      column = 0;
    }
  }
  g.slots[size_t(row) * size_t(g.columns) + size_t(column)] = std::move(tool);
}

void reset_grid(tool_grid& g, int32_t rows, int32_t columns) {
  // Clearing first destroys the tools the grid owned, so pointers from find_tool_by_name are dead
  // after this. Resizing alone would keep old records in the slots.
  g.slots.clear();
  g.rows = rows;
  g.columns = columns;
  g.slots.resize(size_t(rows) * size_t(columns));
}

// Pops the input source this reader pushed, however the reading ends.
struct input_scope {
  bool pushed = false;
  ~input_scope() {
    if (pushed) input_file_pop();
  }
  void close() {
    if (pushed) input_file_pop();
    // Cleared so that the destructor does not pop a second time and remove a source belonging to
    // someone else.
    pushed = false;
  }
};

bool push_builtin(input_scope& input, std::vector<const char*>& lines) {
  lines.clear();
  // The vector is the caller's, so the array of line pointers outlasts this call.
  for (int32_t i = 0; i < builtin_toolset_message_count; ++i) lines.push_back(message_text(builtin_toolset_messages[i]));
  input.pushed = input_push_lines(lines.data(), int(lines.size()), 1) == 1;
  return input.pushed;
}

bool is_default_name(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const char* back = std::strrchr(name, '\\');
  // The file name starts after whichever separator comes last. "sets\Default.qts" counts as a
  // default name, since case is ignored and only the first 8 bytes are compared.
  const char* file = slash && (!back || slash > back) ? slash + 1 : back ? back + 1 : name;
  return name_compare_n(file, "default.", 8) == 0;
}

}  // namespace

const char* const integration_method_names[6] = {"Euler", "RK4 Auto", "Difference", "RK2 Fixed", "RK2 Auto", "RK4 Fixed"};

// The names are compared byte for byte with the text before "|" in a file, so changing one makes
// existing files report an unknown kind. A record's table_index is the position in this array, not
// the number after the name: "Outline" is at position 1 with number 12.
tool_kind tool_table[TOOL_KIND_COUNT] = {
    {"Tree Diagram", 1, kept_text_handler, 1}, {"Outline", 12, kept_text_handler, 1},
    {"Loops", 13, kept_text_handler, 1},       {"Document", 2, kept_text_handler, 1},
    {"Table", 6, kept_text_handler, 1},        {"Stats", 10, kept_text_handler, 1},
    {"Graph", 5, kept_text_handler, 1},        {"Strip Graph", 3, kept_text_handler, 1},
    {"Bar Graph", 9, kept_text_handler, 1},    {"Sensitivity Graph", 4, kept_text_handler, 1},
    {"Gantt", 11, kept_text_handler, 1},       {"Units Check", 7, kept_text_handler, 0},
    {"Runs Compare", 8, kept_text_handler, 0},
};

// Reading and searching by name use the first grid; free_toolset_table accepts either.
tool_grid tool_grids[2];

void free_toolset_table(int which) {
  if (which < 0 || which > 1) return;
  tool_grid& g = tool_grids[which];
  // Empties the slots but keeps their number, so rows and columns still fit the vector.
  for (auto& slot : g.slots) slot.reset();
  g.file_name.clear();
}

tool_record* find_tool_by_name(const char* name) {
  if (!name) return nullptr;
  // Slots are stored row by row, so of several tools with the same name the one nearest the top
  // left is found.
  for (const auto& slot : tool_grids[0].slots)
    if (slot && name_compare(slot->name.c_str(), name) == 0) return slot.get();
  return nullptr;
}

// A null name means the built-in set. An empty name means the file remembered in the grid, then
// the default file in the engine folder, then the built-in set. Any other name is opened as given.
// Returns the number of tools read, and 0 also when nothing could be loaded.
int read_settings_file(const char* name, int mode) {
  tool_grid& g = tool_grids[0];
  input_scope input;
  std::vector<const char*> builtin_lines;
  bool builtin = false;
  // Kept apart because open_builtin sets name to null; later messages and choices still need what
  // the caller asked for.
  std::string shown_name = name ? name : "";

  auto open_builtin = [&]() {
    builtin = true;
    name = nullptr;
    g.file_name.clear();
    return push_builtin(input, builtin_lines);
  };

  if (name && *name) {
    if (input_file_push(name, 0, -1) == 1) {
      input.pushed = true;
      // Remembered so that a later call with an empty name reads this file again.
      g.file_name = canonical_path(name);
    } else if (is_default_name(name)) {
      if (!open_builtin()) return 0;
    } else {
      report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, name);
      return 0;
    }
  } else if (name) {
    if (!g.file_name.empty() && input_file_push(g.file_name.c_str(), 0, -1) == 1) {
      input.pushed = true;
    } else {
      std::string folder = engine_folder();
      std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "default." +
                         (mode == 1 ? "sts" : "qts");
      if (input_file_push(path.c_str(), 0, -1) == 1) {
        input.pushed = true;
        g.file_name = canonical_path(path.c_str());
      } else if (!open_builtin()) {
        return 0;
      }
    }
  } else if (!open_builtin()) {
    return 0;
  }

  // Header and grid line; a source that ends before them is incomplete.
  auto ends_early = [&]() -> int {
    // The source is popped before the built-in set is tried, so the nested call starts from the
    // caller's input. Nesting goes one level deep: a null name leads to the built-in set, and that
    // one returns 0 here instead of calling again.
    input.close();
    if (builtin) {
      report_message(LEVEL_INTERNAL, "RT2314");
      return 0;
    }
    if (shown_name.empty()) return read_settings_file(nullptr, mode);
    report_numbered(LEVEL_RECOVER, MSG_INCOMPLETE, shown_name.c_str());
    return 0;
  };
  if (!input_next_line(0, 0)) return ends_early();
  g.no_header = false;
  const char* header = message_text(MSG_HEADER);
  // Only the length of the header text is compared, so anything after it on the line is accepted.
  if (std::strncmp(current_line().c_str(), header, std::strlen(header)) != 0) {
    // On a no, a file gives way to the built-in set, while the built-in set itself ends with 0. On
    // a yes, this line counts as the header and reading goes on with the next.
    if (!ask_yes_no(message_text(MSG_NO_HEADER), g.file_name.c_str())) {
      input.close();
      return builtin ? 0 : read_settings_file(nullptr, mode);
    }
    g.no_header = true;
  }
  if (!input_next_line(0, 0)) return ends_early();
  int32_t grid[6];
  int found = numbers_after_equals(current_line().c_str(), grid, 6);
  int32_t rows = found >= 1 ? grid[0] : 0, columns = found >= 2 ? grid[1] : 0;
  // A size out of range is replaced by the default, not by the nearest limit: 100 rows become
  // TOOL_GRID_ROWS_DEFAULT, not 64.
  if (rows < ROWS_MIN || rows > ROWS_MAX) rows = TOOL_GRID_ROWS_DEFAULT;
  if (columns < COLUMNS_MIN || columns > COLUMNS_MAX) columns = TOOL_GRID_COLUMNS_DEFAULT;
  // The old tools go only now, so a source refused earlier leaves them in the grid.
  reset_grid(g, rows, columns);

  int tools = 0;
  char line_buffer[INPUT_LINE_BYTES + 1];
  // Without two numbers on the grid line no tools are read, and the grid stays empty at its
  // default size.
  while (found >= 2 && input_next_line(0, 0)) {
    std::string line = current_line();
    if (line.empty()) continue;
    size_t bar = line.find('|');
    std::string kind = line.substr(0, bar);
    int index = -1;
    for (int i = 0; i < TOOL_KIND_COUNT; ++i)
      if (kind == tool_table[i].name) index = i;
    if (index < 0) {
      report_numbered(LEVEL_WARNING, MSG_UNKNOWN_KIND, line.c_str());
      continue;
    }
    auto tool = std::make_unique<tool_record>();
    // "Graph|Stock levels" gives the kind "Graph" and the name "Stock levels". Without a bar the
    // whole line serves as both.
    tool->name = bar == std::string::npos ? line : line.substr(bar + 1);
    tool->table_index = index;
    tool->kind = tool_table[index].kind;
    int32_t numbers[9] = {};
    // Numbers 0 and 1 are row and column, 2 to 4 the three values, 5 to 8 the placement. Those
    // missing are 0.
    if (input_next_line(0, 0)) numbers_after_equals(current_line().c_str(), numbers, 9);
    tool->value1 = numbers[2];
    tool->value2 = numbers[3];
    tool->value3 = numbers[4];
    // A last number of -1 leaves the record's placement as it was constructed.
    if (numbers[8] != -1)
      for (int i = 0; i < 4; ++i) tool->placement[i] = static_cast<int16_t>(numbers[5 + i]);
    int option_size = tool_table[index].handler(0, nullptr, nullptr, nullptr);
    tool->options.assign(size_t(option_size > 0 ? option_size : TOOL_OPTION_RECORD_DEFAULT), 0);
    // Reads the tool's option lines from the same source, so it must come after the numbers line
    // and before the next tool's name line. The record needs its table_index by then.
    tool_table[index].handler(0, tool.get(), nullptr, line_buffer);
    place_tool(g, std::move(tool), numbers[0], numbers[1]);
    ++tools;
  }
  input.close();
  // Reported only when the caller named a file.
  if (tools == 0 && !shown_name.empty()) report_numbered(7, MSG_NO_TOOLS, shown_name.c_str());
  return tools;
}

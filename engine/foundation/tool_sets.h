#pragma once
// Tool sets: the analysis tools a user keeps at hand, each with its kind,
// name, place in the tool grid and option set, read from and written to
// tool-set files ("qts" for the analysis tools, "sts" for the sketch tools).
// Two grids exist; the reader fills the first.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

constexpr int TOOL_KIND_COUNT = 13;
constexpr int TOOL_GRID_ROWS_DEFAULT = 3;
constexpr int TOOL_GRID_COLUMNS_DEFAULT = 24;

struct tool_record;
// Runs a tool (installed by its setup handler): builds its output record,
// fills it and opens its window through the record's prepare callback.
// Non-zero on success.
using tool_callback_fn = int (*)(tool_record* record, const char* option);

// One tool definition: the common part the tool handlers use and, until the
// analysis tools read their own records, the lines of its option set kept as
// they were read.
struct tool_record {
  std::string name;
  int32_t table_index = 0;   // index into tool_table
  uint8_t kind = 0;          // the output kind code of its table entry
  int32_t value1 = 0;        // the two 32-bit values of the numbers line
  int32_t value2 = 0;
  int16_t placement[4] = {-1, -1, -1, -1};  // stored only when the last read value is not -1
  int32_t value3 = 0;        // the last 32-bit value of the common part
  std::vector<std::string> option_lines;
  tool_callback_fn callback = nullptr;  // set by the setup handler
  void* current_output = nullptr;       // the output this tool opened that is still open
  uint32_t display_word = 0;            // set by the setup handler
  std::vector<uint8_t> options;         // the option record, of the size the handler gives
};

// The tool's option record of type T in its option bytes, grown zero-filled
// to T's size on first use and then given `defaults` when there are any.
template <class T>
T* tool_options_of(tool_record* record, T (*defaults)() = nullptr) {
  static_assert(std::is_trivially_copyable_v<T>, "option records are plain bytes");
  if (record->options.size() < sizeof(T)) {
    record->options.resize(sizeof(T), 0);
    if (defaults) *reinterpret_cast<T*>(record->options.data()) = defaults();
  }
  return reinterpret_cast<T*>(record->options.data());
}

// The option record's size when a handler gives 0.
constexpr int TOOL_OPTION_RECORD_DEFAULT = 80;

// A tool kind's handler: mode 0 reads the tool's own lines from the current
// input source (line buffer `line` is free for its use), fills its option
// record with its defaults and what it read, sets the display word and
// installs its callback; mode 1 writes them to `out` (nothing when null).
// Called with no record it only gives the size. Returns the size of its own
// option record (0 for the default).
using tool_handler = int (*)(int mode, tool_record* record, FILE* out, char* line);

struct tool_kind {
  const char* name;
  uint8_t kind;
  tool_handler handler;
  int32_t option_line_count;  // lines the kept-text handler reads and writes
};
extern tool_kind tool_table[TOOL_KIND_COUNT];
// The names of the six integration methods, which stand before the tool
// kinds in the engine's name table.
extern const char* const integration_method_names[6];

struct tool_grid {
  std::string file_name;  // the tool-set file last read (empty: the built-in set)
  int32_t rows = TOOL_GRID_ROWS_DEFAULT;
  int32_t columns = TOOL_GRID_COLUMNS_DEFAULT;
  bool no_header = false;  // the last file read had no proper header
  std::vector<std::unique_ptr<tool_record>> slots;  // rows x columns, row by row
  tool_record* at(int32_t row, int32_t column) const { return slots[size_t(row) * size_t(columns) + size_t(column)].get(); }
};
extern tool_grid tool_grids[2];

// Reads a tool-set file into grid 0; the number of tools read, or 0. A null
// name reads the built-in tool set; an empty name the grid's kept file, else
// "default.qts" (mode 0) or "default.sts" (mode 1) in the engine's folder,
// else the built-in set.
int read_settings_file(const char* name, int mode);
// Writes grid `which` as a tool-set file that read_settings_file reads back
// to the same tools (through a temporary file renamed over the old one).
// 1 written, 0 not.
int write_settings_file(const char* name, int which);
// Frees the tool records of grid `which` (0 or 1) and its kept file name.
void free_toolset_table(int which);
// The first tool of grid 0 whose name equals `name` (case ignored), row by
// row; null when none.
tool_record* find_tool_by_name(const char* name);
// The message numbers of the built-in tool set's lines, in order.
extern const int32_t builtin_toolset_messages[];
extern const int32_t builtin_toolset_message_count;

// Asks message 1276 when `name` exists: 1 to go on, 0 when the user declines.
int confirm_overwrite(const char* name);
// The folder and name joined (a "\" between them with `backslash` when the
// folder does not end in "/", ":" or "\"); with a character, that character
// put after the point of an extension among the last four characters of the
// name (an extension "qdf" with "2" gives "2qdf"), or a point and the
// character appended. A new text in scratch memory.
char* path_join_with_ext(const char* folder, const char* name, char character, int backslash);

// What the analysis tools do when a tool runs; until they land, the request
// is recorded here and nothing is shown.
struct tool_run_request {
  std::string tool;
  int32_t kind;
  std::string option;
};
struct tool_services {
  int (*run_tool)(tool_record* record, const char* option);
};
extern tool_services tool_links;
extern std::vector<tool_run_request> tool_run_requests;
// Runs a tool through its callback, else through tool_links, or records
// the request.
int run_tool(tool_record* record, const char* option);

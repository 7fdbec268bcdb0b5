// The data-link command language: lines read from the file, the keyword
// table, column settings, FIELD conditions, DATASET, and the two ways a file
// is run (a change file that only reads, an SQL command file that may write).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/sql_context.h"
#include "engine/simulation/sql_link.h"

namespace {

constexpr int MSG_LEFTOVER = 800;
constexpr int MSG_NO_STATEMENT_HANDLE = 840;
constexpr int MSG_PLAIN_LINE_INLINE = 841;
constexpr int MSG_UNKNOWN_KEYWORD = 842;
constexpr int MSG_INTERNALIZE_IN_FILE = 843;
constexpr int MSG_VARLIST_INLINE = 844;
constexpr int MSG_ONLY_READS = 845;
constexpr int MSG_DATASET_FAILED = 846;
constexpr int MSG_DATASET_UNSET = 847;
constexpr int MSG_FIELD_WITHOUT_VALUE = 848;
constexpr int MSG_CANNOT_RUN_FILE = 849;

enum keyword_id : int {
  K_BIND, K_COMMENT, K_CONNECT, K_CONSTANTS, K_DATA, K_DATASET, K_EXECUTE, K_FIELD, K_INSERT, K_INTERNALIZE,
  K_LOOKUPS, K_SELECT, K_SUB, K_TIME, K_UPDATE, K_VALUE, K_VARID, K_VARLIST, K_VARLOOKUP, K_VARNAME, K_X, K_Y,
};

// Sorted for the binary search; the position is the keyword's id.
const char* const KEYWORDS[] = {"BIND",    "COMMENT", "CONNECT", "CONSTANTS", "DATA",    "DATASET",
                                "EXECUTE", "FIELD",   "INSERT",  "INTERNALIZE", "LOOKUPS", "SELECT",
                                "SUB",     "TIME",    "UPDATE",  "VALUE",     "VARID",   "VARLIST",
                                "VARLOOKUP", "VARNAME", "X",     "Y"};
constexpr int KEYWORD_COUNT = int(sizeof KEYWORDS / sizeof KEYWORDS[0]);

int find_keyword(const std::string& word) {
  int low = 0, high = KEYWORD_COUNT - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int order = name_compare(word.c_str(), KEYWORDS[mid]);
    if (order == 0) return mid;
    if (order < 0) high = mid - 1;
    else low = mid + 1;
  }
  return -1;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// A column setting: "[prefix+]column[=range]" for SUB and BIND, the column
// alone for the others; "#..." is a constant in place of a column.
std::unique_ptr<sql_column> parse_column(const std::string& argument, bool split, bool text_column) {
  auto column = std::make_unique<sql_column>();
  std::string text = trim(argument);
  if (split) {
    size_t equals = text.find('=');
    if (equals != std::string::npos) {
      column->range = trim(text.substr(equals + 1));
      text = trim(text.substr(0, equals));
    }
    size_t plus = text.find('+');
    if (plus != std::string::npos) {
      column->prefix = trim(text.substr(0, plus));
      text = trim(text.substr(plus + 1));
    }
  }
  column->name = text;
  if (!text.empty() && text[0] == '#') {
    column->constant = true;
    column->constant_text = text.substr(1);
    if (!text_column) {
      double number = 0;
      column->constant_number = std::sscanf(column->constant_text.c_str(), "%lg", &number) == 1 ? number
                                                                                                 : double(na_value());
    }
  }
  if (text_column) {
    column->sql_type = SQL_VARCHAR;
    column->size = 256;
    column->digits = 0;
  } else {
    column->sql_type = SQL_DOUBLE;
    column->size = 40;
    column->digits = 10;
  }
  return column;
}

// DATASET: the run that INSERT and UPDATE read.
void choose_dataset(sql_context& c, const std::string& argument) {
  c.dataset = 0;
  if (argument.empty() || argument[0] == '*') return;
  std::string name = argument == "!" ? sql_current_run_name() : argument;
  char* file = add_standard_extension(name.c_str(), FT_QDF, 1);
  std::string path = file ? file : name;
  int run = open_run_file(path.c_str());
  if (run < 0) {
    report_numbered(LEVEL_ERROR, MSG_DATASET_FAILED, path.c_str());
    report_numbered(LEVEL_CONTINUATION, MSG_DATASET_UNSET);
    c.dataset = -1;
    return;
  }
  c.dataset = run + 1;
}

bool starts_with_word(const std::string& text, const char* word) {
  std::string t = trim(text);
  size_t n = std::strlen(word);
  if (t.size() < n || name_compare_n(t.c_str(), word, int(n)) != 0) return false;
  return t.size() == n || !(std::isalnum(static_cast<unsigned char>(t[n])) || t[n] == '_');
}

// The one command of a line.
void run_command(sql_context& c, int keyword, const std::string& argument) {
  switch (keyword) {
    case K_BIND: c.binds.push_back(parse_column(argument, true, false)); break;
    case K_COMMENT: break;
    case K_CONNECT:
      sql_flush_leftover(c);
      sql_connect(c, argument.c_str());
      break;
    case K_CONSTANTS: c.kind = LINK_CONSTANTS; break;
    case K_DATA: c.kind = LINK_DATA; break;
    case K_DATASET: choose_dataset(c, argument); break;
    case K_FIELD: {
      size_t equals = argument.find('=');
      if (equals == std::string::npos) {
        // A condition with no value would make every later statement of the
        // file bad SQL: it is not kept.
        report_numbered(LEVEL_ERROR, MSG_FIELD_WITHOUT_VALUE);
      } else {
        c.fields.emplace_back(trim(argument.substr(0, equals)), trim(argument.substr(equals + 1)));
      }
      break;
    }
    case K_EXECUTE:
      // A change file only reads: a statement that could change or drop
      // tables is not run there.
      if (!c.file_mode && !starts_with_word(argument, "SELECT") && !starts_with_word(argument, "WITH")) {
        report_numbered(LEVEL_ERROR, MSG_ONLY_READS);
        sql_reset_statement(c, true);
        break;
      }
      sql_run_statement(c, "EXECUTE", argument);
      break;
    case K_INSERT:
    case K_UPDATE:
      if (!c.file_mode) {
        report_numbered(LEVEL_ERROR, MSG_ONLY_READS);
        sql_reset_statement(c, true);
        break;
      }
      sql_run_statement(c, keyword == K_INSERT ? "INSERT" : "UPDATE", argument);
      break;
    case K_SELECT: sql_run_statement(c, "SELECT", argument); break;
    case K_INTERNALIZE:
      if (c.file_mode) {
        report_numbered(LEVEL_ERROR, MSG_INTERNALIZE_IN_FILE);
        break;
      }
      sql_flush_leftover(c);
      sql_internalize(c, c.marker);
      // A new context; the connection stays with the file.
      c.entries.clear();
      c.by_name.clear();
      c.by_id.clear();
      c.kind = LINK_KIND_NONE;
      c.dataset = 0;
      sql_reset_statement(c, false);
      break;
    case K_LOOKUPS: c.kind = LINK_LOOKUPS; break;
    case K_SUB: c.subs.push_back(parse_column(argument, true, true)); break;
    case K_TIME:
    case K_X: c.time = parse_column(argument, false, false); break;
    case K_VALUE:
    case K_Y: c.value = parse_column(argument, false, false); break;
    case K_VARID: c.varid = parse_column(argument, false, true); break;
    case K_VARNAME: c.varname = parse_column(argument, false, true); break;
    case K_VARLIST:
      if (!c.file_mode) report_numbered(LEVEL_ERROR, MSG_VARLIST_INLINE);
      else c.state = 1;
      break;
    case K_VARLOOKUP: c.varlookup = true; break;
  }
}

// Reads the current input to its end.
void command_loop(sql_context& c) {
  while (!c.connection_lost && input_next_line(0, '\\')) {
    std::string line = input_line();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                             line.back() == '\t'))
      line.pop_back();
    size_t lead = line.find_first_not_of(" \t");
    line = lead == std::string::npos ? "" : line.substr(lead);
    if (line.empty() || line[0] == '!' || line[0] == ':') {
      if (c.state == 2) c.state = 0;
      if (line.empty() || line[0] == '!') continue;
      size_t end = line.find_first_of(" \t=", 1);
      std::string word = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      std::string argument;
      if (end != std::string::npos) {
        size_t at = line.find_first_not_of(" \t=", end);
        if (at != std::string::npos) argument = line.substr(at);
      }
      int keyword = find_keyword(word);
      if (keyword < 0) {
        report_numbered(LEVEL_ERROR, MSG_UNKNOWN_KEYWORD, word.c_str());
        continue;
      }
      run_command(c, keyword, argument);
      continue;
    }
    if (!c.file_mode) {
      report_numbered(LEVEL_ERROR, MSG_PLAIN_LINE_INLINE);
      continue;
    }
    // A plain line: a variable of the list, or SQL text.
    c.text_lines.push_back(line);
    c.state = 2;
  }
}

// The input file pushed for the span of a scope.
struct input_scope {
  bool open = false;
  explicit input_scope(const char* path) { open = input_file_push(path, 0, -1) == 1; }
  ~input_scope() {
    if (open) input_file_pop();
  }
};

// Runs a file in either mode: 0 when it could not be opened, 1 when it ran,
// 2 when no statement could be made on its connection. The handles and the
// file are closed when this returns, so the caller reports 840 after them.
int run_file(const char* path, bool file_mode, int select_mode, int marker) {
  input_scope input(path);
  if (!input.open) return 0;
  sql_context c;
  c.file_mode = file_mode;
  c.select_mode = select_mode;
  c.marker = marker;
  command_loop(c);
  if (c.connection_lost) return 2;
  sql_flush_leftover(c);
  sql_connect(c, nullptr);
  if (!file_mode) sql_internalize(c, marker);
  return 1;
}

}  // namespace

void sql_reset_statement(sql_context& c, bool keep_lines) {
  c.table.clear();
  c.varname.reset();
  c.varid.reset();
  c.value.reset();
  c.time.reset();
  c.subs.clear();
  c.binds.clear();
  c.fields.clear();
  c.state = 0;
  c.varlookup = false;
  if (!keep_lines) c.text_lines.clear();
}

void sql_flush_leftover(sql_context& c) {
  if (c.time || c.value || c.varid || c.varname || !c.binds.empty() || !c.table.empty()) {
    report_numbered(LEVEL_ERROR, MSG_LEFTOVER);
    sql_reset_statement(c, false);
  }
}

std::string sql_current_run_name() {
  // An unnamed run is written under the name a run gets by default.
  std::string name = current_model ? run_name_or_default() : "";
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && name_compare(name.c_str() + dot + 1, extension_of_type(FT_QDF)) == 0)
    name.erase(dot);
  return name;
}

int sql_read_inline_file(const char* path, int select_mode, int marker) {
  int result = path ? run_file(path, false, select_mode, marker) : 0;
  if (result == 2) report_numbered(LEVEL_RECOVER, MSG_NO_STATEMENT_HANDLE);
  return result ? 1 : 0;
}

int sql_run_command_file(const char* file) {
  reset_run_keep_flags();
  int result = file ? run_file(file, true, 0, 0) : 0;
  close_unkept_runs(0);
  if (result == 2) report_numbered(LEVEL_RECOVER, MSG_NO_STATEMENT_HANDLE);
  if (!result) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_RUN_FILE, file ? file : "");
    return -1;
  }
  return 0;
}

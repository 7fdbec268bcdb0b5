#pragma once
// The Document tool: the documentation of a model or of chosen variables as
// text (equations, units, range, group, comment, causes and uses, numbered
// or not), into its text output or a text file; and the sector view, one
// "A FUNCTION OF" equation per group, written as a model text.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct text_output;

// Scopes of the documented variables.
enum document_scope : uint8_t {
  DOCUMENT_SCOPE_WORKBENCH = 0,
  DOCUMENT_SCOPE_MODEL = 1,
  DOCUMENT_SCOPE_GROUP = 2,
  DOCUMENT_SCOPE_KIND = 3,
  DOCUMENT_SCOPE_SKETCH_SELECTED = 4,
  DOCUMENT_SCOPE_SKETCH_VIEW = 5,
};
// Orders of the list.
enum document_order : uint8_t {
  DOCUMENT_ORDER_MODEL = 0,
  DOCUMENT_ORDER_ALPHABETICAL = 1,
  DOCUMENT_ORDER_GROUP = 2,
  DOCUMENT_ORDER_COMPUTATION = 3,
};
// The row of the kind table that stands for groups (scope 3 with it writes
// the sector view).
constexpr uint8_t DOCUMENT_KIND_GROUP = 7;

struct document_options {
  font_desc font;
  int32_t line_width;
  uint8_t values_of_constants;  // workbench: values of constant causes, points of lookup causes
  uint8_t comments_of_causes;   // list the causes with their comments
  uint8_t values_of_others;     // workbench: values of the other causes
  uint8_t check_units;
  uint8_t numbering;
  uint8_t equations;
  uint8_t group_line;
  uint8_t notes;
  uint8_t range;
  uint8_t wrap_comments;
  uint8_t comments;
  uint8_t to_file;
  uint8_t units;
  uint8_t comments_of_uses;
  uint8_t uses;
  uint8_t values_from_runs;
  uint8_t scope;
  uint8_t kind;  // scope 3: row 1-13 of the kind table, 0 every kind
  uint8_t order;
  uint8_t equation_form;  // 0 as written, 1 rendered, 2 rendered and compacted
};

// The defaults (the font from the engine's default tool font).
document_options default_document_options();

// What one documentation run writes about: the scope's variables, the group
// of scope 2 and the kind row of scope 3.
struct document_request {
  model_db model = 0;
  document_options options{};
  int32_t group = 0;  // scope 2
  // Scopes 4 and 5: the variables the sketch marked, one byte per record word.
  std::vector<uint8_t> marked;
  // Begins the output document (the workbench scope collects its causes in
  // a document of its own first).
  std::function<void()> begin_output;
};

// The listed symbols (groups included) of a documentation run, by its order
// and scope, numbers set in `numbers` (by symbol) when numbering is on. The
// Time variable is never listed.
std::vector<int32_t> document_variable_list(const document_request& request,
                                            std::unordered_map<int32_t, int32_t>* numbers);
// Writes the documentation of scopes 1 to 5 into the current document
// (begun by the caller). `to_file` decides the file-only parts.
void write_document_body(const document_request& request, bool to_file);
// Writes the documentation of the workbench variable (scope 0).
void write_workbench_document(const document_request& request);
// Writes the sector view of the model into `file`.
void write_sector_view(model_db model, FILE* file);
// The sector name of a group: its name without the first character, points
// made blanks, " sector" after it, all in double quotes.
std::string sector_name(const char* group_name);

// Runs the documentation with the options into `output` (null: a file is
// asked for or the record's window made). 1 when something was written.
int document_tool_run(tool_record* record, const char* option);
// Asks for a model text file and writes the sector view into it; 0 when
// cancelled or not opened (307).
int write_sector_model();
// The tool-table handler and its installation in the Document row.
int document_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_document_tool();
// The options of a tool record of the Document row.
document_options* document_options_of(tool_record* record);

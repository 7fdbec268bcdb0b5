#pragma once
// A whole model text: an optional "{UTF-8}" first line, then entries
// "equation ~ units ~ comment |", group entries (a line of asterisks, the
// group's name such as ".Control", a line of asterisks, "~", the group's
// comment, "|"), macro blocks from ":MACRO: name(inputs : outputs)" to
// ":END OF MACRO:", then the sketch section between its marker lines, kept
// as written, and after it the text the binary file keeps as its text section
// (graph and report definitions, the settings lines). A backslash at the end
// of a line continues it.
#include <string>
#include <vector>

#include "tests/support/model_builder/mdl_equation.h"
#include "tests/support/model_builder/mdl_units.h"

namespace model_builder {

enum entry_kind : uint8_t {
  ENTRY_EQUATION,
  ENTRY_GROUP,
};

struct parsed_entry {
  // Moved, not copied, when the list of entries grows (a deque's move may
  // throw, so it would be copied otherwise).
  parsed_entry() = default;
  parsed_entry(const parsed_entry&) = default;
  parsed_entry(parsed_entry&&) noexcept = default;
  parsed_entry& operator=(const parsed_entry&) = default;
  parsed_entry& operator=(parsed_entry&&) = default;

  entry_kind kind = ENTRY_EQUATION;
  int line = 0;
  std::string group;          // ENTRY_GROUP: the group's name
  parsed_equation_part part;  // ENTRY_EQUATION: its equations
  parsed_units units;
  std::string comment;
  std::string macro;          // the macro the entry belongs to; "" outside macros
};

struct parsed_macro {
  std::string name;
  int line = 0;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::string text;  // from ":MACRO:" to the end of the ":END OF MACRO:" line, as written
};

struct parsed_model {
  std::vector<parsed_entry> entries;
  std::vector<parsed_macro> macros;
  bool has_sketch = false;
  std::string sketch;        // the lines between the sketch markers, as written
  int sketch_line = 0;       // the line of the sketch's first line
  std::string text_section;  // the text kept after the binary model part, lines ended by CR LF
};

// The marker lines around the sketch and the bytes that open the settings.
extern const char* const SKETCH_OPEN_MARKER;
extern const char* const SKETCH_CLOSE_MARKER;
extern const char SETTINGS_MARKER[10];
// Whether the line at `at` opens the sketch section: "---///" after three
// backslashes, or after two as some writers put it.
bool opens_sketch(const std::string& text, size_t at = 0);

// Parses a model text. Every entry is parsed, so all errors are found; false
// when there was any.
bool parse_model_text(const std::string& text, parsed_model* model, std::vector<build_error>* errors);

// The name a macro's local name gets in the model ("#macro.local#"), so that
// it never meets a model variable of the same name.
std::string macro_local_name(const std::string& macro, const std::string& local);

}  // namespace model_builder

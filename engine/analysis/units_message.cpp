// The units printer, the checker's state and the printing helpers the
// checks share.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/cause_chain.h"
#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/units_check.h"
#include "engine/analysis/units_print.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"

// Keeps the checker's shared state and turns the problems found by the units checks into report
// text. units_numbered formats a numbered message and hands it to units_message, which counts it,
// opens the report window when one is needed, writes a heading with the equation or variable, and
// then the text. The operand helpers and the node printer read units_checker.span, so it must
// cover the node they are given. A static object at the end sends reports from the units values
// through the same path.
units_check_state units_checker{};

namespace {

constexpr int MSG_REPORT_TITLE = 1806;
constexpr int MSG_ERROR_IN = 1807;
constexpr int MSG_NO_UNITS_FOR = 1808;
constexpr int MSG_WARNING_FOR = 1809;
constexpr int MSG_PROBLEM = 1810;
constexpr int MSG_TOO_LONG = 1811;
constexpr int MSG_HAS_UNITS = 1759;
constexpr size_t MESSAGE_BUFFER = 256;
constexpr int REPORT_DOCUMENT_SIZE = 512;
const char* const ASTERISK_LINE = "***********************************************";

// Runs when a window is destroyed; clearing the pointer makes the next message open a new window
// instead of writing to a dead one.
void forget_window(text_output* record) {
  if (units_checker.window == record) units_checker.window = nullptr;
}

// Renders through `render` into a buffer and writes the text on one line:
// the renderer's line breaks and their indentation become single blanks.
template <class F>
void print_rendered(F&& render) {
  std::string text;
  {
    render_capture capture;
    render();
    text = capture.text();
  }
  std::string line;
  for (char c : text) {
    // For example "a +", a line break, two tabs and "b" come out as "a + b": the break becomes a
    // blank and the tabs after it are dropped.
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  docprintf("%s", line.c_str());
}

// The defined variable of an equation: the root's first operand, through an
// ":EXCEPT:" node.
int32_t defined_variable(const expr_span& span, const expr_node* root) {
  const expr_node* left = node_first_child_in(span, root);
  if (left && node_code(left) == NC_EXCEPT) left = node_first_child_in(span, left);
  // Codes below 130 are not asked for a symbol; they give 0, which the caller tests as an index.
  return left && node_code(left) >= 130 ? node_symbol(left) : 0;
}

}  // namespace

// Null passes through, so operand calls can be nested without a test at each step.
const expr_node* units_operand1(const expr_node* node) {
  return node ? node_first_child_in(units_checker.span, node) : nullptr;
}
const expr_node* units_operand2(const expr_node* node) {
  return node ? node_next_sibling_in(units_checker.span, node) : nullptr;
}

void print_node_text(model_db model, const expr_node* node) {
  if (!node) return;
  print_rendered([&] { print_expression(model, units_checker.span, node); });
}

void print_units_argument(model_db model, const expr_node* node, const units_value* units) {
  print_node_text(model, node);
  print_units_value(message_text(MSG_HAS_UNITS), model, units);
}


void units_message(int level, const char* format, ...) {
  units_check_state& s = units_checker;
  ++s.message_count;
  // Without output no window or heading document is made, and the text goes straight to docprintf.
  if (s.output) {
    if (!s.window) {
      if (s.tool)
        s.window = open_text_output(s.tool->name.c_str(), s.tool->placement[0], s.tool->placement[1],
                                    s.tool->placement[2], s.tool->placement[3], 0, nullptr);
      else
        s.window = open_text_output(message_text(MSG_REPORT_TITLE), -1, -1, -1, -1, 0, nullptr);
      s.window->destroy_action = forget_window;
    }
    begin_document(REPORT_DOCUMENT_SIZE, REPORT_DOCUMENT_SIZE, 0, DOCUMENT_TEXT, s.window, nullptr);
    docprintf("\n%s\n", ASTERISK_LINE);
    if (level == LEVEL_ERROR) {
      if (s.equation) {
        docprintf("%s", message_text(MSG_ERROR_IN));
        print_node_text(s.model, s.equation);
        docprintf("\n");
        // Every input of the equation counts for its units.
        tree_build.initial_inputs = tree_build.dynamic_inputs = 1;
        print_cause_chain(s.model, s.span, s.equation);
        docprintf("\n%s", message_text(MSG_PROBLEM));
      } else {
        docprintf("%s", message_text(MSG_NO_UNITS_FOR));
      }
    } else if (level == LEVEL_WARNING) {
      int32_t v = s.equation ? defined_variable(s.span, s.equation) : 0;
      docprintf("%s%s\n", message_text(MSG_WARNING_FOR),
                model_valid_index(s.model, v) ? variable_display_name(s.model, v, 0) : "");
    }
  } else if (level == LEVEL_ERROR && s.equation) {
    docprintf("\n%s", message_text(MSG_PROBLEM));
  }
  char buffer[MESSAGE_BUFFER];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(buffer, sizeof buffer, format ? format : "", args);
  va_end(args);
  if (length < 0) buffer[0] = '\0';
  // vsnprintf returns the full length, so 256 or more means the text was cut to 255 characters;
  // the cut text is still printed.
  if (length >= static_cast<int>(sizeof buffer)) report_numbered(LEVEL_INTERNAL, MSG_TOO_LONG);
  docprintf("%s\n", buffer);
}

void units_numbered(int level, int number, ...) {
  char buffer[MESSAGE_BUFFER];
  va_list args;
  va_start(args, number);
  int length = vsnprintf(buffer, sizeof buffer, message_text(number), args);
  va_end(args);
  if (length < 0) buffer[0] = '\0';
  // The printer formats again; the text is passed whole so its bound holds.
  if (length >= static_cast<int>(sizeof buffer)) {
    // A 300-character message is formatted again into 301 bytes, then trimmed of its terminator;
    // units_message cuts it and sends the too-long report. The argument list is restarted since
    // the first pass used it up.
    std::string whole(static_cast<size_t>(length) + 1, '\0');
    va_start(args, number);
    vsnprintf(whole.data(), whole.size(), message_text(number), args);
    va_end(args);
    whole.resize(static_cast<size_t>(length));
    units_message(level, "%s", whole.c_str());
    return;
  }
  // Passed as an argument, so percent signs in names are not read as formats.
  units_message(level, "%s", buffer);
}

namespace {
// Powers and damaged units entries report through the printer, so they are
// counted with the check's other messages.
void units_report_through_printer(int level, int number, const char* argument) {
  // Without an argument the numbered text must hold no placeholder, as nothing is passed to fill
  // it.
  if (argument)
    units_numbered(level, number, argument);
  else
    units_numbered(level, number);
}
// Its constructor sets units_report during static initialisation, so no explicit setup call is
// needed.
struct bind_units_printer {
  bind_units_printer() { units_report = units_report_through_printer; }
} units_printer_binding;
}  // namespace

#pragma once
// The units check: the units of expressions and built-in calls, of stocks,
// delays and whole equations, the printer every units problem goes through,
// and the Units Check tool that checks every equation of a model and writes
// its report into a text output record of its own.
//
// Every check returns null (none) after reporting a problem; a caller that
// gets none stops checking that equation. Values live until
// units_release_values (the whole-model check releases after each equation).
#include <cstdint>

#include "engine/analysis/text_output.h"
#include "engine/equations/units_values.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/tool_sets.h"

// ---- the checker's state ----
struct units_check_state {
  bool output;                  // on while a Units Check run is active
  int32_t message_count;        // messages printed since the run began
  model_db model;               // the model of the current equation
  expr_span span;               // the record of the current equation
  const expr_node* equation;    // the equation under check, or null
  text_output* window;          // the Units Check report, or null
  const tool_record* tool;      // the tool the run was started for, or null
  bool embedded_drawing;        // a tool command draws into a host window
};
extern units_check_state units_checker;

// The units printer: `level` 5 errors, 3 warnings, 0 plain text; `format` a
// printf format (a message text or "%s"). Counts the message; inside a run it
// opens the report when needed and heads the message with an asterisk line
// and the equation. A text of 256 bytes or more is reported (1811) and shown
// as far as it fits.
void units_message(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// units_message with the language file's text of message `number`.
void units_numbered(int level, int number, ...);


// ---- units of expressions (the node is inside the current equation) ----
const units_value* get_units(model_db model, const expr_node* node);
const units_value* function_check(const expr_node* call, model_db model);
// `units` (computed from the node when null) when dimensionless; else
// message 1758 naming argument `k` of `function`, and null.
const units_value* require_dimensionless_argument(const units_value* units, model_db model, const expr_node* argument,
                                                  int k, int32_t function);
// The right side of a stock-like equation: a call node 159 or 160, or one of
// the delay nodes.
const units_value* check_structure_units(model_db model, const expr_node* node);
// 1 when the equation (expression record `record` of the model) agrees with
// its variable's units, else 0. With `units_out` the right side's units are
// delivered there (null when none) and a mismatch with the variable is not
// reported.
int check_equation_units(model_db model, uint32_t record, const units_value** units_out);

// Printing an argument: its text, then " has the units " and its units.
void print_units_argument(model_db model, const expr_node* node, const units_value* units);
// The text of a node of the current equation.
void print_node_text(model_db model, const expr_node* node);
// Navigation inside the current equation.
const expr_node* units_operand1(const expr_node* node);
const expr_node* units_operand2(const expr_node* node);

// ---- the tool ----
// The Units Check row of the tool table: phase 0 with a record sets the
// record's display word and makes units_check_tool_run its run handler; the
// row has no option lines of its own. Other phases do nothing.
int units_check_tool_setup(int phase, tool_record* record, FILE* out = nullptr, char* line = nullptr);
// Puts the handler into the tool table's Units Check row.
void install_units_check_tool();
// Checks every equation of the current model; the verdict goes to the
// message reporter (1756 at level 6, or 1757 at level 8 with the count).
int units_check_tool_run(int, int, tool_record* record, int);
// The run's body on any model: the number of messages counted. The verdict
// is reported as by the tool.
int32_t units_check_model(model_db model, const tool_record* record);

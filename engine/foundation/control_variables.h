#pragma once
#include <cstdint>

#include "engine/foundation/model_db.h"

// The control variables of group ".Control" that every model has, in the order
// in which an empty model makes them. SAVEPER is an equation on TIME STEP.
struct control_variable_def {
  const char* name;
  const char* equation;  // right side of the equation
  int comment_message;   // message number of its comment text
};

constexpr control_variable_def CONTROL_VARIABLES[] = {
    {"FINAL TIME", "100", 2331},
    {"INITIAL TIME", "0", 2330},
    {"SAVEPER", "TIME STEP", 2329},
    {"TIME STEP", "1", 2328},
};
constexpr const char* CONTROL_GROUP_NAME = ".Control";
constexpr const char* CONTROL_UNITS = "Month";

// Makes (or remakes) the control variable `name` of `model`: a member of
// group ".Control" (made a group with its comment when it is not one), with
// `comment`, with the units entry the control variables share (one unit
// name, `units` or "Month"), and the equation "name = value", or
// "name = reference" when the value is NA and a reference (a variable
// index) is given. `clear` clears the record's word after its comment. The
// variable's index, 0 when it could not be made.
int32_t add_control_variable(const char* name, const char* units, const char* comment, float value,
                             int32_t reference, int clear, model_db model);

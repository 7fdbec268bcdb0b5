#pragma once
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

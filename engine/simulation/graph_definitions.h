#pragma once
// The keyword language of graph and report definitions. A keyword line is
// ":KEYWORD value"; the codes are the keywords' positions in the language
// (1 is the settings marker that ends a model's definitions; 2 to 5 begin a
// bar graph, graph, report or table; a digit keyword 1 to 9 is 73 to 81).
#include <string>

#include "engine/simulation/graph_sets.h"

enum definition_keyword : int {
  KW_SETTINGS_MARKER = 1,
  KW_BAR_GRAPH = 2,
  KW_GRAPH = 3,
  KW_REPORT = 4,
  KW_TABLE = 5,
  KW_ACTIVE_LEGEND = 6,
  KW_AS_RUN = 7,
  KW_BAR_BY_TIME = 8,
  KW_BAR_TIME = 9,
  KW_BAR_VAR_TIME = 10,
  KW_CELLWIDTH = 11,
  KW_CONFIDENCE = 12,
  KW_COMLINE = 13,
  KW_CUMMULATIVE = 14,
  KW_CUMULATIVE = 15,
  KW_DATASET = 16,
  KW_DOTS = 17,
  KW_DOTS_LINES = 18,
  KW_END_OF_REPORT = 19,
  KW_FIRST_CELLWIDTH = 20,
  KW_FILE = 21,
  KW_FONT = 22,
  KW_FORCE = 23,
  KW_FORMAT = 24,
  KW_GRAPH_STYLE = 25,
  KW_HEIGHT = 26,
  KW_HORIZONTAL = 27,
  KW_LABEL_INTERVALS = 28,
  KW_LABEL_LINES = 29,
  KW_LANDSCAPE = 30,
  KW_LINE_COLOR = 31,
  KW_LINE_STYLE = 32,
  KW_LINE_WIDTH = 33,
  KW_LOCATION = 34,
  KW_MAX_POINTS = 35,
  KW_MEAN = 36,
  KW_NEWPAGE = 37,
  KW_NO_LEGEND = 38,
  KW_NOTIME = 39,
  KW_OSUBTITLE = 40,
  KW_OVAR = 41,
  KW_PORTRAIT = 42,
  KW_PRETTYNUM = 43,
  KW_PRINT_EVERY = 44,
  KW_RUN = 45,
  KW_SCALE = 46,
  KW_SENS_LINES = 47,
  KW_SENS_XY = 48,
  KW_SHAPE = 49,
  KW_SIZE = 50,
  KW_SOFT_BOUNDS = 51,
  KW_SORT = 52,
  KW_SPECIAL_TIME = 53,
  KW_STACK = 54,
  KW_STACK_FILL = 55,
  KW_STAMP = 56,
  KW_SUBTITLE = 57,
  KW_TIME_DOWN = 58,
  KW_TITLE = 59,
  KW_UNITS = 60,
  KW_VAR = 61,
  KW_WIDTH = 62,
  KW_WIP = 63,
  KW_X_AXIS = 64,
  KW_X_DIV = 65,
  KW_X_LABEL = 66,
  KW_X_MAX = 67,
  KW_X_MIN = 68,
  KW_Y_DIV = 69,
  KW_Y_LABEL = 70,
  KW_Y_MAX = 71,
  KW_Y_MIN = 72,
  KW_DIGIT_1 = 73,
  KW_DIGIT_2 = 74,
  KW_DIGIT_3 = 75,
  KW_DIGIT_4 = 76,
  KW_DIGIT_5 = 77,
  KW_DIGIT_6 = 78,
  KW_DIGIT_7 = 79,
  KW_DIGIT_8 = 80,
  KW_DIGIT_9 = 81,
};

// The code of the next keyword line of the current input: 0 for a line
// without a keyword (warned unless `no_warning`) or with an unknown one
// (always warned), -1 at the end of the input.
int read_definition_keyword(bool no_warning);
// Each reader takes the definition whose first line was just read and
// appends it to the set unless it is empty (then its message). The code of
// the keyword that ended it (kept to be read again), -1 at the end of input.
int read_graph_definition(graph_set* set);
int read_bar_graph_definition(graph_set* set);
int read_report_definition(graph_set* set);
int read_table_definition(graph_set* set);
// The next item of a variable list ("name|label, other"): the position after
// it, null when none is left. Commas inside subscript brackets belong to the
// item.
const char* next_var_item(const char* text, std::string* name, std::string* label, bool* plain);
// The lines read go into `text` (null: nowhere), CR LF after each.
void capture_definition_lines(std::string* text);
// Forgets the line state (a new input).
void reset_definition_input();

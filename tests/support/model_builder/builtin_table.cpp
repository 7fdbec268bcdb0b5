// The built-in table of the model builder: one row per name that a model text
// may call. Columns (struct builtin_def):
//
//   name       the name as model texts write it; compared in capitals with "_"
//              as a blank.
//   form       how the call becomes nodes:
//                CALL     node `node` (143) naming the function's symbol; its
//                         sibling is the argument, or for several the list of
//                         ","-nodes (48) nested to the left: f(a, b, c) is
//                         143,48(48(a),b),c.
//                VECTOR   node 144 (SUM, PROD, VMIN, VMAX) or 162 (VECTOR
//                         SELECT) with its arguments at the sibling as for CALL.
//                CASCADE  node 159 whose sibling is an 82 node holding the
//                         dynamic list (input, delay) at its child and the
//                         initial list (initial value, order) at its sibling;
//                         the builder adds the arguments the text leaves out
//                         (see order and init_given). Always a Level's whole
//                         right side (root 8).
//                KEYWORD  a keyword node of its own shape (INTEG 71, DELAY
//                         FIXED 80, WITH LOOKUP 90 ...), no symbol.
//                ROOT     the keyword is the equation's root (INITIAL 22,
//                         REINITIAL 74, GAME 70, TIME BASE 15, A FUNCTION OF
//                         77) whose sibling holds the arguments.
//                STATEFUL node 159 (a Level's whole right side) or 160 (an
//                         Auxiliary's) whose sibling is an 82 node holding the
//                         dynamic list (the first w6 arguments) at its child and
//                         the initial list (the next w11) at its sibling.
//                EXPAND   a builder routine writes the call in terms of other
//                         built-ins (TREND, FORECAST) or as a chain of levels
//                         (DELAY1, DELAY3, SMOOTH3 and their I forms).
//   node       the call node code, keyword node code or root code.
//   root       the equation root the form gives when it is the whole right
//              side (8 Level, 87 sampled Level, 17, 65 a function that fills
//              the left side's last dimensions itself); 0 for an expression.
//              A form with a root that stands inside a larger expression is
//              moved into a hidden variable of its own (named "#<variable>
//              <FUNCTION>#") that the expression then references, so every
//              stateful form is an equation's whole right side.
//   args       the least and most arguments a text may give.
//   operation  word 9 of the symbol: the interpreter operation.
//   class      the 16-bit field at byte 52: 0 a plain numeric function, 2 a
//              function that takes whole vectors, 8 the value fallback.
//   w5 w6 w10 w11 b54
//              the argument counts of the code generator: w5 leading
//              arguments passed as addresses (a lookup, a data variable), w6
//              the arguments it takes (for a cascade the dynamic list), w10 the
//              address arguments of a cascade's dynamic list, w11 the initial
//              list of a cascade or the dimensions a vector-valued function
//              fills, b54 the arguments passed as vectors.
//   rule       word 7: the unit rule of the units check.
//   order      cascades and chains: the order (1 or 3), 0 when the text gives
//              it last.
//   init       cascades and chains: true when the text gives the initial
//              value; else the input is copied in as the initial value.
//   expansion  the builder routine of an EXPAND row.
//   note       how the row is built, in words.
//
// Symbols of CALL, VECTOR and CASCADE rows are inserted into a model the first
// time one of its equations calls them, with these fields; KEYWORD, ROOT and
// EXPAND rows leave no symbol.
#include <unordered_map>
#include "tests/support/model_builder/builtin_table.h"

#include "tests/support/model_builder/mdl_lexer.h"

namespace model_builder {

namespace {

// Shorthands that keep each row on one line.
constexpr builtin_def call(const char* name, uint16_t operation, uint8_t args, uint8_t rule,
                           const char* note = "") {
  return {name, BF_CALL, 143, 0, args, args, operation, 0, 0, args, 0, 0, 0, rule, 0, false, BX_NONE, note};
}
constexpr builtin_def lookup_call(const char* name, uint16_t operation, uint8_t args, uint8_t rule) {
  return {name, BF_CALL, 143, 0, args, args, operation, 0, 1, args, 0, 0, 0, rule, 0, false, BX_NONE,
          "the first argument is a lookup, passed as its record"};
}
constexpr builtin_def vector_call(const char* name, uint16_t operation, uint8_t args, uint8_t vectors,
                                  uint8_t fills, uint8_t rule, const char* note) {
  return {name,   BF_CALL, 143, static_cast<uint16_t>(fills ? 65 : 0), args, args, operation, 2, 0, args, 0, fills,
          vectors, rule,    0,   false, BX_NONE, note};
}
constexpr builtin_def cascade(const char* name, uint16_t operation, uint8_t args, uint8_t order, bool init,
                              const char* note) {
  return {name, BF_CASCADE, 159, 8, args, args, operation, 0, 0, 2, 0, 2, 0, 15, order, init, BX_NONE, note};
}
// A stateful call: `dynamic` arguments advance the record, the next `initial`
// create it; node 159 makes its variable a Level, 160 an Auxiliary.
constexpr builtin_def stateful(const char* name, uint16_t node, uint16_t operation, uint8_t dynamic, uint8_t initial,
                               uint8_t dynamic_addresses, uint8_t initial_addresses, uint8_t initial_vectors,
                               const char* note) {
  return {name,    BF_STATEFUL, node, static_cast<uint16_t>(node == 159 ? 8 : 17), static_cast<uint8_t>(dynamic + initial),
          static_cast<uint8_t>(dynamic + initial), operation, 0, initial_addresses, dynamic, dynamic_addresses, initial,
          static_cast<uint8_t>(initial_vectors << 4), 15, 0, false, BX_NONE, note};
}
// A query on the contents of a queue or conveyor: the first argument names
// the variable the queue drives (passed as its cell).
constexpr builtin_def state_query(const char* name, uint16_t operation, uint8_t args, uint8_t rule, const char* note) {
  return {name, BF_CALL, 143, 0, args, args, operation, 0, 1, args, 0, 0, 0, rule, 0, false, BX_NONE, note};
}
// A delay or smoothing written out as `order` levels in a chain.
constexpr builtin_def chain(const char* name, builtin_expansion expansion, uint8_t args, uint8_t order, bool init,
                            const char* note) {
  return {name, BF_EXPAND, 0, 0, args, args, 0, 0, 0, 0, 0, 0, 0, 0, order, init, expansion, note};
}
constexpr builtin_def keyword(const char* name, uint16_t node, uint16_t root, uint8_t min_args, uint8_t max_args,
                              const char* note) {
  return {name, BF_KEYWORD, node, root, min_args, max_args, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, BX_NONE, note};
}
// A function that reads from a file when the model is compiled. Its operation
// number chooses how the file is read; byte 54 holds its argument count.
constexpr builtin_def data_call(const char* name, uint16_t node, uint16_t operation, uint8_t args,
                                const char* note) {
  return {name, BF_DATA, node, 0, args, args, operation, 0, 0, 0, 0, 0, args, 0, 0, false, BX_NONE, note};
}
// A data, lookup or constants call into the external function library
// (class 9), whose library reads the values.
constexpr builtin_def external_data_call(const char* name, uint16_t node, uint16_t operation, uint8_t args,
                                         const char* note) {
  return {name, BF_DATA, node, 0, args, args, operation, 9, 0, 0, 0, 0, args, 14, 0, false, BX_NONE, note};
}
constexpr builtin_def root_form(const char* name, uint16_t root, uint8_t min_args, uint8_t max_args,
                                const char* note) {
  return {name, BF_ROOT, root, root, min_args, max_args, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, BX_NONE, note};
}

const builtin_def TABLE[] = {
    // Keyword forms: nodes of their own shape, no symbol.
    keyword("INTEG", 71, 8, 2, 2, "71: child the rate, sibling the initial value"),
    keyword("ACTIVE INITIAL", 73, 17, 2, 2, "73: child the expression, sibling the initial value"),
    keyword("DELAY FIXED", 80, 8, 3, 3, "80: child 81(input), sibling 48(delay, initial value)"),
    keyword("DELAY MATERIAL", 78, 8, 4, 4, "78: child 81(input, delay), sibling 48(initial value, fourth)"),
    keyword("DELAY INFORMATION", 79, 8, 3, 3, "79: child 81(input, delay), sibling 48(initial value)"),
    keyword("SAMPLE IF TRUE", 83, 87, 3, 3, "83: child 48(condition, input), sibling the initial value"),
    keyword("SIMULTANEOUS", 85, 17, 2, 2, "85: child the expression, sibling the initial guess"),
    keyword("WITH LOOKUP", 90, 0, 2, 2,
            "90: child the input, sibling a reference to a hidden lookup followed by the points"),
    keyword("ELMCOUNT", 158, 0, 1, 1, "158 naming the range"),
    root_form("INITIAL", 22, 1, 1, "root 22, sibling the argument"),
    root_form("REINITIAL", 74, 1, 1, "root 74, sibling the argument"),
    root_form("GAME", 70, 1, 1, "root 70, sibling the argument"),
    root_form("TIME BASE", 15, 2, 2, "root 15, sibling 48(start, increment)"),
    root_form("A FUNCTION OF", 77, 0, 255, "root 77, sibling the chain of the names"),

    // Conditions and safe quotients.
    call("IF THEN ELSE", 23, 3, 3, "arguments ((condition, then), else)"),
    call("XIDZ", 82, 3, 4, "a / b, or x when b is about 0"),
    call("ZIDZ", 84, 2, 5, "a / b, or 0 when b is about 0"),
    {"X IF MISSING", BF_CALL, 143, 0, 2, 2, 83, 8, 0, 2, 0, 0, 0, 1, 0, false, BX_NONE,
     "the expression, or the fallback where it loads a missing value"},

    // Numbers.
    call("MIN", 42, 2, 1), call("MAX", 40, 2, 1), call("ABS", 7, 1, 15), call("INTEGER", 28, 1, 15),
    call("EXP", 19, 1, 0), call("LN", 32, 1, 0), call("LOG", 33, 2, 0, "logarithm of a to base b"),
    call("SQRT", 67, 1, 19), call("SIN", 64, 1, 0), call("COS", 13, 1, 0), call("TAN", 71, 1, 0),
    call("ARCSIN", 124, 1, 0), call("ARCCOS", 123, 1, 0), call("ARCTAN", 11, 1, 0), call("SINH", 65, 1, 0),
    call("COSH", 14, 1, 0), call("TANH", 72, 1, 0), call("POWER", 20, 2, 0), call("MODULO", 44, 2, 1),
    call("QUANTUM", 51, 2, 1), call("GAMMA LN", 148, 1, 0),

    // Time.
    call("STEP", 68, 2, 8, "height, time"), call("RAMP", 52, 3, 16, "slope, start, end"),
    call("PULSE", 50, 2, 2, "start, width"), call("PULSE TRAIN", 147, 4, 2, "start, width, interval, end"),
    call("GET TIME VALUE", 182, 3, 6, "source, offset, part"),

    // Lookups.
    lookup_call("LOOKUP INVERT", 153, 2, 6), lookup_call("LOOKUP AREA", 34, 3, 6),
    lookup_call("LOOKUP BACKWARD", 35, 2, 15), lookup_call("LOOKUP FORWARD", 37, 2, 15),
    lookup_call("LOOKUP EXTRAPOLATE", 36, 2, 15), lookup_call("LOOKUP SLOPE", 158, 3, 6),

    // Data variables.
    {"GET DATA AT TIME", BF_CALL, 143, 0, 2, 2, 129, 0, 1, 2, 0, 0, 0, 15, 0, false, BX_NONE,
     "the first argument is a data variable, passed as its cell"},
    {"GET DATA FIRST TIME", BF_CALL, 143, 0, 1, 1, 150, 0, 1, 1, 0, 0, 0, 25, 0, false, BX_NONE, ""},
    {"GET DATA LAST TIME", BF_CALL, 143, 0, 1, 1, 151, 0, 1, 1, 0, 0, 0, 25, 0, false, BX_NONE, ""},
    {"GET DATA TOTAL POINTS", BF_CALL, 143, 0, 1, 1, 152, 0, 1, 1, 0, 0, 0, 6, 0, false, BX_NONE, ""},
    {"GET DATA BETWEEN TIMES", BF_CALL, 143, 0, 3, 3, 149, 0, 1, 3, 0, 0, 0, 15, 0, false, BX_NONE,
     "data variable, time, direction: the point after (> 0), before (< 0) or interpolated (0)"},
    {"GET DATA MIN", BF_CALL, 143, 0, 3, 3, 163, 0, 1, 3, 0, 0, 0, 15, 0, false, BX_NONE, "data variable, from, to"},
    {"GET DATA MAX", BF_CALL, 143, 0, 3, 3, 164, 0, 1, 3, 0, 0, 0, 15, 0, false, BX_NONE, "data variable, from, to"},
    {"GET DATA MEAN", BF_CALL, 143, 0, 3, 3, 165, 0, 1, 3, 0, 0, 0, 15, 0, false, BX_NONE, "data variable, from, to"},
    {"GET DATA STDV", BF_CALL, 143, 0, 3, 3, 166, 0, 1, 3, 0, 0, 0, 15, 0, false, BX_NONE, "data variable, from, to"},
    {"GET DATA MEDIAN", BF_CALL, 143, 0, 3, 3, 180, 0, 1, 3, 0, 0, 0, 15, 0, false, BX_NONE,
     "data variable, from, to"},

    // Random numbers: the seed is always the last argument.
    call("RANDOM 0 1", 53, 0, 6), call("RANDOM UNIFORM", 61, 3, 17, "min, max, seed"),
    call("RANDOM NORMAL", 58, 5, 20, "min, max, mean, standard deviation, seed"),
    call("RANDOM EXPONENTIAL", 56, 5, 20, "min, max, shift, stretch, seed"),
    call("RANDOM GAMMA", 57, 6, 29, "min, max, shape, shift, stretch, seed"),
    call("RANDOM POISSON", 59, 6, 29, "min, max, mean, shift, stretch, seed"),
    call("RANDOM TRIANGULAR", 60, 6, 24, "min, max, start, peak, end, seed"),
    call("RANDOM WEIBULL", 62, 6, 29, "min, max, shape, shift, stretch, seed"),
    call("RANDOM BETA", 54, 7, 23, "min, max, alpha, beta, shift, stretch, seed"),
    call("RANDOM BINOMIAL", 55, 7, 23, "min, max, probability, trials, shift, stretch, seed"),
    call("RANDOM NEGATIVE BINOMIAL", 104, 7, 23, "min, max, probability, order, shift, stretch, seed"),
    {"RANDOM LOOKUP", BF_CALL, 143, 0, 6, 6, 120, 0, 1, 6, 0, 0, 0, 6, 0, false, BX_NONE,
     "lookup, min, max, shift, stretch, seed"},

    // Vectors.
    {"SUM", BF_VECTOR, 144, 0, 1, 1, 102, 2, 0, 1, 0, 0, 0, 15, 0, false, BX_NONE, "over the \"!\" ranges"},
    {"PROD", BF_VECTOR, 144, 0, 1, 1, 102, 2, 0, 1, 0, 0, 0, 15, 0, false, BX_NONE, "over the \"!\" ranges"},
    {"VMIN", BF_VECTOR, 144, 0, 1, 1, 102, 2, 0, 1, 0, 0, 0, 15, 0, false, BX_NONE, "over the \"!\" ranges"},
    {"VMAX", BF_VECTOR, 144, 0, 1, 1, 102, 2, 0, 1, 0, 0, 0, 15, 0, false, BX_NONE, "over the \"!\" ranges"},
    {"VECTOR SELECT", BF_VECTOR, 162, 0, 5, 5, 102, 2, 0, 5, 0, 0, 0, 34, 0, false, BX_NONE,
     "selection, value, missing value, action, error flags: the value's units"},
    vector_call("VECTOR ELM MAP", 119, 2, 1, 0, 15, "vector, offset"),
    vector_call("VECTOR LOOKUP", 177, 5, 1, 0, 15, "vector, x, x min, x max, mode"),
    vector_call("SHIFT IF TRUE", 63, 5, 1, 0, 15, "vector, condition, count, accumulate, input"),
    vector_call("VECTOR SORT ORDER", 155, 2, 1, 1, 6, "source vector, direction; fills the left side"),
    vector_call("VECTOR RANK", 173, 2, 1, 1, 6, "source vector, direction; fills the left side"),
    vector_call("VECTOR REORDER", 156, 2, 2, 1, 15, "source vector, order vector; fills the left side"),

    // Allocation, market clearing and matrices over whole vectors.
    vector_call("ALLOCATE BY PRIORITY", 122, 5, 2, 1, 15,
                "requests, priorities, count, width, supply; fills the left side"),
    vector_call("FIND ALLOCATION PRICE", 39, 5, 2, 0, 6, "requests, priorities, count, width, supply"),
    vector_call("ALLOCATE AVAILABLE", 169, 3, 2, 1, 15, "requests, profiles, supply; fills the left side"),
    vector_call("FIND MARKET PRICE", 170, 4, 4, 0, 6, "demands, demand profiles, supplies, supply profiles"),
    vector_call("DEMAND AT PRICE", 171, 3, 2, 0, 15, "quantity, profile, price"),
    vector_call("SUPPLY AT PRICE", 172, 3, 2, 0, 15, "quantity, profile, price"),
    vector_call("ALLOCATE FROM SOURCES", 254, 7, 7, 2, 15,
                "supplies, source profiles, destination priorities, capacities, destination profiles, source "
                "priorities, factors; fills the left side's [source, destination]"),
    vector_call("INVERT MATRIX", 29, 2, 1, 2, 6, "matrix, size; fills the left side's two dimensions"),
    vector_call("MATRIX INVERSE", 29, 2, 1, 2, 6, "INVERT MATRIX under another name"),

    // Smoothing and delays as cascades of order n.
    cascade("SMOOTH", 145, 2, 1, false, "information cascade of order 1, initial value the input"),
    cascade("SMOOTHI", 145, 3, 1, true, "information cascade of order 1"),
    cascade("SMOOTH N", 145, 4, 0, true, "information cascade of the order given last"),
    cascade("DELAY N", 135, 4, 0, true, "material cascade of the order given last"),
    // ... and as chains of explicit levels, each stage with a third (or all) of the time.
    chain("SMOOTH3", BX_INFORMATION_CHAIN, 2, 3, false,
          "three levels S = INTEG((input - S) / (time / 3), input), each smoothing the one before"),
    chain("SMOOTH3I", BX_INFORMATION_CHAIN, 3, 3, true,
          "three levels S = INTEG((input - S) / (time / 3), initial), each smoothing the one before"),
    chain("DELAY1", BX_MATERIAL_CHAIN, 2, 1, false, "L = INTEG(input - L / delay, input * delay); output L / delay"),
    chain("DELAY1I", BX_MATERIAL_CHAIN, 3, 1, true,
          "L = INTEG(input - L / delay, initial * delay); output L / delay"),
    chain("DELAY3", BX_MATERIAL_CHAIN, 2, 3, false,
          "three levels L = INTEG(inflow - L / (delay / 3), input * delay / 3), each draining into the next; "
          "output the last L / (delay / 3)"),
    chain("DELAY3I", BX_MATERIAL_CHAIN, 3, 3, true,
          "three levels L = INTEG(inflow - L / (delay / 3), initial * delay / 3), each draining into the next; "
          "output the last L / (delay / 3)"),

    // Delays, queues, conveyors and releases with records of their own.
    stateful("DELAY PIPELINE", 159, 130, 2, 2, 0, 0, 0,
             "input, delay; initial output, final output: material in the order it falls due"),
    stateful("DELAY VARIABLE", 159, 131, 2, 1, 0, 0, 0,
             "input, delay; initial output: a shortened delay drops what was due later"),
    stateful("DELAY CONSTANT", 159, 132, 1, 2, 0, 0, 0, "input; delay (fixed at the start), initial output"),
    stateful("QUEUE FIFO", 159, 133, 2, 3, 0, 1, 0,
             "inflow, outflow; age profile (a lookup), initial content, delay: batches tagged with their entry time"),
    stateful("QUEUE ATTRIBUTE", 159, 134, 4, 5, 0, 2, 0,
             "inflow, outflow, value, growth; profile, value profile (lookups), initial content, value scale, "
             "delay: items carrying a growing value"),
    stateful("DELAY PROFILE", 159, 136, 3, 2, 1, 0, 0,
             "profile (a lookup), input, delay; initial outflow, growth rate"),
    stateful("DELAY CONVEYOR", 159, 154, 3, 3, 0, 1, 0,
             "input, transit time, leak fraction; profile (a lookup), initial content, initial transit time"),
    stateful("RELEASE BATCH", 159, 157, 3, 3, 0, 0, 0,
             "input, batch size, delay; pending batch, its release time, accumulated input"),
    stateful("RATE OF RETURN", 160, 159, 1, 3, 0, 0, 0, "stream; start time, initial amount, period"),
    stateful("RELEASE PROFILE", 160, 160, 1, 4, 0, 0, 2,
             "input; profile vector, initial quantities vector, period, start time"),
    stateful("RELEASE EVEN", 160, 161, 1, 3, 0, 0, 0, "input; duration, period, initial outflow"),
    stateful("DISCOUNTED SUM", 160, 162, 2, 3, 0, 0, 0, "stream, rate; period, start time, fraction of a period"),
    state_query("QUEUE AGE OLDEST", 137, 1, 25, "batch queue: age of the oldest batch; conveyor: transit time"),
    state_query("QUEUE QUANTITY AGED", 138, 3, 15, "queue, youngest age, oldest age (remaining time on a conveyor)"),
    state_query("QUEUE AGE AVERAGE", 139, 2, 25, "queue, units: average age (remaining time) of the first units"),
    state_query("QUEUE VALUE MIN", 140, 1, 26, "conveyor: smallest value carried"),
    state_query("QUEUE VALUE MAX", 141, 1, 26, "conveyor: largest value carried"),
    state_query("QUEUE VALUE AVERAGE", 142, 2, 26, "conveyor, units: average value of the first units"),
    state_query("QUEUE QUANTITY VALUED", 143, 3, 15, "conveyor, lowest value, highest value"),
    state_query("QUEUE UNITS FOR BUDGET", 144, 2, 15, "conveyor, budget: units the budget buys, oldest first"),

    // Functions of the test external function library (class 9): function 1
    // adds its arguments, function 2 always declines.
    {"EXTERNAL SUM", BF_CALL, 143, 0, 2, 2, 1, 9, 0, 2, 0, 0, 0, 14, 0, false, BX_NONE, "external function 1"},
    {"EXTERNAL FAIL", BF_CALL, 143, 0, 2, 2, 2, 9, 0, 2, 0, 0, 0, 14, 0, false, BX_NONE, "external function 2"},
    // Functions 3-8 call the engine back through its callback block.
    {"EXTERNAL SHARE", BF_CALL, 143, 0, 4, 4, 3, 9, 0, 4, 0, 0, 0, 14, 0, false, BX_NONE, "external function 3"},
    {"EXTERNAL STATUS", BF_CALL, 143, 0, 1, 1, 4, 9, 0, 1, 0, 0, 0, 14, 0, false, BX_NONE, "external function 4"},
    {"EXTERNAL ELEMENT", BF_CALL, 143, 0, 1, 1, 5, 9, 0, 1, 0, 0, 0, 14, 0, false, BX_NONE, "external function 5"},
    {"EXTERNAL RANGE", BF_CALL, 143, 0, 1, 1, 6, 9, 0, 1, 0, 0, 0, 14, 0, false, BX_NONE, "external function 6"},
    {"EXTERNAL OFFSET", BF_CALL, 143, 0, 1, 1, 7, 9, 0, 1, 0, 0, 0, 14, 0, false, BX_NONE, "external function 7"},
    {"EXTERNAL OPEN", BF_CALL, 143, 0, 1, 1, 8, 9, 0, 1, 0, 0, 0, 14, 0, false, BX_NONE, "external function 8"},

    // Read from files when the model is compiled: file, sheet, then cells.
    // The XLS rows carry numbers that ask for the spreadsheet program, which
    // the access mode turns into a direct read.
    data_call("GET XLS CONSTANTS", 147, 125, 3, "file, sheet, first cell (\"*\" after it transposes)"),
    data_call("GET 123 CONSTANTS", 147, 126, 3, "file, sheet, first cell"),
    data_call("GET DIRECT CONSTANTS", 147, 183, 3, "file, sheet, first cell"),
    data_call("GET RUN CONSTANTS", 147, 174, 2, "run file, then a number"),
    data_call("GET XLS DATA", 148, 127, 4, "file, sheet, time row or column, first data cell"),
    data_call("GET 123 DATA", 148, 128, 4, "file, sheet, time row or column, first data cell"),
    data_call("GET DIRECT DATA", 148, 184, 4, "file, sheet, time row or column, first data cell"),
    data_call("GET RUN DATA", 148, 175, 4, "run file, variable, two numbers"),
    data_call("GET XLS LOOKUPS", 161, 169, 4, "file, sheet, x row or column, first y cell"),
    data_call("GET 123 LOOKUPS", 161, 168, 4, "file, sheet, x row or column, first y cell"),
    data_call("GET DIRECT LOOKUPS", 161, 185, 4, "file, sheet, x row or column, first y cell"),
    data_call("GET RUN LOOKUPS", 161, 176, 4, "run file, variable, two numbers"),
    data_call("GET XLS SUBSCRIPT", 163, 186, 5, "file, sheet, first cell, last cell, prefix"),
    data_call("GET DIRECT SUBSCRIPT", 163, 187, 5, "file, sheet, first cell, last cell, prefix"),
    data_call("GET 123 SUBSCRIPT", 163, 188, 5, "refused when the model is compiled"),
    // Read by the external function library: its function numbers 9 to 13.
    external_data_call("EXTERNAL DATA", 148, 9, 4, "four texts; the library fills the data request"),
    external_data_call("EXTERNAL LOOKUPS", 161, 10, 4, "four texts; the library fills the lookup request"),
    external_data_call("EXTERNAL CONSTANTS", 147, 11, 3, "three texts; the library fills the constants request"),
    external_data_call("EXTERNAL NODATA", 148, 12, 4, "a data function the library declines"),
    external_data_call("EXTERNAL NOCONSTANTS", 147, 13, 3, "a constants function the library declines"),

    // Written in terms of the others.
    {"TREND", BF_EXPAND, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, BX_TREND,
     "input, averaging time, initial trend: ZIDZ(input - S, time * ABS(S)) with S = SMOOTHI(input, time, "
     "input / (1 + initial trend * time))"},
    {"FORECAST", BF_EXPAND, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, BX_FORECAST,
     "input, averaging time, horizon: input * (1 + horizon * ZIDZ(input - S, time * ABS(S))) with S = "
     "SMOOTHI(input, time, input)"},
};

}  // namespace

const builtin_def* find_builtin(const std::string& name) {
  // Asked for every name a model's equations use: the rows by name, the
  // first of a name as the table lists them.
  static const std::unordered_map<std::string, const builtin_def*> rows = [] {
    std::unordered_map<std::string, const builtin_def*> made;
    for (const builtin_def& row : TABLE) made.emplace(row.name, &row);
    return made;
  }();
  auto found = rows.find(normalized_name(name));
  return found == rows.end() ? nullptr : found->second;
}

const builtin_def* builtin_rows(size_t* count) {
  *count = sizeof TABLE / sizeof TABLE[0];
  return TABLE;
}

}  // namespace model_builder

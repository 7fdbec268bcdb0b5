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
//                EXPAND   a builder routine writes the call in terms of other
//                         built-ins (TREND, FORECAST).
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
//   order      cascades: the order (1 or 3), 0 when the text gives it last.
//   init       cascades: true when the text gives the initial value; else the
//              input is copied in as the initial value.
//   expansion  the builder routine of an EXPAND row.
//   note       how the row is built, in words.
//
// Symbols of CALL, VECTOR and CASCADE rows are inserted into a model the first
// time one of its equations calls them, with these fields; KEYWORD, ROOT and
// EXPAND rows leave no symbol.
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
constexpr builtin_def keyword(const char* name, uint16_t node, uint16_t root, uint8_t min_args, uint8_t max_args,
                              const char* note) {
  return {name, BF_KEYWORD, node, root, min_args, max_args, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, BX_NONE, note};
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
    {"VECTOR SELECT", BF_VECTOR, 162, 0, 5, 5, 102, 2, 0, 5, 0, 0, 0, 15, 0, false, BX_NONE,
     "selection, value, missing value, action, error flags"},
    vector_call("VECTOR ELM MAP", 119, 2, 1, 0, 15, "vector, offset"),
    vector_call("VECTOR LOOKUP", 177, 5, 1, 0, 15, "vector, x, x min, x max, mode"),
    vector_call("SHIFT IF TRUE", 63, 5, 1, 0, 15, "vector, condition, count, accumulate, input"),
    vector_call("VECTOR SORT ORDER", 155, 2, 1, 1, 6, "source vector, direction; fills the left side"),
    vector_call("VECTOR RANK", 173, 2, 1, 1, 6, "source vector, direction; fills the left side"),
    vector_call("VECTOR REORDER", 156, 2, 2, 1, 15, "source vector, order vector; fills the left side"),

    // Smoothing and delays as cascades of order n.
    cascade("SMOOTH", 145, 2, 1, false, "information cascade of order 1, initial value the input"),
    cascade("SMOOTHI", 145, 3, 1, true, "information cascade of order 1"),
    cascade("SMOOTH3", 145, 2, 3, false, "information cascade of order 3, initial value the input"),
    cascade("SMOOTH3I", 145, 3, 3, true, "information cascade of order 3"),
    cascade("SMOOTH N", 145, 4, 0, true, "information cascade of the order given last"),
    cascade("DELAY1", 135, 2, 1, false, "material cascade of order 1, initial value the input"),
    cascade("DELAY1I", 135, 3, 1, true, "material cascade of order 1"),
    cascade("DELAY3", 135, 2, 3, false, "material cascade of order 3, initial value the input"),
    cascade("DELAY3I", 135, 3, 3, true, "material cascade of order 3"),
    cascade("DELAY N", 135, 4, 0, true, "material cascade of the order given last"),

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
  std::string normal = normalized_name(name);
  for (const builtin_def& row : TABLE)
    if (normal == row.name) return &row;
  return nullptr;
}

const builtin_def* builtin_rows(size_t* count) {
  *count = sizeof TABLE / sizeof TABLE[0];
  return TABLE;
}

}  // namespace model_builder

#pragma once
// The instruction set of the equation stack machine: one table, from which the
// names for dumps, the operand shapes for the verifier and the dispatch of the
// interpreter are all derived.
//
// Code words are 32 bits. Every operand that names memory is a word offset
// into the run arena (run_arena.h), never an absolute address, and the values
// that code pushes to stand for a lookup, a text or a vector descriptor are
// such offsets too, held in the bits of a float cell. See docs/equations.md,
// "Instruction code".
//
// OPCODE(code, NAME, operands, args, init_args, result, where, family, meaning)
//   operands  one letter per operand word:
//     f immediate float     s skip count          a readable cell address
//     w target cell address x text address        e loop-entry block end
//     q list of blocks      P current-loop record n signed integer
//     i loop number (block) j loop number (own)   T element-map table
//     m byte-mask address   l lookup number       t text slot number
//     d descriptor index    c counter value       k state kind
//     b state base          p phase flag          F function number
//     N external arg count  R variable number     V nested vector block
//   args      the stack cells consumed, first pushed first: v value,
//             L lookup, T text, D vector descriptor, * any
//   init_args the same for the initial-value form (phase flag 1) of a
//             stateful instruction; equal to args for all others
//   result    what replaces them: v, L, T, D, or "" for nothing
//   where     OPW_BOTH, OPW_BLOCK (code blocks only), OPW_VECTOR (vector bodies)
//   family    who computes it: the interpreter itself, the lookup or time
//             built-ins, or a service bound by the run (run_arena.h)
#include <array>
#include <cstddef>
#include <cstdint>

#define DELVO_OPCODES(X)                                                                          \
  /* loads, targets and element addressing */                                                     \
  X(3, CONST, "f", "", "", "v", OPW_BOTH, FAM_CORE, "push the immediate float")                    \
  X(5, OFFSET, "", "", "", "v", OPW_BOTH, FAM_CORE, "push the element offset as a float, reset it") \
  X(86, TEXT, "x", "", "", "T", OPW_BOTH, FAM_CORE, "push a text constant")                        \
  X(87, LOOKUP_REF, "l", "", "", "L", OPW_BOTH, FAM_CORE, "push lookup record (number + offset)")  \
  X(90, TEXT_SLOT, "t", "", "", "T", OPW_BOTH, FAM_CORE, "push the text of slot (number + offset)") \
  X(91, INDEX, "iTn", "", "", "", OPW_BOTH, FAM_CORE, "offset += map[block counter] * stride")     \
  X(92, ADD_OFFSET, "n", "", "", "", OPW_BOTH, FAM_CORE, "offset += integer")                      \
  X(94, VINDEX, "jTn", "", "", "", OPW_VECTOR, FAM_CORE, "offset += map[own counter] * stride")    \
  X(96, VECTOR_REF, "da", "", "", "D", OPW_BOTH, FAM_CORE, "aim a descriptor at address + offset, push it") \
  X(99, LOAD, "a", "", "", "v", OPW_BOTH, FAM_CORE, "push the cell at address + offset")           \
  X(97, LOAD_NA, "a", "", "", "v", OPW_BLOCK, FAM_CORE, "NA-aware load, NA ends the element as NA") \
  X(101, VLOAD_NA, "a", "", "", "v", OPW_VECTOR, FAM_CORE, "NA-aware load, NA makes the vector NA") \
  X(100, TARGET, "w", "", "", "", OPW_BLOCK, FAM_CORE, "the block computes the cell at address + offset") \
  X(98, TARGET_NA, "w", "", "", "", OPW_BLOCK, FAM_CORE, "as TARGET, and reset the NA-aware counts") \
  X(83, FALLBACK, "", "v", "v", "", OPW_BOTH, FAM_CORE, "pop the value that replaces NA loads")    \
  X(1, NA_IF_NONE, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "NA when references found no value")    \
  X(181, EXCEPT, "m", "", "", "", OPW_BLOCK, FAM_CORE, "skip the element when its mask byte is set") \
  X(85, GAME_HOLD, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "in a game keep the target's own value")  \
  X(93, FLEX_HOLD, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "keep the value of a held target")        \
  X(81, KEEP_IF, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "c v: v, or the target's value when c = 0") \
  X(4, CONSTRAINT, "R", "", "", "", OPW_BLOCK, FAM_CORE, "the block tests constraint R into the constraint cell") \
  X(6, CONSTRAINT_CHECK, "", "v", "v", "v", OPW_BLOCK, FAM_CORE, "a false test records a violation")  \
  /* control flow */                                                                              \
  X(10, AND, "s", "v", "v", "v", OPW_BOTH, FAM_CORE, "0 keeps 0 and skips, else pop")              \
  X(47, OR, "s", "v", "v", "v", OPW_BOTH, FAM_CORE, "nonzero keeps it and skips, else pop")        \
  X(23, IF, "s", "v", "v", "", OPW_BOTH, FAM_CORE, "pop c; skip the then-part when c = 0")         \
  X(30, JUMP, "s", "", "", "", OPW_BOTH, FAM_CORE, "skip always")                                  \
  X(82, DIV_GUARD, "s", "v", "v", "v", OPW_BOTH, FAM_CORE, "divisor near 0: pop and skip")         \
  X(84, DIV_OR_ZERO, "s", "v", "v", "v", OPW_BOTH, FAM_CORE, "divisor near 0: 0 and skip")         \
  X(102, VECTOR, "V", "", "", "", OPW_BOTH, FAM_CORE, "run the nested vector block")               \
  X(88, LOOP_ENTRY, "cccccccce", "", "", "", OPW_BLOCK, FAM_CORE, "set the counters, run another block's code") \
  X(89, SIMULTANEOUS, "q", "", "", "", OPW_BLOCK, FAM_CORE, "iterate the listed blocks until settled") \
  X(95, CURLOOP, "P", "", "", "", OPW_BLOCK, FAM_CORE, "run a block with the current-loop list set") \
  X(178, SELECT, "s", "vvv", "vvv", "", OPW_VECTOR, FAM_CORE, "m a e: start a selection")          \
  X(179, SELECT_TEST, "", "v", "v", "v", OPW_VECTOR, FAM_CORE, "s = 0 drops the element")          \
  /* arithmetic, comparison and logic */                                                          \
  X(48, ADD, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a + b")                                     \
  X(43, SUB, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a - b")                                     \
  X(75, MUL, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a * b")                                     \
  X(17, DIV, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a / b")                                     \
  X(69, RDIV, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "b / a")                                    \
  X(20, POW, "", "vv", "vv", "v", OPW_BOTH, FAM_TIME, "a to the power b")                          \
  X(49, POWER, "", "vv", "vv", "v", OPW_BOTH, FAM_TIME, "a to the power b")                        \
  X(80, NEG, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "-a")                                          \
  X(7, ABS, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "absolute value")                               \
  X(28, INT, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "truncate toward zero, NA beyond 2e9")         \
  X(40, MAX, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "larger of a and b, a when unordered")       \
  X(42, MIN, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "smaller of a and b, a when unordered")      \
  X(18, EQ, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a = b")                                      \
  X(45, NE, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a != b or unordered")                        \
  X(38, LT, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a < b")                                      \
  X(31, LE, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a <= b")                                     \
  X(25, GT, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a > b")                                      \
  X(24, GE, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "a >= b")                                     \
  X(46, NOT, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "1 when a = 0")                                \
  /* mathematical functions, in double */                                                         \
  X(11, ATAN, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "arctangent")                                 \
  X(13, COS, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "cosine")                                      \
  X(14, COSH, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "hyperbolic cosine")                          \
  X(19, EXP, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "exponential")                                 \
  X(32, LN, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "natural logarithm")                            \
  X(64, SIN, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "sine")                                        \
  X(65, SINH, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "hyperbolic sine")                            \
  X(67, SQRT, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "square root")                                \
  X(71, TAN, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "tangent")                                     \
  X(72, TANH, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "hyperbolic tangent")                         \
  X(123, ACOS, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "arccosine")                                 \
  X(124, ASIN, "", "v", "v", "v", OPW_BOTH, FAM_CORE, "arcsine")                                   \
  X(33, LOG, "", "vv", "vv", "v", OPW_BOTH, FAM_CORE, "ln a / ln b")                               \
  /* lookups */                                                                                   \
  X(70, LOOKUP, "l", "v", "v", "v", OPW_BOTH, FAM_LOOKUP, "interpolate lookup (number + offset)")  \
  X(34, LOOKUP_AREA, "", "Lvv", "Lvv", "v", OPW_BOTH, FAM_LOOKUP, "area under a lookup")           \
  X(35, LOOKUP_BACKWARD, "", "Lv", "Lv", "v", OPW_BOTH, FAM_LOOKUP, "step lookup backward")        \
  X(36, LOOKUP_EXTRAPOLATE, "", "Lv", "Lv", "v", OPW_BOTH, FAM_LOOKUP, "lookup, extrapolated")     \
  X(37, LOOKUP_FORWARD, "", "Lv", "Lv", "v", OPW_BOTH, FAM_LOOKUP, "step lookup forward")          \
  X(153, LOOKUP_INVERT, "", "Lv", "Lv", "v", OPW_BOTH, FAM_LOOKUP, "x where the lookup takes y")   \
  X(158, LOOKUP_SLOPE, "", "Lvv", "Lvv", "v", OPW_BOTH, FAM_LOOKUP, "slope of a lookup")           \
  /* time and numeric built-ins */                                                                \
  X(41, MESSAGE, "", "Tv", "Tv", "v", OPW_BOTH, FAM_TIME, "report a model message")                \
  X(44, MODULO, "", "vv", "vv", "v", OPW_BOTH, FAM_TIME, "remainder of a by b")                    \
  X(51, QUANTUM, "", "vv", "vv", "v", OPW_BOTH, FAM_TIME, "a cut to a multiple of b")              \
  X(50, PULSE, "", "vv", "vv", "v", OPW_BOTH, FAM_TIME, "pulse")                                   \
  X(52, RAMP, "", "vvv", "vvv", "v", OPW_BOTH, FAM_TIME, "ramp")                                   \
  X(68, STEP, "", "vv", "vv", "v", OPW_BOTH, FAM_TIME, "step")                                     \
  X(76, TIME_BASE, "", "vv", "vv", "v", OPW_BOTH, FAM_TIME, "t0 + dt * Time")                      \
  X(147, PULSE_TRAIN, "", "vvvv", "vvvv", "v", OPW_BOTH, FAM_TIME, "pulse train")                  \
  X(148, LOG_GAMMA, "", "v", "v", "v", OPW_BOTH, FAM_TIME, "logarithm of the gamma function")      \
  X(9, RECT_SHARE, "", "vvvv", "vvvv", "v", OPW_BLOCK, FAM_TIME, "rectangular share")              \
  X(182, GET_TIME, "", "vvv", "vvv", "v", OPW_BOTH, FAM_TIME, "calendar or clock part")            \
  /* data variables */                                                                            \
  X(129, DATA_AT, "", "Dv", "Dv", "v", OPW_BOTH, FAM_DATA, "data value at a time")                 \
  X(149, DATA_STEP, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_DATA, "neighbouring data value")          \
  X(150, DATA_FIRST, "", "D", "D", "v", OPW_BOTH, FAM_DATA, "time of the first point")             \
  X(151, DATA_LAST, "", "D", "D", "v", OPW_BOTH, FAM_DATA, "time of the last point")               \
  X(152, DATA_COUNT, "", "D", "D", "v", OPW_BOTH, FAM_DATA, "number of points")                    \
  X(163, DATA_MIN, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_DATA, "minimum over a time range")         \
  X(164, DATA_MAX, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_DATA, "maximum over a time range")         \
  X(165, DATA_MEAN, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_DATA, "mean over a time range")           \
  X(166, DATA_STDDEV, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_DATA, "standard deviation over a range") \
  X(180, DATA_MEDIAN, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_DATA, "median over a time range")       \
  /* queries on function states */                                                                \
  X(137, QUERY_137, "", "D", "D", "v", OPW_BOTH, FAM_QUERY, "query a function state")              \
  X(140, QUERY_140, "", "D", "D", "v", OPW_BOTH, FAM_QUERY, "query a function state")              \
  X(141, QUERY_141, "", "D", "D", "v", OPW_BOTH, FAM_QUERY, "query a function state")              \
  X(139, QUERY_139, "", "Dv", "Dv", "v", OPW_BOTH, FAM_QUERY, "query a function state")            \
  X(142, QUERY_142, "", "Dv", "Dv", "v", OPW_BOTH, FAM_QUERY, "query a function state")            \
  X(144, QUERY_144, "", "Dv", "Dv", "v", OPW_BOTH, FAM_QUERY, "query a function state")            \
  X(138, QUERY_138, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_QUERY, "query a function state")          \
  X(143, QUERY_143, "", "Dvv", "Dvv", "v", OPW_BOTH, FAM_QUERY, "query a function state")          \
  /* vector built-ins, allocation, solver */                                                      \
  X(119, VECTOR_ELEMENT, "", "Dv", "Dv", "v", OPW_BOTH, FAM_VECTOR_FN, "element of a vector")      \
  X(177, VECTOR_LOOKUP, "", "Dvvvv", "Dvvvv", "v", OPW_BOTH, FAM_VECTOR_FN, "vector as a lookup")  \
  X(155, SORT_ORDER, "", "DDv", "DDv", "v", OPW_BLOCK, FAM_VECTOR_FN, "sort order of a vector")    \
  X(173, RANK, "", "DDv", "DDv", "v", OPW_BLOCK, FAM_VECTOR_FN, "rank of a vector")                \
  X(156, REORDER, "", "DDD", "DDD", "v", OPW_BLOCK, FAM_VECTOR_FN, "reorder a vector")             \
  X(63, SHIFT_IF, "", "Dvvvv", "Dvvvv", "v", OPW_BLOCK, FAM_VECTOR_FN, "shift a vector on a condition") \
  X(169, ALLOC_PRIORITY, "", "DDDv", "DDDv", "v", OPW_BLOCK, FAM_VECTOR_FN, "allocate by priority") \
  X(170, ALLOC_PRIORITY_2D, "", "DDDD", "DDDD", "v", OPW_BLOCK, FAM_VECTOR_FN, "allocate by priority, 2D") \
  X(171, PRIORITY_PROFILE, "", "DDv", "DDv", "v", OPW_BLOCK, FAM_VECTOR_FN, "priority profile, flag 1") \
  X(172, PRIORITY_PROFILE_0, "", "DDv", "DDv", "v", OPW_BLOCK, FAM_VECTOR_FN, "priority profile, flag 0") \
  X(122, ALLOC_WIDTH, "", "DDDvvv", "DDDvvv", "v", OPW_BLOCK, FAM_VECTOR_FN, "allocate by priority and width") \
  X(39, ALLOC_PRICE, "", "DDvvv", "DDvvv", "v", OPW_BLOCK, FAM_VECTOR_FN, "find the allocation price") \
  X(254, ALLOC_MULTI, "", "********", "********", "v", OPW_BLOCK, FAM_VECTOR_FN, "allocate from several sources") \
  X(22, SOLVE, "", "**********", "**********", "v", OPW_BLOCK, FAM_VECTOR_FN, "solve an implicit system") \
  X(29, MATRIX_INVERSE, "", "DDv", "DDv", "v", OPW_BLOCK, FAM_VECTOR_FN, "matrix inverse")         \
  /* random numbers */                                                                            \
  X(53, RANDOM_0_1, "", "", "", "v", OPW_BOTH, FAM_RANDOM, "uniform draw in [0, 1]")               \
  X(61, RANDOM_UNIFORM, "", "vvv", "vvv", "v", OPW_BOTH, FAM_RANDOM, "uniform draw")               \
  X(58, RANDOM_NORMAL, "", "vvvvv", "vvvvv", "v", OPW_BOTH, FAM_RANDOM, "normal draw")             \
  X(56, RANDOM_EXPONENTIAL, "", "vvvvv", "vvvvv", "v", OPW_BOTH, FAM_RANDOM, "exponential draw")   \
  X(57, RANDOM_GAMMA, "", "vvvvvv", "vvvvvv", "v", OPW_BOTH, FAM_RANDOM, "gamma draw")             \
  X(59, RANDOM_POISSON, "", "vvvvvv", "vvvvvv", "v", OPW_BOTH, FAM_RANDOM, "Poisson draw")         \
  X(60, RANDOM_TRIANGULAR, "", "vvvvvv", "vvvvvv", "v", OPW_BOTH, FAM_RANDOM, "triangular draw")   \
  X(62, RANDOM_WEIBULL, "", "vvvvvv", "vvvvvv", "v", OPW_BOTH, FAM_RANDOM, "Weibull draw")         \
  X(120, RANDOM_LOOKUP, "", "Lvvvvv", "Lvvvvv", "v", OPW_BOTH, FAM_RANDOM, "draw from a lookup")   \
  X(54, RANDOM_BETA, "", "vvvvvvv", "vvvvvvv", "v", OPW_BOTH, FAM_RANDOM, "beta draw")             \
  X(55, RANDOM_BINOMIAL, "", "vvvvvvv", "vvvvvvv", "v", OPW_BOTH, FAM_RANDOM, "binomial draw")     \
  X(104, RANDOM_NEG_BINOMIAL, "", "vvvvvvv", "vvvvvvv", "v", OPW_BOTH, FAM_RANDOM, "negative binomial draw") \
  /* external functions: N values in, the first cell out */                                       \
  X(21, EXTERNAL, "NFR", "", "", "v", OPW_BOTH, FAM_EXTERNAL, "call an external library function") \
  /* stateful built-ins: state index = base + (target - first cell) */                            \
  X(8, DELAY_QUEUE, "ba", "vv", "vv", "v", OPW_BLOCK, FAM_STATE, "queue an input of a delaying level") \
  X(26, STATE_INIT, "kba", "vvv", "vvv", "v", OPW_BLOCK, FAM_STATE, "create or reset a state record") \
  X(66, STATE_INIT6, "kba", "vvvvvv", "vvvvvv", "v", OPW_BLOCK, FAM_STATE, "create or reset a fixed-size record") \
  X(130, STATE_130, "bpa", "vv", "vv", "v", OPW_BLOCK, FAM_STATE, "stateful function")             \
  X(135, STATE_135, "bpa", "vv", "vv", "v", OPW_BLOCK, FAM_STATE, "stateful function")             \
  X(145, STATE_145, "bpa", "vv", "vv", "v", OPW_BLOCK, FAM_STATE, "stateful function")             \
  X(131, STATE_131, "bpa", "vv", "v", "v", OPW_BLOCK, FAM_STATE, "stateful function")              \
  X(132, STATE_132, "bpa", "v", "vv", "v", OPW_BLOCK, FAM_STATE, "stateful function")              \
  X(133, STATE_133, "bpa", "vv", "Lvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")            \
  X(134, STATE_134, "bpa", "vvvv", "LLvvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")        \
  X(136, STATE_136, "bpa", "Lvv", "vv", "v", OPW_BLOCK, FAM_STATE, "stateful function")            \
  X(154, STATE_154, "bpa", "vvv", "Lvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")           \
  X(157, STATE_157, "bpa", "vvv", "vvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")           \
  X(159, STATE_159, "bpa", "v", "vvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")             \
  X(160, STATE_160, "bpa", "v", "DDvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")            \
  X(161, STATE_161, "bpa", "v", "vvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")             \
  X(162, STATE_162, "bpa", "vv", "vvv", "v", OPW_BLOCK, FAM_STATE, "stateful function")            \
  /* save-list marks (initial values) */                                                          \
  X(15, SAVE_MARK_8, "", "v", "v", "v", OPW_BOTH, FAM_SAVE, "mark the target's save entry, flag 8") \
  X(16, SAVE_MARK_16, "", "v", "v", "v", OPW_BOTH, FAM_SAVE, "mark the target's save entry, flag 16") \
  X(77, SAVE_VALUE, "", "vv", "vv", "v", OPW_BOTH, FAM_SAVE, "record a value in the target's save entry")

enum opcode_where : uint8_t { OPW_BOTH, OPW_BLOCK, OPW_VECTOR };

// Who computes an instruction. FAM_CORE, FAM_LOOKUP and FAM_TIME are the
// interpreter's own and the built-ins it calls by name; the others go through
// the services that a run binds (interp_services), and code that needs an
// unbound one is refused by the verifier.
enum opcode_family : uint8_t {
  FAM_CORE,
  FAM_LOOKUP,
  FAM_TIME,
  FAM_DATA,
  FAM_QUERY,
  FAM_VECTOR_FN,
  FAM_RANDOM,
  FAM_EXTERNAL,
  FAM_STATE,
  FAM_SAVE,
  FAM_COUNT
};

enum opcode : uint8_t {
  OP_END = 0,
#define DELVO_OPCODE_ENUM(code, name, ...) OP_##name = code,
  DELVO_OPCODES(DELVO_OPCODE_ENUM)
#undef DELVO_OPCODE_ENUM
};

// The texts of the table sit in one block of characters that each row gives
// by offset: the table holds no address, so it stays in the library's
// read-only pages instead of being relocated (900 addresses) and copied into
// the process at every load. Offset 0 stands for no text.
constexpr size_t opcode_text_bytes() {
  size_t n = 1;
#define DELVO_OPCODE_BYTES(code, op_name, ops, args, init_args, result, where, family, meaning) \
  n += sizeof(#op_name) + sizeof(ops) + sizeof(args) + sizeof(init_args) + sizeof(result) + sizeof(meaning);
  DELVO_OPCODES(DELVO_OPCODE_BYTES)
#undef DELVO_OPCODE_BYTES
  return n;
}
static_assert(opcode_text_bytes() <= UINT16_MAX, "the opcode texts outgrow their offsets");
extern const std::array<char, opcode_text_bytes()> opcode_texts;

// A text of the table, read as the C string it stands for (null for none).
struct opcode_text {
  uint16_t at = 0;
  operator const char*() const { return at ? opcode_texts.data() + at : nullptr; }
};

struct opcode_info {
  opcode_text name;     // null for an invalid opcode
  opcode_text operands; // operand letters, one per word (V: a nested vector block)
  opcode_text args;
  opcode_text init_args;
  opcode_text result;
  opcode_where where;
  opcode_family family;
  uint8_t operand_count; // words after the opcode; a nested vector block counts 0
  opcode_text meaning;
};

// Indexed by opcode word 0..255; entries of invalid opcodes have a null name.
extern const std::array<opcode_info, 256> opcode_table;

inline bool opcode_valid(uint32_t word) { return word < 256 && opcode_table[word].name.at; }
// The name for dumps and messages; "?" for an invalid opcode.
const char* opcode_name(uint32_t word);
// The opcode of a name (exact, upper case), or -1.
int opcode_by_name(const char* name);

// ---- code layout ----
// code_block: word 0 N (0..8 loop dimensions), words 1..N the element count of
// each dimension (outermost first), then the instructions, then a 0 word.
// vector_block (inline behind VECTOR): aggregation kind, vector_results slot,
// M, M element counts, the body's instructions, a 0 word.
constexpr uint32_t CODE_MAX_LOOPS = 8;
constexpr uint32_t EVAL_STACK_CELLS = 100;  // cell 0 is never written: 99 values at most
constexpr uint32_t VECTOR_RESULT_SLOTS = 32;
enum vector_kind : uint32_t { VK_SUM = 0, VK_PRODUCT = 1, VK_MIN = 2, VK_MAX = 3, VK_SELECT = 4 };

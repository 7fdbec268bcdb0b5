#pragma once
// The built-in functions and keyword forms that model texts may call, and how
// each becomes part of a tree and, for functions, a symbol of the model.
// The table itself and the meaning of its columns are in builtin_table.cpp.
#include <cstdint>
#include <string>

namespace model_builder {

// How a name of the table turns into nodes.
enum builtin_form : uint8_t {
  BF_CALL,      // a call node (node column) naming the function's symbol, arguments at its sibling
  BF_VECTOR,    // a call of a vector function over "!" ranges (node 144 or 162)
  BF_CASCADE,   // a stateful call (node 159): dynamic list (input, delay) and initial list (init, order)
  BF_KEYWORD,   // a keyword node (node column) with the operand shape of that node; no symbol
  BF_ROOT,      // a keyword that is the equation's root itself (INITIAL, GAME, TIME BASE ...); no symbol
  BF_EXPAND,    // expanded by a builder routine into other built-ins; no symbol of its own
  BF_DATA,      // a call that reads from a file when the model is compiled (147, 148, 161, 163):
                //   the arguments follow the call node as a chain, the last argument first
  BF_STATEFUL,  // a stateful call (node 159 under a Level, 160 under an Auxiliary): the first
                //   arg_count arguments are the dynamic list, the next word11 the initial list
};

// The builder routines of BF_EXPAND rows.
enum builtin_expansion : uint8_t {
  BX_NONE,
  BX_TREND,     // (input - S) / (time * ABS(S)) divided safely, S a smoothing of the input
  BX_FORECAST,  // input * (1 + horizon * trend of the input)
  BX_MATERIAL_CHAIN,     // DELAY1, DELAY3: `order` levels of material in a chain
  BX_INFORMATION_CHAIN,  // SMOOTH3: `order` first-order smoothings in a chain
};

struct builtin_def {
  const char* name;       // as model texts write it (compared in capitals, "_" as a blank)
  builtin_form form;
  uint16_t node;          // call node code, keyword node code or root code
  uint16_t root;          // root code the form gives when it is the whole right side; 0: none
  uint8_t min_args;       // arguments as written in the model text
  uint8_t max_args;
  uint16_t operation;     // word 9: the interpreter operation
  uint16_t fclass;        // 16-bit field at byte 52: the class
  uint8_t address_args;   // word 5: leading arguments passed as addresses (lookups, data)
  uint8_t arg_count;      // word 6: arguments the code generator takes (the dynamic list for cascades)
  uint8_t word10;         // word 10: address arguments of a cascade's dynamic list
  uint8_t word11;         // word 11: the initial list of a cascade; the dimensions a vector-valued function fills
  uint8_t vector_args;    // byte 54: arguments passed as vectors (cascades: high 4 bits initial, low 3 dynamic)
  uint8_t unit_rule;      // word 7: the unit rule of the units check
  uint8_t order;          // cascades and chains: the order, 0 when the text gives it as the last argument
  bool init_given;        // cascades and chains: the text gives the initial value (else the input is taken)
  builtin_expansion expansion;
  const char* note;       // how the builder builds it, for readers of the table
};

// The row for a name as a model writes it (any case, "_" for blanks); null
// when the name is no built-in.
const builtin_def* find_builtin(const std::string& name);
// Every row, for tests and listings.
const builtin_def* builtin_rows(size_t* count);

}  // namespace model_builder

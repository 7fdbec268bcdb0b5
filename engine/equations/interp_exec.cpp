// The block and vector interpreters. One pass runner executes the body of
// either kind of block for one element; the interpreters around it run the
// element odometers and store or aggregate what each pass leaves on the stack.
// Dispatch is by computed goto over a table built from the opcode list.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/equations/builtins.h"
#include "engine/equations/constraint_checks.h"
#include "engine/equations/interp_forms.h"
#include "engine/equations/interpreter.h"
#include "engine/foundation/report.h"

namespace {

// Executes compiled equation code held as words in the run arena. interpret_code_block and
// interpret_vector_block step their loop counters through the elements and call run_pass for each
// one; the value of this enum tells them whether a result is on the stack, the element is skipped,
// or the block is over. A code block stores each result in the cell that the body named through
// current_target, while a vector block gathers its results into one arena cell. A vector
// instruction inside a body recurses into interpret_vector_block with a stack of its own. The
// target, the fallback value and the data reference counts are globals that instructions of one
// body hand to later ones, so their order matters.
enum pass_end { PASS_DONE, PASS_EXCLUDED, PASS_LEAVE, PASS_DROPPED, PASS_INVALID };

// The selection and NA state of one vector block.
struct vector_pass_state {
  // Set by a load that found neither data nor a fallback; it makes the result of the whole block
  // NA.
  bool na = false;
  const uint32_t* restart = nullptr;      // behind SELECT, once it ran
  const uint32_t* continuation = nullptr; // the block's 0, recorded by SELECT
  // The block's result when no element passes the selection test.
  float missing = 0;
  // How selected values combine: 1 product, 2 minimum, 3 maximum, 4 mean, anything else a sum.
  int action = 0;
  // Bit 1 asks for a report when nothing was selected, bit 2 when more than one element was.
  int flags = 0;
  int32_t selected = 0;
  double acc = 0;
};

struct pass_context {
  // The counters of the surrounding code block. Nested vector blocks get this same pointer, so
  // their bodies can still index by the element being computed.
  int32_t* block_counters;
  // The counters of the vector block itself, null in a code block; op_VINDEX may therefore occur
  // in vector bodies only.
  const int32_t* own_counters;
  vector_pass_state* vec;  // null in a code_block
};

inline float bits_float(uint32_t w) { return __builtin_bit_cast(float, w); }
inline uint32_t float_bits(float f) { return cell_offset(f); }

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int rounded(float v) { return int(std::floor(double(v) + 0.5)); }

// Needed ahead of vector_end because the two call each other. The scan goes instruction by
// instruction, since an operand may itself be 0, and a nested vector block has its own closing 0
// to step over.
const uint32_t* body_end(const uint32_t* pc);

// at points to the kind word; kind, slot, loop count and one limit per loop come before the body.
const uint32_t* vector_end(const uint32_t* at) { return body_end(at + 3 + at[2]); }

// The 0 word that ends the body containing pc (verified code only).
const uint32_t* body_end(const uint32_t* pc) {
  while (*pc) pc = *pc == OP_VECTOR ? vector_end(pc + 1) + 1 : pc + 1 + opcode_table[*pc].operand_count;
  return pc;
}

int service_arg_count(uint32_t op, const uint32_t* pc) {
  const opcode_info& info = opcode_table[op];
  if (op == OP_EXTERNAL) return int(pc[1]);
  // A state instruction whose second operand is 1 takes the arguments of its creating form, which
  // can differ in number from those of the advancing form. Each character of the string stands for
  // one argument.
  if (info.family == FAM_STATE && info.operands[1] == 'p' && pc[2] == 1) return int(std::strlen(info.init_args));
  return int(std::strlen(info.args));
}

bool near_zero(float d) { return divisor_near_zero(d); }

// Runs instructions from pc until the body's 0 word or another end of the
// pass; *top receives the stack top.
pass_end run_pass(const uint32_t* pc, float* stack, pass_context& ctx, float*& top, const uint32_t*& stop) {
  // Filled on the first call, because label addresses can be taken only inside this function.
  // Opcodes missing from the list keep op_invalid.
  static void* dispatch[256];
  if (__builtin_expect(dispatch[0] == nullptr, 0)) {
    for (auto& d : dispatch) d = &&op_invalid;
// Families with a label per opcode are executed right here; the others share op_service and are
// told apart there by their opcode.
#define DELVO_LABEL_FAM_CORE(name) &&op_##name
#define DELVO_LABEL_FAM_LOOKUP(name) &&op_##name
#define DELVO_LABEL_FAM_TIME(name) &&op_##name
#define DELVO_LABEL_FAM_DATA(name) &&op_service
#define DELVO_LABEL_FAM_QUERY(name) &&op_service
#define DELVO_LABEL_FAM_VECTOR_FN(name) &&op_service
#define DELVO_LABEL_FAM_RANDOM(name) &&op_service
#define DELVO_LABEL_FAM_EXTERNAL(name) &&op_service
#define DELVO_LABEL_FAM_STATE(name) &&op_service
#define DELVO_LABEL_FAM_SAVE(name) &&op_service
#define DELVO_DISPATCH_ROW(code, name, ops, args, init_args, result, where, family, meaning) \
  dispatch[code] = DELVO_LABEL_##family(name);
    DELVO_OPCODES(DELVO_DISPATCH_ROW)
#undef DELVO_DISPATCH_ROW
    dispatch[OP_END] = &&op_end;
  }

  const run_arena& ar = interp_arena;
  uint32_t* const A = ar.words;
  float* const F = ar.cells();
  // Pushes increment first, so the first value lands in stack[1] and stack[0] stays as a filler
  // beneath it.
  float* sp = stack;
  // Collects the subscript terms of the next address. The instruction that uses it sets it back to
  // 0, otherwise the following address would start displaced.
  int32_t off = 0;
  float a, b, c, d;

#define NEXT goto* dispatch[*pc]
// The signed distance counts from the word behind the operand: a skip of 3 at word 10 leads to
// word 15.
#define JUMP_BY_SKIP() (pc += 2 + int32_t(pc[1]))
// Stack cells that refer to the arena hold a word offset in their bits, not a numeric value.
#define LOOKUP_AT(word) (reinterpret_cast<lookup_record*>(A + float_bits(word)))
#define UNARY(expr) \
  a = *sp;          \
  *sp = (expr);     \
  pc += 1;          \
  NEXT
// a is the operand pushed first and b the one on top, which fixes the order for subtraction,
// division and comparison.
#define BINARY(expr) \
  b = *sp--;         \
  a = *sp;           \
  *sp = (expr);      \
  pc += 1;           \
  NEXT
#define MATH(fn) UNARY(float(fn(double(a))))

  NEXT;

op_end:
  top = sp;
  stop = pc;
  return PASS_DONE;

op_invalid:
  report_message(LEVEL_INTERNAL, ctx.vec ? "Unrecognized interpreter command in vector"
                                         : "Unrecognized interpreter command");
  stop = pc;
  return PASS_INVALID;

  // ---- loads, targets, addressing ----
op_CONST:
  *++sp = bits_float(pc[1]);
  pc += 2;
  NEXT;
op_OFFSET:
  *++sp = float(off);
  off = 0;
  pc += 1;
  NEXT;
op_TEXT:
  *++sp = bits_float(pc[1]);
  pc += 2;
  NEXT;
op_LOOKUP_REF:
  *++sp = bits_float(ar.lookup_records + (pc[1] + off) * LOOKUP_RECORD_WORDS);
  off = 0;
  pc += 2;
  NEXT;
op_TEXT_SLOT:
  *++sp = bits_float(A[ar.text_slots + pc[1] + off]);
  off = 0;
  pc += 2;
  NEXT;
// Adds one subscript: the counter picks an entry from a table in the arena, and the entry is
// multiplied by the stride. Entry 2 with stride 5 moves the address by 10.
op_INDEX:
  off += int32_t(A[pc[2] + ctx.block_counters[pc[1]]]) * int32_t(pc[3]);
  pc += 4;
  NEXT;
op_VINDEX:
  off += int32_t(A[pc[2] + ctx.own_counters[pc[1]]]) * int32_t(pc[3]);
  pc += 4;
  NEXT;
op_ADD_OFFSET:
  off += int32_t(pc[1]);
  pc += 2;
  NEXT;
op_VECTOR_REF: {
  uint32_t desc = ar.descriptors + pc[1] * 4;
  // The position is stored in the descriptor itself and only the descriptor's offset is pushed, so
  // a later reference through the same descriptor overwrites it.
  A[desc + VD_CURRENT] = pc[2] + off;
  *++sp = bits_float(desc);
  off = 0;
  pc += 3;
  NEXT;
}
op_LOAD:
  *++sp = F[pc[1] + off];
  off = 0;
  pc += 2;
  NEXT;
op_LOAD_NA:
op_VLOAD_NA: {
  uint32_t cell = pc[1] + off;
  off = 0;
  a = F[cell];
  ++data_ref_count;
  // While save_list_kept is off, an NA is loaded as it is and counts as valid.
  if (!is_na(a) || !save_list_kept) {
    ++data_valid_count;
  } else {
    if (init_phase && interp_services.na_load_report) interp_services.na_load_report(cell);
    a = data_fallback;
    if (is_na(a)) {
      if (ctx.vec) {
        // The whole vector becomes NA; the body goes on with a harmless 1.
        ctx.vec->na = true;
        a = 1.0f;
      } else {
        *++sp = a;
        // In a code block an NA without a fallback settles the element: NA is already pushed, and
        // going to the closing 0 skips the rest of the body, holds included.
        pc = body_end(pc);
        NEXT;
      }
    }
  }
  *++sp = a;
  pc += 2;
  NEXT;
}
// Starts the data bookkeeping afresh for each element; without it, op_NA_IF_NONE would judge by
// the loads of the previous one.
op_TARGET_NA:
  data_fallback = na_value();
  data_ref_count = 0;
  data_valid_count = 0;
  goto op_TARGET;
op_TARGET:
  current_target = pc[1] + off;
  current_element = off;
  off = 0;
  pc += 2;
  NEXT;
op_CONSTRAINT:
  // A constraint has no cell of its own: its truth goes to the arena's
  // constraint cell, and the element stays known for the violation record.
  current_constraint = pc[1];
  current_target = ar.constraint_cell;
  current_element = off;
  off = 0;
  pc += 2;
  NEXT;
// Leaves the truth value on the stack, so the end of the pass still stores it in the constraint
// cell.
op_CONSTRAINT_CHECK:
  if (*sp == 0) note_constraint_violation(current_constraint, current_element);
  pc += 1;
  NEXT;
// Has to follow op_TARGET_NA, which resets the fallback to NA, and precede the loads that use it.
op_FALLBACK:
  data_fallback = *sp--;
  pc += 1;
  NEXT;
// Turns a result built from fallbacks alone into NA: two missing references with fallback 0 would
// otherwise add up to a plausible 0.
op_NA_IF_NONE:
  if (data_ref_count > 0 && data_valid_count == 0) *sp = na_value();
  pc += 1;
  NEXT;
op_EXCEPT:
  // The map holds one byte per element. The offset is not reset here, so the instructions that
  // follow go on from it.
  if (reinterpret_cast<const uint8_t*>(A)[size_t(pc[1]) * 4 + off]) {
    top = sp;
    stop = pc;
    return PASS_EXCLUDED;
  }
  pc += 2;
  NEXT;
op_GAME_HOLD:
  // The target cell still holds its earlier value here, as the store happens only after the pass
  // ends.
  if (game_state == 2 && !is_na(F[current_target])) *sp = F[current_target];
  pc += 1;
  NEXT;
op_FLEX_HOLD:
  if (interp_services.flexitune_held && interp_services.flexitune_held(current_target)) *sp = F[current_target];
  pc += 1;
  NEXT;
// The new value is on top and the condition beneath it; a condition of 0 keeps what the target
// already holds.
op_KEEP_IF:
  b = *sp--;
  *sp = *sp == 0 ? F[current_target] : b;
  pc += 1;
  NEXT;

  // ---- control flow ----
op_AND:
  // A 0 stays on the stack as the result and the right side is skipped. Otherwise the left value
  // is dropped and the right side supplies the result.
  if (*sp == 0) {
    JUMP_BY_SKIP();
  } else {
    --sp;
    pc += 2;
  }
  NEXT;
op_OR:
  if (*sp != 0) {
    JUMP_BY_SKIP();
  } else {
    --sp;
    pc += 2;
  }
  NEXT;
op_IF:
  if (*sp-- == 0)
    JUMP_BY_SKIP();
  else
    pc += 2;
  NEXT;
op_JUMP:
  JUMP_BY_SKIP();
  NEXT;
op_DIV_GUARD:
  // The rejected divisor is popped before the jump, so the code at the destination finds the stack
  // without it.
  if (near_zero(*sp)) {
    --sp;
    JUMP_BY_SKIP();
  } else {
    pc += 2;
  }
  NEXT;
op_DIV_OR_ZERO:
  // Here the divisor's cell becomes the result 0, so the depth of the stack is unchanged at the
  // jump.
  if (near_zero(*sp)) {
    *sp = 0;
    JUMP_BY_SKIP();
  } else {
    pc += 2;
  }
  NEXT;
op_VECTOR:
  // The block's result goes to its arena cell and not onto this stack. The returned pointer is the
  // closing 0 of the block, hence the step by one.
  pc = interpret_vector_block(pc + 1, ctx.block_counters);
  if (!pc) return PASS_INVALID;
  pc += 1;
  NEXT;
op_LOOP_ENTRY:
  for (int i = 0; i < 8; ++i) ctx.block_counters[i] = int32_t(pc[1 + i]);
  pc = A + pc[9] + 1;
  NEXT;
op_SIMULTANEOUS:
  iterate_simultaneous_blocks(pc[1]);
  return PASS_LEAVE;
op_CURLOOP: {
  uint32_t record = pc[1];
  current_loop_list = record + 1;
  try {
    // The record's first word is the block to run and the loop list follows it. The list is
    // cleared on an exception as well, so that an abandoned run does not leave it set.
    interpret_code_block(A[record]);
  } catch (...) {
    current_loop_list = 0;
    throw;
  }
  current_loop_list = 0;
  return PASS_LEAVE;
}
op_SELECT: {
  vector_pass_state& v = *ctx.vec;
  // Popped in reverse: the missing value was pushed first, then the action, then the flags.
  v.flags = rounded(*sp--);
  v.action = rounded(*sp--);
  v.missing = *sp--;
  // Empties the stack to the state in which later passes start at restart, so the setup in front
  // of SELECT runs only once.
  sp = stack;
  v.continuation = pc + 2 + int32_t(pc[1]);
  v.restart = pc + 2;
  v.acc = v.action == 1 ? 1.0 : v.action == 2 ? double(FLT_MAX) : v.action == 3 ? -double(FLT_MAX) : 0.0;
  pc += 2;
  NEXT;
}
op_SELECT_TEST:
  if (*sp == 0) {
    --sp;
    top = sp;
    stop = pc;
    return PASS_DROPPED;
  }
  // The tested value stays on the stack, where interpret_vector_block later uses it as a factor.
  ++ctx.vec->selected;
  pc += 1;
  NEXT;

  // ---- arithmetic, comparison, logic ----
op_ADD:
  BINARY(a + b);
op_SUB:
  BINARY(a - b);
op_MUL:
  BINARY(a * b);
op_DIV:
  BINARY(a / b);
// The divisor was pushed first here, the reverse of op_DIV.
op_RDIV:
  BINARY(b / a);
op_POW:
op_POWER:
  BINARY(float(power_value(a, b)));
op_NEG:
  UNARY(-a);
op_ABS:
  UNARY(std::fabs(a));
// Drops the fraction toward zero, so -2.7 gives -2; beyond two thousand million either way the
// result is NA.
op_INT:
  UNARY((a > 2e9f || a < -2e9f) ? na_value() : std::trunc(a));
op_MAX:
  BINARY(b > a ? b : a);
op_MIN:
  BINARY(b < a ? b : a);
op_EQ:
  BINARY(a == b ? 1.0f : 0.0f);
op_NE:
  BINARY(a == b ? 0.0f : 1.0f);
op_LT:
  BINARY(a < b ? 1.0f : 0.0f);
op_LE:
  BINARY(a <= b ? 1.0f : 0.0f);
op_GT:
  BINARY(a > b ? 1.0f : 0.0f);
op_GE:
  BINARY(a >= b ? 1.0f : 0.0f);
op_NOT:
  UNARY(a == 0 ? 1.0f : 0.0f);
op_ATAN:
  MATH(std::atan);
op_COS:
  MATH(std::cos);
op_COSH:
  MATH(std::cosh);
op_EXP:
  MATH(std::exp);
op_LN:
  MATH(std::log);
op_SIN:
  MATH(std::sin);
op_SINH:
  MATH(std::sinh);
op_SQRT:
  MATH(std::sqrt);
op_TAN:
  MATH(std::tan);
op_TANH:
  MATH(std::tanh);
op_ACOS:
  MATH(std::acos);
op_ASIN:
  MATH(std::asin);
// The second operand is the base: 8 with base 2 gives 3.
op_LOG:
  BINARY(float(std::log(double(a)) / std::log(double(b))));

  // ---- lookups ----
op_LOOKUP: {
  auto* lookup = reinterpret_cast<lookup_record*>(A + ar.lookup_records + (pc[1] + off) * LOOKUP_RECORD_WORDS);
  off = 0;
  *sp = float(lookup_interpolate(lookup, *sp));
  pc += 2;
  NEXT;
}
op_LOOKUP_AREA:
  c = *sp--;
  b = *sp--;
  *sp = float(lookup_area(LOOKUP_AT(*sp), b, c));
  pc += 1;
  NEXT;
op_LOOKUP_BACKWARD:
  BINARY(float(lookup_backward(LOOKUP_AT(a), b)));
op_LOOKUP_EXTRAPOLATE:
  BINARY(float(lookup_extrapolate(LOOKUP_AT(a), b)));
op_LOOKUP_FORWARD:
  BINARY(float(lookup_forward(LOOKUP_AT(a), b)));
op_LOOKUP_INVERT:
  BINARY(float(lookup_invert(LOOKUP_AT(a), b)));
op_LOOKUP_SLOPE:
  c = *sp--;
  b = *sp--;
  *sp = float(lookup_slope(LOOKUP_AT(*sp), b, c));
  pc += 1;
  NEXT;

  // ---- time and numeric built-ins ----
op_MESSAGE:
  BINARY(float(model_message(ar.text(float_bits(a)), b)));
op_MODULO:
  BINARY(float(modulo_value(a, b)));
op_QUANTUM:
  BINARY(float(quantum_value(a, b)));
op_PULSE:
  BINARY(float(pulse_value(a, b)));
op_STEP:
  BINARY(float(step_value(a, b)));
op_TIME_BASE:
  BINARY(float(time_base_value(a, b)));
op_RAMP:
  c = *sp--;
  b = *sp--;
  *sp = float(ramp_value(*sp, b, c));
  pc += 1;
  NEXT;
op_GET_TIME:
  c = *sp--;
  b = *sp--;
  *sp = float(get_time_value(*sp, b, c));
  pc += 1;
  NEXT;
op_PULSE_TRAIN:
  d = *sp--;
  c = *sp--;
  b = *sp--;
  *sp = float(pulse_train_value(*sp, b, c, d));
  pc += 1;
  NEXT;
op_RECT_SHARE:
  d = *sp--;
  c = *sp--;
  b = *sp--;
  *sp = float(rectangular_share(*sp, b, c, d));
  pc += 1;
  NEXT;
op_LOG_GAMMA:
  UNARY(float(log_gamma(a)));

  // ---- services bound by the run ----
op_service: {
  uint32_t op = *pc;
  int n = service_arg_count(op, pc);
  // Points to the first argument, whose cell receives the result. With no arguments it is the cell
  // above the top, so the result is simply pushed.
  float* args = sp - n + 1;
  // Kept over the call because a service may change the global, and this element's result must
  // still reach its own cell.
  uint32_t target = current_target;
  float r = interp_services.family[opcode_table[op].family](op, pc + 1, args, n);
  current_target = target;
  sp = args;
  *sp = r;
  pc += 1 + opcode_table[op].operand_count;
  NEXT;
}

#undef NEXT
#undef JUMP_BY_SKIP
#undef LOOKUP_AT
#undef UNARY
#undef BINARY
#undef MATH
}

}  // namespace

void interpret_code_block(uint32_t block) {
  const run_arena& ar = interp_arena;
  const uint32_t* A = ar.words;
  const uint32_t loops = A[block];
  int32_t limits[CODE_MAX_LOOPS];
  int32_t counters[CODE_MAX_LOOPS] = {};
  for (uint32_t i = 0; i < loops; ++i) limits[i] = int32_t(A[block + 1 + i]);
  const uint32_t* first = A + block + 1 + loops;
  float stack[EVAL_STACK_CELLS];
  stack[0] = 0;
  pass_context ctx{counters, nullptr, nullptr};
  for (;;) {
    float* top = nullptr;
    const uint32_t* stop = nullptr;
    pass_end end = run_pass(first, stack, ctx, top, stop);
    // Excluded elements fall through to the counters without a store, so their cells keep what
    // they held.
    if (end == PASS_DONE) {
      float v = *top;
      ar.cells()[current_target] = v;
      if (!std::isfinite(v) && fault_trap_armed && interp_services.fpe_handler) interp_services.fpe_handler();
    } else if (end == PASS_LEAVE || end == PASS_INVALID) {
      return;
    }
    // The last loop runs fastest: limits 2 and 3 give (0,0), (0,1), (0,2), (1,0) and so on. With
    // no loops the body runs exactly once.
    int i = int(loops) - 1;
    for (; i >= 0; --i) {
      if (++counters[i] < limits[i]) break;
      counters[i] = 0;
    }
    if (i < 0) return;
  }
}

// Returns the word at which the enclosing body resumes, less one, or null after an invalid
// instruction. The result itself is left in the vector result cell of the slot.
const uint32_t* interpret_vector_block(const uint32_t* at, int32_t* block_counters) {
  const run_arena& ar = interp_arena;
  const uint32_t kind = at[0], slot = at[1], loops = at[2];
  const uint32_t* limits = at + 3;
  vector_pass_state vec;
  // Starts from the neutral value of each aggregation. A selection sets its own once op_SELECT
  // knows the action.
  vec.acc = kind == VK_PRODUCT ? 1.0 : kind == VK_MIN ? double(FLT_MAX) : kind == VK_MAX ? -double(FLT_MAX) : 0.0;
  int32_t counters[CODE_MAX_LOOPS] = {};
  float stack[EVAL_STACK_CELLS];
  stack[0] = 0;
  pass_context ctx{block_counters, counters, &vec};
  const uint32_t* start = at + 3 + loops;
  const uint32_t* end_word = nullptr;
  double result = 0;
  bool finished = false;
  for (;;) {
    float* top = nullptr;
    const uint32_t* stop = nullptr;
    pass_end end = run_pass(start, stack, ctx, top, stop);
    if (end == PASS_INVALID) return nullptr;
    if (end == PASS_DONE) end_word = stop;
    // From the second pass on a selection starts behind its setup, whose values are already in
    // vec.
    if (vec.restart) start = vec.restart;
    if (vec.na) {
      result = double(na_value());
      finished = true;
      break;
    }
    if (end == PASS_DONE) {
      double v = *top;
      switch (kind) {
        case VK_SUM: vec.acc += v; break;
        case VK_PRODUCT: vec.acc *= v; break;
        case VK_MIN: if (v < vec.acc) vec.acc = v; break;
        case VK_MAX: if (v > vec.acc) vec.acc = v; break;
        default: {
          // Multiplies the expression by the selection value left beneath it: selection 2 with
          // expression 5 contributes 10.
          double w = double(top[-1]) * v;
          switch (vec.action) {
            case 1: vec.acc *= w; break;
            case 2: if (w < vec.acc) vec.acc = w; break;
            case 3: if (w > vec.acc) vec.acc = w; break;
            default: vec.acc += w; break;
          }
        }
      }
    }
    int i = int(loops) - 1;
    for (; i >= 0; --i) {
      if (++counters[i] < int32_t(limits[i])) break;
      counters[i] = 0;
    }
    if (i < 0) break;
  }
  if (!finished) {
    result = vec.acc;
    if (kind == VK_SELECT) {
      if (vec.selected == 0) {
        if ((vec.flags & 1) && interp_services.external_function_check)
          interp_services.external_function_check(vec.action, vec.flags, 0);
        result = vec.missing;
      } else {
        if (vec.selected > 1 && (vec.flags & 2) && interp_services.external_function_check)
          interp_services.external_function_check(vec.action, vec.flags, vec.selected);
        // The mean was accumulated as a sum: 12 over 3 selected elements gives 4. The count cannot
        // be 0 in this branch.
        if (vec.action == 4) result = vec.acc / vec.selected;
      }
    }
  }
  ar.cells()[ar.vector_results + slot] = float(result);
  // A selection may end with every pass dropped before the closing 0, so it returns the position
  // recorded by op_SELECT.
  return kind == VK_SELECT ? vec.continuation : end_word;
}

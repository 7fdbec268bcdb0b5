// Element loops run a strip of elements at a time (interp_strips.h).
//
// Preparing a block walks its words once per element, with the loop
// counters the block interpreter would have, and records what each element
// reads and writes: the address of every load and lookup record, its target
// and its element offset; elements an exception mask leaves out are not
// recorded at all. Running it then evaluates the block's expression tree
// node by node over STRIP elements, in the order the stack code computes it.
#include "engine/equations/interp_strips.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/equations/interp_forms.h"
#include "engine/equations/interpreter.h"

namespace {

constexpr uint32_t STRIP = 64;
typedef float float_lanes __attribute__((vector_size(16)));
// Recorded addresses at most (elements x per-element words): a block beyond
// it keeps the per-element path rather than hold that much.
constexpr size_t STRIP_ADDRESS_LIMIT = size_t{1} << 24;

}  // namespace

struct strip_node {
  enum kind_t : uint8_t { CELL, CONSTANT, OP, LOOKUP } kind;
  uint32_t op = 0;        // instruction code of OP
  uint32_t constant = 0;  // bits of CONSTANT
  int args[3] = {-1, -1, -1};
  std::vector<uint32_t> at;  // per element: the cell (CELL) or lookup record (LOOKUP)
  // A CELL whose elements are consecutive cells: read in place from the
  // first, `at` dropped. One that every element reads alike (a scalar in a
  // subscripted equation): `first` copied across the strip.
  bool consecutive = false;
  bool uniform = false;
  uint32_t first = 0;
};

struct strip_block {
  std::vector<strip_node> nodes;  // in the order the stack code computes them
  int root = -1;
  std::vector<uint32_t> targets;  // per element
  std::vector<int32_t> elements;  // per element: the offset TARGET saw
  bool consecutive_targets = false;   // targets[k] == targets[0] + k
  mutable std::vector<float> values;  // a strip of every node, made once; CONSTANT strips filled then
  mutable std::vector<const float*> inputs;  // per node: where this strip's values are read
};

void strip_block_deleter::operator()(strip_block* b) const { delete b; }

namespace {

int arity(uint32_t op) {
  switch (op) {
#define STRIP_ARITH_ARITY(name, sym) case OP_##name:
    FAST_ARITH(STRIP_ARITH_ARITY)
#undef STRIP_ARITH_ARITY
#define STRIP_BINARY_ARITY(name, expr) case OP_##name:
    FAST_BINARY(STRIP_BINARY_ARITY)
#undef STRIP_BINARY_ARITY
    return 2;
#define STRIP_UNARY_ARITY(name, expr) case OP_##name:
    FAST_UNARY(STRIP_UNARY_ARITY)
#undef STRIP_UNARY_ARITY
    return 1;
    case OP_RAMP:
      return 3;
    default:
      return 0;
  }
}

// Walks the block's words for one element. The first walk builds the nodes
// (`build`); every walk appends the element's addresses. False when a word
// is not element-wise; *excluded when a mask leaves the element out.
bool walk_element(const run_arena& ar, const uint32_t* first, const int32_t* counters, uint32_t loops, bool build,
                  strip_block& b, std::vector<int>& stack, bool* excluded) {
  const uint32_t* A = ar.words;
  int32_t off = 0;
  int next = 0;  // the node this element's walk has reached
  bool targeted = false;
  uint32_t target = 0;
  int32_t element = 0;
  stack.clear();
  *excluded = false;
  // Open IF THEN ELSE words: both parts are walked and a choice node picks
  // per element; the parts hold only loads, constants and pure operations,
  // so computing the part not taken changes nothing the block stores.
  struct choice {
    int condition;
    size_t depth;                   // the stack's size inside either part
    const uint32_t* else_at;        // where the else-part starts
    const uint32_t* end_at;         // where it ends; null before the jump
    int then_value;
  };
  constexpr int MAX_CHOICES = 16;
  choice open[MAX_CHOICES];
  int opened = 0;
  // The node the walk has reached: made on the first walk, the same one
  // again on every later walk (straight-line code); null should they differ.
  auto node = [&](strip_node::kind_t kind, uint32_t op, uint32_t constant) -> strip_node* {
    if (build)
      b.nodes.push_back(strip_node{kind, op, constant, {-1, -1, -1}, {}});
    else if (next >= int(b.nodes.size()) || b.nodes[size_t(next)].kind != kind || b.nodes[size_t(next)].op != op)
      return nullptr;
    stack.push_back(next);
    return &b.nodes[size_t(next++)];
  };
  for (const uint32_t* pc = first;;) {
    while (opened > 0 && open[opened - 1].end_at == pc) {
      const choice& c = open[--opened];
      if (stack.size() != c.depth + 1) return false;
      int else_value = stack.back();
      stack.pop_back();
      strip_node* made = node(strip_node::OP, OP_IF, 0);
      if (!made) return false;
      made->args[0] = c.condition;
      made->args[1] = c.then_value;
      made->args[2] = else_value;
    }
    // A then-part must end in the jump over its else-part.
    if (opened > 0 && !open[opened - 1].end_at && pc >= open[opened - 1].else_at) return false;
    uint32_t op = *pc;
    switch (op) {
      case OP_END:
        if (!targeted || opened > 0 || stack.size() != 1) return false;
        if (build) b.root = stack.back();
        b.targets.push_back(target);
        b.elements.push_back(element);
        return true;
      case OP_INDEX:
        if (pc[1] >= loops) return false;
        off += int32_t(A[pc[2] + uint32_t(counters[pc[1]])]) * int32_t(pc[3]);
        pc += 4;
        continue;
      case OP_ADD_OFFSET:
        off += int32_t(pc[1]);
        pc += 2;
        continue;
      case OP_EXCEPT:
        if (targeted) return false;
        if (reinterpret_cast<const uint8_t*>(A)[size_t(pc[1]) * 4 + size_t(off)]) {
          *excluded = true;
          return true;
        }
        pc += 2;
        continue;
      case OP_TARGET:
        if (targeted) return false;
        targeted = true;
        target = pc[1] + uint32_t(off);
        element = off;
        off = 0;
        pc += 2;
        continue;
      default:
        break;
    }
    if (!targeted) return false;
    if (op == OP_IF) {
      const int32_t skip = int32_t(pc[1]);
      if (stack.empty() || opened == MAX_CHOICES || skip < 2) return false;
      choice& c = open[opened++];
      c.condition = stack.back();
      stack.pop_back();
      c.depth = stack.size();
      c.else_at = pc + 2 + skip;
      c.end_at = nullptr;
      c.then_value = -1;
      pc += 2;
    } else if (op == OP_JUMP) {
      if (opened == 0) return false;
      choice& c = open[opened - 1];
      const int32_t skip = int32_t(pc[1]);
      if (c.end_at || pc + 2 != c.else_at || skip < 1 || stack.size() != c.depth + 1) return false;
      c.then_value = stack.back();
      stack.pop_back();
      c.end_at = pc + 2 + skip;
      pc += 2;
    } else if (op == OP_LOAD) {
      strip_node* n = node(strip_node::CELL, 0, 0);
      if (!n) return false;
      n->at.push_back(pc[1] + uint32_t(off));
      off = 0;
      pc += 2;
    } else if (op == OP_CONST) {
      if (!node(strip_node::CONSTANT, 0, pc[1])) return false;
      pc += 2;
    } else if (op == OP_LOOKUP) {
      // A lookup keeps its search position: it is left to the elements
      // whose part takes it.
      if (stack.empty() || opened > 0) return false;
      int arg = stack.back();
      stack.pop_back();
      strip_node* n = node(strip_node::LOOKUP, 0, 0);
      if (!n) return false;
      n->args[0] = arg;
      n->at.push_back(ar.lookup_records + (pc[1] + uint32_t(off)) * LOOKUP_RECORD_WORDS);
      off = 0;
      pc += 2;
    } else if (int count = arity(op)) {
      if (int(stack.size()) < count) return false;
      int args[3] = {-1, -1, -1};
      for (int i = count - 1; i >= 0; --i) {
        args[i] = stack.back();
        stack.pop_back();
      }
      strip_node* made = node(strip_node::OP, op, 0);
      if (!made) return false;
      std::copy(args, args + 3, made->args);
      pc += 1;
    } else {
      return false;
    }
  }
}

// Cells one after another, element by element: the common layout of a
// subscripted variable's own elements.
bool consecutive(const std::vector<uint32_t>& at) {
  for (size_t k = 1; k < at.size(); ++k)
    if (at[k] != at[0] + k) return false;
  return true;
}

bool uniform(const std::vector<uint32_t>& at) {
  return std::all_of(at.begin(), at.end(), [&](uint32_t cell) { return cell == at[0]; });
}

}  // namespace

strip_block_ptr prepare_strip_block(const run_arena& ar, uint32_t block) {
  const uint32_t* A = ar.words;
  const uint32_t loops = A[block];
  if (loops == 0 || loops > CODE_MAX_LOOPS) return nullptr;
  int32_t limits[CODE_MAX_LOOPS];
  int32_t counters[CODE_MAX_LOOPS] = {};
  size_t elements = 1;
  for (uint32_t i = 0; i < loops; ++i) {
    limits[i] = int32_t(A[block + 1 + i]);
    elements *= size_t(std::max(limits[i], 1));
  }
  if (elements < 2) return nullptr;
  const uint32_t* first = A + block + 1 + loops;
  strip_block_ptr b(new strip_block);
  std::vector<int> stack;
  bool built = false;
  for (;;) {
    bool excluded = false;
    if (!walk_element(ar, first, counters, loops, !built, *b, stack, &excluded)) return nullptr;
    if (!excluded) {
      built = true;
      if (b->targets.size() * (b->nodes.size() + 1) > STRIP_ADDRESS_LIMIT) return nullptr;
    }
    // The block interpreter's odometer: the last loop runs fastest.
    int i = int(loops) - 1;
    for (; i >= 0; --i) {
      if (++counters[i] < limits[i]) break;
      counters[i] = 0;
    }
    if (i < 0) break;
  }
  if (b->targets.empty()) return nullptr;
  b->values.assign(b->nodes.size() * STRIP, 0.0f);
  b->inputs.assign(b->nodes.size(), nullptr);
  for (size_t i = 0; i < b->nodes.size(); ++i) {
    strip_node& n = b->nodes[i];
    if (n.kind == strip_node::CONSTANT)
      std::fill_n(b->values.begin() + ptrdiff_t(i * STRIP), STRIP, __builtin_bit_cast(float, n.constant));
    if (n.kind == strip_node::CELL && (consecutive(n.at) || uniform(n.at))) {
      n.consecutive = consecutive(n.at);
      n.uniform = !n.consecutive;
      n.first = n.at.front();
      n.at.clear();
      n.at.shrink_to_fit();
    }
  }
  b->consecutive_targets = consecutive(b->targets);
  // A load of a cell the block writes would see a new value early.
  auto [low, high] = std::minmax_element(b->targets.begin(), b->targets.end());
  for (const strip_node& n : b->nodes)
    if (n.kind == strip_node::CELL)
      for (uint32_t cell : n.at)
        if (cell >= *low && cell <= *high) return nullptr;
  return b;
}

void run_strip_block(const strip_block& b) {
  const run_arena& ar = interp_arena;
  uint32_t* const A = ar.words;
  float* const F = ar.cells();
  const size_t count = b.targets.size();
  float* const values = b.values.data();
  const float** const inputs = b.inputs.data();
  for (size_t start = 0; start < count; start += STRIP) {
    const uint32_t n = uint32_t(std::min<size_t>(STRIP, count - start));
    for (size_t i = 0; i < b.nodes.size(); ++i) {
      const strip_node& node = b.nodes[i];
      float* __restrict out = values + i * STRIP;
      // Operands are earlier nodes: their inputs for this strip are set.
      const float* x = node.args[0] >= 0 ? inputs[node.args[0]] : nullptr;
      const float* y = node.args[1] >= 0 ? inputs[node.args[1]] : nullptr;
      inputs[i] = out;
      switch (node.kind) {
        case strip_node::CELL: {
          if (node.consecutive) {
            // The block writes none of the cells it reads, so they can be
            // read where they are.
            inputs[i] = F + node.first + start;
            break;
          }
          if (node.uniform) {
            std::fill_n(out, n, F[node.first]);
            break;
          }
          const uint32_t* at = node.at.data() + start;
          for (uint32_t k = 0; k < n; ++k) out[k] = F[at[k]];
          break;
        }
        case strip_node::CONSTANT:
          break;
        case strip_node::LOOKUP: {
          const uint32_t* at = node.at.data() + start;
          for (uint32_t k = 0; k < n; ++k)
            out[k] = float(lookup_interpolate(reinterpret_cast<lookup_record*>(A + at[k]), x[k]));
          break;
        }
        case strip_node::OP:
          switch (node.op) {
// Four elements an instruction: each lane is the same single operation as
// the scalar loop, so the values are equal bit for bit.
#define STRIP_ARITH(name, sym)                                \
  case OP_##name: {                                           \
    uint32_t k = 0;                                           \
    for (; k + 4 <= n; k += 4) {                              \
      float_lanes a, c;                                       \
      std::memcpy(&a, x + k, sizeof a);                       \
      std::memcpy(&c, y + k, sizeof c);                       \
      a = a sym c;                                            \
      std::memcpy(out + k, &a, sizeof a);                     \
    }                                                         \
    for (; k < n; ++k) out[k] = x[k] sym y[k];                \
    break;                                                    \
  }
            FAST_ARITH(STRIP_ARITH)
#undef STRIP_ARITH
#define STRIP_BINARY(name, expr)       \
  case OP_##name:                      \
    for (uint32_t k = 0; k < n; ++k) { \
      float a = x[k], b = y[k];        \
      out[k] = (expr);                 \
    }                                  \
    break;
            FAST_BINARY(STRIP_BINARY)
#undef STRIP_BINARY
#define STRIP_UNARY(name, expr)        \
  case OP_##name:                      \
    for (uint32_t k = 0; k < n; ++k) { \
      float a = x[k];                  \
      out[k] = (expr);                 \
    }                                  \
    break;
            FAST_UNARY(STRIP_UNARY)
#undef STRIP_UNARY
            case OP_IF: {
              // The interpreter's test: the else-part when the condition is 0.
              const float* z = inputs[node.args[2]];
              for (uint32_t k = 0; k < n; ++k) out[k] = x[k] == 0 ? z[k] : y[k];
              break;
            }
            case OP_RAMP: {
              const float* z = inputs[node.args[2]];
              for (uint32_t k = 0; k < n; ++k) out[k] = float(ramp_value(x[k], y[k], z[k]));
              break;
            }
            default:
              break;
          }
          break;
      }
    }
    const float* result = inputs[b.root];
    // x - x is 0 exactly when x is finite (an infinity or NaN gives NaN).
    typedef int32_t mask_lanes __attribute__((vector_size(16)));
    mask_lanes all = {-1, -1, -1, -1};
    uint32_t k = 0;
    for (; k + 4 <= n; k += 4) {
      float_lanes a;
      std::memcpy(&a, result + k, sizeof a);
      all &= (a - a) == 0;
    }
    bool finite = (all[0] & all[1] & all[2] & all[3]) != 0;
    for (; k < n; ++k) finite &= bool(std::isfinite(result[k]));
    if (__builtin_expect(finite, 1) && b.consecutive_targets) {
      std::copy_n(result, n, F + b.targets[0] + start);
    } else {
      // Stored one by one: a non-finite value is reported where the block
      // interpreter reports it, before the elements after it are stored.
      const uint32_t* targets = b.targets.data() + start;
      for (uint32_t k = 0; k < n; ++k) {
        float v = result[k];
        F[targets[k]] = v;
        if (__builtin_expect(!std::isfinite(v), 0) && fault_trap_armed && interp_services.fpe_handler) {
          current_target = targets[k];
          current_element = b.elements[start + k];
          interp_services.fpe_handler();
        }
      }
    }
  }
  current_target = b.targets[count - 1];
  current_element = b.elements[count - 1];
}

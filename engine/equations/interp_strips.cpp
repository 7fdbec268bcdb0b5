// Element loops run a strip of elements at a time (interp_strips.h).
//
// Preparing a block walks its words once per element, with the loop
// counters the block interpreter would have, and records what each element
// reads and writes: the address of every load and lookup record, its target
// and its element offset; elements an exception mask leaves out are not
// recorded at all. Running it then evaluates the block's expression tree
// node by node over STRIP elements, in the order the stack code computes it.
#include "engine/equations/interp_strips.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/equations/interp_forms.h"
#include "engine/equations/interpreter.h"
#include "engine/foundation/cpu_features.h"

namespace {

constexpr uint32_t STRIP = 128;
// Step codes beside the instruction codes (which fit a byte).
constexpr uint32_t STEP_GATHER = 0x100;
constexpr uint32_t STEP_LOOKUP = 0x101;
// Recorded addresses at most (elements x per-element words): a block beyond
// it keeps the per-element path rather than hold that much.
constexpr size_t STRIP_ADDRESS_LIMIT = size_t{1} << 24;

// A list whose room is taken without clearing it: the strips' addresses are
// written into the room a column made for them, every entry before it is
// read (clearing them first cost as much as writing them).
template <typename T>
struct unset_allocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = unset_allocator<U>;
  };
  unset_allocator() = default;
  template <typename U>
  unset_allocator(const unset_allocator<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using cell_list = std::vector<uint32_t, unset_allocator<uint32_t>>;
using offset_list = std::vector<int32_t, unset_allocator<int32_t>>;

}  // namespace

struct strip_node {
  enum kind_t : uint8_t { CELL, CONSTANT, OP, LOOKUP } kind;
  uint32_t op = 0;        // instruction code of OP
  uint32_t constant = 0;  // bits of CONSTANT
  int args[3] = {-1, -1, -1};
  cell_list at;  // per element: the cell (CELL) or lookup record (LOOKUP)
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
  cell_list targets;     // per element
  offset_list elements;  // per element: the offset TARGET saw
  bool consecutive_targets = false;   // targets[k] == targets[0] + k
  // The nodes each strip computes, in order: an instruction code, or a
  // gather or lookup over recorded addresses; operands as node indices
  // (a missing one names node 0, never read).
  struct step {
    uint32_t code;
    int node;
    int args[3];
    // Set once the room is laid out: the node's own strip and where each
    // operand's strip is read from (its entry in `inputs`).
    float* out;
    const float* const* in[3];
  };
  std::vector<step> computed;
  // Consecutive CELL nodes: read in place, their strip moved on at every
  // strip (the cell of element 0 kept beside the node's index).
  struct mover {
    int node;
    uint32_t first;
  };
  std::vector<mover> moving;
  std::vector<int> uniforms;          // uniform CELL nodes: filled once a run
  mutable std::vector<float> values;  // a strip of every node, made once; CONSTANT strips filled then
  mutable std::vector<const float*> inputs;  // per node: where this strip's values are read
  // The expression ends in Flexitune's hold: an element whose target the
  // selection holds keeps the value its cell has, put back in `kept` (a
  // strip's room) before the strip is stored.
  bool hold = false;
  // The last node computed is the root and a lane-wise operation: its
  // values are tested for finiteness as they are computed.
  bool root_in_lanes = false;
  mutable std::vector<float> kept;
};

void strip_block_deleter::operator()(strip_block* b) const { delete b; }

namespace {

constexpr int arity(uint32_t op) {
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
// A scalar block walked as one element of a group (`scalar`) takes no
// lookup: the elements of a group would share its search place in another
// order than the blocks one after another.
bool walk_element(const run_arena& ar, const uint32_t* first, const int32_t* counters, uint32_t loops, bool build,
                  bool scalar, strip_block& b, std::vector<int>& stack, bool* excluded) {
  const uint32_t* A = ar.words;
  int32_t off = 0;
  int next = 0;  // the node this element's walk has reached
  bool targeted = false;
  bool held = false;
  uint32_t target = 0;
  int32_t element = 0;
  stack.clear();
  *excluded = false;
  // Open choices: IF THEN ELSE, AND, OR and the guarded quotients. Both
  // parts are walked and a choice node picks per element; the parts hold
  // only loads, constants and pure operations, so computing the part not
  // taken changes nothing the block stores. A choice without an else-part
  // (AND, OR, DIV_OR_ZERO) knows its end at once; the others learn it at the
  // jump over their else-part.
  struct choice {
    uint32_t op;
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
  // again on every later walk (the same constant, its operands the same
  // nodes); null should they differ. The elements of a loop walk the same
  // words; those of a group walk blocks of one shape, which must agree.
  auto node = [&](strip_node::kind_t kind, uint32_t op, uint32_t constant) -> strip_node* {
    if (build)
      b.nodes.push_back(strip_node{kind, op, constant, {-1, -1, -1}, {}});
    else if (next >= int(b.nodes.size()) || b.nodes[size_t(next)].kind != kind || b.nodes[size_t(next)].op != op ||
             b.nodes[size_t(next)].constant != constant)
      return nullptr;
    stack.push_back(next);
    return &b.nodes[size_t(next++)];
  };
  auto wire = [&](strip_node* n, int a0, int a1, int a2) {
    if (build) {
      n->args[0] = a0;
      n->args[1] = a1;
      n->args[2] = a2;
      return true;
    }
    return n->args[0] == a0 && n->args[1] == a1 && n->args[2] == a2;
  };
  for (const uint32_t* pc = first;;) {
    while (opened > 0 && open[opened - 1].end_at == pc) {
      const choice& c = open[--opened];
      if (stack.size() != c.depth + 1) return false;
      int last_value = stack.back();
      stack.pop_back();
      strip_node* made = node(strip_node::OP, c.op, 0);
      if (!made) return false;
      const bool wired = c.then_value >= 0 ? wire(made, c.condition, c.then_value, last_value)
                                           : wire(made, c.condition, last_value, -1);
      if (!wired) return false;
    }
    // A then-part must end in the jump over its else-part.
    if (opened > 0 && !open[opened - 1].end_at && pc >= open[opened - 1].else_at) return false;
    uint32_t op = *pc;
    switch (op) {
      case OP_END:
        if (!targeted || opened > 0 || stack.size() != 1) return false;
        if (build) {
          b.root = stack.back();
          b.hold = held;
        } else if (b.hold != held) {
          return false;
        }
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
          return !scalar;
        }
        pc += 2;
        continue;
      case OP_FLEX_HOLD:
        // Flexitune's hold, on the value the expression ends with.
        if (!targeted || opened > 0 || stack.size() != 1 || pc[1] != OP_END) return false;
        held = true;
        pc += 1;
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
    if (op == OP_IF || op == OP_AND || op == OP_OR || op == OP_DIV_GUARD || op == OP_DIV_OR_ZERO) {
      const int32_t skip = int32_t(pc[1]);
      const bool two_parts = op == OP_IF || op == OP_DIV_GUARD;
      if (stack.empty() || opened == MAX_CHOICES || skip < (two_parts ? 2 : 1)) return false;
      choice& c = open[opened++];
      c.op = op;
      c.condition = stack.back();
      // IF and AND and OR take the tested value off the stack on the way
      // through; a guarded quotient's then-part divides by it, so it stays
      // for that part to consume.
      stack.pop_back();
      c.depth = stack.size();
      if (op == OP_DIV_GUARD || op == OP_DIV_OR_ZERO) stack.push_back(c.condition);
      c.else_at = pc + 2 + skip;
      c.end_at = two_parts ? nullptr : c.else_at;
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
      if (stack.empty() || opened > 0 || scalar) return false;
      int arg = stack.back();
      stack.pop_back();
      strip_node* n = node(strip_node::LOOKUP, 0, 0);
      if (!n || !wire(n, arg, -1, -1)) return false;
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
      if (!made || !wire(made, args[0], args[1], args[2])) return false;
      pc += 1;
    } else {
      return false;
    }
  }
}

// Cells one after another, element by element: the common layout of a
// subscripted variable's own elements.
// (Both look at every address without stopping early, so that the usual
// case, where they hold, goes several addresses an instruction.)
bool consecutive(const cell_list& at) {
  if (at.empty()) return true;
  const uint32_t first = at[0];
  if (uint64_t{first} + at.size() - 1 > UINT32_MAX) return false;  // (never cells of an arena)
  uint32_t differ = 0;
  for (size_t k = 1; k < at.size(); ++k) differ |= at[k] ^ (first + uint32_t(k));
  return differ == 0;
}

bool uniform(const cell_list& at) {
  if (at.empty()) return true;
  const uint32_t first = at[0];
  uint32_t differ = 0;
  for (uint32_t cell : at) differ |= cell ^ first;
  return differ == 0;
}

// The room and lists of a block whose nodes are known: constants filled,
// cells read in place or copied across, the nodes each strip computes.
bool lane_form(uint32_t code);

void lay_out_strip(strip_block& b) {
  b.values.assign(b.nodes.size() * STRIP, 0.0f);
  b.kept.assign(b.hold ? STRIP : 0, 0.0f);
  // Each node's strip is read from its own room but where a mover moves it.
  b.inputs.assign(b.nodes.size(), nullptr);
  for (size_t i = 0; i < b.nodes.size(); ++i) b.inputs[i] = b.values.data() + i * STRIP;
  b.moving.clear();
  b.uniforms.clear();
  b.computed.clear();
  for (size_t i = 0; i < b.nodes.size(); ++i) {
    const strip_node& n = b.nodes[i];
    if (n.kind == strip_node::CONSTANT)
      std::fill_n(b.values.begin() + ptrdiff_t(i * STRIP), STRIP, __builtin_bit_cast(float, n.constant));
  }
  b.consecutive_targets = consecutive(b.targets);
  for (size_t i = 0; i < b.nodes.size(); ++i) {
    const strip_node& n = b.nodes[i];
    if (n.kind == strip_node::CELL && n.consecutive)
      b.moving.push_back({int(i), n.first});
    else if (n.kind == strip_node::CELL && n.uniform)
      b.uniforms.push_back(int(i));
    else if (n.kind != strip_node::CONSTANT)
      b.computed.push_back({n.kind == strip_node::CELL     ? STEP_GATHER
                            : n.kind == strip_node::LOOKUP ? STEP_LOOKUP
                                                           : n.op,
                            int(i),
                            {std::max(n.args[0], 0), std::max(n.args[1], 0), std::max(n.args[2], 0)},
                            nullptr,
                            {}});
  }
  for (strip_block::step& st : b.computed) {
    st.out = b.values.data() + size_t(st.node) * STRIP;
    for (int k = 0; k < 3; ++k) st.in[k] = b.inputs.data() + st.args[k];
  }
  b.root_in_lanes = !b.computed.empty() && b.computed.back().node == b.root && lane_form(b.computed.back().code);
}

// The strips of a walked block: cells read in place or copied across
// found, then laid out.
void finish_strip(strip_block& b) {
  for (strip_node& n : b.nodes) {
    if (n.kind != strip_node::CELL) continue;
    const bool in_turn = consecutive(n.at);
    if (in_turn || uniform(n.at)) {
      n.consecutive = in_turn;
      n.uniform = !in_turn;
      n.first = n.at.front();
      n.at.clear();
      n.at.shrink_to_fit();
    }
  }
  lay_out_strip(b);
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
    if (!walk_element(ar, first, counters, loops, !built, false, *b, stack, &excluded)) return nullptr;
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
  // A load of a cell the block writes would see a new value early; checked
  // before the cells read in place or copied across drop their addresses.
  auto [low, high] = std::minmax_element(b->targets.begin(), b->targets.end());
  for (const strip_node& n : b->nodes)
    if (n.kind == strip_node::CELL)
      for (uint32_t cell : n.at)
        if (cell >= *low && cell <= *high) return nullptr;
  finish_strip(*b);
  return b;
}

namespace {

// Lanes of four (SSE) or, where the processor has AVX2, eight elements.
// Each lane is the one IEEE operation the scalar expression does, so either
// width gives the same values bit for bit (no fused multiply-add is
// enabled, so none is formed).
// The eight-lane forms are always inlined into the functions compiled for
// AVX2 (below), so no eight-lane vector is passed in a call: the note GCC
// gives on their calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
template <int W>
struct lanes_of;
template <>
struct lanes_of<4> {
  typedef float values __attribute__((vector_size(16)));
  typedef int32_t mask __attribute__((vector_size(16)));
};
template <>
struct lanes_of<8> {
  typedef float values __attribute__((vector_size(32)));
  typedef int32_t mask __attribute__((vector_size(32)));
};

template <typename V>
[[gnu::always_inline]] inline V lanes_at(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
[[gnu::always_inline]] inline void put_lanes(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Each lane takes `yes` where its mask is set, `no` elsewhere: bits moved,
// never computed, as the scalar choice moves them.
template <typename M, typename V>
[[gnu::always_inline]] inline V choose(const M& m, const V& yes, const V& no) {
  return __builtin_bit_cast(V, (m & __builtin_bit_cast(M, yes)) | (~m & __builtin_bit_cast(M, no)));
}

// 1 where the mask is set, 0 elsewhere, as the comparisons give them.
template <typename M>
[[gnu::always_inline]] inline auto ones_where(const M& m) {
  using V = typename lanes_of<int(sizeof(M) / sizeof(float))>::values;
  V one;
  for (size_t k = 0; k < sizeof(M) / sizeof(float); ++k) one[k] = 1.0f;
  return __builtin_bit_cast(V, m & __builtin_bit_cast(M, one));
}

// The operations that go four elements an instruction, each lane the one
// IEEE operation or choice of the scalar expression (interp_forms.h): x is
// the lower stack cell, y the top, z an IF's else-part.
#define STRIP_LANE_FORMS(X)               \
  X(ADD, 2, x + y)                        \
  X(SUB, 2, x - y)                        \
  X(MUL, 2, x * y)                        \
  X(DIV, 2, x / y)                        \
  X(RDIV, 2, y / x)                       \
  X(MAX, 2, choose(y > x, y, x))          \
  X(MIN, 2, choose(y < x, y, x))          \
  X(EQ, 2, ones_where(x == y))            \
  X(NE, 2, ones_where(~(x == y)))         \
  X(LT, 2, ones_where(x < y))             \
  X(LE, 2, ones_where(x <= y))            \
  X(GT, 2, ones_where(x > y))             \
  X(GE, 2, ones_where(x >= y))            \
  X(NEG, 1, -x)                           \
  X(NOT, 1, ones_where(x == 0.0f))           \
  X(IF, 3, choose(x == 0.0f, z, y))          \
  X(AND, 2, choose(x == 0.0f, x, y))         \
  X(OR, 2, choose(x == 0.0f, y, x))

// `some(k)` for the lanes from k on, over a short strip of `count`
// elements (at least W): its whole lanes in runs of 2^b unrolled, one run
// for each bit b of their number, then the last W elements again where the
// count is not a multiple of W. No loop counts a short strip's lanes one by
// one.
template <int W, uint32_t RUN, typename Some>
[[gnu::always_inline]] inline void lanes_in_runs(uint32_t lanes, uint32_t& k, Some& some) {
  if (lanes & RUN) {
#pragma GCC unroll 32
    for (uint32_t j = 0; j < RUN; ++j) some(k + j * W);
    k += RUN * W;
  }
  if constexpr (RUN > 1) lanes_in_runs<W, RUN / 2>(lanes, k, some);
}

template <int W, typename Some>
[[gnu::always_inline]] inline void short_lanes(uint32_t count, Some& some) {
  uint32_t k = 0;
  lanes_in_runs<W, STRIP / W / 2>(count / W, k, some);
  if (k < count) some(count - W);
}

// One lane-wise operation over n elements, W at a time. Full strips (n a
// constant) unroll whole. A short strip whose count is not a multiple of W
// computes its last W elements once more, from the same operands (the
// output is never an operand), so they take the same values; one shorter
// than W goes four at a time, and one of fewer than four an element at a
// time, the element copied across the lanes so that no lane computes
// anything the element does not.
template <int W, int ARITY, typename Count, typename Op, typename Sum = int>
[[gnu::always_inline]] inline void lanes_loop(float* __restrict out, const float* xs, const float* ys,
                                              const float* zs, Count n, Op op, Sum* sum = nullptr) {
  using V = typename lanes_of<W>::values;
  constexpr bool TEST = std::is_same_v<Sum, V>;
  auto some = [&](uint32_t k) [[gnu::always_inline]] {
    const V x = lanes_at<V>(xs + k);
    const V r = op(x, ARITY >= 2 ? lanes_at<V>(ys + k) : x, ARITY >= 3 ? lanes_at<V>(zs + k) : x);
    put_lanes(out + k, r);
    if constexpr (TEST) *sum += r - r;
  };
  const uint32_t count = n;
  if constexpr (!std::is_same_v<Count, uint32_t>) {
#pragma GCC unroll 16
    for (uint32_t k = 0; k < count; k += W) some(k);
  } else if (count >= W) {
    short_lanes<W>(count, some);
  } else if constexpr (W > 4) {
    lanes_loop<4, ARITY>(out, xs, ys, zs, count, op);
    if constexpr (TEST)
      for (uint32_t k = 0; k < count; ++k) (*sum)[0] += out[k] - out[k];
  } else {
    for (uint32_t k = 0; k < count; ++k) {
      const float xk = xs[k];
      const float yk = ARITY >= 2 ? ys[k] : xk;
      const float zk = ARITY >= 3 ? zs[k] : xk;
      out[k] = op(V{xk, xk, xk, xk}, V{yk, yk, yk, yk}, V{zk, zk, zk, zk})[0];
      if constexpr (TEST) (*sum)[0] += out[k] - out[k];
    }
  }
}

// n values copied, W at a time as lanes_loop goes.
template <int W, typename Count>
[[gnu::always_inline]] inline void copy_strip(float* to, const float* from, Count n) {
  using V = typename lanes_of<W>::values;
  const uint32_t count = n;
  if constexpr (!std::is_same_v<Count, uint32_t>) {
#pragma GCC unroll 16
    for (uint32_t k = 0; k < count; k += W) put_lanes(to + k, lanes_at<V>(from + k));
  } else if (count >= W) {
    auto some = [&](uint32_t k) [[gnu::always_inline]] { put_lanes(to + k, lanes_at<V>(from + k)); };
    short_lanes<W>(count, some);
  } else if constexpr (W > 4) {
    copy_strip<4>(to, from, count);
  } else {
    for (uint32_t k = 0; k < count; ++k) to[k] = from[k];
  }
}

// One computed node over the strip of n elements from `start`. Full strips
// pass n as a constant, so their loops unroll.
template <int W, typename Count>
[[gnu::always_inline]] inline void compute_node(const strip_block::step& st, const strip_block& blk,
                                                float* __restrict out, const float* const* inputs, size_t start,
                                                Count n, uint32_t* A) {
  (void)inputs;
  const float* xs = *st.in[0];
  const float* ys = *st.in[1];
  const float* zs = *st.in[2];
  switch (st.code) {
    case STEP_GATHER: {
      const uint32_t* at = blk.nodes[size_t(st.node)].at.data() + start;
      const float* F = reinterpret_cast<const float*>(A);
      for (uint32_t k = 0; k < n; ++k) out[k] = F[at[k]];
      return;
    }
    case STEP_LOOKUP: {
      const uint32_t* at = blk.nodes[size_t(st.node)].at.data() + start;
      for (uint32_t k = 0; k < n; ++k)
        out[k] = float(lookup_interpolate(reinterpret_cast<lookup_record*>(A + at[k]), xs[k]));
      return;
    }
#define STRIP_LANES(name, arity, expr)                                                                    \
  case OP_##name:                                                                                         \
    lanes_loop<W, arity>(out, xs, ys, zs, n, [](const auto& x, const auto& y, const auto& z) [[gnu::always_inline]] {                \
      (void)y;                                                                                            \
      (void)z;                                                                                            \
      return (expr);                                                                                      \
    });                                                                                                   \
    return;
    STRIP_LANE_FORMS(STRIP_LANES)
#undef STRIP_LANES
#define STRIP_BINARY(name, expr)       \
  case OP_##name:                      \
    for (uint32_t k = 0; k < n; ++k) { \
      float a = xs[k], b = ys[k];      \
      out[k] = (expr);                 \
    }                                  \
    return;
    STRIP_BINARY(POW, float(power_value(a, b)))
    STRIP_BINARY(POWER, float(power_value(a, b)))
    STRIP_BINARY(LOG, float(std::log(double(a)) / std::log(double(b))))
    STRIP_BINARY(MODULO, float(modulo_value(a, b)))
    STRIP_BINARY(QUANTUM, float(quantum_value(a, b)))
    STRIP_BINARY(PULSE, float(pulse_value(a, b)))
    STRIP_BINARY(STEP, float(step_value(a, b)))
    STRIP_BINARY(TIME_BASE, float(time_base_value(a, b)))
#undef STRIP_BINARY
#define STRIP_UNARY(name, expr)        \
  case OP_##name:                      \
    for (uint32_t k = 0; k < n; ++k) { \
      float a = xs[k];                 \
      out[k] = (expr);                 \
    }                                  \
    return;
    STRIP_UNARY(ABS, std::fabs(a))
    STRIP_UNARY(INT, (a > 2e9f || a < -2e9f) ? na_value() : std::trunc(a))
    STRIP_UNARY(ATAN, float(std::atan(double(a))))
    STRIP_UNARY(COS, float(std::cos(double(a))))
    STRIP_UNARY(COSH, float(std::cosh(double(a))))
    STRIP_UNARY(EXP, float(std::exp(double(a))))
    STRIP_UNARY(LN, float(std::log(double(a))))
    STRIP_UNARY(SIN, float(std::sin(double(a))))
    STRIP_UNARY(SINH, float(std::sinh(double(a))))
    STRIP_UNARY(SQRT, float(std::sqrt(double(a))))
    STRIP_UNARY(TAN, float(std::tan(double(a))))
    STRIP_UNARY(TANH, float(std::tanh(double(a))))
    STRIP_UNARY(ACOS, float(std::acos(double(a))))
    STRIP_UNARY(ASIN, float(std::asin(double(a))))
    STRIP_UNARY(LOG_GAMMA, float(log_gamma(a)))
#undef STRIP_UNARY
    case OP_DIV_GUARD:
      for (uint32_t k = 0; k < n; ++k) out[k] = divisor_near_zero(xs[k]) ? zs[k] : ys[k];
      return;
    case OP_DIV_OR_ZERO:
      for (uint32_t k = 0; k < n; ++k) out[k] = divisor_near_zero(xs[k]) ? 0.0f : ys[k];
      return;
    case OP_RAMP:
      for (uint32_t k = 0; k < n; ++k) out[k] = float(ramp_value(xs[k], ys[k], zs[k]));
      return;
    default:
      return;
  }
}

// The root node of a block whose last computed node it is, a lane-wise
// operation, computed over the strip as compute_node does; true when all
// its values are finite, tested as they are computed (x - x summed, as
// strip_finite below tests them, without reading them again).
template <int W, typename Count>
[[gnu::always_inline]] inline bool root_in_lanes(const strip_block::step& st, float* __restrict out,
                                                 const float* const* inputs, Count n) {
  using V = typename lanes_of<W>::values;
  (void)inputs;
  const float* xs = *st.in[0];
  const float* ys = *st.in[1];
  const float* zs = *st.in[2];
  V sum = {};
  switch (st.code) {
#define STRIP_ROOT_LANES(name, arity, expr)                                                                \
  case OP_##name:                                                                                          \
    lanes_loop<W, arity>(                                                                                  \
        out, xs, ys, zs, n,                                                                                \
        [](const auto& x, const auto& y, const auto& z) [[gnu::always_inline]] {                                                \
          (void)y;                                                                                         \
          (void)z;                                                                                         \
          return (expr);                                                                                   \
        },                                                                                                 \
        &sum);                                                                                             \
    break;
    STRIP_LANE_FORMS(STRIP_ROOT_LANES)
#undef STRIP_ROOT_LANES
    default:
      break;
  }
  const auto zero = sum == 0.0f;
  int all = -1;
  for (int k = 0; k < W; ++k) all &= zero[k];
  return all != 0;
}

// Whether an instruction code is one of the lane-wise forms.
bool lane_form(uint32_t code) {
  switch (code) {
#define STRIP_LANE_CODE(name, arity, expr) case OP_##name:
    STRIP_LANE_FORMS(STRIP_LANE_CODE)
#undef STRIP_LANE_CODE
    return true;
    default:
      return false;
  }
}

// True when all n values are finite: x - x is +0 for a finite x and NaN
// for an infinity or NaN, and a NaN stays in the sum (W at a time as
// lanes_loop goes).
template <int W, typename Count>
[[gnu::always_inline]] inline bool strip_finite(const float* v, Count n) {
  using V = typename lanes_of<W>::values;
  V sum = {};
  const uint32_t count = n;
  auto some = [&](uint32_t k) [[gnu::always_inline]] {
    const V a = lanes_at<V>(v + k);
    sum += a - a;
  };
  if constexpr (!std::is_same_v<Count, uint32_t>) {
#pragma GCC unroll 16
    for (uint32_t k = 0; k < count; k += W) some(k);
  } else if (count >= W) {
    short_lanes<W>(count, some);
  } else if constexpr (W > 4) {
    return strip_finite<4>(v, count);
  } else {
    bool finite = true;
    for (uint32_t k = 0; k < count; ++k) finite &= bool(std::isfinite(v[k]));
    return finite;
  }
  const auto zero = sum == 0.0f;
  int all = -1;
  for (int k = 0; k < W; ++k) all &= zero[k];
  return all != 0;
}

// The strip's values to store: the computed ones, or, in a block ending in
// Flexitune's hold, those with each held target's own value put back.
template <typename Count>
inline const float* with_held_kept(const strip_block& b, const float* result, size_t start, Count n, const float* F) {
  if (!b.hold || !interp_services.flexitune_held) return result;
  float* kept = b.kept.data();
  const uint32_t count = n;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t target = b.targets[start + k];
    kept[k] = interp_services.flexitune_held(target) ? F[target] : result[k];
  }
  return kept;
}

// Cells read in place are read from the strip's first element on.
[[gnu::always_inline]] inline void move_inputs(const strip_block& b, const float* F, size_t start) {
  const float** const inputs = b.inputs.data();
  for (const strip_block::mover& m : b.moving) inputs[m.node] = F + m.first + start;
}

// One strip of a block: every computed node in order, its values tested,
// and stored when they are all finite and go to consecutive cells. What is
// left to the caller: values that go elsewhere (`stored` false, `finite`
// true) and those with a non-finite one (`finite` false, nothing stored).
struct column_outcome {
  const float* values;
  bool finite;
  bool stored;
};

template <int W, typename Count>
[[gnu::always_inline]] inline column_outcome column_strip(const strip_block& b, float* F, uint32_t* A, size_t start,
                                                         Count n) {
  move_inputs(b, F, start);
  float* const values = b.values.data();
  const float* const* inputs = b.inputs.data();
  const float* result;
  if (b.root_in_lanes && !b.hold) {
    const strip_block::step* last = &b.computed.back();
    for (const strip_block::step* st = b.computed.data(); st != last; ++st)
      compute_node<W>(*st, b, st->out, inputs, start, n, A);
    result = values + size_t(last->node) * STRIP;
    if (!root_in_lanes<W>(*last, last->out, inputs, n)) return {result, false, false};
  } else {
    for (const strip_block::step& st : b.computed)
      compute_node<W>(st, b, st.out, inputs, start, n, A);
    result = with_held_kept(b, inputs[b.root], start, n, F);
    if (!strip_finite<W>(result, n)) return {result, false, false};
  }
  if (!b.consecutive_targets) return {result, true, false};
  copy_strip<W>(F + b.targets[0] + start, result, n);
  return {result, true, true};
}

using full_strip = std::integral_constant<uint32_t, STRIP>;

// The strip runners of each width, one call a strip of a block; the wide
// ones are compiled for AVX2 and taken where the processor has it.
[[gnu::noinline]] column_outcome full_strip_4(const strip_block& b, float* F, uint32_t* A, size_t start) {
  return column_strip<4>(b, F, A, start, full_strip{});
}
[[gnu::noinline]] column_outcome short_strip_4(const strip_block& b, float* F, uint32_t* A, size_t start, uint32_t n) {
  return column_strip<4>(b, F, A, start, n);
}
[[gnu::noinline, gnu::target("avx2")]] column_outcome full_strip_8(const strip_block& b, float* F, uint32_t* A,
                                                                   size_t start) {
  return column_strip<8>(b, F, A, start, full_strip{});
}
[[gnu::noinline, gnu::target("avx2")]] column_outcome short_strip_8(const strip_block& b, float* F, uint32_t* A,
                                                                    size_t start, uint32_t n) {
  return column_strip<8>(b, F, A, start, n);
}

// One strip of n elements from `start`, at the width the processor allows.
inline column_outcome run_column_strip(const strip_block& b, float* F, uint32_t* A, size_t start, uint32_t n,
                                       bool wide) {
  if (n == STRIP) return wide ? full_strip_8(b, F, A, start) : full_strip_4(b, F, A, start);
  return wide ? short_strip_8(b, F, A, start, n) : short_strip_4(b, F, A, start, n);
}

bool wide_lanes() {
  static const bool avx2 = cpu_has_avx2();
  return avx2 && strip_wide_lanes;
}

}  // namespace

void run_strip_block(const strip_block& b) {
  const run_arena& ar = interp_arena;
  uint32_t* const A = ar.words;
  float* const F = ar.cells();
  const size_t count = b.targets.size();
  float* const values = b.values.data();
  // A scalar every element reads is copied across once a run: the block
  // writes none of the cells it reads.
  for (int i : b.uniforms) std::fill_n(values + size_t(i) * STRIP, STRIP, F[b.nodes[size_t(i)].first]);
  const bool wide = wide_lanes();
  for (size_t start = 0; start < count; start += STRIP) {
    const uint32_t n = count - start >= STRIP ? STRIP : uint32_t(count - start);
    const column_outcome done = run_column_strip(b, F, A, start, n, wide);
    const float* result = done.values;
    if (done.stored) continue;
    if (__builtin_expect(done.finite, 1)) {
      // A subrange or mapped range: scattered to its cells.
      const uint32_t* targets = b.targets.data() + start;
      for (uint32_t k = 0; k < n; ++k) F[targets[k]] = result[k];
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

struct strip_group {
  std::vector<strip_block> columns;  // one per block of the pattern
  std::vector<uint32_t> blocks;      // in the list's order: repetition after repetition
  uint32_t period = 0;
  size_t reps = 0;
};

void strip_group_deleter::operator()(strip_group* g) const { delete g; }

size_t strip_group_blocks(const strip_group& g) { return g.reps * g.period; }

namespace {

// How the shape key takes each instruction: its code and, for some, the
// operand that follows it (the same in every block of one shape); the cells
// and offsets that differ from block to block are stepped over.
enum shape_step : uint8_t { SHAPE_NONE, SHAPE_END, SHAPE_ONE, SHAPE_OWN_OPERAND, SHAPE_SHARED_OPERAND };
constexpr auto shape_steps = [] {
  std::array<uint8_t, 256> t{};
  for (uint32_t op = 0; op < t.size(); ++op)
    if (arity(op)) t[op] = SHAPE_ONE;
  t[OP_END] = SHAPE_END;
  t[OP_FLEX_HOLD] = SHAPE_ONE;
  for (uint32_t op : {OP_LOAD, OP_TARGET, OP_ADD_OFFSET}) t[op] = SHAPE_OWN_OPERAND;
  for (uint32_t op : {OP_CONST, OP_IF, OP_AND, OP_OR, OP_DIV_GUARD, OP_DIV_OR_ZERO, OP_JUMP})
    t[op] = SHAPE_SHARED_OPERAND;
  return t;
}();

// The shape key of a scalar block (scalar_block_shape), and the instruction
// before its end.
uint64_t shape_walk(const run_arena& ar, uint32_t block, uint32_t* last) {
  const uint32_t* A = ar.words;
  const uint32_t size = ar.size;
  if (block >= size || A[block] != 0) return 0;
  uint64_t key = 1469598103934665603ull;
  for (uint32_t at = block + 1; at < size;) {
    const uint32_t op = A[at];
    key = (key ^ op) * 1099511628211ull;
    switch (op < shape_steps.size() ? shape_steps[op] : uint8_t{SHAPE_NONE}) {
      case SHAPE_END:
        return key | 1;
      case SHAPE_ONE:
        at += 1;
        break;
      case SHAPE_OWN_OPERAND:
        at += 2;
        break;
      case SHAPE_SHARED_OPERAND:
        if (at + 1 >= size) return 0;
        key = (key ^ A[at + 1]) * 1099511628211ull;
        at += 2;
        break;
      default:
        return 0;
    }
    *last = op;
  }
  return 0;
}

}  // namespace

uint64_t scalar_block_shape(const run_arena& ar, uint32_t block) {
  uint32_t last = 0;
  return shape_walk(ar, block, &last);
}

void scalar_shape_words_of(const run_arena& ar, uint32_t block, scalar_shape_words& out) {
  // The steps of shape_walk, noting which words are the block's own.
  const uint32_t* A = ar.words;
  const uint32_t size = ar.size;
  out.length = 0;
  out.shared.clear();
  if (block >= size || A[block] != 0) return;
  out.first = A + block + 1;
  for (uint32_t at = block + 1; at < size;) {
    const uint32_t op = A[at];
    switch (op < shape_steps.size() ? shape_steps[op] : uint8_t{SHAPE_NONE}) {
      case SHAPE_END:
        out.shared.push_back(~uint32_t{0});
        out.length = uint32_t(out.shared.size());
        out.shared.resize((out.shared.size() + 3) & ~size_t{3}, 0);
        return;
      case SHAPE_ONE:
        out.shared.push_back(~uint32_t{0});
        at += 1;
        break;
      case SHAPE_OWN_OPERAND:
        if (at + 1 >= size) return out.shared.clear();
        out.shared.insert(out.shared.end(), {~uint32_t{0}, 0});
        at += 2;
        break;
      case SHAPE_SHARED_OPERAND:
        if (at + 1 >= size) return out.shared.clear();
        out.shared.insert(out.shared.end(), {~uint32_t{0}, ~uint32_t{0}});
        at += 2;
        break;
      default:
        return out.shared.clear();
    }
  }
  out.shared.clear();
}

size_t scalar_shapes_repeating(const run_arena& ar, const uint32_t* blocks, size_t count, uint32_t period,
                               scalar_shape_words* shapes) {
  if (period == 0 || period > STRIP_GROUP_MAX_PERIOD || count <= period) return 0;
  const uint32_t* A = ar.words;
  const uint32_t size = ar.size;
  struct place_shape {
    const uint32_t* first;
    const uint32_t* shared;
    uint32_t length;
    uint32_t padded;  // compared four words at a time up to here when both blocks have room
  };
  place_shape places[STRIP_GROUP_MAX_PERIOD];
  uint32_t found = 0;  // the places whose shape is known
  const size_t last = count - period;
  size_t k = 0;
  for (uint32_t place = 0; k < last; ++k) {
    if (!(found >> place & 1)) {
      scalar_shape_words& s = shapes[place];
      scalar_shape_words_of(ar, blocks[k], s);
      const uint32_t padded = uint32_t(s.shared.size());
      places[place] = {s.first, s.shared.data(), s.length, size_t(A + size - s.first) >= padded ? padded : 0};
      found |= 1u << place;
    }
    const place_shape& p = places[place];
    const uint32_t block = blocks[k + period];
    if (p.length == 0 || block >= size || A[block] != 0 || size - block - 1 < p.length) break;
    const uint32_t* w = A + block + 1;
    uint32_t differ = 0;
    if (p.padded && size - block - 1 >= p.padded) {
      // The words past the end are masked out.
      typedef uint32_t word_lanes __attribute__((vector_size(16)));
      word_lanes lanes = {0, 0, 0, 0};
      for (uint32_t at = 0; at < p.padded; at += 4) {
        word_lanes x, y, m;
        std::memcpy(&x, w + at, sizeof x);
        std::memcpy(&y, p.first + at, sizeof y);
        std::memcpy(&m, p.shared + at, sizeof m);
        lanes |= (x ^ y) & m;
      }
      // Any lane not zero (one test of the lanes' bytes, not four words
      // taken out).
      differ = _mm_movemask_epi8(_mm_cmpeq_epi32(__m128i(lanes), _mm_setzero_si128())) != 0xffff;
    } else {
      for (uint32_t at = 0; at < p.length; ++at) differ |= (w[at] ^ p.first[at]) & p.shared[at];
    }
    if (differ) break;
    if (++place == period) place = 0;
  }
  return k;
}

namespace {

// The marks of one preparation over the arena's writable cells: a block may
// read a cell of the group only once a block of an earlier column has
// written it, and may write a cell nobody read or wrote before. A cell's
// mark is one byte: the writing column plus one in its low bits (0 for
// none), MARK_READ once read.
constexpr uint8_t MARK_WRITER = 0x0F;
constexpr uint8_t MARK_READ = 0x10;
static_assert(STRIP_GROUP_MAX_PERIOD < MARK_WRITER);

struct group_marking {
  const run_arena& ar;
  uint8_t* marks;  // by cell from the arena's first writable one

  uint32_t begin = ar.cells_begin;
  uint32_t span = ar.cells_end > ar.cells_begin ? ar.cells_end - ar.cells_begin : 0;

  // A cell column `c` reads; false when it may not.
  bool read(uint32_t cell, uint32_t c) {
    const uint32_t at = cell - begin;  // (past the span when below it too)
    if (at >= span) return true;
    uint8_t& mark = marks[at];
    if ((mark & MARK_WRITER) > c) return false;
    mark |= MARK_READ;
    return true;
  }
  // The target of column `c`, after its reads.
  bool write(uint32_t cell, uint32_t c) {
    const uint32_t at = cell - begin;
    if (at >= span) return false;
    uint8_t& mark = marks[at];
    if (mark) return false;
    mark = uint8_t(c + 1);
    return true;
  }
  // Clears the marks of the cells in `cells` (any of them may be stale).
  void clear(const cell_list& cells, size_t count) {
    count = std::min(count, cells.size());
    for (size_t k = 0; k < count; ++k) {
      const uint32_t at = cells[k] - begin;
      if (at < span) marks[at] = 0;
    }
  }
};

// Checks the block a column walked for repetition `rep` against what the
// group's earlier blocks read and write, in the list's order, and marks it.
bool column_fits(group_marking& m, const strip_block& b, size_t rep, uint32_t c) {
  for (const strip_node& n : b.nodes)
    if (n.kind == strip_node::CELL && !m.read(n.at[rep], c)) return false;
  return m.write(b.targets[rep], c);
}

}  // namespace

namespace {

// What a column's later blocks must repeat of its first one, found from the
// first block's words once the walk built its nodes: every word the same but
// the cells loaded, the target and the element offsets, which say only where
// an element reads and writes. A later block that repeats them would walk to
// the same nodes, so its addresses are read straight from those words.
struct column_words {
  enum kind_t : uint8_t { OFFSET, LOAD, TARGET };
  struct own_word {
    uint32_t at;  // position after the block's loop count
    kind_t kind;
    uint32_t node;      // a LOAD's cell node
    uint32_t* cells;    // and its cells, by repetition
  };
  const uint32_t* first = nullptr;
  uint32_t length = 0;  // up to and including the end
  std::vector<uint32_t> shared;  // per word: all ones where it is the column's, 0 where the block's own
  std::vector<own_word> own;
  // The repetitions the column's cells, targets and element offsets may
  // take, set when its first block was walked, and those their lists hold
  // now: they grow as the repetitions come. Most groups tried stop after a
  // repetition or two (a chain of equations each using the one before is
  // tried at every one of its blocks), and lists made at once for every
  // block to the list's end made that quadratic.
  size_t room = 0;
  size_t held = 0;
  uint32_t* targets = nullptr;
  int32_t* elements = nullptr;
  // Without element offsets (the usual block) the target and each cell are
  // their words as they stand.
  bool plain = false;
  uint32_t target_at = 0;
  std::vector<own_word> loads;

  // Room for `room` repetitions in the column's lists, written by
  // repetition from then on (cut to the repetitions taken at the end).
  void make_room(strip_block& b, size_t repetitions) {
    room = repetitions;
    plain = true;
    loads.clear();
    for (const own_word& o : own) {
      if (o.kind == OFFSET) plain = false;
      if (o.kind == TARGET) target_at = o.at;
      if (o.kind == LOAD) loads.push_back(o);
    }
    hold(b, std::min(room, FIRST_HELD));
  }
  // Lists that hold `repetitions` (at most `room`).
  void hold(strip_block& b, size_t repetitions) {
    held = repetitions;
    for (own_word& o : own)
      if (o.kind == LOAD) {
        b.nodes[o.node].at.resize(held);
        o.cells = b.nodes[o.node].at.data();
      }
    for (own_word& o : loads) o.cells = b.nodes[o.node].at.data();
    b.targets.resize(held);
    b.elements.resize(held);
    targets = b.targets.data();
    elements = b.elements.data();
  }
  // Before repetition `rep` is written: twice the lists, when they are full
  // and there is room.
  void hold_for(strip_block& b, size_t rep) {
    if (rep >= held && rep < room) hold(b, std::min(room, std::max(rep + 1, 2 * held)));
  }
  static constexpr size_t FIRST_HELD = STRIP_GROUP_MIN_REPS;
};

// The words of the walked block at `first` (built into `b`); false for one
// whose words do not step as a scalar group's do (a mask's test depends on
// more than the words: such a block is walked at every repetition).
bool find_column_words(const uint32_t* first, const uint32_t* limit, const strip_block& b, column_words& out) {
  out.first = first;
  out.own.clear();
  size_t cell = 0;
  auto next_cell = [&](uint32_t* node) {
    while (cell < b.nodes.size() && b.nodes[cell].kind != strip_node::CELL) ++cell;
    if (cell == b.nodes.size()) return false;
    *node = uint32_t(cell++);
    return true;
  };
  for (const uint32_t* pc = first; pc < limit;) {
    const uint32_t at = uint32_t(pc - first);
    switch (*pc) {
      case OP_END:
        out.length = at + 1;
        out.shared.assign(out.length, ~uint32_t{0});
        for (const column_words::own_word& o : out.own) out.shared[o.at] = 0;
        return true;
      case OP_ADD_OFFSET:
        out.own.push_back({at + 1, column_words::OFFSET, 0, nullptr});
        break;
      case OP_TARGET:
        out.own.push_back({at + 1, column_words::TARGET, 0, nullptr});
        break;
      case OP_LOAD: {
        uint32_t node = 0;
        if (!next_cell(&node)) return false;
        out.own.push_back({at + 1, column_words::LOAD, node, nullptr});
        break;
      }
      case OP_CONST:
      case OP_IF:
      case OP_AND:
      case OP_OR:
      case OP_DIV_GUARD:
      case OP_DIV_OR_ZERO:
      case OP_JUMP:
        break;
      case OP_FLEX_HOLD:
        pc += 1;
        continue;
      default:
        if (!arity(*pc)) return false;
        pc += 1;
        continue;
    }
    pc += 2;
  }
  return false;
}

// The addresses of a later block of column `c` (its words after the loop
// count at `w`) for repetition `rep`, as the walk would give them, checked
// and marked as column_fits does; false when a word the column shares
// differs (compared unless the block was found alike before), the block
// does not fit or the column has no room for it.
[[gnu::always_inline]] inline bool repeat_column_words(const column_words& cw, const uint32_t* w, size_t rep,
                                                      group_marking& m, uint32_t c, bool compare) {
  if (rep >= cw.held) return false;
  if (compare) {
    const uint32_t* first = cw.first;
    const uint32_t* shared = cw.shared.data();
    uint32_t differ = 0;
    for (uint32_t k = 0; k < cw.length; ++k) differ |= (w[k] ^ first[k]) & shared[k];
    if (differ) return false;
  }
  if (cw.plain) {
    for (const column_words::own_word& o : cw.loads) {
      const uint32_t cell = w[o.at];
      o.cells[rep] = cell;
      if (!m.read(cell, c)) return false;
    }
    const uint32_t target = w[cw.target_at];
    cw.targets[rep] = target;
    cw.elements[rep] = 0;
    return m.write(target, c);
  }
  int32_t off = 0;
  uint32_t target = 0;
  int32_t element = 0;
  for (const column_words::own_word& o : cw.own) {
    const uint32_t word = w[o.at];
    switch (o.kind) {
      case column_words::OFFSET:
        off += int32_t(word);
        break;
      case column_words::LOAD: {
        const uint32_t cell = word + uint32_t(off);
        o.cells[rep] = cell;
        if (!m.read(cell, c)) return false;
        off = 0;
        break;
      }
      case column_words::TARGET:
        target = word + uint32_t(off);
        element = off;
        off = 0;
        break;
    }
  }
  cw.targets[rep] = target;
  cw.elements[rep] = element;
  return m.write(target, c);
}

}  // namespace

strip_group_ptr prepare_strip_group(const run_arena& ar, const uint32_t* blocks, size_t reps, uint32_t period,
                                    strip_group_marks& marks, size_t* taken, bool alike) {
  *taken = 0;
  if (period == 0 || period > STRIP_GROUP_MAX_PERIOD || reps < STRIP_GROUP_MIN_REPS) return nullptr;
  const uint32_t* A = ar.words;
  const size_t cells = ar.cells_end > ar.cells_begin ? ar.cells_end - ar.cells_begin : 0;
  if (marks.cells.size() < cells) marks.cells.assign(cells, 0);
  strip_group_ptr g(new strip_group);
  g->columns.resize(period);
  std::vector<int> stack;
  column_words words[STRIP_GROUP_MAX_PERIOD];
  bool repeated[STRIP_GROUP_MAX_PERIOD] = {};
  group_marking m{ar, marks.cells.data()};
  size_t rep = 0;
  for (; rep < reps; ++rep) {
    bool walked = true;
    for (uint32_t c = 0; c < period && walked; ++c) {
      const uint32_t block = blocks[rep * period + c];
      strip_block& b = g->columns[c];
      bool excluded = false;
      if (repeated[c]) words[c].hold_for(b, rep);
      if (repeated[c] && alike) {
        // A block found alike has the first block's words where the column
        // shares them (and so lies in the arena): its own words are read.
        walked = repeat_column_words(words[c], A + block + 1, rep, m, c, false);
      } else if (block >= ar.size || A[block] != 0) {
        walked = false;
      } else if (repeated[c]) {
        // The first block's words, compared, stand for its walk.
        walked = ar.size - block - 1 >= words[c].length &&
                 repeat_column_words(words[c], A + block + 1, rep, m, c, true);
      } else {
        walked = walk_element(ar, A + block + 1, nullptr, 0, rep == 0, true, b, stack, &excluded) &&
                 column_fits(m, b, rep, c) && (rep + 1) * (b.nodes.size() + 1) <= STRIP_ADDRESS_LIMIT;
        if (walked && rep == 0) {
          repeated[c] = find_column_words(A + block + 1, A + ar.size, b, words[c]);
          if (repeated[c]) words[c].make_room(b, std::min(reps, STRIP_ADDRESS_LIMIT / (b.nodes.size() + 1)));
        }
      }
      // (A column of repeated words has room only for the repetitions
      // within the address limit.)
    }
    if (!walked) break;
  }
  // Every mark made is of a cell in the columns' lists, up to the
  // repetition that stopped the walk (what they hold past the cells it
  // marked is cleared as well: no cell keeps a mark). Where the lists are
  // longer than the marks, all the marks are cleared at once.
  size_t listed = 0;
  for (const strip_block& b : g->columns) listed += b.nodes.size() + 1;
  if (listed * (rep + 1) > m.span) {
    std::fill_n(m.marks, m.span, uint8_t{0});
  } else {
    for (const strip_block& b : g->columns) {
      for (const strip_node& n : b.nodes)
        if (n.kind == strip_node::CELL) m.clear(n.at, rep + 1);
      m.clear(b.targets, rep + 1);
    }
  }
  if (rep < STRIP_GROUP_MIN_REPS) return nullptr;
  // A walk that stopped part way leaves addresses of the repetition it
  // refused behind.
  for (strip_block& b : g->columns) {
    for (strip_node& n : b.nodes)
      if (n.kind == strip_node::CELL || n.kind == strip_node::LOOKUP) n.at.resize(rep);
    b.targets.resize(rep);
    b.elements.resize(rep);
    finish_strip(b);
  }
  g->blocks.assign(blocks, blocks + rep * period);
  g->period = period;
  g->reps = rep;
  *taken = rep;
  return g;
}

void run_strip_group(const strip_group& g) {
  const run_arena& ar = interp_arena;
  uint32_t* const A = ar.words;
  float* const F = ar.cells();
  const bool wide = wide_lanes();
  for (size_t start = 0; start < g.reps; start += STRIP) {
    const uint32_t n = g.reps - start >= STRIP ? STRIP : uint32_t(g.reps - start);
    bool stored = true;
    for (const strip_block& b : g.columns) {
      float* const values = b.values.data();
      // Filled at every strip: an earlier column may have written the cell.
      for (int i : b.uniforms) std::fill_n(values + size_t(i) * STRIP, STRIP, F[b.nodes[size_t(i)].first]);
      const column_outcome done = run_column_strip(b, F, A, start, n, wide);
      if (__builtin_expect(!done.finite, 0)) {
        stored = false;
        break;
      }
      if (!done.stored) {
        const uint32_t* targets = b.targets.data() + start;
        for (uint32_t k = 0; k < n; ++k) F[targets[k]] = done.values[k];
      }
    }
    if (__builtin_expect(!stored, 0))
      for (size_t k = start; k < start + n; ++k)
        for (uint32_t c = 0; c < g.period; ++c) interpret_code_block(g.blocks[k * g.period + c]);
  }
  const strip_block& last = g.columns.back();
  current_target = last.targets.back();
  current_element = last.elements.back();
}

// A group as words: its period and repetitions, then each column's nodes
// (kind, instruction, constant, operands, how its cells are read, the first
// cell, the cells of each repetition) and its targets and element offsets.
bool strip_group_read_holds(const run_arena& ar, strip_group& g) {
  for (size_t c = 0; c < g.columns.size(); ++c) {
    uint32_t last = 0;
    if (c >= g.blocks.size() || !shape_walk(ar, g.blocks[c], &last)) return false;
    strip_block& b = g.columns[c];
    b.hold = last == OP_FLEX_HOLD;
    b.kept.assign(b.hold ? STRIP : 0, 0.0f);
  }
  return true;
}

void strip_group_words(const strip_group& g, std::vector<uint32_t>& out) {
  out.push_back(g.period);
  out.push_back(uint32_t(g.reps));
  for (const strip_block& b : g.columns) {
    out.push_back(uint32_t(b.nodes.size()));
    out.push_back(uint32_t(b.root));
    for (const strip_node& n : b.nodes) {
      out.insert(out.end(), {uint32_t(n.kind), n.op, n.constant, uint32_t(n.args[0]), uint32_t(n.args[1]),
                             uint32_t(n.args[2]), uint32_t(n.consecutive) | uint32_t(n.uniform) << 1, n.first,
                             uint32_t(n.at.size())});
      out.insert(out.end(), n.at.begin(), n.at.end());
    }
    out.insert(out.end(), b.targets.begin(), b.targets.end());
    // The offsets' bits as they are (a signed word read as unsigned).
    const auto* elements = reinterpret_cast<const uint32_t*>(b.elements.data());
    out.insert(out.end(), elements, elements + b.elements.size());
  }
}

size_t strip_group_word_count(const strip_group& g) {
  size_t count = 2;
  for (const strip_block& b : g.columns) {
    count += 2 + b.targets.size() + b.elements.size();
    for (const strip_node& n : b.nodes) count += 9 + n.at.size();
  }
  return count;
}

namespace {

bool choice_op(uint32_t op) {
  return op == OP_IF || op == OP_AND || op == OP_OR || op == OP_DIV_GUARD || op == OP_DIV_OR_ZERO;
}

}  // namespace

strip_group_ptr strip_group_from_words(const run_arena& ar, const uint32_t* blocks, size_t blocks_left,
                                       const uint32_t*& at, const uint32_t* end) {
  auto word = [&](uint32_t* w) {
    if (at == end) return false;
    *w = *at++;
    return true;
  };
  uint32_t period = 0, reps = 0;
  if (!word(&period) || !word(&reps) || period == 0 || period > STRIP_GROUP_MAX_PERIOD ||
      reps < STRIP_GROUP_MIN_REPS || uint64_t{reps} * period > blocks_left)
    return nullptr;
  // Every cell read lies in the arena, every target among the cells code
  // may write, every operand is a node made before.
  auto in_arena = [&](uint64_t cell) { return cell < ar.size; };
  strip_group_ptr g(new strip_group);
  g->columns.resize(period);
  for (strip_block& b : g->columns) {
    uint32_t nodes = 0, root = 0;
    if (!word(&nodes) || !word(&root) || nodes == 0 || root >= nodes ||
        uint64_t{reps} * (uint64_t{nodes} + 1) > STRIP_ADDRESS_LIMIT)
      return nullptr;
    b.root = int(root);
    b.nodes.resize(nodes);
    for (uint32_t i = 0; i < nodes; ++i) {
      strip_node& n = b.nodes[i];
      uint32_t w[9];
      for (uint32_t& v : w)
        if (!word(&v)) return nullptr;
      if (w[0] > strip_node::OP) return nullptr;
      n.kind = strip_node::kind_t(w[0]);
      n.op = w[1];
      n.constant = w[2];
      for (int k = 0; k < 3; ++k) {
        n.args[k] = int(w[3 + k]);
        if (n.args[k] < -1 || n.args[k] >= int(i)) return nullptr;
      }
      n.consecutive = w[6] & 1;
      n.uniform = (w[6] >> 1) & 1;
      n.first = w[7];
      const uint32_t cells = w[8];
      if (w[6] > 2 || (n.kind == strip_node::OP && arity(n.op) == 0 && !choice_op(n.op))) return nullptr;
      if (n.kind != strip_node::CELL && (w[6] || cells)) return nullptr;
      if (n.kind == strip_node::CELL) {
        if (w[6] ? cells != 0 || !in_arena(uint64_t{n.first} + (n.consecutive ? reps - 1 : 0)) : cells != reps)
          return nullptr;
        if (end - at < ptrdiff_t(cells)) return nullptr;
        n.at.assign(at, at + cells);
        at += cells;
        for (uint32_t cell : n.at)
          if (!in_arena(cell)) return nullptr;
      }
    }
    if (end - at < ptrdiff_t(2) * reps) return nullptr;
    b.targets.assign(at, at + reps);
    at += reps;
    for (uint32_t cell : b.targets)
      if (cell < ar.cells_begin || cell >= ar.cells_end || !in_arena(cell)) return nullptr;
    b.elements.resize(reps);
    for (int32_t& e : b.elements) e = int32_t(*at++);
    lay_out_strip(b);
  }
  g->blocks.assign(blocks, blocks + size_t{reps} * period);
  g->period = period;
  g->reps = reps;
  return g;
}

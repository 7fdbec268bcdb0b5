// The segment runner: a whole execution list in one dispatch loop.
//
// The instruction code in the arena stays what is generated, verified,
// dumped and compared. Before a list runs, its blocks are translated into a
// derived form that only this file reads: the list's scalar blocks laid out
// as one stream, operands folded into their instructions (LOAD LOAD op,
// LOAD op, CONST op), pending element offsets folded into the addresses,
// choices (IF THEN ELSE, AND, OR, guarded quotients) as jumps inside the
// stream, and the top of the stack kept in a register. Element-wise loops
// run a strip at a time (interp_strips.h). Blocks it does not cover (other
// loops, NA-aware loads, services) become
// one word that hands the block to interpret_code_block. Every float
// operation and its order stay those of the block interpreter, so the values
// are equal bit for bit.
//
// The derived form is rebuilt when the lists (segment_lists_generation), the
// arena or any verified code changed (verified_code_generation), so it never
// outlives the code it was derived from.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "engine/equations/code_verify.h"
#include "engine/equations/interp_forms.h"
#include "engine/equations/interp_strips.h"
#include "engine/equations/interpreter.h"

namespace {

// The derived instructions; operands follow as words. DONE ends the list,
// GENERIC b runs block b by the block interpreter; BLOCK t e opens a scalar
// block (t its target cell, e its element offset), NEXT t e stores the
// value of one and opens the next, STORE stores the last before a GENERIC
// or DONE. The jumping forms (IF_ZERO, JUMP, AND, OR and the guarded
// quotients) carry the distance from their own word to where they land.
enum fast_op : uint32_t {
  F_DONE,
  F_GENERIC,
  F_STRIP,
  F_GROUP,
  F_BLOCK,
  F_NEXT,
  F_STORE,
  F_PUSH_C,
  F_PUSH_K,
  F_RAMP,
  F_LOOKUP,
  F_HOLD,
  F_IF_ZERO,
  F_JUMP,
  F_AND,
  F_OR,
  F_GUARD,
  F_GUARD_ZERO,
#define FAST_ARITH_ENUM(name, sym) \
  F_##name##_S, F_##name##_C, F_##name##_K, F_##name##_RC, F_##name##_RK, F_##name##_CC, F_##name##_CK, F_##name##_KC,
  FAST_ARITH(FAST_ARITH_ENUM)
#undef FAST_ARITH_ENUM
#define FAST_OTHER_ENUM(name, expr) F_##name,
  FAST_BINARY(FAST_OTHER_ENUM) FAST_UNARY(FAST_OTHER_ENUM)
#undef FAST_OTHER_ENUM
};

// The forms of one arithmetic instruction, as offsets from its _S form.
enum arith_form_offset : uint32_t { AF_S, AF_C, AF_K, AF_RC, AF_RK, AF_CC, AF_CK, AF_KC };

uint32_t arith_form(uint32_t op) {
  switch (op) {
#define FAST_ARITH_CASE(name, sym) \
  case OP_##name:                  \
    return F_##name##_S;
    FAST_ARITH(FAST_ARITH_CASE)
#undef FAST_ARITH_CASE
    default:
      return F_DONE;
  }
}

uint32_t other_form(uint32_t op) {
  switch (op) {
#define FAST_OTHER_CASE(name, expr) \
  case OP_##name:                   \
    return F_##name;
    FAST_BINARY(FAST_OTHER_CASE) FAST_UNARY(FAST_OTHER_CASE)
#undef FAST_OTHER_CASE
    case OP_RAMP:
      return F_RAMP;
    case OP_LOOKUP:
      return F_LOOKUP;
    case OP_FLEX_HOLD:
      return F_HOLD;
    default:
      return F_DONE;
  }
}

int other_arity(uint32_t f) {
  switch (f) {
#define FAST_BINARY_ARITY(name, expr) \
  case F_##name:                      \
    return 2;
    FAST_BINARY(FAST_BINARY_ARITY)
#undef FAST_BINARY_ARITY
    case F_RAMP:
      return 3;
    default:
      return 1;
  }
}

// The expression of a scalar block as a tree, rebuilt from its stack code.
// A CHOICE computes only the part its condition takes, as the block
// interpreter does: IF (condition, then, else), AND and OR (first, second),
// GUARD (divisor, numerator, alternative), GUARD_ZERO (divisor, numerator).
struct fast_node {
  enum kind_t { CELL, CONSTANT, ARITH, OTHER, CHOICE } kind;
  uint32_t op;       // the derived instruction (an ARITH's _S form)
  uint32_t operand;  // cell address, constant bits, lookup record
  int args[3];       // node indices
};

struct scalar_block {
  std::vector<fast_node> nodes;
  int root = -1;
  uint32_t target = 0;
  int32_t element = 0;
  std::vector<int> stack;  // the walk's, kept from block to block
};

// The tree of a scalar block whose instructions all have a
// derived form, element offsets folded into addresses; false for any other
// block.
bool scalar_tree(const run_arena& ar, uint32_t block, scalar_block& out) {
  const uint32_t* A = ar.words;
  if (A[block] != 0) return false;
  out.nodes.clear();
  std::vector<int>& stack = out.stack;
  stack.clear();
  bool targeted = false;
  int32_t off = 0;
  auto push = [&](fast_node n) {
    out.nodes.push_back(n);
    stack.push_back(int(out.nodes.size()) - 1);
  };
  // Open choices. A guarded quotient's then-part divides by the tested
  // divisor, which stays on the stack for it; the others take the tested
  // value off on the way through.
  struct choice {
    uint32_t op;
    int condition;
    size_t depth;             // the stack's size inside either part
    const uint32_t* else_at;  // where the else-part starts
    const uint32_t* end_at;   // where the choice ends; null before the jump
    int then_value;
  };
  constexpr int MAX_CHOICES = 16;
  choice open[MAX_CHOICES];
  int opened = 0;
  // The numerator of a guarded quotient whose part is `divisor` RDIV
  // `numerator`, or -1.
  auto numerator = [&](int quotient, int divisor) {
    const fast_node& q = out.nodes[size_t(quotient)];
    return q.kind == fast_node::OTHER && q.op == F_RDIV && q.args[0] == divisor ? q.args[1] : -1;
  };
  for (const uint32_t* pc = A + block + 1;;) {
    while (opened > 0 && open[opened - 1].end_at == pc) {
      const choice& c = open[--opened];
      if (stack.size() != c.depth + 1) return false;
      int last = stack.back();
      stack.pop_back();
      fast_node n{fast_node::CHOICE, c.op, 0, {c.condition, -1, -1}};
      if (c.op == F_IF_ZERO) {
        n.args[1] = c.then_value;
        n.args[2] = last;
      } else if (c.op == F_GUARD) {
        n.args[1] = numerator(c.then_value, c.condition);
        n.args[2] = last;
        if (n.args[1] < 0) return false;
      } else if (c.op == F_GUARD_ZERO) {
        n.args[1] = numerator(last, c.condition);
        if (n.args[1] < 0) return false;
      } else {
        n.args[1] = last;
      }
      push(n);
    }
    // A then-part must end in the jump over its else-part.
    if (opened > 0 && !open[opened - 1].end_at && pc >= open[opened - 1].else_at) return false;
    uint32_t op = *pc;
    if (op == OP_END) {
      if (!targeted || opened > 0 || stack.size() != 1) return false;
      out.root = stack.back();
      return true;
    }
    if (targeted && (op == OP_IF || op == OP_AND || op == OP_OR || op == OP_DIV_GUARD || op == OP_DIV_OR_ZERO)) {
      const int32_t skip = int32_t(pc[1]);
      const bool two_parts = op == OP_IF || op == OP_DIV_GUARD;
      if (off != 0 || stack.empty() || opened == MAX_CHOICES || skip < (two_parts ? 2 : 1)) return false;
      choice& c = open[opened++];
      c.op = op == OP_IF ? F_IF_ZERO : op == OP_AND ? F_AND : op == OP_OR ? F_OR : op == OP_DIV_GUARD ? F_GUARD : F_GUARD_ZERO;
      c.condition = stack.back();
      stack.pop_back();
      c.depth = stack.size();
      if (op == OP_DIV_GUARD || op == OP_DIV_OR_ZERO) stack.push_back(c.condition);
      c.else_at = pc + 2 + skip;
      c.end_at = two_parts ? nullptr : c.else_at;
      c.then_value = -1;
      pc += 2;
      continue;
    }
    if (targeted && op == OP_JUMP) {
      if (off != 0 || opened == 0) return false;
      choice& c = open[opened - 1];
      const int32_t skip = int32_t(pc[1]);
      if (c.end_at || pc + 2 != c.else_at || skip < 1 || stack.size() != c.depth + 1) return false;
      c.then_value = stack.back();
      stack.pop_back();
      c.end_at = pc + 2 + skip;
      pc += 2;
      continue;
    }
    if (op == OP_ADD_OFFSET) {
      off += int32_t(pc[1]);
      pc += 2;
      continue;
    }
    if (op == OP_TARGET && !targeted) {
      targeted = true;
      out.target = pc[1] + uint32_t(off);
      out.element = off;
      off = 0;
      pc += 2;
      continue;
    }
    if (!targeted) return false;
    if (op == OP_LOAD) {
      push({fast_node::CELL, 0, pc[1] + uint32_t(off), {}});
      off = 0;
      pc += 2;
    } else if (op == OP_CONST) {
      push({fast_node::CONSTANT, 0, pc[1], {}});
      pc += 2;
    } else if (uint32_t f = arith_form(op)) {
      if (stack.size() < 2) return false;
      int b = stack.back();
      stack.pop_back();
      int a = stack.back();
      stack.pop_back();
      push({fast_node::ARITH, f, 0, {a, b, -1}});
      pc += 1;
    } else if (uint32_t g = other_form(op)) {
      int n = other_arity(g);
      if (int(stack.size()) < n) return false;
      fast_node node{fast_node::OTHER, g, 0, {-1, -1, -1}};
      for (int i = n - 1; i >= 0; --i) {
        node.args[i] = stack.back();
        stack.pop_back();
      }
      if (g == F_LOOKUP) {
        node.operand = ar.lookup_records + (pc[1] + uint32_t(off)) * LOOKUP_RECORD_WORDS;
        off = 0;
        pc += 2;
      } else if (g == F_HOLD) {
        // A held target keeps its value: the target travels with the hold.
        node.operand = out.target;
        pc += 1;
      } else {
        pc += 1;
      }
      push(node);
    } else {
      return false;
    }
  }
}

bool is_leaf(const fast_node& n) { return n.kind == fast_node::CELL || n.kind == fast_node::CONSTANT; }

// Appends code that pushes the value of node `at`. Operands that are cells
// or constants are folded into the instruction that uses them; an operand
// evaluated out of its written order is a load or a constant, which cannot
// change what the rest computes.
void emit_node(const scalar_block& b, int at, std::vector<uint32_t>& code) {
  const fast_node& n = b.nodes[size_t(at)];
  switch (n.kind) {
    case fast_node::CELL:
      code.insert(code.end(), {F_PUSH_C, n.operand});
      return;
    case fast_node::CONSTANT:
      code.insert(code.end(), {F_PUSH_K, n.operand});
      return;
    case fast_node::ARITH: {
      const fast_node& l = b.nodes[size_t(n.args[0])];
      const fast_node& r = b.nodes[size_t(n.args[1])];
      bool lc = l.kind == fast_node::CELL, rc = r.kind == fast_node::CELL;
      if (is_leaf(l) && is_leaf(r) && (lc || rc)) {
        code.insert(code.end(), {n.op + (lc ? (rc ? AF_CC : AF_CK) : AF_KC), l.operand, r.operand});
      } else if (is_leaf(r)) {
        emit_node(b, n.args[0], code);
        code.insert(code.end(), {n.op + (rc ? AF_C : AF_K), r.operand});
      } else if (is_leaf(l)) {
        emit_node(b, n.args[1], code);
        code.insert(code.end(), {n.op + (lc ? AF_RC : AF_RK), l.operand});
      } else {
        emit_node(b, n.args[0], code);
        emit_node(b, n.args[1], code);
        code.push_back(n.op + AF_S);
      }
      return;
    }
    case fast_node::OTHER:
      for (int arg : n.args)
        if (arg >= 0) emit_node(b, arg, code);
      code.push_back(n.op);
      if (n.op == F_LOOKUP || n.op == F_HOLD) code.push_back(n.operand);
      return;
    case fast_node::CHOICE: {
      // A jump word and its distance, patched once the landing is known.
      auto jump = [&](uint32_t op) {
        code.insert(code.end(), {op, 0});
        return code.size() - 2;
      };
      auto land = [&](size_t at) { code[at + 1] = uint32_t(code.size() - at); };
      const bool guarded = n.op == F_GUARD || n.op == F_GUARD_ZERO;
      emit_node(b, n.args[0], code);
      size_t first = jump(n.op);
      emit_node(b, n.args[1], code);
      if (guarded) code.push_back(F_RDIV);
      if (n.op == F_IF_ZERO || n.op == F_GUARD) {
        size_t over = jump(F_JUMP);
        land(first);
        emit_node(b, n.args[2], code);
        land(over);
      } else {
        land(first);
      }
      return;
    }
  }
}

// The derived form of one segment list and what it was derived from.
struct fast_list {
  std::vector<uint32_t> code;
  std::vector<strip_block_ptr> strips;  // STRIP n runs strips[n]
  std::vector<strip_group_ptr> groups;  // GROUP n runs groups[n]
  const uint32_t* words = nullptr;
  uint32_t size = 0;
  uint64_t generation = ~uint64_t{0};
  uint64_t lists_generation = ~uint64_t{0};
  bool running = false;
  // The code and lists a list of initial values was last run from block by
  // block (first_meeting).
  const uint32_t* met_words = nullptr;
  uint32_t met_size = 0;
  uint64_t met_generation = ~uint64_t{0};
  uint64_t met_lists_generation = ~uint64_t{0};
};

fast_list fast_lists[SEG_COUNT];

// Where the shapes of the blocks repeat with each period: ends[p - 1] is
// the first position, from the one last asked about, whose block differs
// from the block p places later (or cannot be grouped). Positions are asked
// about in increasing order, so each is compared once a period. A block's
// shape key is found when first asked for (the blocks a group takes in are
// compared word for word instead, and never keyed).
struct pattern_finder {
  static constexpr uint64_t UNKNOWN = 2;  // never a key (those are odd, or 0)
  const run_arena& ar;
  const std::vector<uint32_t>& blocks;
  std::vector<uint64_t> shapes;
  size_t known = 0;  // keys before it are found (but a group's)
  size_t ends[STRIP_GROUP_MAX_PERIOD] = {};
  // Whether the block at ends[p - 1] was found to differ from the block p
  // places later (a scan stopped there; moving the end forgets it).
  bool stopped[STRIP_GROUP_MAX_PERIOD] = {};
  // The shapes a scan compares the blocks with (kept for their room).
  scalar_shape_words anchors[STRIP_GROUP_MAX_PERIOD];

  pattern_finder(const run_arena& ar, const std::vector<uint32_t>& blocks)
      : ar(ar), blocks(blocks), shapes(blocks.size(), UNKNOWN) {}

  uint64_t shape(size_t at) {
    uint64_t& s = shapes[at];
    if (s == UNKNOWN) s = scalar_block_shape(ar, blocks[at]);
    return s;
  }

  // The keys of the blocks from `at` up to `last` found (those of the
  // blocks from `known` on are found in turn; a group's blocks are passed
  // by).
  void know(size_t at, size_t last) {
    if (known < at) known = at;
    for (; known <= last; ++known)
      if (shapes[known] == UNKNOWN) shapes[known] = scalar_block_shape(ar, blocks[known]);
  }

  // The key of the block at `at`, found (and, if need be, those after it
  // up to the longest period).
  uint64_t key_at(size_t at) {
    know(at, std::min(shapes.size() - 1, at + STRIP_GROUP_MAX_PERIOD));
    return shapes[at];
  }

  // The periods (bit p - 1 for period p) whose next block has the shape of
  // the block at `at` (its key found): no pattern of any other period
  // starts there.
  uint32_t periods_from(size_t at) const {
    const uint64_t key = shapes[at];
    const size_t last = std::min(shapes.size() - 1, at + STRIP_GROUP_MAX_PERIOD);
    uint32_t periods = 0;
    if (last == at + STRIP_GROUP_MAX_PERIOD) {
      // Two keys at a time (asked at nearly every block of a list without
      // groups): equal where both halves are.
      static_assert(STRIP_GROUP_MAX_PERIOD % 2 == 0);
      const __m128i wanted = _mm_set1_epi64x(int64_t(key));
      for (uint32_t k = 0; k < STRIP_GROUP_MAX_PERIOD; k += 2) {
        const __m128i halves =
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(shapes.data() + at + 1 + k)), wanted);
        const __m128i both = _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
        periods |= uint32_t(_mm_movemask_pd(_mm_castsi128_pd(both))) << k;
      }
      return periods;
    }
    for (size_t k = at + 1; k <= last; ++k) periods |= uint32_t(shapes[k] == key) << (k - at - 1);
    return periods;
  }

  // What the blocks repeating every `period` say of its multiples: each
  // position before the end found for it, but the last multiple's worth,
  // repeats with the multiple too, so its scan need not go over them again.
  void pass_on(uint32_t period) {
    const size_t end = ends[period - 1];
    for (uint32_t multiple = 2 * period; multiple <= STRIP_GROUP_MAX_PERIOD; multiple += period)
      if (end + period > multiple && end + period - multiple > ends[multiple - 1]) {
        ends[multiple - 1] = end + period - multiple;
        stopped[multiple - 1] = false;
      }
  }

  // The repetitions of the `period` blocks from `at`, or some number below
  // STRIP_GROUP_MIN_REPS when there are fewer. Every block they hold has
  // the shape of its column's first block, found word for word.
  size_t repetitions(size_t at, uint32_t period) {
    size_t& end = ends[period - 1];
    // Without the block's shape again one period and the fewest
    // repetitions' periods later, no pattern that long starts here: not
    // looked at further (the end is moved on when asked next).
    const size_t far = at + (STRIP_GROUP_MIN_REPS - 1) * period;
    if (end <= at && (far >= shapes.size() || shape(far) != shapes[at] || shapes[at + period] != shapes[at])) return 1;
    if (end < at) {
      end = at;
      stopped[period - 1] = false;
    }
    if (stopped[period - 1]) return (end - at) / period + 1;
    // Each block from the end on is compared with the block a period after
    // it, word for word.
    end += scalar_shapes_repeating(ar, blocks.data() + end, blocks.size() - end, period, anchors);
    stopped[period - 1] = end + period < shapes.size();
    return (end - at) / period + 1;
  }
};

// The group that starts at `at`, if any: the pattern that covers the most
// blocks (the shortest of equal cover).
strip_group_ptr group_at(const run_arena& ar, const std::vector<uint32_t>& blocks, pattern_finder& patterns,
                         size_t at, strip_group_marks& marks, size_t* covered) {
  *covered = 0;
  uint32_t best = 0;
  size_t best_reps = 0;
  for (uint32_t periods = patterns.periods_from(at); periods; periods &= periods - 1) {
    const uint32_t period = uint32_t(std::countr_zero(periods)) + 1;
    const size_t reps = patterns.repetitions(at, period);
    patterns.pass_on(period);
    if (reps >= STRIP_GROUP_MIN_REPS && reps * period > best_reps * best) {
      best = period;
      best_reps = reps;
    }
  }
  if (!best) return nullptr;
  size_t taken = 0;
  strip_group_ptr g = prepare_strip_group(ar, blocks.data() + at, best_reps, best, marks, &taken, true);
  if (g) *covered = taken * best;
  return g;
}

// A group of a list and the position of its first block there.
using placed_group = kept_strip_groups::placed;

// The groups a list's blocks form, in the list's order: at each position
// the group that starts there, else the next position.
std::vector<placed_group> find_groups(const run_arena& ar, const std::vector<uint32_t>& blocks) {
  std::vector<placed_group> found;
  pattern_finder patterns(ar, blocks);
  strip_group_marks marks;
  for (size_t i = 0; i < blocks.size();) {
    size_t covered = 0;
    if (strip_group_ptr group = patterns.key_at(i) ? group_at(ar, blocks, patterns, i, marks, &covered) : nullptr) {
      found.push_back({i, std::move(group)});
      i += covered;
    } else {
      ++i;
    }
  }
  return found;
}

// Groups found when the run's code was made and kept with it: the next
// derivation of each list takes them in place of finding them again, while
// the lists and the code are still the ones they were found in.
struct groups_at_hand {
  std::vector<placed_group> lists[SEG_COUNT];
  bool held[SEG_COUNT] = {};
  uint64_t generation = ~uint64_t{0};
  uint64_t lists_generation = ~uint64_t{0};
  uint32_t size = 0;
};
groups_at_hand kept_groups;

// The kept groups of a list, taken (once) when they were found in the code
// and lists as they are now.
bool take_groups(segment_kind kind, const run_arena& ar, std::vector<placed_group>& out) {
  groups_at_hand& k = kept_groups;
  if (!k.held[kind] || k.generation != verified_code_generation || k.lists_generation != segment_lists_generation ||
      k.size != ar.size)
    return false;
  out = std::move(k.lists[kind]);
  k.held[kind] = false;
  for (placed_group& p : out)
    if (!strip_group_read_holds(ar, *p.group)) return false;
  return true;
}

void derive(fast_list& f, segment_kind kind, const std::vector<uint32_t>& blocks) {
  const run_arena& ar = interp_arena;
  f.code.clear();
  f.strips.clear();
  f.groups.clear();
  f.words = ar.words;
  f.size = ar.size;
  f.generation = verified_code_generation;
  f.lists_generation = segment_lists_generation;
  std::vector<placed_group> groups;
  strip_groups_from_record = take_groups(kind, ar, groups);
  if (!strip_groups_from_record) groups = find_groups(ar, blocks);
  scalar_block tree;
  bool open = false;  // a scalar block's value waits to be stored
  auto next_group = groups.begin();
  for (size_t i = 0; i < blocks.size();) {
    if (next_group != groups.end() && next_group->at == i) {
      if (open) f.code.push_back(F_STORE);
      open = false;
      f.code.insert(f.code.end(), {F_GROUP, uint32_t(f.groups.size())});
      i += strip_group_blocks(*next_group->group);
      f.groups.push_back(std::move(next_group->group));
      ++next_group;
      continue;
    }
    const uint32_t block = blocks[i++];
    if (scalar_tree(ar, block, tree)) {
      f.code.insert(f.code.end(), {open ? uint32_t(F_NEXT) : uint32_t(F_BLOCK), tree.target, uint32_t(tree.element)});
      emit_node(tree, tree.root, f.code);
      open = true;
    } else {
      if (open) f.code.push_back(F_STORE);
      open = false;
      if (strip_block_ptr strip = prepare_strip_block(ar, block)) {
        f.code.insert(f.code.end(), {F_STRIP, uint32_t(f.strips.size())});
        f.strips.push_back(std::move(strip));
      } else {
        f.code.insert(f.code.end(), {F_GENERIC, block});
      }
    }
  }
  if (open) f.code.push_back(F_STORE);
  f.code.push_back(F_DONE);
}

bool current(const fast_list& f) {
  const run_arena& ar = interp_arena;
  return f.generation == verified_code_generation && f.lists_generation == segment_lists_generation &&
         f.words == ar.words && f.size == ar.size;
}

inline float bits_float(uint32_t w) { return __builtin_bit_cast(float, w); }

// Reports a non-finite value the way the block interpreter does, naming the
// block's target.
[[gnu::noinline, gnu::cold]] void non_finite(uint32_t target, int32_t element) {
  current_target = target;
  current_element = element;
  if (fault_trap_armed && interp_services.fpe_handler) interp_services.fpe_handler();
}

void execute(const fast_list& f) {
  static void* const dispatch[] = {
      &&l_DONE,    &&l_GENERIC, &&l_STRIP, &&l_GROUP, &&l_BLOCK, &&l_NEXT,  &&l_STORE,      &&l_PUSH_C, &&l_PUSH_K,
      &&l_RAMP,    &&l_LOOKUP,  &&l_HOLD,  &&l_IF_ZERO, &&l_JUMP, &&l_AND, &&l_OR, &&l_GUARD, &&l_GUARD_ZERO,
#define FAST_ARITH_LABELS(name, sym)                                                                      \
  &&l_##name##_S, &&l_##name##_C, &&l_##name##_K, &&l_##name##_RC, &&l_##name##_RK, &&l_##name##_CC, \
      &&l_##name##_CK, &&l_##name##_KC,
      FAST_ARITH(FAST_ARITH_LABELS)
#undef FAST_ARITH_LABELS
#define FAST_OTHER_LABELS(name, expr) &&l_##name,
          FAST_BINARY(FAST_OTHER_LABELS) FAST_UNARY(FAST_OTHER_LABELS)
#undef FAST_OTHER_LABELS
  };
  const run_arena& ar = interp_arena;
  uint32_t* const A = ar.words;
  float* const F = ar.cells();
  float stack[EVAL_STACK_CELLS];
  float* sp = stack;
  float acc = 0, a, b;
  const uint32_t* pc = f.code.data();
  const uint32_t* opened = pc;  // the open scalar block's BLOCK or NEXT word

#define NEXT goto* dispatch[*pc]
  NEXT;

l_DONE:
  return;
l_GENERIC:
  interpret_code_block(pc[1]);
  pc += 2;
  NEXT;
l_STRIP:
  run_strip_block(*f.strips[pc[1]]);
  pc += 2;
  NEXT;
l_GROUP:
  run_strip_group(*f.groups[pc[1]]);
  pc += 2;
  NEXT;
  // The open block's target and element offset are read from its BLOCK or
  // NEXT word when it is stored, not carried through its operations.
l_NEXT:
  F[opened[1]] = acc;
  if (__builtin_expect(!std::isfinite(acc), 0)) non_finite(opened[1], int32_t(opened[2]));
  goto l_BLOCK;
l_BLOCK:
  opened = pc;
  sp = stack;
  pc += 3;
  NEXT;
l_STORE:
  F[opened[1]] = acc;
  current_target = opened[1];
  current_element = int32_t(opened[2]);
  if (__builtin_expect(!std::isfinite(acc), 0)) non_finite(opened[1], int32_t(opened[2]));
  pc += 1;
  NEXT;
l_PUSH_C:
  *++sp = acc;
  acc = F[pc[1]];
  pc += 2;
  NEXT;
l_PUSH_K:
  *++sp = acc;
  acc = bits_float(pc[1]);
  pc += 2;
  NEXT;
l_RAMP: {
  float c = acc;
  b = *sp--;
  a = *sp--;
  acc = float(ramp_value(a, b, c));
  pc += 1;
  NEXT;
}
l_LOOKUP:
  acc = float(lookup_interpolate(reinterpret_cast<lookup_record*>(A + pc[1]), acc));
  pc += 2;
  NEXT;

l_HOLD:
  if (interp_services.flexitune_held && interp_services.flexitune_held(pc[1])) acc = F[pc[1]];
  pc += 2;
  NEXT;

  // The block interpreter's tests, with the stack top in acc.
l_IF_ZERO: {
  const float c = acc;
  acc = *sp--;
  pc += c == 0 ? int32_t(pc[1]) : 2;
  NEXT;
}
l_JUMP:
  pc += int32_t(pc[1]);
  NEXT;
l_AND:
  if (acc == 0) {
    pc += int32_t(pc[1]);
  } else {
    acc = *sp--;
    pc += 2;
  }
  NEXT;
l_OR:
  if (acc != 0) {
    pc += int32_t(pc[1]);
  } else {
    acc = *sp--;
    pc += 2;
  }
  NEXT;
l_GUARD:
  if (divisor_near_zero(acc)) {
    acc = *sp--;
    pc += int32_t(pc[1]);
  } else {
    pc += 2;
  }
  NEXT;
l_GUARD_ZERO:
  if (divisor_near_zero(acc)) {
    acc = 0;
    pc += int32_t(pc[1]);
  } else {
    pc += 2;
  }
  NEXT;

#define FAST_ARITH_BODIES(name, sym)      \
  l_##name##_S:                           \
  acc = *sp-- sym acc;                    \
  pc += 1;                                \
  NEXT;                                   \
  l_##name##_C:                           \
  acc = acc sym F[pc[1]];                 \
  pc += 2;                                \
  NEXT;                                   \
  l_##name##_K:                           \
  acc = acc sym bits_float(pc[1]);        \
  pc += 2;                                \
  NEXT;                                   \
  l_##name##_RC:                          \
  acc = F[pc[1]] sym acc;                 \
  pc += 2;                                \
  NEXT;                                   \
  l_##name##_RK:                          \
  acc = bits_float(pc[1]) sym acc;        \
  pc += 2;                                \
  NEXT;                                   \
  l_##name##_CC:                          \
  *++sp = acc;                            \
  acc = F[pc[1]] sym F[pc[2]];            \
  pc += 3;                                \
  NEXT;                                   \
  l_##name##_CK:                          \
  *++sp = acc;                            \
  acc = F[pc[1]] sym bits_float(pc[2]);   \
  pc += 3;                                \
  NEXT;                                   \
  l_##name##_KC:                          \
  *++sp = acc;                            \
  acc = bits_float(pc[1]) sym F[pc[2]];   \
  pc += 3;                                \
  NEXT;
  FAST_ARITH(FAST_ARITH_BODIES)
#undef FAST_ARITH_BODIES

#define FAST_BINARY_BODIES(name, expr) \
  l_##name:                            \
  b = acc;                             \
  a = *sp--;                           \
  acc = (expr);                        \
  pc += 1;                             \
  NEXT;
  FAST_BINARY(FAST_BINARY_BODIES)
#undef FAST_BINARY_BODIES

#define FAST_UNARY_BODIES(name, expr) \
  l_##name:                           \
  a = acc;                            \
  acc = (expr);                       \
  pc += 1;                            \
  NEXT;
  FAST_UNARY(FAST_UNARY_BODIES)
#undef FAST_UNARY_BODIES
#undef NEXT
}

// The lists of initial values are run once a run: deriving one (finding its
// groups, building each block's tree) costs several times what running its
// blocks one by one does, so one is derived only when the same code is run
// a second time (a Flexitune move runs it again). True (and noted) when the
// list's code is met for the first time.
bool first_meeting(fast_list& f, segment_kind kind) {
  if (kind != SEG_INIT && kind != SEG_REINIT && kind != SEG_INIT_TIME && kind != SEG_INIT_TSTEP) return false;
  const run_arena& ar = interp_arena;
  if (f.met_generation == verified_code_generation && f.met_lists_generation == segment_lists_generation &&
      f.met_words == ar.words && f.met_size == ar.size)
    return false;
  f.met_words = ar.words;
  f.met_size = ar.size;
  f.met_generation = verified_code_generation;
  f.met_lists_generation = segment_lists_generation;
  return true;
}

// The block interpreter's work for the commonest blocks of initial values,
// a target given a constant or the value of one cell, done in place: the
// same value stored, the same target and element noted, a non-finite value
// reported alike. Any other block goes to the interpreter.
void run_block_plainly(const run_arena& ar, uint32_t block) {
  const uint32_t* w = ar.words + block;
  if (block < ar.size && ar.size - block > 5 && w[0] == 0 && w[1] == OP_TARGET && w[5] == OP_END &&
      (w[3] == OP_CONST || w[3] == OP_LOAD)) {
    float* const F = ar.cells();
    const float v = w[3] == OP_CONST ? bits_float(w[4]) : F[w[4]];
    current_target = w[2];
    current_element = 0;
    F[w[2]] = v;
    if (!std::isfinite(v) && fault_trap_armed && interp_services.fpe_handler) interp_services.fpe_handler();
    return;
  }
  interpret_code_block(block);
}

// Clears the running mark of a list also when a fault abandons it.
struct running_scope {
  explicit running_scope(fast_list& f) : f(f) { f.running = true; }
  ~running_scope() { f.running = false; }
  fast_list& f;
};

}  // namespace

bool fast_segment_runs = true;
bool strip_wide_lanes = true;
bool strip_groups_from_record = false;

kept_strip_groups find_kept_strip_groups(const run_arena& ar) {
  kept_strip_groups groups;
  for (int seg = 0; seg < SEG_COUNT; ++seg) groups.lists[seg] = find_groups(ar, segment_lists[seg]);
  return groups;
}

void strip_groups_words(const kept_strip_groups& groups, std::vector<uint32_t>& out) {
  for (const std::vector<placed_group>& list : groups.lists) {
    out.push_back(uint32_t(list.size()));
    for (const placed_group& g : list) {
      out.push_back(uint32_t(g.at));
      strip_group_words(*g.group, out);
    }
  }
}

size_t strip_groups_word_count(const kept_strip_groups& groups) {
  size_t count = 0;
  for (const std::vector<placed_group>& list : groups.lists) {
    count += 1 + list.size();
    for (const placed_group& g : list) count += strip_group_word_count(*g.group);
  }
  return count;
}

bool take_strip_groups_words(const run_arena& ar, const std::vector<uint32_t> (&lists)[SEG_COUNT],
                             const uint32_t*& at, const uint32_t* end, kept_strip_groups& out) {
  out = kept_strip_groups{};
  for (int seg = 0; seg < SEG_COUNT; ++seg) {
    const std::vector<uint32_t>& blocks = lists[seg];
    if (at == end) return false;
    const uint32_t count = *at++;
    if (count > blocks.size()) return false;
    size_t from = 0;  // groups lie in order and never overlap
    for (uint32_t i = 0; i < count; ++i) {
      if (at == end) return false;
      const uint32_t first = *at++;
      if (first < from || first >= blocks.size()) return false;
      strip_group_ptr group = strip_group_from_words(ar, blocks.data() + first, blocks.size() - first, at, end);
      if (!group) return false;
      from = first + strip_group_blocks(*group);
      out.lists[seg].push_back({first, std::move(group)});
    }
  }
  return true;
}

void use_kept_strip_groups(kept_strip_groups&& groups, uint32_t arena_size) {
  kept_groups = groups_at_hand{};
  for (int seg = 0; seg < SEG_COUNT; ++seg) {
    kept_groups.lists[seg] = std::move(groups.lists[seg]);
    kept_groups.held[seg] = true;
  }
  kept_groups.generation = verified_code_generation;
  kept_groups.lists_generation = segment_lists_generation;
  kept_groups.size = arena_size;
}

void run_segment_list(segment_kind kind) {
  const std::vector<uint32_t>& blocks = segment_lists[kind];
  if (blocks.empty()) return;
  fast_list& f = fast_lists[kind];
  if (f.running || !fast_segment_runs) {
    // A list that runs itself again (through a service) takes the plain way,
    // so that the stream it is running stays as it is.
    for (uint32_t block : blocks) interpret_code_block(block);
    return;
  }
  if (!current(f) && first_meeting(f, kind)) {
    const run_arena& ar = interp_arena;
    for (uint32_t block : blocks) run_block_plainly(ar, block);
    return;
  }
  if (!current(f)) derive(f, kind, blocks);
  running_scope scope(f);
  execute(f);
}

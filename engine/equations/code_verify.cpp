#include "engine/equations/code_verify.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "engine/equations/builtins.h"
#include "engine/foundation/report.h"

namespace {

// The kinds of the stack cells (v value, L lookup, T text, D descriptor),
// top last. Only the cells up to the highest cell of another kind than a
// value are written down; every cell above them is a value, so the common
// instructions, which take and leave values, change the depth alone. The
// written cells are inline while the stack is as shallow as it usually is,
// on the heap once it grows deeper.
class cell_tags {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The cells from here to the top are all values.
  size_t values_from() const { return typed_; }
  char operator[](size_t i) const { return i < typed_ ? data()[i] : 'v'; }
  // Shrinks to `n` cells (never more than there are).
  void resize(size_t n) {
    size_ = n;
    if (typed_ > n) typed_ = n;
  }
  // Sets the depth where every cell from values_from() up is a value.
  void set_value_depth(size_t n) { size_ = n; }
  void pop_back() { resize(size_ - 1); }
  void clear() { resize(0); }
  void append(const char* letters, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (letters[i] == 'v') {
        ++size_;
        continue;
      }
      // Writes down the values below the new cell, then the cell.
      while (typed_ < size_) put(typed_++, 'v');
      put(size_++, letters[i]);
      typed_ = size_;
    }
  }
  // Whether the top `n` cells are all values.
  bool top_values(size_t n) const {
    if (size_ < n) return false;
    for (size_t i = size_ - n; i < typed_; ++i)
      if (data()[i] != 'v') return false;
    return true;
  }
  // Whether the top `n` cells are the `n` letters given ('*' any).
  bool top_is(const char* letters, size_t n) const {
    if (size_ < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (letters[i] != '*' && (*this)[size_ - n + i] != letters[i]) return false;
    return true;
  }
  bool operator==(const cell_tags& other) const {
    if (size_ != other.size_) return false;
    size_t both = std::min(typed_, other.typed_);
    if (std::memcmp(data(), other.data(), both) != 0) return false;
    for (size_t i = both; i < size_; ++i)
      if ((*this)[i] != other[i]) return false;
    return true;
  }

 private:
  static constexpr size_t INLINE_CELLS = 48;
  void put(size_t i, char letter) {
    if (spill_.empty()) {
      if (i < INLINE_CELLS) {
        inline_[i] = letter;
        return;
      }
      spill_.assign(inline_, std::min(typed_, INLINE_CELLS));
    }
    if (spill_.size() <= i) spill_.resize(i + 1);
    spill_[i] = letter;
  }
  const char* data() const { return spill_.empty() ? inline_ : spill_.data(); }

  char inline_[INLINE_CELLS];
  size_t size_ = 0;
  size_t typed_ = 0;   // cells below it written down, every one above a value
  std::string spill_;  // the written cells once they outgrew inline_
};

// What is known of the machine at one position of a body.
struct machine_state {
  bool live = true;        // some path reaches this position
  cell_tags tags;          // one letter per stack cell, top last
  int64_t off_lo = 0;      // range of element_offset
  int64_t off_hi = 0;
  bool has_target = false; // a target instruction has run on every path
};

// The loops a body may index: the enclosing code_block's, and a vector
// body's own.
struct body_frame {
  bool vector = false;
  uint32_t block_loops = 0;
  const uint32_t* block_limits = nullptr;
  uint32_t own_loops = 0;
  const uint32_t* own_limits = nullptr;
  uint32_t kind = 0;
};

constexpr int64_t OFFSET_LIMIT = int64_t(1) << 30;

// How the walk checks an instruction. Most take their stack cells by their
// letters alone (RULE_LETTERS); the others have a rule of their own in
// verifier::step, reached only through own_rules below.
enum verify_rule : uint8_t {
  RULE_INVALID,
  RULE_LETTERS,
  RULE_OFFSET,
  RULE_LOOKUP,
  RULE_TEXT_SLOT,
  RULE_INDEX,
  RULE_VINDEX,
  RULE_ADD_OFFSET,
  RULE_VECTOR_REF,
  RULE_LOAD,
  RULE_LOAD_NA,
  RULE_TARGET,
  RULE_CONSTRAINT,
  RULE_EXCEPT,
  RULE_AND_OR,
  RULE_IF,
  RULE_JUMP,
  RULE_DIV_GUARD,
  RULE_DIV_OR_ZERO,
  RULE_VECTOR,
  RULE_LOOP_ENTRY,
  RULE_SIMULTANEOUS,
  RULE_CURLOOP,
  RULE_SELECT,
  RULE_SELECT_TEST,
  RULE_EXTERNAL,
};

// The opcodes with a rule of their own: the one list that sends an opcode
// to a case of verifier::step.
constexpr struct {
  opcode op;
  verify_rule rule;
} own_rules[] = {
    {OP_OFFSET, RULE_OFFSET},         {OP_LOOKUP_REF, RULE_LOOKUP},     {OP_LOOKUP, RULE_LOOKUP},
    {OP_TEXT_SLOT, RULE_TEXT_SLOT},   {OP_INDEX, RULE_INDEX},           {OP_VINDEX, RULE_VINDEX},
    {OP_ADD_OFFSET, RULE_ADD_OFFSET}, {OP_VECTOR_REF, RULE_VECTOR_REF}, {OP_LOAD, RULE_LOAD},
    {OP_VLOAD_NA, RULE_LOAD},         {OP_LOAD_NA, RULE_LOAD_NA},       {OP_TARGET, RULE_TARGET},
    {OP_TARGET_NA, RULE_TARGET},      {OP_CONSTRAINT, RULE_CONSTRAINT}, {OP_EXCEPT, RULE_EXCEPT},
    {OP_AND, RULE_AND_OR},            {OP_OR, RULE_AND_OR},             {OP_IF, RULE_IF},
    {OP_JUMP, RULE_JUMP},             {OP_DIV_GUARD, RULE_DIV_GUARD},   {OP_DIV_OR_ZERO, RULE_DIV_OR_ZERO},
    {OP_VECTOR, RULE_VECTOR},         {OP_LOOP_ENTRY, RULE_LOOP_ENTRY}, {OP_SIMULTANEOUS, RULE_SIMULTANEOUS},
    {OP_CURLOOP, RULE_CURLOOP},       {OP_SELECT, RULE_SELECT},         {OP_SELECT_TEST, RULE_SELECT_TEST},
    {OP_EXTERNAL, RULE_EXTERNAL},
};

// What the walk reads of each opcode at every instruction, derived once
// from its row of the opcode table and own_rules: one read decides what
// the instruction needs checked.
struct opcode_shape {
  verify_rule rule = RULE_INVALID;
  uint8_t operand_count = 0;
  uint8_t args = 0;
  uint8_t init_args = 0;
  uint8_t result = 0;
  // Its args (init_args) are all values: checked by the depth.
  bool value_args = false;
  bool value_init_args = false;
  // Allowed only in one kind of body, or computed by a service of the run.
  bool guarded = false;
  // An operand word can be wrong on its own (operands_ok).
  bool checked_operands = false;
  // A stateful instruction whose phase flag picks init_args.
  bool phase_flag = false;
  // How verifier::straight takes it (FAST_NONE: it leaves it to the full
  // checks), and the bodies it may stand in for it to (FAST_IN_BLOCK,
  // FAST_IN_VECTOR).
  uint8_t fast = 0;
  uint8_t fast_where = 0;
};

enum fast_kind : uint8_t { FAST_NONE, FAST_VALUES, FAST_LOAD, FAST_TARGET };
constexpr uint8_t FAST_IN_BLOCK = 1, FAST_IN_VECTOR = 2;

bool all_values(const char* letters) {
  for (; *letters; ++letters)
    if (*letters != 'v') return false;
  return true;
}

const opcode_shape* opcode_shapes() {
  static const std::array<opcode_shape, 256> shapes = [] {
    std::array<opcode_shape, 256> t{};
    for (size_t op = 0; op < t.size(); ++op) {
      const opcode_info& info = opcode_table[op];
      if (!info.name) continue;
      opcode_shape& s = t[op];
      s.rule = RULE_LETTERS;
      for (const auto& own : own_rules)
        if (own.op == op) s.rule = own.rule;
      s.operand_count = info.operand_count;
      s.args = uint8_t(std::strlen(info.args));
      s.init_args = uint8_t(std::strlen(info.init_args));
      s.result = uint8_t(std::strlen(info.result));
      s.value_args = all_values(info.args);
      s.value_init_args = all_values(info.init_args);
      s.guarded = info.where != OPW_BOTH || info.family > FAM_TIME;
      // An address operand is checked where the instruction keeps a state;
      // elsewhere the rule of the instruction checks what it addresses.
      s.checked_operands = std::strpbrk(info.operands, "xbpN") != nullptr ||
                           (info.family == FAM_STATE && std::strchr(info.operands, 'a'));
      s.phase_flag = info.family == FAM_STATE && info.operands[0] && info.operands[1] == 'p';
      // The instructions of nearly every block: values in, at most one
      // value out, nothing else to check but an address.
      if (info.family <= FAM_TIME && !s.checked_operands && s.value_args && s.result <= 1 &&
          (s.result == 0 || info.result[0] == 'v')) {
        if (s.rule == RULE_LETTERS) s.fast = FAST_VALUES;
        if (s.rule == RULE_LOAD) s.fast = FAST_LOAD;
        if (s.rule == RULE_TARGET) s.fast = FAST_TARGET;
      }
      if (s.fast)
        s.fast_where = uint8_t((info.where != OPW_VECTOR ? FAST_IN_BLOCK : 0) | (info.where != OPW_BLOCK ? FAST_IN_VECTOR : 0));
    }
    return t;
  }();
  return shapes.data();
}

class verifier {
 public:
  verifier(code_check& check)
      : check_(check), arena_(*check.arena), w_(arena_.words), size_(arena_.size), shapes_(opcode_shapes()) {}

  bool block(uint32_t start) {
    if (start == 0 || start >= size_) return fail(start, "block outside the arena");
    uint32_t loops = w_[start];
    if (loops > CODE_MAX_LOOPS) return fail(start, "more than 8 loops");
    if (uint64_t(start) + loops + 1 >= size_) return fail(start, "header outside the arena");
    for (uint32_t i = 0; i < loops; ++i)
      if (w_[start + 1 + i] == 0 || w_[start + 1 + i] > uint32_t(INT32_MAX))
        return fail(start + 1 + i, "bad element count");
    body_frame frame;
    frame.block_loops = loops;
    frame.block_limits = w_ + start + 1;
    uint32_t end = 0;
    if (!straight_body(start + 1 + loops, frame) && !body(start + 1 + loops, frame, end)) return false;
    if (max_depth_ >= int(EVAL_STACK_CELLS)) {
      report_numbered(LEVEL_ERROR, MSG_STACK_TOO_DEEP, max_depth_);
      return false;
    }
    check_.max_depth = max_depth_;
    check_.verified.insert(start);
    return true;
  }

 private:
  code_check& check_;
  const run_arena& arena_;
  const uint32_t* w_;
  uint32_t size_;
  const opcode_shape* shapes_;
  int max_depth_ = 0;

  bool fail(uint32_t pos, const char* what) {
    report_message(LEVEL_INTERNAL, "Bad interpreter code at word %u: %s", pos, what);
    return false;
  }

  bool text_ok(uint32_t offset) const {
    if (offset == 0 || offset >= size_) return false;
    const char* p = arena_.text(offset);
    return std::memchr(p, 0, size_t(size_ - offset) * 4) != nullptr;
  }

  bool range_in(int64_t base, const machine_state& st, int64_t lo, int64_t hi) const {
    return base + st.off_lo >= lo && base + st.off_hi < hi;
  }

  bool block_start_verified(uint32_t b) const { return b != 0 && check_.verified.contains(b); }

  bool block_list_ok(uint32_t list) const {
    if (list == 0) return false;
    for (uint32_t p = list; p < size_; ++p) {
      if (w_[p] == 0) return true;
      if (!block_start_verified(w_[p])) return false;
    }
    return false;
  }

  static bool merge(machine_state& into, const machine_state& from) {
    if (!from.live) return true;
    if (!into.live) {
      into = from;
      return true;
    }
    if (into.tags != from.tags) return false;
    into.off_lo = std::min(into.off_lo, from.off_lo);
    into.off_hi = std::max(into.off_hi, from.off_hi);
    into.has_target = into.has_target && from.has_target;
    return true;
  }

  bool add_offset(uint32_t pos, machine_state& st, int64_t lo, int64_t hi) {
    st.off_lo += lo;
    st.off_hi += hi;
    if (st.off_lo < -OFFSET_LIMIT || st.off_hi > OFFSET_LIMIT) return fail(pos, "element offset out of range");
    return true;
  }

  // element_offset += map[counter] * stride over every counter value.
  bool index(uint32_t pos, machine_state& st, uint32_t loop, uint32_t loops, const uint32_t* limits,
             uint32_t table, int32_t stride) {
    if (loop >= loops) return fail(pos, "loop number out of range");
    uint32_t count = limits[loop];
    if (table == 0 || uint64_t(table) + count > size_) return fail(pos, "element map outside the arena");
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (uint32_t i = 0; i < count; ++i) {
      int64_t v = int64_t(int32_t(w_[table + i])) * stride;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return add_offset(pos, st, lo, hi);
  }

  // Takes the `n` cells of the letters `args` ('*' any kind).
  bool pop_args(uint32_t pos, machine_state& st, const char* args, size_t n) {
    if (st.tags.size() < n) return fail(pos, "stack underflow");
    if (!st.tags.top_is(args, n)) return fail(pos, "argument of the wrong kind");
    st.tags.resize(st.tags.size() - n);
    return true;
  }
  // The same for `n` values.
  bool pop_values(uint32_t pos, machine_state& st, size_t n) {
    if (st.tags.size() < n) return fail(pos, "stack underflow");
    if (!st.tags.top_values(n)) return fail(pos, "argument of the wrong kind");
    st.tags.resize(st.tags.size() - n);
    return true;
  }

  void push(machine_state& st, const char* result, size_t n) {
    st.tags.append(result, n);
    max_depth_ = std::max(max_depth_, int(st.tags.size()));
  }

  bool jump_target(uint32_t pos, uint32_t skip_word, std::map<uint32_t, machine_state>& pending,
                   const machine_state& st) {
    int32_t k = int32_t(w_[skip_word]);
    if (k < 0) return fail(pos, "backward jump");
    uint64_t target = uint64_t(skip_word) + uint64_t(k) + 1;
    if (target >= size_) return fail(pos, "jump outside the arena");
    machine_state dead;
    dead.live = false;
    auto it = pending.try_emplace(uint32_t(target), dead).first;
    if (!merge(it->second, st)) return fail(pos, "stack differs where paths join");
    return true;
  }

  bool operands_ok(uint32_t pos, const opcode_info& info) {
    const uint32_t* o = w_ + pos + 1;
    for (size_t i = 0; info.operands[i]; ++i) {
      uint32_t v = o[i];
      switch (info.operands[i]) {
        case 'x':
          if (!text_ok(v)) return fail(pos, "text outside the arena");
          break;
        case 'b':
          if (v >= arena_.state_count) return fail(pos, "state index out of range");
          break;
        case 'p':
          if (v > 1) return fail(pos, "bad phase flag");
          break;
        case 'N':
          if (v == 0 || v >= EVAL_STACK_CELLS) return fail(pos, "bad argument count");
          break;
        case 'a':
          if (info.family == FAM_STATE && (v < arena_.cells_begin || v >= arena_.cells_end))
            return fail(pos, "first cell outside the cells");
          break;
        default:
          break;
      }
    }
    return true;
  }

  // Takes the instructions from `pos` on that pass every check the full
  // walk below makes of them, as long as there are such: values in and
  // out, loads, targets, on a live path with no jump pending. Returns the
  // position of the first it leaves to the full walk (which then finds its
  // fault, or takes it by its rule); the state is what the full walk would
  // have made it.
  uint32_t straight(uint32_t pos, const body_frame& frame, machine_state& st) {
    const uint8_t where = frame.vector ? FAST_IN_VECTOR : FAST_IN_BLOCK;
    size_t depth = st.tags.size();
    const size_t values_from = st.tags.values_from();
    int64_t off_lo = st.off_lo, off_hi = st.off_hi;
    bool has_target = st.has_target;
    int max_depth = max_depth_;
    while (pos < size_) {
      const uint32_t op = w_[pos];
      if (op >= 256) break;
      const opcode_shape& shape = shapes_[op];
      if (!(shape.fast_where & where)) break;
      const uint64_t next = uint64_t(pos) + 1 + shape.operand_count;
      if (next >= size_ || depth < shape.args || depth - shape.args < values_from) break;
      if (shape.fast == FAST_LOAD) {
        const int64_t at = w_[pos + 1];
        if (at + off_lo < 1 || at + off_hi >= int64_t(size_)) break;
        off_lo = off_hi = 0;
      } else if (shape.fast == FAST_TARGET) {
        const int64_t at = w_[pos + 1];
        if (at + off_lo < int64_t(arena_.cells_begin) || at + off_hi >= int64_t(arena_.cells_end)) break;
        off_lo = off_hi = 0;
        has_target = true;
      }
      depth = depth - shape.args + shape.result;
      max_depth = std::max(max_depth, int(depth));
      pos = uint32_t(next);
    }
    st.tags.set_value_depth(depth);
    st.off_lo = off_lo;
    st.off_hi = off_hi;
    st.has_target = has_target;
    max_depth_ = max_depth;
    return pos;
  }

  // Whether the straight loop takes a block's whole body and it ends as a
  // block must: most blocks, taken without the full walk's set-up. When it
  // does not, the full walk goes over the body again from its start (and
  // reaches the same greatest depth over the same instructions).
  bool straight_body(uint32_t pos, const body_frame& frame) {
    machine_state st;
    pos = straight(pos, frame, st);
    return pos < size_ && w_[pos] == OP_END && st.tags.top_values(1) && st.has_target;
  }

  // Walks one body from `pos` to its 0 word; `end` receives the 0's position.
  bool body(uint32_t pos, const body_frame& frame, uint32_t& end) {
    std::map<uint32_t, machine_state> pending;
    machine_state st;
    uint32_t select_end = 0;
    bool selected = false;
    for (;;) {
      if (pos >= size_) return fail(pos, "code runs past the arena");
      if (!pending.empty()) {
        if (auto it = pending.find(pos); it != pending.end()) {
          if (!merge(st, it->second)) return fail(pos, "stack differs where paths join");
          pending.erase(it);
        }
      }
      if (st.live && pending.empty()) pos = straight(pos, frame, st);
      if (pos >= size_) return fail(pos, "code runs past the arena");
      uint32_t op = w_[pos];
      if (op == OP_END) break;
      if (op >= 256 || shapes_[op].rule == RULE_INVALID) return fail(pos, "unknown opcode");
      const opcode_shape& shape = shapes_[op];
      if (shape.guarded) {
        const opcode_info& info = opcode_table[op];
        if (info.where == OPW_VECTOR && !frame.vector) return fail(pos, "vector instruction outside a vector body");
        if (info.where == OPW_BLOCK && frame.vector) return fail(pos, "block instruction inside a vector body");
        if (info.family > FAM_TIME && !interp_services.family[info.family])
          return fail(pos, "instruction of a service this run does not have");
      }
      uint32_t next = pos + 1 + shape.operand_count;
      if (uint64_t(pos) + 1 + shape.operand_count >= size_) return fail(pos, "operands outside the arena");
      if (!pending.empty() && pending.begin()->first < next && pending.begin()->first > pos)
        return fail(pos, "jump into the operands of an instruction");
      if (shape.checked_operands && !operands_ok(pos, opcode_table[op])) return false;
      if (st.live) {
        if (!step(pos, op, shape, w_ + pos + 1, frame, st, pending, select_end, selected, next)) return false;
      } else if (shape.rule == RULE_VECTOR) {
        // Unreachable nested bodies are still walked, so that the enclosing
        // walk can step over them.
        machine_state dead;
        if (!nested_vector(pos, frame, dead, next)) return false;
      }
      pos = next;
    }
    end = pos;
    if (!pending.empty()) return fail(pending.begin()->first, "jump to no instruction of this body");
    if (frame.kind == VK_SELECT && frame.vector) {
      if (!selected || select_end != pos) return fail(pos, "selection without its start");
    }
    if (st.live) {
      size_t need = (frame.vector && frame.kind == VK_SELECT) ? 2 : 1;
      if (!st.tags.top_values(need)) return fail(pos, "body ends without a value");
      if (!frame.vector && !st.has_target) return fail(pos, "block without a target");
    }
    return true;
  }

  bool nested_vector(uint32_t pos, const body_frame& outer, machine_state& st, uint32_t& next) {
    if (uint64_t(pos) + 4 >= size_) return fail(pos, "vector header outside the arena");
    uint32_t kind = w_[pos + 1], slot = w_[pos + 2], loops = w_[pos + 3];
    if (kind > VK_SELECT) return fail(pos, "bad aggregation kind");
    if (slot >= VECTOR_RESULT_SLOTS || arena_.vector_results < arena_.cells_begin ||
        uint64_t(arena_.vector_results) + VECTOR_RESULT_SLOTS > arena_.cells_end)
      return fail(pos, "bad vector result slot");
    if (loops > CODE_MAX_LOOPS || uint64_t(pos) + 4 + loops >= size_) return fail(pos, "bad vector loops");
    for (uint32_t i = 0; i < loops; ++i)
      if (w_[pos + 4 + i] == 0 || w_[pos + 4 + i] > uint32_t(INT32_MAX)) return fail(pos, "bad element count");
    body_frame frame;
    frame.vector = true;
    frame.block_loops = outer.block_loops;
    frame.block_limits = outer.block_limits;
    frame.own_loops = loops;
    frame.own_limits = w_ + pos + 4;
    frame.kind = kind;
    uint32_t end = 0;
    if (!body(pos + 4 + loops, frame, end)) return false;
    next = end + 1;
    (void)st;
    return true;
  }

  // The instruction at `pos` on a live path, by its rule; an opcode comes
  // to a rule of its own only through own_rules.
  bool step(uint32_t pos, uint32_t op, const opcode_shape& shape, const uint32_t* o, const body_frame& frame,
            machine_state& st, std::map<uint32_t, machine_state>& pending,
            uint32_t& select_end, bool& selected, uint32_t& next) {
    switch (shape.rule) {
      case RULE_INVALID:
        return fail(pos, "unknown opcode");
      case RULE_LETTERS:
        break;
      case RULE_OFFSET:
        st.off_lo = st.off_hi = 0;
        push(st, "v", 1);
        return true;
      case RULE_LOOKUP:
        if (!range_in(o[0], st, 0, arena_.lookup_count) || arena_.lookup_records == 0 ||
            uint64_t(arena_.lookup_records) + uint64_t(LOOKUP_RECORD_WORDS) * arena_.lookup_count > size_)
          return fail(pos, "lookup number out of range");
        st.off_lo = st.off_hi = 0;
        break;
      case RULE_TEXT_SLOT:
        if (!range_in(o[0], st, 0, arena_.text_slot_count) || uint64_t(arena_.text_slots) + arena_.text_slot_count > size_)
          return fail(pos, "text slot out of range");
        for (int64_t i = o[0] + st.off_lo; i <= o[0] + st.off_hi; ++i)
          if (!text_ok(w_[arena_.text_slots + i])) return fail(pos, "text slot holds no text");
        st.off_lo = st.off_hi = 0;
        break;
      case RULE_INDEX:
        if (!index(pos, st, o[0], frame.block_loops, frame.block_limits, o[1], int32_t(o[2]))) return false;
        return true;
      case RULE_VINDEX:
        if (!index(pos, st, o[0], frame.own_loops, frame.own_limits, o[1], int32_t(o[2]))) return false;
        return true;
      case RULE_ADD_OFFSET:
        return add_offset(pos, st, int32_t(o[0]), int32_t(o[0]));
      case RULE_VECTOR_REF:
        if (o[0] >= arena_.descriptor_count || uint64_t(arena_.descriptors) + 4ull * arena_.descriptor_count > size_)
          return fail(pos, "descriptor out of range");
        if (!range_in(o[1], st, 1, size_)) return fail(pos, "address outside the arena");
        st.off_lo = st.off_hi = 0;
        push(st, "D", 1);
        return true;
      case RULE_LOAD:
        if (!range_in(o[0], st, 1, size_)) return fail(pos, "address outside the arena");
        st.off_lo = st.off_hi = 0;
        push(st, "v", 1);
        return true;
      case RULE_LOAD_NA:
        if (!range_in(o[0], st, 1, size_)) return fail(pos, "address outside the arena");
        st.off_lo = st.off_hi = 0;
        // An NA without a fallback ends the element with NA on top of
        // whatever the stack holds; only the top is stored.
        if (!st.has_target) return fail(pos, "NA-aware load before the target");
        max_depth_ = std::max(max_depth_, int(st.tags.size()) + 1);
        push(st, "v", 1);
        return true;
      case RULE_TARGET:
        if (!range_in(o[0], st, arena_.cells_begin, arena_.cells_end)) return fail(pos, "target outside the cells");
        st.off_lo = st.off_hi = 0;
        st.has_target = true;
        return true;
      case RULE_CONSTRAINT:
        if (!arena_.constraint_cell) return fail(pos, "constraint without its cell");
        st.off_lo = st.off_hi = 0;
        st.has_target = true;
        return true;
      case RULE_EXCEPT: {
        int64_t byte = int64_t(o[0]) * 4;
        if (o[0] == 0 || !range_in(byte, st, 4, int64_t(size_) * 4)) return fail(pos, "mask outside the arena");
        return true;
      }
      case RULE_AND_OR: {
        if (!pop_values(pos, st, 1)) return false;
        push(st, "v", 1);
        if (!jump_target(pos, pos + 1, pending, st)) return false;
        st.tags.pop_back();
        return true;
      }
      case RULE_IF:
        if (!pop_values(pos, st, 1)) return false;
        return jump_target(pos, pos + 1, pending, st);
      case RULE_JUMP:
        if (!jump_target(pos, pos + 1, pending, st)) return false;
        st.live = false;
        return true;
      case RULE_DIV_GUARD: {
        if (!pop_values(pos, st, 1)) return false;
        if (!jump_target(pos, pos + 1, pending, st)) return false;
        push(st, "v", 1);
        return true;
      }
      case RULE_DIV_OR_ZERO:
        if (!pop_values(pos, st, 1)) return false;
        push(st, "v", 1);
        return jump_target(pos, pos + 1, pending, st);
      case RULE_VECTOR:
        return nested_vector(pos, frame, st, next);
      case RULE_LOOP_ENTRY: {
        if (!st.tags.empty() || st.off_lo != 0 || st.off_hi != 0)
          return fail(pos, "loop entry with work in progress");
        uint32_t x = o[8];
        if (x >= size_) return fail(pos, "loop entry outside the arena");
        bool found = false;
        for (uint32_t k = 0; k <= CODE_MAX_LOOPS && k <= x && !found; ++k) {
          uint32_t b = x - k;
          if (w_[b] != k || !block_start_verified(b)) continue;
          found = true;
          for (uint32_t i = 0; i < k; ++i)
            if (o[i] >= w_[b + 1 + i]) return fail(pos, "loop entry counter out of range");
        }
        if (!found) return fail(pos, "loop entry names no verified block");
        st.live = false;
        return true;
      }
      case RULE_SIMULTANEOUS:
        if (!block_list_ok(o[0])) return fail(pos, "simultaneous list names no verified block");
        st.live = false;
        return true;
      case RULE_CURLOOP:
        if (o[0] == 0 || o[0] + 1 >= size_ || !block_start_verified(w_[o[0]]) || !block_list_ok(o[0] + 1))
          return fail(pos, "current-loop record names no verified block");
        st.live = false;
        return true;
      case RULE_SELECT: {
        if (frame.kind != VK_SELECT || selected) return fail(pos, "selection start out of place");
        if (!pending.empty()) return fail(pos, "jump across a selection start");
        if (!pop_values(pos, st, 3)) return false;
        int32_t k = int32_t(o[0]);
        if (k < 0) return fail(pos, "backward jump");
        select_end = pos + 1 + uint32_t(k) + 1;
        selected = true;
        st.tags.clear();
        return true;
      }
      case RULE_SELECT_TEST:
        if (frame.kind != VK_SELECT || !selected) return fail(pos, "selection test without its start");
        break;
      case RULE_EXTERNAL:
        if (!pop_values(pos, st, o[0])) return false;
        push(st, "v", 1);
        return true;
    }
    // Taken by its letters: the initial-value form of a stateful
    // instruction by its init_args.
    const opcode_info& info = opcode_table[op];
    if (shape.phase_flag && o[1] == 1) {
      if (shape.value_init_args ? !pop_values(pos, st, shape.init_args)
                                : !pop_args(pos, st, info.init_args, shape.init_args))
        return false;
    } else if (shape.value_args ? !pop_values(pos, st, shape.args) : !pop_args(pos, st, info.args, shape.args)) {
      return false;
    }
    push(st, info.result, shape.result);
    return true;
  }
};

// What the usual block's check reads of each opcode, in four bytes: what
// it tests besides the depth (nothing for the instructions of values; a
// load's or a target's address; the 0 word that ends the body; or NONE, an
// opcode the straight loop does not take in a code block), the
// instruction's length, the cells it takes and what it adds to the depth.
enum block_test : uint8_t { TEST_DEPTH, TEST_LOAD, TEST_TARGET, TEST_END, TEST_NONE };
struct block_step {
  uint8_t test = TEST_NONE;
  uint8_t length = 0;
  uint8_t args = 0;
  int8_t net = 0;
};
struct block_steps {
  block_step of[256];
  block_steps() {
    const opcode_shape* shapes = opcode_shapes();
    for (size_t op = 0; op < 256; ++op) {
      const opcode_shape& s = shapes[op];
      if (!(s.fast_where & FAST_IN_BLOCK)) continue;
      const uint8_t test = s.fast == FAST_LOAD ? TEST_LOAD : s.fast == FAST_TARGET ? TEST_TARGET : TEST_DEPTH;
      of[op] = block_step{test, uint8_t(1 + s.operand_count), s.args, int8_t(s.result - s.args)};
    }
    of[OP_END].test = TEST_END;
  }
};
// Made at the first check, not when the library loads: a run of kept code
// (its record and proof taken) never verifies a block.
const block_steps& steps_in_block() {
  static const block_steps steps;
  return steps;
}

// The usual block, checked without setting up the walk: a header whose
// counts are sound and a body that the straight loop takes whole from its
// start, up to the 0 word, ending with a value on the stack and a target
// set. From the start no cell of another kind than a value stands on the
// stack and no element offset is added (the straight loop takes no
// instruction that would), so the depth is the whole state, and every
// instruction gets the straight loop's checks with offsets of 0. True with
// the greatest depth when it takes the block; false when the walk is to
// check it (and find its fault, or take it by its rules).
bool usual_block(const run_arena& arena, uint32_t start, int* max_depth) {
  const uint32_t* w = arena.words;
  const uint32_t size = arena.size;
  if (start == 0 || start >= size) return false;
  const uint32_t loops = w[start];
  if (loops > CODE_MAX_LOOPS || uint64_t(start) + loops + 1 >= size) return false;
  for (uint32_t i = 0; i < loops; ++i)
    if (w[start + 1 + i] == 0 || w[start + 1 + i] > uint32_t(INT32_MAX)) return false;
  const block_step* steps = steps_in_block().of;
  // Inside the arena (the header's test), and every step below goes only to
  // a position before its end.
  uint64_t pos = start + 1 + loops;
  int32_t depth = 0, deepest = 0;
  bool has_target = false;
  for (;;) {
    const uint32_t op = w[pos];
    if (op >= 256) return false;
    const block_step& step = steps[op];
    if (step.test != TEST_DEPTH) {
      if (step.test == TEST_END) break;
      if (step.test == TEST_NONE || pos + step.length >= size) return false;
      const uint32_t at = w[pos + 1];
      if (step.test == TEST_LOAD ? at < 1 || at >= size : at < arena.cells_begin || at >= arena.cells_end)
        return false;
      has_target = has_target || step.test == TEST_TARGET;
    }
    pos += step.length;
    if (pos >= size || depth < step.args) return false;
    depth += step.net;
    deepest = std::max(deepest, depth);
  }
  if (depth < 1 || !has_target) return false;
  *max_depth = deepest;
  return true;
}

// The blocks usual_block does not take, by the walk.
[[gnu::noinline]] bool walk_block(code_check& check, uint32_t block) {
  verifier v(check);
  return v.block(block);
}

}  // namespace

uint64_t verified_code_generation = 0;

bool usual_code_block(const run_arena& arena, uint32_t block, int* max_depth) {
  return usual_block(arena, block, max_depth) && *max_depth < int(EVAL_STACK_CELLS);
}

bool usual_block_operands(const run_arena& arena, uint32_t block, std::vector<usual_operand>& out) {
  int depth = 0;
  if (!usual_code_block(arena, block, &depth)) return false;
  const uint32_t* w = arena.words;
  const block_step* steps = steps_in_block().of;
  out.assign(size_t{1} + w[block], USUAL_NOT);
  // The block is sound: its header and steps stay inside the arena.
  for (uint64_t pos = block + 1 + w[block];;) {
    const block_step& step = steps[w[pos]];
    out.push_back(USUAL_NOT);
    if (step.test == TEST_END) return true;
    for (uint32_t i = 1; i < step.length; ++i)
      out.push_back(i > 1 ? USUAL_VALUE
                          : step.test == TEST_LOAD ? USUAL_LOAD : step.test == TEST_TARGET ? USUAL_TARGET : USUAL_VALUE);
    pos += step.length;
  }
}

bool verify_code_block(code_check& check, uint32_t block) {
  ++verified_code_generation;
  check.max_depth = 0;
  // A stack too deep is left to the walk, which reports it.
  int max_depth = 0;
  if (usual_block(*check.arena, block, &max_depth) && max_depth < int(EVAL_STACK_CELLS)) {
    check.max_depth = max_depth;
    check.verified.insert(block);
    return true;
  }
  return walk_block(check, block);
}

#include "engine/equations/code_verify.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "engine/equations/builtins.h"
#include "engine/foundation/report.h"

namespace {

// The kinds of the stack cells, one letter each (v, L, T, D), top last:
// inline while the stack is as shallow as it usually is, on the heap once it
// grows deeper. Every block's every instruction pushes and pops here.
class cell_tags {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t i) const { return data()[i]; }
  // Shrinks to `n` cells (never more than there are).
  void resize(size_t n) { size_ = n; }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  // Pushes `n` letters (inline: nearly every instruction pushes one).
  [[gnu::always_inline]] void append(const char* letters, size_t n) {
    if (__builtin_expect(spill_.empty() && size_ + n <= INLINE_CELLS, 1)) {
      for (size_t i = 0; i < n; ++i) inline_[size_ + i] = letters[i];
      size_ += n;
      return;
    }
    append_spilled(letters, n);
  }
  // Whether the top `n` cells are the `n` letters given ('*' any).
  bool top_is(const char* letters, size_t n) const {
    if (size_ < n) return false;
    const char* top = data() + (size_ - n);
    for (size_t i = 0; i < n; ++i)
      if (letters[i] != '*' && top[i] != letters[i]) return false;
    return true;
  }
  bool operator==(const cell_tags& other) const {
    return size_ == other.size_ && std::memcmp(data(), other.data(), size_) == 0;
  }

 private:
  static constexpr size_t INLINE_CELLS = 48;
  [[gnu::noinline]] void append_spilled(const char* letters, size_t n) {
    for (size_t i = 0; i < n; ++i) push(letters[i]);
  }
  void push(char letter) {
    if (spill_.empty()) {
      if (size_ < INLINE_CELLS) {
        inline_[size_++] = letter;
        return;
      }
      spill_.assign(inline_, size_);
    }
    if (spill_.size() <= size_) spill_.resize(size_ + 1);
    spill_[size_++] = letter;
  }
  const char* data() const { return spill_.empty() ? inline_ : spill_.data(); }

  char inline_[INLINE_CELLS] = {};
  size_t size_ = 0;
  std::string spill_;  // the cells once they outgrew inline_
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

// What the walk reads of each opcode's row at every instruction, measured
// once: the lengths of its letter strings, and whether any operand letter
// is one operands_ok checks.
struct opcode_shape {
  uint8_t args = 0;
  uint8_t init_args = 0;
  uint8_t result = 0;
  bool checked_operands = false;
  // Checked by its letters alone: allowed in any body, computed by the
  // interpreter itself, no operand to check and no case of its own in
  // verifier::step (most of a block's instructions).
  bool plain = false;
};

// The opcodes verifier::step has a case for: every opcode given one there
// is listed here too, so that the walk never takes it by its letters alone.
constexpr bool stepped_opcode(uint32_t op) {
  switch (op) {
    case OP_OFFSET: case OP_LOOKUP_REF: case OP_LOOKUP: case OP_TEXT_SLOT: case OP_INDEX: case OP_VINDEX:
    case OP_ADD_OFFSET: case OP_VECTOR_REF: case OP_LOAD: case OP_LOAD_NA: case OP_VLOAD_NA: case OP_TARGET:
    case OP_TARGET_NA: case OP_CONSTRAINT: case OP_EXCEPT: case OP_AND: case OP_OR: case OP_IF: case OP_JUMP:
    case OP_DIV_GUARD: case OP_DIV_OR_ZERO: case OP_VECTOR: case OP_LOOP_ENTRY: case OP_SIMULTANEOUS:
    case OP_CURLOOP: case OP_SELECT: case OP_SELECT_TEST: case OP_EXTERNAL:
      return true;
    default:
      return false;
  }
}

const opcode_shape* opcode_shapes() {
  static const std::array<opcode_shape, 256> shapes = [] {
    std::array<opcode_shape, 256> t{};
    for (size_t op = 0; op < t.size(); ++op) {
      const opcode_info& info = opcode_table[op];
      if (!info.name) continue;
      t[op].args = uint8_t(std::strlen(info.args));
      t[op].init_args = uint8_t(std::strlen(info.init_args));
      t[op].result = uint8_t(std::strlen(info.result));
      t[op].checked_operands = std::strpbrk(info.operands, "xbpNa") != nullptr;
      t[op].plain = info.where == OPW_BOTH && info.family <= FAM_TIME && !t[op].checked_operands &&
                    !stepped_opcode(uint32_t(op));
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
    if (!body(start + 1 + loops, frame, end)) return false;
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

  bool pop_args(uint32_t pos, machine_state& st, const char* args) {
    size_t n = 0;
    while (args[n]) ++n;
    return pop_args(pos, st, args, n);
  }
  // The same with the letters counted.
  bool pop_args(uint32_t pos, machine_state& st, const char* args, size_t n) {
    if (st.tags.size() < n) return fail(pos, "stack underflow");
    if (!st.tags.top_is(args, n)) return fail(pos, "argument of the wrong kind");
    st.tags.resize(st.tags.size() - n);
    return true;
  }

  void push(machine_state& st, const char* result) { push(st, result, std::strlen(result)); }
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

  bool operands_ok(uint32_t pos, const opcode_info& info, const machine_state& st) {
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
    (void)st;
    return true;
  }

  // Walks one body from `pos` to its 0 word; `end` receives the 0's position.
  bool body(uint32_t pos, const body_frame& frame, uint32_t& end) {
    std::map<uint32_t, machine_state> pending;
    machine_state st;
    uint32_t select_end = 0;
    bool selected = false;
    for (;;) {
      if (pos >= size_) return fail(pos, "code runs past the arena");
      if (auto it = pending.empty() ? pending.end() : pending.find(pos); it != pending.end()) {
        if (!merge(st, it->second)) return fail(pos, "stack differs where paths join");
        pending.erase(it);
      }
      uint32_t op = w_[pos];
      if (op == OP_END) break;
      if (op < 256 && shapes_[op].plain && st.live && pending.empty()) {
        // The checks below that such an instruction can fail, in their order.
        const opcode_shape& shape = shapes_[op];
        const opcode_info& info = opcode_table[op];
        if (uint64_t(pos) + 1 + info.operand_count >= size_) return fail(pos, "operands outside the arena");
        if (!pop_args(pos, st, info.args, shape.args)) return false;
        push(st, info.result, shape.result);
        pos += 1 + info.operand_count;
        continue;
      }
      if (!opcode_valid(op)) return fail(pos, "unknown opcode");
      const opcode_info& info = opcode_table[op];
      if (info.where == OPW_VECTOR && !frame.vector) return fail(pos, "vector instruction outside a vector body");
      if (info.where == OPW_BLOCK && frame.vector) return fail(pos, "block instruction inside a vector body");
      if (info.family > FAM_TIME && !interp_services.family[info.family])
        return fail(pos, "instruction of a service this run does not have");
      if (uint64_t(pos) + 1 + info.operand_count >= size_) return fail(pos, "operands outside the arena");
      if (!pending.empty() && pending.begin()->first <= pos + info.operand_count && pending.begin()->first > pos)
        return fail(pos, "jump into the operands of an instruction");
      if (shapes_[op].checked_operands && !operands_ok(pos, info, st)) return false;
      const uint32_t* o = w_ + pos + 1;
      uint32_t next = pos + 1 + info.operand_count;
      if (st.live && !step(pos, op, info, o, frame, st, pending, select_end, selected, next))
        return false;
      if (!st.live && (op == OP_VECTOR)) {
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
      if (st.tags.size() < need) return fail(pos, "body ends without a value");
      for (size_t i = st.tags.size() - need; i < st.tags.size(); ++i)
        if (st.tags[i] != 'v') return fail(pos, "body ends without a value");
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

  // An opcode given a case here is listed in stepped_opcode.
  bool step(uint32_t pos, uint32_t op, const opcode_info& info, const uint32_t* o, const body_frame& frame,
            machine_state& st, std::map<uint32_t, machine_state>& pending,
            uint32_t& select_end, bool& selected, uint32_t& next) {
    switch (op) {
      case OP_OFFSET:
        st.off_lo = st.off_hi = 0;
        push(st, "v");
        return true;
      case OP_LOOKUP_REF:
      case OP_LOOKUP:
        if (!range_in(o[0], st, 0, arena_.lookup_count) || arena_.lookup_records == 0 ||
            uint64_t(arena_.lookup_records) + uint64_t(LOOKUP_RECORD_WORDS) * arena_.lookup_count > size_)
          return fail(pos, "lookup number out of range");
        st.off_lo = st.off_hi = 0;
        break;
      case OP_TEXT_SLOT:
        if (!range_in(o[0], st, 0, arena_.text_slot_count) || uint64_t(arena_.text_slots) + arena_.text_slot_count > size_)
          return fail(pos, "text slot out of range");
        for (int64_t i = o[0] + st.off_lo; i <= o[0] + st.off_hi; ++i)
          if (!text_ok(w_[arena_.text_slots + i])) return fail(pos, "text slot holds no text");
        st.off_lo = st.off_hi = 0;
        break;
      case OP_INDEX:
        if (!index(pos, st, o[0], frame.block_loops, frame.block_limits, o[1], int32_t(o[2]))) return false;
        break;
      case OP_VINDEX:
        if (!index(pos, st, o[0], frame.own_loops, frame.own_limits, o[1], int32_t(o[2]))) return false;
        break;
      case OP_ADD_OFFSET:
        if (!add_offset(pos, st, int32_t(o[0]), int32_t(o[0]))) return false;
        break;
      case OP_VECTOR_REF:
        if (o[0] >= arena_.descriptor_count || uint64_t(arena_.descriptors) + 4ull * arena_.descriptor_count > size_)
          return fail(pos, "descriptor out of range");
        if (!range_in(o[1], st, 1, size_)) return fail(pos, "address outside the arena");
        st.off_lo = st.off_hi = 0;
        break;
      case OP_LOAD:
      case OP_LOAD_NA:
      case OP_VLOAD_NA:
        if (!range_in(o[0], st, 1, size_)) return fail(pos, "address outside the arena");
        st.off_lo = st.off_hi = 0;
        if (op == OP_LOAD_NA) {
          // An NA without a fallback ends the element with NA on top of
          // whatever the stack holds; only the top is stored.
          if (!st.has_target) return fail(pos, "NA-aware load before the target");
          max_depth_ = std::max(max_depth_, int(st.tags.size()) + 1);
        }
        break;
      case OP_TARGET:
      case OP_TARGET_NA:
        if (!range_in(o[0], st, arena_.cells_begin, arena_.cells_end)) return fail(pos, "target outside the cells");
        st.off_lo = st.off_hi = 0;
        st.has_target = true;
        break;
      case OP_CONSTRAINT:
        if (!arena_.constraint_cell) return fail(pos, "constraint without its cell");
        st.off_lo = st.off_hi = 0;
        st.has_target = true;
        break;
      case OP_EXCEPT: {
        int64_t byte = int64_t(o[0]) * 4;
        if (o[0] == 0 || !range_in(byte, st, 4, int64_t(size_) * 4)) return fail(pos, "mask outside the arena");
        break;
      }
      case OP_AND:
      case OP_OR: {
        if (!pop_args(pos, st, "v")) return false;
        push(st, "v");
        if (!jump_target(pos, pos + 1, pending, st)) return false;
        st.tags.pop_back();
        return true;
      }
      case OP_IF:
        if (!pop_args(pos, st, "v")) return false;
        return jump_target(pos, pos + 1, pending, st);
      case OP_JUMP:
        if (!jump_target(pos, pos + 1, pending, st)) return false;
        st.live = false;
        return true;
      case OP_DIV_GUARD: {
        if (!pop_args(pos, st, "v")) return false;
        if (!jump_target(pos, pos + 1, pending, st)) return false;
        push(st, "v");
        return true;
      }
      case OP_DIV_OR_ZERO:
        if (!pop_args(pos, st, "v")) return false;
        push(st, "v");
        return jump_target(pos, pos + 1, pending, st);
      case OP_VECTOR:
        return nested_vector(pos, frame, st, next);
      case OP_LOOP_ENTRY: {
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
      case OP_SIMULTANEOUS:
        if (!block_list_ok(o[0])) return fail(pos, "simultaneous list names no verified block");
        st.live = false;
        return true;
      case OP_CURLOOP:
        if (o[0] == 0 || o[0] + 1 >= size_ || !block_start_verified(w_[o[0]]) || !block_list_ok(o[0] + 1))
          return fail(pos, "current-loop record names no verified block");
        st.live = false;
        return true;
      case OP_SELECT: {
        if (frame.kind != VK_SELECT || selected) return fail(pos, "selection start out of place");
        if (!pending.empty()) return fail(pos, "jump across a selection start");
        if (!pop_args(pos, st, "vvv")) return false;
        int32_t k = int32_t(o[0]);
        if (k < 0) return fail(pos, "backward jump");
        select_end = pos + 1 + uint32_t(k) + 1;
        selected = true;
        st.tags.clear();
        return true;
      }
      case OP_SELECT_TEST:
        if (frame.kind != VK_SELECT || !selected) return fail(pos, "selection test without its start");
        break;
      case OP_EXTERNAL: {
        std::string args(o[0], 'v');
        if (!pop_args(pos, st, args.c_str())) return false;
        push(st, "v");
        return true;
      }
      default:
        break;
    }
    const opcode_shape& shape = shapes_[op];
    if (info.family == FAM_STATE && info.operands[1] == 'p' && o[1] == 1) {
      if (!pop_args(pos, st, info.init_args, shape.init_args)) return false;
    } else if (!pop_args(pos, st, info.args, shape.args)) {
      return false;
    }
    push(st, info.result, shape.result);
    return true;
  }
};

}  // namespace

uint64_t verified_code_generation = 0;

bool verify_code_block(code_check& check, uint32_t block) {
  ++verified_code_generation;
  check.max_depth = 0;
  verifier v(check);
  return v.block(block);
}

// From ordered entries to runnable lists: the code of the whole model is
// generated, the equations ordered, and each entry placed in the run arena
// as the block the segment runners execute (an equation's own block, a loop
// entry for one element, or a simultaneous block over its members).
#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/equations/codegen.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/constraint_checks.h"
#include "engine/equations/ordering.h"
#include "engine/equations/setup_cache.h"
#include "engine/foundation/report.h"

namespace {

constexpr uint32_t ENTRY_END = 0;

struct placer {
  explicit placer(code_pool& into) : pool(into) {}
  code_pool& pool;
  const std::vector<equation_code>* filed = nullptr;
  // Where the last code of each variable was filed (its place plus one, 0
  // none), by the variable's record (its index / VAR_RECORD_WORDS): code
  // generation files a variable's equations one after another, and the
  // lists name an equation with its variable, so most look-ups are one
  // compare (a table open by a hash of the record took some 50
  // instructions an entry to make and search).
  std::vector<uint32_t> last_of_variable;
  // The code filed for each record (the last filed where one was filed
  // twice), open by the record's number: a slot holds the record plus one
  // (0 an empty slot) and its code. Made only for an entry whose code is
  // not among its variable's last run of filed code (an equation without
  // code, or a variable generated twice).
  std::vector<std::pair<uint32_t, const equation_code*>> table;
  size_t mask = 0;
  const equation_code* last_record = nullptr;  // record UINT32_MAX, which has no plus one

  static constexpr uint32_t MAX_VARIABLE_RECORDS = 1u << 24;

  static size_t home(uint32_t record, size_t mask) {
    return size_t((uint64_t{record} * 0x9E3779B97F4A7C15ull) >> 24) & mask;
  }

  void file(const std::vector<equation_code>& codes) {
    filed = &codes;
    // Room for the variables of a model about as large as its code; more
    // when a variable lies further on.
    last_of_variable.assign(codes.size() + 16, 0);
    const equation_code* const first = codes.data();
    const uint32_t count = static_cast<uint32_t>(codes.size());
    for (uint32_t i = 0; i < count; ++i) {
      const equation_code& code = first[i];
      if (code.record == UINT32_MAX) last_record = &code;
      const uint32_t at = static_cast<uint32_t>(code.variable) / VAR_RECORD_WORDS;
      if (at >= last_of_variable.size()) [[unlikely]] {
        if (at >= MAX_VARIABLE_RECORDS) continue;
        last_of_variable.resize(std::max<size_t>(size_t{at} + 1, 2 * last_of_variable.size()), 0);
      }
      last_of_variable[at] = i + 1;
    }
  }

  void file_table() {
    size_t slots = 16;
    while (slots < 2 * filed->size()) slots *= 2;
    table.assign(slots, {0, nullptr});
    mask = slots - 1;
    for (const equation_code& code : *filed) {
      if (code.record == UINT32_MAX) continue;
      size_t at = home(code.record, mask);
      while (table[at].first != 0 && table[at].first != code.record + 1) at = (at + 1) & mask;
      table[at] = {code.record + 1, &code};
    }
  }

  const equation_code* code_of(const order_entry& e) {
    // The variable's last run of filed code, from its end.
    const uint32_t at = static_cast<uint32_t>(e.variable) / VAR_RECORD_WORDS;
    if (at < last_of_variable.size()) {
      const equation_code* const first = filed->data();
      for (uint32_t i = last_of_variable[at]; i != 0 && first[i - 1].variable == e.variable; --i)
        if (first[i - 1].record == e.equation) return &first[i - 1];
    }
    if (table.empty()) file_table();
    for (size_t slot = home(e.equation, mask); table[slot].first != 0; slot = (slot + 1) & mask)
      if (table[slot].first == e.equation + 1) return table[slot].second;
    return nullptr;
  }

  // The block that runs an equation's part; 0 when it has none (refused code
  // was reported where it was generated).
  uint32_t equation_block(const order_entry& e) {
    const equation_code* const code = e.equation == UINT32_MAX ? last_record : code_of(e);
    if (!code) return 0;
    return e.part == 1 && code->init_block ? code->init_block : code->block;
  }

  uint32_t verified(std::vector<uint32_t> words) {
    uint32_t at = pool.append(words.data(), words.size());
    pool.view();
    return verify_code_block(pool.check, at) ? at : 0;
  }

  uint32_t place(const order_entry& e) {
    switch (e.kind) {
      case OE_EQUATION:
        return equation_block(e);
      case OE_LOOP: {
        uint32_t block = equation_block(e);
        if (!block) return 0;
        std::vector<uint32_t> words{0, OP_LOOP_ENTRY};
        for (int i = 0; i < 8; ++i) words.push_back(uint32_t(e.positions[i]));
        // The loop header's last word: the block's instructions start behind it.
        words.push_back(block + pool.words[block]);
        words.push_back(ENTRY_END);
        return verified(std::move(words));
      }
      case OE_SIMULTANEOUS: {
        std::vector<uint32_t> members;
        for (const order_entry& m : e.members)
          if (uint32_t b = place(m)) members.push_back(b);
        if (members.empty()) return 0;
        members.push_back(0);
        uint32_t list = pool.append(members.data(), members.size());
        return verified({0, e.anchored ? uint32_t(OP_CURLOOP) : uint32_t(OP_SIMULTANEOUS), list, ENTRY_END});
      }
    }
    return 0;
  }
};

// The kinds that get code (a bit each): constraints only for a run that
// tests them.
uint32_t generated_kinds(int run_mode) {
  uint32_t kinds = 1u << KIND_AUXILIARY | 1u << KIND_LEVEL | 1u << KIND_INITIAL | 1u << KIND_TIME_BASE | 1u << KIND_DATA;
  if (run_mode == RUN_MODE_CONSTRAINTS) kinds |= 1u << KIND_CONSTRAINT;
  return kinds;
}

}  // namespace

void place_execution_lists(code_pool& pool) {
  placer p(pool);
  p.file(generated_equations());
  for (int seg = 0; seg < SEG_COUNT; ++seg) {
    segment_lists[seg].clear();
    segment_lists[seg].reserve(ordered_lists.lists[seg].size());
    // An equation's own block (most entries) is looked up here, without
    // the call that places the other kinds.
    for (const order_entry& e : ordered_lists.lists[seg])
      if (uint32_t block = e.kind == OE_EQUATION ? p.equation_block(e) : p.place(e))
        segment_lists[seg].push_back(block);
  }
  segment_lists_changed();
}

int generate_model_code(model_db model, int run_mode, code_pool& pool) {
  equation_check_scope checked(model);
  clear_constraint_violations();
  ordering_phase = 0;
  cache_special_variables(model);
  // A stored model's code as an earlier set-up of the same file left it.
  code_from_record = take_kept_code(model, run_mode, pool);
  if (code_from_record) return 1;
  kept_code_watch watch(model, run_mode);
  begin_code_generation(model, pool);
  // Each variable's equations as code generation looks them up, and the
  // list's records as its walk of the list meets them, for the ordering
  // that follows.
  ordering_hand_over hand_over(model);
  generate_code_of_kinds(model, generated_kinds(run_mode));
  if (error_count() != 0) return 0;
  build_execution_lists(model, run_mode);
  place_execution_lists(pool);
  if (error_count() != 0) return 0;
  watch.keep(pool);
  return 1;
}

// The uses table: who uses whom. Each used variable's entry is an item of
// 1 + n words (the user count, then the users in the order found); the
// variable's users word holds the entry's word index, 0 when unused.
// Unused variables are deleted or reported here.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MSG_USED_BUT_NO_USERS_EXPECTED = 505;
constexpr int MSG_UNUSED = 506;
constexpr uint32_t USES_BLOCK_BYTES = 400;
constexpr uint16_t FIRST_LEAF_CODE = 165;

struct uses_collection {
  model_db model;
  int32_t current;
  std::map<int32_t, std::vector<int32_t>> users;  // in the order found
};

bool walked_kind(uint8_t kind) {
  switch (kind) {
    case KIND_CONSTANT: case KIND_CONSTANT_EQ: case KIND_AUXILIARY: case KIND_LEVEL: case KIND_LOOKUP:
    case KIND_DATA: case KIND_INITIAL: case KIND_CONSTRAINT: case KIND_TEST_INPUT: case KIND_TIME_BASE:
      return true;
    default:
      return false;
  }
}

void add_user_link(uses_collection& c, int32_t used) {
  model_db model = c.model;
  uint8_t kind = var_kind_of(model, used);
  if (kind == KIND_ELEMENT || kind == KIND_RANGE) used = family_head_of(model, used);
  if (used == 0 || used == c.current || !model_valid_index(model, used)) return;
  std::vector<int32_t>& list = c.users[used];
  if (std::find(list.begin(), list.end(), c.current) == list.end()) list.push_back(c.current);
  if (var_flags_of(model, c.current) & CF_CHANGED) var_flags_of(model, used) |= CF_USED_BY_CHANGED;
}

// The expressions inside ":EXCEPT:" lists hang under the except node and are
// reached by the same walk.
void collect_references(uses_collection& c, const expr_span& span, const expr_node* node, int depth) {
  if (depth > 4096) return;
  uint8_t mode = model_parts_of(c.model)->compile.mode;
  for (; node; node = node_next_sibling_in(span, node)) {
    uint16_t code = node_code(node);
    if (code >= FIRST_LEAF_CODE) continue;
    if (code >= NODE_FIRST_OPERAND_CODE) {
      // A call of a macro names the copy of the macro's result made for it,
      // which the caller uses like any variable.
      bool expanded_call = code == NC_SPLIT_CALL && var_kind_of(c.model, node_symbol(node)) != KIND_MACRO;
      if ((code == NC_SPLIT_CALL || code == NC_SPECIAL_CALL) && mode <= 2 && !expanded_call) continue;
      add_user_link(c, node_symbol(node));
      continue;
    }
    if (const expr_node* child = node_first_child_in(span, node)) collect_references(c, span, child, depth + 1);
  }
}

bool is_control_variable(int32_t v) { return uses_control_variable(v); }

uint32_t store_entry(handle_block table, const std::vector<int32_t>& users) {
  uint32_t at = hblock_alloc(table, static_cast<uint32_t>((users.size() + 1) * 4), false);
  uint32_t* words = hblock_words(table);
  words[at] = static_cast<uint32_t>(users.size());
  for (size_t i = 0; i < users.size(); ++i) words[at + 1 + i] = static_cast<uint32_t>(users[i]);
  return at;
}

bool noted_kind(uint8_t kind) { return uses_noted_kind(kind); }

// The note on a variable with users that expects none.
void note_used(model_db model, int32_t v, bool clean) {
  if ((var_flags_of(model, v) & CF_NO_USERS_EXPECTED) && clean) report_numbered(2, MSG_USED_BUT_NO_USERS_EXPECTED);
}

// The note on an unused variable that the pass looked at anew (`changed`).
void note_unused(model_db model, int32_t v, bool changed, bool clean) {
  uint8_t kind = var_kind_of(model, v);
  if (!changed || (var_flags_of(model, v) & CF_NO_USERS_EXPECTED) || !clean) return;
  bool reported_kind = kind == KIND_AUXILIARY || kind == KIND_LEVEL || kind == KIND_INITIAL ||
                       kind == KIND_CONSTANT || kind == KIND_CONSTANT_EQ || kind == KIND_DATA ||
                       kind == KIND_LOOKUP || (kind == KIND_RANGE && family_head_of(model, v) == v);
  if (reported_kind) report_numbered(2, MSG_UNUSED, subscript_symbol_name(model, v));
}

}  // namespace

bool stored_uses_fit(model_db model) {
  const uint32_t* words = hblock_words(model_word_of(model, MDB_USES));
  if (!words) return false;
  bool fit = true;
  for_each_variable(model, [&](int32_t v) {
    uint32_t at = var_record(model, v)[VR_USERS];
    if (at && (at < HBLOCK_HEADER_WORDS || at >= words[3] || uint64_t{at} + 1 + words[at] > words[3])) fit = false;
  });
  return fit;
}

stored_uses_walk::stored_uses_walk(model_db model)
    : table(hblock_words(model_word_of(model, MDB_USES))), fit(table != nullptr), end(HBLOCK_HEADER_WORDS) {}

namespace {

// The uses table's entries up to `end` go into a table of the model's own
// making, which replaces the stored one.
void take_uses_entries(model_db model, handle_block table, uint32_t end) {
  handle_block fresh = hblock_create(USES_BLOCK_BYTES, USES_BLOCK_BYTES, false);
  if (end > HBLOCK_HEADER_WORDS) {
    uint32_t at = hblock_alloc(fresh, (end - HBLOCK_HEADER_WORDS) * 4, false);
    std::memcpy(hblock_words(fresh) + at, hblock_words(table) + HBLOCK_HEADER_WORDS,
                size_t{end - HBLOCK_HEADER_WORDS} * 4);
  }
  if (model_parts_of(model)->owned_words & (uint64_t{1} << MDB_USES)) hblock_destroy(table);
  model_set_block(model, MDB_USES, fresh);
}

}  // namespace

void take_walked_stored_uses(model_db model, const stored_uses_walk& walk) {
  handle_block table = model_word_of(model, MDB_USES);
  const uint32_t end = walk.end;
  const bool clean = error_count() == 0;
  for (int32_t v : walk.noted) {
    const uint32_t at = var_record(model, v)[VR_USERS];
    if (at && hblock_words(table)[at] > 0)
      note_used(model, v, clean);
    else
      note_unused(model, v, true, clean);
  }
  take_uses_entries(model, table, end);
}

void take_stored_uses(model_db model) {
  // The whole pass marks every variable it looks at as changed, so each
  // unused one is noted, whatever the stored flags say. Every users word
  // names an entry inside the table (stored_uses_fit).
  handle_block table = model_word_of(model, MDB_USES);
  uint32_t end = HBLOCK_HEADER_WORDS;
  bool clean = error_count() == 0;
  for_each_variable(model, [&](int32_t v) {
    uint32_t at = var_record(model, v)[VR_USERS];
    uint32_t users = at ? hblock_words(table)[at] : 0;
    if (at) end = std::max(end, at + 1 + users);
    if (!noted_kind(var_kind_of(model, v))) return;
    if (users > 0)
      note_used(model, v, clean);
    else if (!is_control_variable(v))
      note_unused(model, v, true, clean);
  });
  // The lookups' user nodes follow the last entry; the lookup tables link
  // them anew. The entries go into a table of their own making, as the
  // whole pass makes it.
  take_uses_entries(model, table, end);
}

void build_uses_table(model_db model) {
  model_parts* parts = model_parts_of(model);
  handle_block old = model_word_of(model, MDB_USES);
  if (old && (parts->owned_words & (uint64_t{1} << MDB_USES))) hblock_destroy(old);
  handle_block table = hblock_create(USES_BLOCK_BYTES, USES_BLOCK_BYTES, false);
  model_set_block(model, MDB_USES, table);

  uses_collection c{model, 0, {}};
  for_each_variable(model, [&](int32_t v) {
    if (!walked_kind(var_kind_of(model, v))) return;
    var_flags_of(model, v) &= static_cast<uint16_t>(~CF_ORDER_FLAGGED);
    c.current = v;
    for (const equation_view& eq : variable_equations(model, v)) {
      uint32_t before = error_count();
      int32_t symbols[8];
      left_side_symbols(model, eq, symbols);
      collect_references(c, eq.span, expr_root(eq.span.record), 0);
      if (error_count() > before) log_equation(model, eq.record);
    }
  });

  bool clean = error_count() == 0;
  bool deleted = false;
  for_each_variable(model, [&](int32_t v) {
    uint8_t kind = var_kind_of(model, v);
    if (!noted_kind(kind)) return;
    auto found = c.users.find(v);
    uint16_t flags = var_flags_of(model, v);
    if (found != c.users.end() && !found->second.empty()) {
      var_record(model, v)[VR_USERS] = store_entry(table, found->second);
      note_used(model, v, clean);
      return;
    }
    var_record(model, v)[VR_USERS] = 0;
    if (is_control_variable(v)) return;
    if (kind == KIND_RANGE && (flags & CF_RANGE_REDEFINED)) {
      bool sound = true;
      variable_equations(model, v, &sound);
      if (sound) expr_free_variable_equations(model, v);
      var_record(model, v)[VR_EQUATION] = 0;
      var_kind_of(model, v) = KIND_DELETED;
      deleted = true;
    } else if (kind == KIND_DATA && !variable_has_equations(model, v)) {
      var_kind_of(model, v) = KIND_DELETED;
      deleted = true;
    } else {
      note_unused(model, v, (flags & CF_CHANGED) != 0, clean);
    }
  });
  if (deleted) symtab_purge_deleted(model);
}

std::vector<int32_t> variable_users(model_db model, int32_t variable) {
  std::vector<int32_t> users;
  if (!model_valid_index(model, variable)) return users;
  uint32_t at = var_record(model, variable)[VR_USERS];
  const uint32_t* words = hblock_words(model_word_of(model, MDB_USES));
  if (!at || !words || at < HBLOCK_HEADER_WORDS || at >= words[3]) return users;
  uint32_t n = words[at];
  if (uint64_t{at} + 1 + n > words[3]) return users;
  users.assign(words + at + 1, words + at + 1 + n);
  return users;
}

// What the ordering keeps for one set-up: the variable list read once, each
// variable's equations looked up once, and each part of an equation a whole
// variable's walk orders walked once.
#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"
#include "engine/foundation/report.h"

namespace {

// The memo's start over `model` with room for its list, the records not
// read yet.
void start_empty(model_db model) {
  ordering_memo& memo = ordering.memo;
  memo = ordering_memo{};
  uint32_t* w = hblock_words(model);
  memo.words = w;
  const int32_t count = variable_count(model);
  memo.records.reserve(size_t(count > 0 ? count : 0));
  memo.listed.reserve(size_t(count > 0 ? count : 0));
  if (w) memo.variables.resize(w[HBLOCK_USED_WORD] / VAR_RECORD_WORDS + 1);
}

}  // namespace

void ordering_memo_start(model_db model) {
  start_empty(model);
  ordering_memo& memo = ordering.memo;
  const uint32_t* w = memo.words;
  const int32_t* list = variable_list(model);
  const int32_t count = variable_count(model);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t v = list[i];
    if (!model_record_at(w, v)) continue;
    memo.records.push_back(v);
    if (w[static_cast<uint32_t>(v) + VR_NAME] == 0) continue;
    memo.listed.push_back(v);
    ++memo.listed_kinds[reinterpret_cast<const uint8_t*>(w + v)[VR_KIND_BYTE]];
  }
}

void ordering_memo_end() { ordering.memo = ordering_memo{}; }

ordering_hand_over::ordering_hand_over(model_db model) {
  // The records come from code generation's walk of the list (note).
  start_empty(model);
  ordering_memo& memo = ordering.memo;
  memo.taking = memo.words != nullptr;
  memo.model = model;
  memo.generation = expr_store_generation();
  memo.list = variable_list(model);
  memo.list_count = variable_count(model);
}

ordering_hand_over::~ordering_hand_over() {
  if (ordering.memo.taking) ordering_memo_end();
}

bool ordering_memo_take_over(model_db model) {
  ordering_memo& memo = ordering.memo;
  if (!memo.taking) return false;
  memo.taking = false;
  // What it read stands only over the same words, variable list and stores.
  return memo.model == model && memo.words == hblock_words(model) && memo.generation == expr_store_generation() &&
         memo.list == variable_list(model) && memo.list_count == variable_count(model);
}

void ordering_keep_own_views(ordering_memo::known& k, const equation_list& views) {
  ordering.memo.owned.push_back(views);
  k.views = ordering.memo.owned.back().begin();
}

ordering_views ordering_equations_first(model_db model, int32_t variable) {
  ordering_memo& memo = ordering.memo;
  if (!model_record_at(memo.words ? memo.words : hblock_words(model), variable)) return {};
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at >= memo.variables.size()) memo.variables.resize(at + 1);
  ordering_memo::known& k = memo.variables[at];
  if (k.variable != variable) {
    // A pass's kept views stay put while it keeps them; a list made for
    // this look-up alone is kept here, holding its views (a move leaves
    // them where they are).
    equation_list eqs = variable_equations(model, variable);
    k.count = static_cast<uint32_t>(eqs.size());
    k.views = eqs.begin();
    if (k.count != 0 && !eqs.kept()) {
      memo.owned.push_back(std::move(eqs));
      k.views = memo.owned.back().begin();
    }
    k.variable = variable;
  }
  return {k.views, k.count, k.part};
}

namespace {

// The slot of `node` in the parts, or the empty slot where it would go.
size_t part_slot(const std::vector<ordering_found>& parts, const expr_node* node) {
  const size_t mask = parts.size() - 1;
  size_t at = ordering_part_home(node, mask);
  while (parts[at].node && parts[at].node != node) at = (at + 1) & mask;
  return at;
}

void make_room_for_parts(ordering_memo& memo) {
  if (!memo.parts.empty()) return;
  // Room for about a part a listed variable at half load, so that the
  // table is seldom grown (each growth moved every part taken).
  size_t slots = 256;
  while (slots < 2 * memo.listed.size()) slots *= 2;
  memo.parts.resize(slots);
}

// Doubles the parts table, which moves every part taken; gives the empty
// slot of `node` in the larger one.
[[gnu::noinline]] size_t grow_parts(ordering_memo& memo, const expr_node* node) {
  std::vector<ordering_found> larger(memo.parts.size() * 2);
  for (const ordering_found& p : memo.parts)
    if (p.node) larger[part_slot(larger, p.node)] = p;
  memo.parts.swap(larger);
  return part_slot(memo.parts, node);
}

// Keeps the finds of a part at `at`, its empty slot, and hands them back.
inline ordering_found keep_part(ordering_memo& memo, size_t at, const ordering_found& f) {
  if (2 * (memo.parts_taken + 1) > memo.parts.size()) at = grow_parts(memo, f.node);
  memo.parts[at] = f;
  ++memo.parts_taken;
  return f;
}

// The entry of `variable` when it is looked up and keeps no part yet: its
// first part's finds go there, read with its equations.
inline ordering_memo::known* free_part_entry(ordering_memo& memo, int32_t variable) {
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at >= memo.variables.size()) return nullptr;
  ordering_memo::known& k = memo.variables[at];
  return k.variable == variable && !k.part.node ? &k : nullptr;
}

// Where the finds of `node` are kept (hash slot in *at, or the variable's
// entry); null and *found true when they are kept already.
inline ordering_memo::known* part_home(ordering_memo& memo, int32_t variable, const expr_node* node, size_t* at,
                                       bool* found) {
  *found = false;
  // Room for a few finds a listed variable, so that they are seldom moved.
  if (memo.found.capacity() == 0) memo.found.reserve(4 * memo.listed.size());
  if (ordering_memo::known* k = free_part_entry(memo, variable)) return k;
  make_room_for_parts(memo);
  *at = part_slot(memo.parts, node);
  *found = memo.parts[*at].node != nullptr;
  return nullptr;
}

}  // namespace

ordering_found ordering_part_finds_first(model_db model, int32_t variable, const expr_span& span,
                                         const expr_node* node) {
  // A number (a level's usual initial value) names nothing: its walk would
  // end at once, and it is not kept.
  if (node_code(node) == NC_NUMBER) {
    ordering_found none;
    none.node = node;
    return none;
  }
  ordering_memo& memo = ordering.memo;
  size_t at = 0;
  bool kept = false;
  ordering_memo::known* const k = part_home(memo, variable, node, &at, &kept);
  if (kept) return memo.parts[at];
  ordering_found f;
  f.node = node;
  f.first = static_cast<uint32_t>(memo.found.size());
  collect_whole_references(model, span, node, &memo.found);
  f.count = static_cast<uint32_t>(memo.found.size()) - f.first;
  if (k) return k->part = f;
  return keep_part(memo, at, f);
}

void ordering_hand_over_other_part(int32_t variable, const expr_node* node, const expr_node* first,
                                   const uint32_t* nodes, size_t count) {
  ordering_memo& memo = ordering.memo;
  if (!memo.taking || node_code(node) == NC_NUMBER) return;
  // A part handed over before (the same record looked up twice) is kept.
  const size_t home = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (home < memo.variables.size() && memo.variables[home].variable == variable &&
      memo.variables[home].part.node == node)
    return;
  size_t at = 0;
  bool kept = false;
  ordering_memo::known* const k = part_home(memo, variable, node, &at, &kept);
  if (kept) return;
  ordering_found f;
  f.node = node;
  f.first = static_cast<uint32_t>(memo.found.size());
  for (size_t i = 0; i < count; ++i) memo.found.push_back(int32_t(first[size_t{nodes[i]} * EXPR_NODE_WORDS + 1]));
  f.count = static_cast<uint32_t>(count);
  if (k) {
    k->part = f;
    return;
  }
  keep_part(memo, at, f);
}

void ordering_clear_marks(model_db model, uint16_t bits) {
  // Only flags change, so the words stay where they are.
  uint32_t* w = hblock_words(model);
  if (!w) return;
  const uint16_t keep = static_cast<uint16_t>(~bits);
  for (int32_t v : ordering.memo.records)
    *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(w + v) + VR_FLAGS_BYTE) &= keep;
}

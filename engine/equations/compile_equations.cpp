// The checked view of a variable's equations. A model's trees may come from a
// damaged or hostile file, so every record is checked whole before any step
// of the pass reads it: links inside the record, known node codes, symbols
// that are records of the model, a root that is an equation root, and a left
// side that names the variable itself.
#include <algorithm>
#include <optional>
#include <set>

#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_loops.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/thread_kept.h"

namespace {

// The words of the equation store (null when the model has none), and item
// `index` of them as expr_record finds it: inline, as every look-up of a
// variable's views asks for its first record.
const uint32_t* equation_store_words(model_db model) {
  const uint32_t* m = hblock_words(model);
  return m ? hblock_words(m[MDB_EQUATIONS]) : nullptr;
}
const uint32_t* store_record(const uint32_t* w, uint32_t index) {
  if (!w || index < CB_FIRST_ITEM || index >= w[HB_CAPACITY_WORD]) return nullptr;
  return w + index;
}

// The walk below reads the class of each code from a table (it visits every
// node of every chain a pass checks).
struct code_class_table {
  node_class of[256];
  code_class_table() {
    for (uint32_t code = 0; code < 256; ++code) of[code] = node_code_class(code);
  }
};

node_class class_of(uint16_t code) {
  static const code_class_table classes;
  return code < 256 ? classes.of[code] : node_code_class(code);
}

// Every node reachable from `node` (its child subtree and sibling chain).
// The record passed expr_check_record, so every offset reachable from the
// root points forward inside it: the plain navigation finds exactly the
// nodes the bounds-checked one would.
bool nodes_sound(const uint32_t* model_words, const expr_node* node, int depth) {
  if (depth > 4096) return false;
  for (; node; node = node_next_sibling(node)) {
    uint16_t code = node_code(node);
    node_class cls = class_of(code);
    if (cls == NODE_UNUSED) return false;
    if (cls == NODE_SYMBOL && !expr_chain_symbol_sound(model_words, node_symbol(node))) return false;
    if (code < NODE_FIRST_OPERAND_CODE && node_child_offset(node) != 0) {
      const expr_node* child = node_first_child(node);
      if (!child || !nodes_sound(model_words, child, depth + 1)) return false;
    }
    // A sibling chain that ends in pass-through nodes is damage.
    if (node_sibling_offset(node) != 0 && !node_next_sibling(node)) return false;
  }
  return true;
}

// `load_checked`: the records the load's file check passed (null for none);
// their bounds need no second walk.
bool view_of(model_db model, int32_t variable, uint32_t record, const std::vector<uint8_t>* load_checked,
             equation_view* out) {
  // expr_check_store_record's test, with the record found once.
  const uint32_t* w = equation_store_words(model);
  const uint32_t* words = store_record(w, record);
  if (!words) return false;
  const uint32_t size = cb_size(w, record);
  // The item must end inside the store.
  if (uint64_t{record} + (uint64_t{size} + 3) / 4 > w[HB_CAPACITY_WORD]) return false;
  const uint8_t mark = load_checked && record < load_checked->size() ? (*load_checked)[record] : 0;
  const bool bounded = (mark & ~EXPR_RECORD_LOAD_WALKED) == EXPR_RECORD_LOAD_CHECKED;
  if (!bounded && !expr_check_record(words, size)) return false;
  if (!(bounded && (mark & EXPR_RECORD_LOAD_WALKED)) && !nodes_sound(hblock_words(model), expr_root(words), 0))
    return false;
  return expr_equation_view(words, size, record, variable, out);
}

// The chain from `variable`'s first record into `list`, each record checked
// whole; a record met twice (a cycle) ends it as damage. True when the whole
// chain passed.
bool check_chain(model_db model, int32_t variable, std::vector<equation_view>& list) {
  list.clear();
  // Chains are short: a look back through the list finds a repeat; a long
  // one moves to a set.
  constexpr size_t SHORT_CHAIN = 32;
  std::optional<std::set<uint32_t>> seen;
  const std::vector<uint8_t>* load_checked = expr_load_checked(model);
  for (uint32_t record = var_record(model, variable)[VR_EQUATION]; record;) {
    bool repeated = false;
    if (list.size() < SHORT_CHAIN) {
      for (const equation_view& e : list) repeated = repeated || e.record == record;
    } else {
      if (!seen) {
        seen.emplace();
        for (const equation_view& e : list) seen->insert(e.record);
      }
      repeated = !seen->insert(record).second;
    }
    equation_view v;
    if (repeated || !view_of(model, variable, record, load_checked, &v)) return false;
    list.push_back(v);
    record = expr_next_record(v.span.record);
  }
  return true;
}

// The views a pass has checked, by variable (equation_chain), while an
// equation_check_scope lives. One is kept while the variable's first record,
// the store's generation and the first record's place in the store stay
// what they were when it was checked; anything else checks the chain again.
using kept_views = equation_chain;

// Where kept views live: blocks that are never moved or grown once made, so
// a view handed out stays where it is, unchanged, until the pass lets go of
// them all. A chain checked anew goes to new room; the old views stay.
class view_blocks {
 public:
  const equation_view* keep(const std::vector<equation_view>& list) {
    if (list.empty()) return nullptr;
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < list.size()) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(BLOCK_VIEWS, list.size()));
    }
    std::vector<equation_view>& block = blocks_.back();
    const size_t at = block.size();
    block.insert(block.end(), list.begin(), list.end());
    return block.data() + at;
  }
  // Takes `views` whole as a block of its own; where they now live.
  const equation_view* adopt(std::vector<equation_view>&& views) {
    blocks_.insert(blocks_.begin(), std::move(views));
    return blocks_.front().data();
  }
  void clear() { std::vector<std::vector<equation_view>>().swap(blocks_); }

 private:
  static constexpr size_t BLOCK_VIEWS = 4096;
  std::vector<std::vector<equation_view>> blocks_;
};

struct view_memo;
// The calling thread's memo as thread_memo made it, found there once: a
// plain pointer, which pins nothing when the library unloads (see
// thread_kept.h), cleared when the memo goes (on its own thread, at the
// thread's end or the unload). The look-up of kept views, made some
// hundred thousand times a set-up, reads it instead of the thread's key.
thread_local view_memo* this_thread_memo = nullptr;

struct view_memo {
  view_memo() = default;
  view_memo(const view_memo&) = delete;
  view_memo& operator=(const view_memo&) = delete;
  ~view_memo() {
    if (this_thread_memo == this) this_thread_memo = nullptr;
  }

  // The model, the scope depth and `kept` as look-ups read them (kept in
  // step with `kept` by `kept_changed`).
  kept_view_table table;
  std::vector<kept_views> kept;  // by variable index / VAR_RECORD_WORDS
  view_blocks blocks;
  std::vector<equation_view> scratch;  // the chain being checked
  // Views a closed scope handed on to the next scope over the same model,
  // taken only when no store has changed since (the generation then).
  bool handed_on = false;
  uint32_t handed_generation = 0;

  void kept_changed() {
    table.chains = kept.data();
    table.count = kept.size();
  }
  void let_go() {
    table.model = 0;
    std::vector<kept_views>().swap(kept);
    kept_changed();
    blocks.clear();
  }
};

thread_kept<view_memo> thread_memo;

view_memo& memo_of_thread() {
  if (view_memo* memo = this_thread_memo) [[likely]]
    return *memo;
  view_memo& memo = thread_memo.get();
  this_thread_memo = &memo;
  return memo;
}

// A fresh memo takes the views the load's check of the model's file made
// (while no store has changed since), for every chain they cover: those
// chains are not checked again.
void take_loaded_views(view_memo& memo, model_db model) {
  loaded_equation_views loaded;
  if (!expr_take_load_views(model, &loaded)) return;
  // Moved whole: the chains point into the views where they are.
  memo.blocks.adopt(std::move(loaded.views));
  memo.kept = std::move(loaded.chains);
  memo.kept_changed();
}

}  // namespace

const kept_view_table& thread_kept_views() { return memo_of_thread().table; }

equation_check_scope::equation_check_scope(model_db model, bool hand_on) : hand_on(hand_on) {
  view_memo& memo = memo_of_thread();
  if (memo.table.depth > 0 && memo.table.model != model) {
    // Another model's pass is under way on this thread: this one checks at
    // every look-up.
    active = false;
    return;
  }
  if (memo.table.depth++ == 0) {
    bool taken = memo.handed_on && memo.table.model == model && memo.handed_generation == expr_store_generation();
    memo.handed_on = false;
    if (!taken) memo.let_go();
    memo.table.model = model;
    if (!taken) take_loaded_views(memo, model);
  }
  active = true;
}

equation_check_scope::~equation_check_scope() {
  if (!active) return;
  view_memo& memo = memo_of_thread();
  if (--memo.table.depth == 0) {
    if (hand_on) {
      memo.handed_on = true;
      memo.handed_generation = expr_store_generation();
      return;
    }
    memo.let_go();
  }
}

namespace {

// The look-ups below that check a chain, out of the line of the usual one,
// which hands out views kept before and is made some hundred thousand times
// a set-up.
[[gnu::noinline]] equation_list unkept_equations(model_db model, int32_t variable, bool* sound) {
  std::vector<equation_view> own;
  bool whole = check_chain(model, variable, own);
  if (sound) *sound = whole;
  return equation_list(std::move(own));
}

[[gnu::noinline]] kept_views& kept_slot(view_memo& memo, size_t at) {
  memo.kept.resize(at + 1);
  memo.kept_changed();
  return memo.kept[at];
}

void keep_checked(view_memo& memo, model_db model, int32_t variable, kept_views& kept, uint32_t head,
                  uint32_t generation) {
  // New room: holders of the old views keep theirs.
  kept.sound = check_chain(model, variable, memo.scratch);
  kept.views = memo.blocks.keep(memo.scratch);
  kept.count = static_cast<uint32_t>(memo.scratch.size());
  kept.head = head;
  kept.generation = generation;
  kept.variable = variable;
}

// Every look-up but the usual one: with no pass, or a chain not kept yet or
// changed since it was kept.
[[gnu::noinline]] equation_list checked_equations(model_db model, int32_t variable, bool* sound) {
  if (sound) *sound = true;
  // The model's words, found once for the checks below.
  const uint32_t* w = hblock_words(model);
  if (!model_record_at(w, variable)) return {};
  view_memo& memo = memo_of_thread();
  if (memo.table.depth == 0 || memo.table.model != model) return unkept_equations(model, variable, sound);
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  kept_views& kept = at < memo.kept.size() ? memo.kept[at] : kept_slot(memo, at);
  const uint32_t head = w[static_cast<uint32_t>(variable) + VR_EQUATION];
  const uint32_t generation = expr_store_generation();
  if (!kept_chain_stands(kept, w, variable)) keep_checked(memo, model, variable, kept, head, generation);
  if (sound) *sound = kept.sound;
  return equation_list(kept.views, kept.count);
}

}  // namespace

equation_list variable_equations(model_db model, int32_t variable, bool* sound) {
  // The usual look-up: views this pass kept for the variable, standing.
  if (const equation_chain* kept = standing_kept_chain(memo_of_thread().table, model, variable)) [[likely]] {
    if (sound) *sound = kept->sound;
    return equation_list(kept->views, kept->count);
  }
  return checked_equations(model, variable, sound);
}

bool variable_has_equations(model_db model, int32_t variable) {
  return model_valid_index(model, variable) && var_record(model, variable)[VR_EQUATION] != 0;
}

uint32_t variable_descriptor(model_db model, int32_t variable) {
  uint32_t at = var_record(model, variable)[VR_DESCRIPTOR];
  return at ? at : SCALAR_DESCRIPTOR;
}

uint32_t variable_element_count(model_db model, int32_t variable) {
  return subscript_descriptor_elements(model, variable_descriptor(model, variable));
}

int32_t left_side_symbols(model_db model, const equation_view& eq, int32_t* out) {
  if (eq.code == NC_RANGE_DEFINITION || eq.code == NC_RANGE_EQUIVALENCE) return 0;
  return collect_subscripts(model, eq.span, eq.left, out, nullptr, false);
}

bool for_each_covered_element(model_db model, int32_t variable, const equation_view& eq, bool skip_except,
                              const std::function<void(uint32_t flat)>& visit) {
  int32_t symbols[MAX_DIMENSIONS] = {};
  int32_t count = left_side_symbols(model, eq, symbols);
  if (count < 0) return false;
  uint32_t descriptor = variable_descriptor(model, variable);
  uint32_t elements = variable_element_count(model, variable);
  if (count == 0) {
    visit(0);
    return true;
  }
  std::vector<uint32_t> masks;
  if (skip_except) masks = equation_except_masks(model, eq.span, eq.left, descriptor);
  element_loop loop;
  if (!element_loop_start(model, count, symbols, &loop)) return false;
  do {
    int64_t flat = element_loop_flat(model, loop, descriptor);
    if (flat < 0 || flat >= elements) return false;
    if (!masks.empty() && element_in_except_list(model, masks, static_cast<uint32_t>(flat))) continue;
    visit(static_cast<uint32_t>(flat));
  } while (element_loop_next(&loop));
  return true;
}

std::vector<int32_t> variable_list_copy(model_db model) {
  int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  if (!list || count <= 0) return {};
  return std::vector<int32_t>(list, list + count);
}

uint32_t error_count() { return message_level_counts[LEVEL_ERROR]; }

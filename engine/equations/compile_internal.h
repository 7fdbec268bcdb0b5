#pragma once
// What the files of the compile pass share: the checked view of a variable's
// equations and small helpers over descriptors and element walks.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/equations/compile_model.h"
#include "engine/foundation/equation_view.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/memory_internal.h"

// A variable's checked equations, read only: a pass's kept views, handed
// out in place without a copy (kept views are never moved or overwritten
// while the pass keeps them, so a list stays as it was for its holder when
// the pass checks the chain again), or a list made for this look-up alone.
// A list from a pass is good while the pass keeps its views: until its
// outermost scope closes, or the next scope it hands them on to.
class equation_list {
 public:
  using const_iterator = const equation_view*;
  equation_list() = default;
  equation_list(const equation_view* kept, size_t count) : first_(kept), count_(count) {}
  explicit equation_list(std::vector<equation_view> own)
      : own_(std::move(own)), first_(own_.data()), count_(own_.size()) {}
  equation_list(const equation_list& other) { *this = other; }
  equation_list(equation_list&& other) noexcept { *this = std::move(other); }
  equation_list& operator=(const equation_list& other) {
    if (this == &other) return *this;
    own_ = other.own_;
    first_ = other.owned() ? own_.data() : other.first_;
    count_ = other.count_;
    return *this;
  }
  equation_list& operator=(equation_list&& other) noexcept {
    if (this == &other) return *this;
    const bool owned = other.owned();
    own_ = std::move(other.own_);
    first_ = owned ? own_.data() : other.first_;
    count_ = other.count_;
    other.first_ = nullptr;
    other.count_ = 0;
    return *this;
  }

  const_iterator begin() const { return first_; }
  const_iterator end() const { return first_ + count_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const equation_view& operator[](size_t i) const { return first_[i]; }
  const equation_view& front() const { return first_[0]; }
  const equation_view& back() const { return first_[count_ - 1]; }
  // Whether the views are a pass's kept ones rather than this list's own.
  bool kept() const { return !owned(); }

 private:
  bool owned() const { return !own_.empty() && first_ == own_.data(); }
  std::vector<equation_view> own_;
  const equation_view* first_ = nullptr;
  size_t count_ = 0;
};

// The variable's equations in order, each record checked whole (bounds,
// known codes, symbols inside the model, a left side naming the variable).
// The list ends before the first record that fails; `sound` tells whether
// the whole chain passed.
equation_list variable_equations(model_db model, int32_t variable, bool* sound = nullptr);

// The views the pass under way on this thread keeps, as a look-up reads
// them: the model and depth of its scope, and its chains by variable index
// / VAR_RECORD_WORDS (equation_chain). A walk that looks up many variables'
// equations finds the table once (thread_kept_views) and reads it through
// kept_equations, which gives what variable_equations gives.
struct kept_view_table {
  model_db model = 0;
  int depth = 0;
  const equation_chain* chains = nullptr;
  size_t count = 0;
};
// The calling thread's table; it stays where it is for the thread's life.
const kept_view_table& thread_kept_views();

// Whether `kept` still stands for `variable` of `model`, whose words are
// `w`: the variable's record (a record when the views were kept, and records
// stay) inside the block, and the store's generation, the chain's first
// record and that record's place in the store unchanged.
// The same for a variable whose record (inside the block) names `head` as
// its first equation record, with the store's generation and the
// equations' store words (null: none) found before: a walk over many
// variables that changes no store finds them once.
inline bool kept_chain_stands_at(const equation_chain& kept, int32_t variable, uint32_t head, uint32_t generation,
                                 const uint32_t* store) {
  if (kept.variable != variable || kept.generation != generation || head != kept.head) return false;
  return kept.count == 0 ||
         (store && head >= CB_FIRST_ITEM && head < store[HB_CAPACITY_WORD] && kept.views[0].span.record == store + head);
}
inline bool kept_chain_stands(const equation_chain& kept, const uint32_t* w, int32_t variable) {
  const uint32_t v = static_cast<uint32_t>(variable);
  if (kept.variable != variable || !w || uint64_t{v} + VAR_RECORD_WORDS > w[HBLOCK_USED_WORD]) return false;
  return kept_chain_stands_at(kept, variable, w[v + VR_EQUATION], expr_store_generation(),
                              hblock_words(w[MDB_EQUATIONS]));
}

// The chain a pass kept for the variable in `table`, when it still stands;
// null otherwise.
inline const equation_chain* standing_kept_chain(const kept_view_table& table, model_db model, int32_t variable) {
  const uint32_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (table.depth > 0 && table.model == model && at < table.count) [[likely]] {
    const equation_chain& kept = table.chains[at];
    if (kept_chain_stands(kept, hblock_words(model), variable)) [[likely]] return &kept;
  }
  return nullptr;
}

// variable_equations through a table found before: the usual look-up (a
// chain the pass kept, standing) inline, any other by variable_equations.
inline equation_list kept_equations(const kept_view_table& table, model_db model, int32_t variable,
                                    bool* sound = nullptr) {
  if (const equation_chain* kept = standing_kept_chain(table, model, variable)) [[likely]] {
    if (sound) *sound = kept->sound;
    return equation_list(kept->views, kept->count);
  }
  return variable_equations(model, variable, sound);
}

// While one lives, a pass over `model` checks each variable's chain once:
// variable_equations keeps the views it checked and hands them out again
// until the chain's first record or the store changes. A scope opened on the
// same thread for another model while one is open keeps nothing. A scope
// opened with `hand_on` leaves its views, when it closes, to the next
// outermost scope over the same model on this thread, which takes them only
// if no store changed in between (a compile followed by the run's code
// generation checks each chain once).
struct equation_check_scope {
  explicit equation_check_scope(model_db model, bool hand_on = false);
  ~equation_check_scope();
  equation_check_scope(const equation_check_scope&) = delete;
  equation_check_scope& operator=(const equation_check_scope&) = delete;

 private:
  bool active = false;
  bool hand_on = false;
};
bool variable_has_equations(model_db model, int32_t variable);

// The descriptor of a variable (the scalar one when it has none) and its
// element count (1 when unreadable).
uint32_t variable_descriptor(model_db model, int32_t variable);

// The symbols of a left side (count in the result; -1 when unreadable).
int32_t left_side_symbols(model_db model, const equation_view& eq, int32_t* out);

// Calls `visit(flat)` for every element a left side covers under the
// variable's descriptor, the last range fastest; elements named by the
// equation's ":EXCEPT:" lists are left out when `skip_except`. False when the
// left side cannot be walked.
bool for_each_covered_element(model_db model, int32_t variable, const equation_view& eq, bool skip_except,
                              const std::function<void(uint32_t flat)>& visit);

// The variable list as it stands (a pass walks this copy: a step may add or
// delete symbols while it runs).
std::vector<int32_t> variable_list_copy(model_db model);

// Runs `visit` on every variable of the list in list order. A template, so
// that each pass's visit is inlined into its loop; the record check reads
// the model's words inline (a visit may move them, so they are found again
// for each variable).
template <class F>
void for_each_variable(model_db model, F&& visit) {
  const std::vector<int32_t> list = variable_list_copy(model);
  for (int32_t v : list) {
    const uint32_t* w = hblock_words(model);
    if (model_record_at(w, v) && w[static_cast<uint32_t>(v) + VR_NAME] != 0) visit(v);
  }
}

// for_each_variable for the variables whose kind and flags `wanted(kind,
// flags)` accepts, in list order. Most walks of a set-up want a few kinds of
// a model that holds thousands of variables, often none: the records are
// looked over first (any_variable_record_where; a list entry that is no
// such record is never visited), and the list is walked only when one is
// there; its test reads each record with the model's words found once, and
// only a variable it accepts is visited (the words are found again after a
// visit, which may move them).
template <class W, class F>
void for_each_variable_where(model_db model, W&& wanted, F&& visit) {
  auto accepted = [&](const uint32_t* record) {
    if (!wanted(record_kind(record), record_flags(record))) [[likely]]
      return false;
    return record[VR_NAME] != 0;
  };
  if (!any_variable_record_where(model, [&](int32_t, const uint32_t* record) { return accepted(record); })) return;
  const std::vector<int32_t> list = variable_list_copy(model);
  const uint32_t* w = hblock_words(model);
  for (int32_t v : list) {
    if (!model_record_at(w, v)) continue;
    if (!accepted(w + static_cast<uint32_t>(v))) continue;
    visit(v);
    w = hblock_words(model);
  }
}

// Node codes the pass names that expr.h has no name for.
constexpr uint16_t NC_CALL_160_CODE = 160;

// The counts count_stored_slots makes (compile_model.h), one variable at a
// time, for a walk over the variables that looks their equations up anyway:
// `eqs` are the variable's views when tally_needs_equations(kind), else
// unread. Time is left out.
struct stored_slot_tally {
  uint32_t texts = 0;
  uint32_t ranges = 0;
  int32_t special = 0;
  bool sampled = false;
};
inline bool tally_needs_equations(uint8_t kind) {
  switch (kind) {
    case KIND_LEVEL: case KIND_AUXILIARY: case KIND_INITIAL: case KIND_DATA: case KIND_CONSTANT:
    case KIND_CONSTANT_EQ: case KIND_TIME_BASE:
      return true;
    default:
      return false;
  }
}
void tally_stored_slots(model_db model, int32_t v, uint8_t kind, const equation_list& eqs, stored_slot_tally& tally);
// Whether one equation makes tally_stored_slots count anything for a
// variable of a kind that needs its equations (tally_may_count below).
inline bool tally_counts_equation(const equation_view& eq) {
  if (eq.code == NC_SAMPLED_LEVEL_ROOT) return true;
  if (eq.code == NC_LEVEL_ROOT && (!eq.right || node_code(eq.right) != NC_INTEG)) return true;
  return eq.code == NC_AUXILIARY_ROOT && eq.right && node_code(eq.right) == NC_CALL_160_CODE;
}
// Whether tally_stored_slots may add anything for the variable: false only
// where it would not (the usual variable: a level by INTEG, an auxiliary or
// constant that calls no code-160 function), so that a walk over every
// variable calls it only for the others. Inline: the walk meets every
// variable.
inline bool tally_may_count(uint8_t kind, const equation_list& eqs) {
  if (kind == KIND_TEXT || kind == KIND_RANGE) return true;
  if (!tally_needs_equations(kind)) return false;
  for (const equation_view& eq : eqs)
    if (tally_counts_equation(eq)) return true;
  return false;
}
void set_tallied_slot_counts(model_db model, const stored_slot_tally& tally);

// Gives every call of a macro its own copy of the macro's variables (the
// first step of the pass; calls already expanded are left as they are).
void expand_macro_calls(model_db model);

// The level-5 count.
uint32_t error_count();


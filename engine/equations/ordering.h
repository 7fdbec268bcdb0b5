#pragma once
// Equation ordering and the execution lists. Per phase, a depth-first walk
// over what each equation uses puts every value after the values it reads;
// a whole-variable cycle that is only apparent is ordered again element by
// element, sets of SIMULTANEOUS equations become one block solved together,
// and a real cycle is reported with the path it took.
//
// The ordering works on variables and equations, not on code: each list
// entry names an equation record and which of its code parts runs, so the
// ordering can be run (and tested) without code, and the code generator
// turns the entries into arena blocks once it has made the code.
#include <cstdint>
#include <vector>

#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering_steps.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/model_db.h"

// Ordering marks: variable flags, and the same bits in the slot map.
constexpr uint16_t OF_DONE_RATE = 0x0004;     // done in phase 0
constexpr uint16_t OF_DONE_OTHER = 0x0008;    // done in phases -1, 1, 2
constexpr uint16_t OF_IN_PROGRESS = 0x0010;
constexpr uint16_t OF_NEEDED_INITIAL = 0x0080;  // partial runs: needed at initial time

// The phase: -1 ":=" equations, 0 rate (auxiliaries), 1 initial, 2 re-initial.
extern int32_t ordering_phase;
// On while the execution lists are built: the ordering then emits entries.
extern bool ordering_generation;
// A zero-terminated list of the variables a partial run orders; null for all.
extern const int32_t* ordering_partial_list;
// On while phase 1 walks a level's rate part under the partial-run tolerance.
extern bool ordering_initial_needs;

// One entry of an execution list.
enum order_entry_kind : uint8_t {
  OE_EQUATION,      // the code of one equation
  OE_LOOP,          // one equation's code for one element (operation 88)
  OE_SIMULTANEOUS,  // a set solved together (operation 89, 95 with an anchor)
};
struct order_entry;
// The members of a simultaneous block, entries the lists keep apart
// (execution_lists::blocks): an entry then holds no storage of its own, and
// the lists of a large model go without a call per entry when dropped.
struct order_members {
  const order_entry* data = nullptr;
  uint32_t count = 0;
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const order_entry& operator[](size_t i) const;
  const order_entry* begin() const;
  const order_entry* end() const;
};
struct order_entry {
  order_entry_kind kind = OE_EQUATION;
  int32_t variable = 0;
  uint32_t equation = 0;  // expression record
  uint8_t part = 0;       // 0 the first code part, 1 the second (initial) part
  int32_t slot = 0;       // OE_LOOP: the element's value slot
  int32_t loop_count = 0;
  int32_t positions[8] = {};  // OE_LOOP: the left-side loop positions
  bool anchored = false;      // OE_SIMULTANEOUS: first member solved externally
  order_members members;      // OE_SIMULTANEOUS
};
inline const order_entry& order_members::operator[](size_t i) const { return data[i]; }
inline const order_entry* order_members::begin() const { return data; }
inline const order_entry* order_members::end() const { return data + count; }

struct execution_lists {
  std::vector<order_entry> lists[SEG_COUNT];
  bool delay_present = false;  // without special slots there is no delay list
  // The members of the lists' simultaneous blocks, a block's in one list
  // (moving the outer list leaves each one's entries where they are).
  std::vector<std::vector<order_entry>> blocks;
};
// The lists of the last build_execution_lists.
extern execution_lists ordered_lists;

// A loop record: the left-side loops of one element and the summation loops.
struct loop_record {
  int32_t left_count = 0;
  int32_t sum_count = 0;
  int32_t left_ranges[8] = {};
  int32_t left_positions[8] = {};
  int32_t sum_ranges[8] = {};
  int32_t sum_positions[8] = {};
};

// The item that order_variable and its helpers order: a whole variable, or
// one element given by its value slot. Slot 0 is a real element (Time's), so
// the whole variable has a value of its own.
constexpr int32_t ORDER_WHOLE = -1;
inline bool is_element_item(int32_t slot) { return slot != ORDER_WHOLE; }

// Orders one variable (ORDER_WHOLE) or one element (its value slot) for the
// current phase. The counters it saves at its start bound the work below.
void order_variable(model_db model, int32_t variable, int32_t slot);
void order_item(model_db model, int32_t variable, int32_t slot);
// order_variable of a whole variable a sweep has found to be a record whose
// kind the phase orders (no re-initial question) and not done, with no
// initial needs being walked.
void order_swept_variable(model_db model, int32_t variable);
// The same inside the walk, which awaits the visits it makes (see
// ordering_steps.h): whether the item is to be walked at all (its marks
// may settle it at once), and the walk of one that is.
bool order_item_opens(model_db model, int32_t variable, int32_t slot);
ordering_step order_item_visit(model_db model, int32_t variable, int32_t slot);
// Orders every element of a variable on its own.
ordering_step order_by_elements_step(model_db model, int32_t variable, uint16_t done_mark);

// Whether an equation (its expression record) covers the element at `slot`
// of `variable`, and the loop record under which it computes it.
bool element_loop_record(model_db model, uint32_t equation, int32_t slot, int32_t variable, loop_record* out);

// Builds the execution lists (no code: entries only). `run_mode` as the run
// request gives it: 0 orders only auxiliaries and time bases in phase 0; any
// other orders every kind there, and the auxiliary list then ends with the
// code of every Constraint (mode 1, whose runs test them) or with the
// equations of `current_variable` (modes above 1).
constexpr int RUN_MODE_CONSTRAINTS = 1;
void build_execution_lists(model_db model, int run_mode);
// The variable an analysis tool, the documentation or the data import works
// on (0 none): runs in modes above 1 compute it last.
extern int32_t current_variable;
// The run's code: code for every equation in `pool` (begin_code_generation
// included), the ordered lists, and their blocks placed in `pool` as the
// segment lists. 1 done; 0 when errors were reported.
struct code_pool;
int generate_model_code(model_db model, int run_mode, code_pool& pool);
// Places the entries of ordered_lists in `pool` as segment_lists, using the
// code filed since begin_code_generation.
void place_execution_lists(code_pool& pool);
// The ordering sweeps of the compile pass (no entries), reporting cycles.
void compile_ordering_sweeps(model_db model);
// The simultaneous sets of the model's auxiliaries, each in the order its
// block computes its members in a run (the rate phase's sweep, no entries).
std::vector<std::vector<int32_t>> simultaneous_sets(model_db model);

// Called as each item is about to be ordered (null: nothing); lets tests
// make the ordering of one variable fail.
extern void (*ordering_item_observer)(model_db model, int32_t variable, int32_t slot);

// ---- internals shared by the ordering files ----

// Where the closed simultaneous sets go while simultaneous_sets collects
// them (null otherwise).
extern std::vector<std::vector<int32_t>>* ordering_sets_seen;

// What the ordering keeps for a whole set-up. Phase after phase the sweeps
// order the same variables over the same equations: each variable's
// equations are looked up once (the first time the ordering needs them),
// the variable list is read once, and each part of an equation that a
// whole variable's walk orders is walked once, its finds (the variables it
// names, in the walk's order) read after that. An element's walk depends on
// its loops and is walked every time.
struct ordering_found {
  const expr_node* node = nullptr;  // the part walked (null: an empty slot)
  uint32_t first = 0;               // in ordering_memo::found
  uint32_t count = 0;
};

// A variable's equations for the set-up, and the finds of the first part
// kept for it (`part` null: none kept with the variable).
struct ordering_views {
  const equation_view* views = nullptr;
  uint32_t count = 0;
  ordering_found part;
  const equation_view* begin() const { return views; }
  const equation_view* end() const { return views + count; }
  bool empty() const { return count == 0; }
  const equation_view& operator[](uint32_t i) const { return views[i]; }
};

struct ordering_memo {
  // Looked up when `variable` is the record's own index (no record has
  // index 0, whose look-up gives no equations anyway).
  //
  // A variable's finds of the first part walked for it are kept here, read
  // with its equations (most variables have one part a phase walks); the
  // finds of its other parts go to `parts`.
  struct known {
    const equation_view* views = nullptr;
    int32_t variable = 0;
    uint32_t count = 0;
    ordering_found part;
  };
  uint32_t* words = nullptr;        // the model's words (the ordering only changes flags)
  std::vector<known> variables;     // per record: its index / VAR_RECORD_WORDS
  std::vector<equation_list> owned; // the lists made for a look-up alone (they hold their views)
  // The parts walked, open by their node's address: a power of two of
  // slots, at most half of them taken.
  std::vector<ordering_found> parts;
  size_t parts_taken = 0;
  std::vector<int32_t> found;       // what the walks found, part after part
  std::vector<int32_t> records;     // the entries of the variable list that are records
  std::vector<int32_t> listed;      // those of them a sweep visits (not deleted)
  uint32_t listed_kinds[256] = {};  // how many of them are of each kind
  // Open while code generation hands its look-ups over (ordering_hand_over).
  bool taking = false;
  model_db model = 0;
  uint32_t generation = 0;          // the store generation when it opened
  const int32_t* list = nullptr;    // the variable list then
  int32_t list_count = 0;
};

struct ordering_context {
  model_db model = 0;
  int run_mode = 0;
  std::vector<uint8_t> slot_map;  // one byte per value slot
  uint32_t saved_errors = 0;
  uint32_t saved_cycles = 0;
  // The simultaneous set being collected.
  std::vector<int32_t> sim_set;
  int32_t sim_depth = 0;
  int32_t sim_anchor = 0;
  std::vector<int32_t> ordered_by_elements;
  std::vector<order_entry>* list = nullptr;  // the list being built
  ordering_memo memo;
};
extern ordering_context ordering;

// The kind and flags of a variable whose record the set-up has checked
// (the sweeps' variables; the words stay where they are while it runs).
inline uint8_t ordering_kind(int32_t v) {
  return reinterpret_cast<const uint8_t*>(ordering.memo.words + v)[VR_KIND_BYTE];
}
inline uint16_t& ordering_flags(int32_t v) {
  return *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(ordering.memo.words + v) + VR_FLAGS_BYTE);
}

// Whether the phase orders a variable of this kind: 0 no, 1 yes, 2 when it
// has a re-initial equation.
inline int ordering_kind_order(int32_t v, uint8_t kind) {
  if (ordering_phase == 0 && v == special_vars.time) return 0;
  bool ordered = kind == KIND_AUXILIARY || kind == KIND_TIME_BASE || ordering.run_mode != 0 ||
                 (ordering_phase != 0 && (kind == KIND_LEVEL || kind == KIND_INITIAL || kind == KIND_DATA));
  if (!ordered) return 0;
  if (ordering_phase == 2 && kind != KIND_AUXILIARY) return 2;
  return 1;
}
// Whether order_item would leave a whole variable as it is at once: its
// kind is not ordered in this phase, or it is done and no simultaneous set
// is being collected (which counts the visit). `record` is its record.
inline bool ordering_whole_settled(int32_t v, const uint8_t* record, bool collecting) {
  const int order = ordering_kind_order(v, record[VR_KIND_BYTE]);
  if (order == 0) return true;
  if (order == 2 || (ordering_initial_needs && ordering_phase != 0)) return false;
  const uint16_t flags = *reinterpret_cast<const uint16_t*>(record + VR_FLAGS_BYTE);
  return (flags & (ordering_phase == 0 ? OF_DONE_RATE : OF_DONE_OTHER)) && !collecting;
}
bool ordering_has_reinitial(model_db model, int32_t v);
// Whether order_variable would leave a whole variable as it is, and so
// change nothing: no record, a kind the phase does not order, or one done
// in it (a sweep passes these over without a visit).
inline bool ordering_leaves_as_is(model_db model, int32_t v) {
  const uint32_t* const w = ordering.memo.words ? ordering.memo.words : hblock_words(model);
  if (!model_record_at(w, v)) return true;
  const uint8_t* const record = reinterpret_cast<const uint8_t*>(w + v);
  if (ordering_kind_order(v, record[VR_KIND_BYTE]) == 2) return !ordering_has_reinitial(model, v);
  return ordering_whole_settled(v, record, false);
}
// The same for a variable known to be a record (a sweep's).
inline bool ordering_record_leaves_as_is(model_db model, int32_t v) {
  const uint8_t* const record = reinterpret_cast<const uint8_t*>(ordering.memo.words + v);
  if (ordering_kind_order(v, record[VR_KIND_BYTE]) == 2) return !ordering_has_reinitial(model, v);
  return ordering_whole_settled(v, record, false);
}
// Starts the set-up's memo over `model` (the variable list read, nothing
// looked up yet) and ends it.
void ordering_memo_start(model_db model);
void ordering_memo_end();
// Code generation looks up the equations of every variable it makes code
// for just before the ordering runs: while a hand-over lives, it hands each
// list to the ordering's memo (ordering_take_views), which the ordering's
// set-up then takes instead of looking them up again, when the model, its
// words and the stores are still as they were. One the ordering did not
// take is dropped when it ends.
// Code generation walks the variable list as well: the hand-over's memo
// takes the list's records from that walk (ordering_note_record, each
// record in list order) instead of a walk of its own.
struct ordering_hand_over {
  explicit ordering_hand_over(model_db model);
  ~ordering_hand_over();
  ordering_hand_over(const ordering_hand_over&) = delete;
  ordering_hand_over& operator=(const ordering_hand_over&) = delete;
};
// The entry `v` of the list, a record of the model's words `w`, while a
// hand-over is open (inline: made for every variable).
inline void ordering_note_record(const uint32_t* w, int32_t v) {
  ordering_memo& memo = ordering.memo;
  if (!memo.taking) return;
  if (w != memo.words) [[unlikely]] {
    // The words moved: what was handed over no longer stands.
    ordering_memo_end();
    return;
  }
  memo.records.push_back(v);
  if (w[static_cast<uint32_t>(v) + VR_NAME] == 0) return;
  memo.listed.push_back(v);
  ++memo.listed_kinds[reinterpret_cast<const uint8_t*>(w + v)[VR_KIND_BYTE]];
}
// The set-up's take of a hand-over: true when the memo it filled stands for
// `model` (it is then the set-up's memo); the hand-over is closed either way.
bool ordering_memo_take_over(model_db model);
// A variable's equations for this set-up (none when `variable` is no record);
// the look-up after the first is inline.
ordering_views ordering_equations_first(model_db model, int32_t variable);
inline ordering_views ordering_equations(model_db model, int32_t variable) {
  const ordering_memo& memo = ordering.memo;
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at < memo.variables.size()) {
    const ordering_memo::known& k = memo.variables[at];
    if (k.variable == variable) return {k.views, k.count, k.part};
  }
  return ordering_equations_first(model, variable);
}
// Keeps a list made for a look-up alone, which holds its views, and points
// `k` at them.
void ordering_keep_own_views(ordering_memo::known& k, const equation_list& views);
// Code generation's look-up of `variable`'s equations, handed over (inline:
// it is made for every variable code is made for).
inline void ordering_take_views(int32_t variable, const equation_list& views) {
  ordering_memo& memo = ordering.memo;
  if (!memo.taking) return;
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at >= memo.variables.size()) return;
  ordering_memo::known& k = memo.variables[at];
  if (k.variable == variable) return;
  k.count = static_cast<uint32_t>(views.size());
  k.views = views.begin();
  if (k.count != 0 && !views.kept()) ordering_keep_own_views(k, views);
  k.variable = variable;
}
// Whether a hand-over is open (what it is handed is kept for the ordering).
inline bool ordering_takes_parts() { return ordering.memo.taking; }
// Code generation's finds of a part of `variable`'s equations (the part at
// `node`, of a record whose nodes start at `first`): the variables named at
// the nodes numbered `nodes`, in the order of the ordering's walk of the
// part, kept as that walk's finds (ordering_part_finds reads them) unless
// the part has some.
void ordering_hand_over_other_part(int32_t variable, const expr_node* node, const expr_node* first,
                                   const uint32_t* nodes, size_t count);
// Inline for the usual part, the first of a looked-up variable, with room
// for its finds; any other goes the whole way (ordering_hand_over_other_part).
inline void ordering_hand_over_part(int32_t variable, const expr_node* node, const expr_node* first,
                                    const uint32_t* nodes, size_t count) {
  ordering_memo& memo = ordering.memo;
  if (!memo.taking) return;
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at < memo.variables.size()) {
    ordering_memo::known& k = memo.variables[at];
    std::vector<int32_t>& found = memo.found;
    if (k.variable == variable && !k.part.node && node_code(node) != NC_NUMBER &&
        found.capacity() - found.size() >= count) {
      k.part.node = node;
      k.part.first = static_cast<uint32_t>(found.size());
      k.part.count = static_cast<uint32_t>(count);
      for (size_t i = 0; i < count; ++i) found.push_back(int32_t(first[size_t{nodes[i]} * EXPR_NODE_WORDS + 1]));
      return;
    }
  }
  ordering_hand_over_other_part(variable, node, first, nodes, count);
}
// Clears `bits` in the flags of every variable of the list.
void ordering_clear_marks(model_db model, uint16_t bits);
// The finds of the part at `node` of a checked view over `span`, one of
// `variable`'s equations: walked the first time it is asked for, read from
// the memo after that (inline: every visit of a whole variable asks it of
// each part it walks).
ordering_found ordering_part_finds_first(model_db model, int32_t variable, const expr_span& span,
                                         const expr_node* node);
// Where the parts table starts looking for `node` (`mask` its size less one).
inline size_t ordering_part_home(const expr_node* node, size_t mask) {
  return size_t((uint64_t(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
// `eqs` are the equations of `variable`, whose part it is.
inline ordering_found ordering_part_finds(model_db model, int32_t variable, const ordering_views& eqs,
                                          const expr_span& span, const expr_node* node) {
  if (eqs.part.node == node) return eqs.part;
  // A number (a level's usual initial value) names nothing.
  if (node_code(node) == NC_NUMBER) {
    ordering_found none;
    none.node = node;
    return none;
  }
  const std::vector<ordering_found>& parts = ordering.memo.parts;
  if (!parts.empty()) {
    const size_t mask = parts.size() - 1;
    for (size_t at = ordering_part_home(node, mask); parts[at].node; at = (at + 1) & mask)
      if (parts[at].node == node) return parts[at];
  }
  return ordering_part_finds_first(model, variable, span, node);
}
// Appends the variables a walk for a whole variable would order at `node`,
// in its order, to `found`. The record is a checked view's
// (variable_equations, the store unchanged since), whose links the walk
// takes as they stand.
void collect_whole_references(model_db model, const expr_span& span, const expr_node* node,
                              std::vector<int32_t>* found);
// The same walk noting each find as the number of its node in the record.
void collect_whole_reference_nodes(model_db model, const expr_span& span, const expr_node* node,
                                   std::vector<int32_t>* found);

uint16_t ordering_done_mark();
bool slot_marked(int32_t slot, uint8_t bits);
void mark_slot(int32_t slot, uint8_t bits, bool on);
struct expr_span;
// Orders what the part at `node` uses: whole variables (no `loops`) or,
// under a loop record, single elements; `current` is the item being
// ordered, which its own part does not order again.
ordering_step order_references_step(model_db model, const expr_span& span, const uint32_t* node,
                                    const loop_record* loops, int32_t current);
// Appends the entries of a variable's equations for this phase (`slot`
// ORDER_WHOLE); for an element only the equations that cover it, each as a
// loop entry.
void emit_equations(model_db model, int32_t variable, int32_t slot);
// The code part of an equation that the list of `phase` runs; -1 none.
inline int ordering_emitted_part(const equation_view& eq, int32_t phase, int run_mode) {
  if (phase < 0) return eq.code == NC_ASSIGN_ONCE_ROOT ? 0 : -1;
  const uint16_t right = eq.right ? node_code(eq.right) : 0;
  int part = -1;
  const bool two_parts = right == NC_ACTIVE_INITIAL || right == NC_SAMPLE_IF_TRUE || right == NC_SIMULTANEOUS ||
                         right == NC_CALL_160_CODE;
  const bool ordinary = eq.code == NC_TIME_BASE_ROOT || eq.code == NC_AUXILIARY_ROOT ||
                        eq.code == NC_AUXILIARY_ROOT_65 || eq.code == NC_GAME_ROOT ||
                        eq.code == NC_SAMPLED_LEVEL_ROOT ||
                        (run_mode != 0 && eq.code >= NC_LESS_2 && eq.code <= NC_CONDITION_EQUAL);
  if (ordinary) part = phase == 1 && two_parts ? 1 : 0;
  if (phase == 1 && eq.code == NC_LEVEL_ROOT) part = 1;
  if (phase == 1 && eq.code == NC_INITIAL_ROOT) part = 0;
  if (phase >= 1 && eq.code == NC_REINITIAL_ROOT) part = 0;
  if (phase == 2 && !ordinary && eq.code != NC_REINITIAL_ROOT) part = -1;
  return part;
}
// emit_equations for a whole variable whose equations the caller holds
// (inline: the walk emits every variable it orders).
inline void ordering_emit_whole(int32_t v, const ordering_views& eqs) {
  std::vector<order_entry>* const list = ordering.list;
  if (!list) return;
  const int32_t phase = ordering_phase;
  const int run_mode = ordering.run_mode;
  for (const equation_view& eq : eqs) {
    const int part = ordering_emitted_part(eq, phase, run_mode);
    if (part < 0) continue;
    order_entry& e = list->emplace_back();
    e.variable = v;
    e.equation = eq.record;
    e.part = uint8_t(part);
  }
}
void emit_simultaneous_block(model_db model);
// The value slots that one element of a block-filling equation (root 65)
// computes together, the block's first element first; just `slot` for any
// other equation.
std::vector<int32_t> mark_element_span(model_db model, int32_t variable, const equation_view& eq, int32_t slot);
bool in_simultaneous_set(int32_t variable);
// The name of a variable, or of one element when `slot` names one.
const char* ordering_item_name(model_db model, int32_t variable, int32_t slot);

// The compile pass as a whole: the order of its steps, the message limits,
// the storage it allocates, time bases and the equation log.
#include "engine/equations/compile_model.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"
#include "engine/equations/ordering.h"
#include "engine/equations/setup_cache.h"

void (*compile_ordering_hook)(model_db model) = compile_ordering_sweeps;
void (*close_spreadsheet_links_hook)(int all) = nullptr;
int32_t partial_run_tolerance = 0;
bool constants_from_proof = false;

namespace {

constexpr int MSG_TIME_BASE_ARGUMENTS = 456;
constexpr int MSG_TIME_UNITS = 459;
constexpr int MSG_DATA_WITHOUT_EQUATION = 460;
constexpr int MSG_DAMAGED_MODEL = 1700;
constexpr uint32_t MESSAGE_LIMIT = 128;
constexpr uint32_t UNITS_ENTRY_MIN_BYTES = 8;

model_db current_compile = 0;

bool is_fixed_kind(uint8_t kind) {
  return (kind >= 135 && kind <= 140) || (kind >= 143 && kind <= 148) || (kind >= 159 && kind <= 163) ||
         kind == KIND_DELETED;
}

void replace_block(model_db model, uint32_t word, handle_block block) {
  model_parts* parts = model_parts_of(model);
  handle_block old = model_word_of(model, word);
  if (old && old != block && (parts->owned_words & (uint64_t{1} << word))) hblock_destroy(old);
  model_set_block(model, word, block);
}

// Step 1: forget what the last pass made (the descriptors' counts apart).
void start_pass(model_db model) {
  model_parts* parts = model_parts_of(model);
  // The model is no longer the file's as it was read.
  forget_stored_model_file(model);
  parts->slot_kinds.clear();
  parts->values.clear();
  parts->lookup_records.clear();
  model_word_of(model, MDB_SLOT_KINDS) = 0;
  model_word_of(model, MDB_VALUES) = 0;
  model_word_of(model, MDB_LOOKUP_RECORDS) = 0;
  if (lookup_value_block() == model_word_of(model, MDB_LOOKUP_POINTS)) set_lookup_value_block(0);
  replace_block(model, MDB_LOOKUP_POINTS, 0);
  replace_block(model, MDB_TEXT_VALUES, 0);
  parts->compile.text_slots.clear();
  reset_message_counts();
  message_error_limit = MESSAGE_LIMIT;
  message_warning_limit = MESSAGE_LIMIT;
  model_byte_of(model, MDB_BYTE_COMPILED) = 0;
  if (model_byte_of(model, MDB_BYTE_COMPILE_STATE) != 0) model_byte_of(model, MDB_BYTE_COMPILE_STATE) = 2;
}

// Step 2, and the refusal of damaged trees before any step reads them.
void reset_variables(model_db model) {
  int32_t time = special_vars.time;
  for_each_variable(model, [&](int32_t v) {
    uint8_t kind = var_kind_of(model, v);
    if (is_fixed_kind(kind) || v == time) return;
    var_kind_of(model, v) = 0;
    var_record(model, v)[VR_DESCRIPTOR] = 0;
    uint16_t& flags = var_flags_of(model, v);
    flags = static_cast<uint16_t>((flags & ~CF_CLASSIFIED) | CF_CHANGED);
  });
  for_each_variable(model, [&](int32_t v) {
    if (is_fixed_kind(var_kind_of(model, v))) return;
    bool sound = true;
    variable_equations(model, v, &sound);
    if (sound) return;
    std::string what = std::string("the equations of ") + subscript_symbol_name(model, v);
    report_numbered(LEVEL_ERROR, MSG_DAMAGED_MODEL, what.c_str());
    // The variable keeps the sound head of its chain; the error count keeps
    // the pass from allocating or ordering anything.
    var_flags_of(model, v) |= CF_CLASSIFIED;
  });
}

// Step 3: Time takes the units of TIME STEP when they are a single unit.
void set_time_units(model_db model) {
  int32_t time = special_vars.time, step = special_vars.time_step;
  if (!model_valid_index(model, time) || !model_valid_index(model, step)) return;
  uint32_t entry = var_record(model, step)[VR_UNITS];
  if (entry == 0) return;
  handle_block store = model_word_of(model, MDB_UNITS);
  const uint32_t* words = hblock_words(store);
  bool single = false;
  if (words && entry < words[2] && cblock_item_size(store, entry) >= UNITS_ENTRY_MIN_BYTES) {
    uint32_t counts = words[entry + 1];
    single = (counts & 0xFFFFu) < 2 && (counts >> 16) == 0;
  }
  if (single)
    var_record(model, time)[VR_UNITS] = entry;
  else
    report_numbered(LEVEL_ERROR, MSG_TIME_UNITS);
}

// Step 6: kinds that exist only during classification become Data.
void settle_data_kinds(model_db model) {
  for_each_variable(model, [&](int32_t v) {
    uint8_t& kind = var_kind_of(model, v);
    if (kind == KIND_ASSIGN_ONCE || kind == KIND_DATA_SHEET) kind = KIND_DATA;
    else if (kind == 0 && !variable_has_equations(model, v)) kind = KIND_DATA;
  });
}

// Step 12: the storage of a sound model.
void allocate_storage(model_db model) {
  model_parts* parts = model_parts_of(model);
  model_byte_of(model, MDB_BYTE_COMPILE_STATE) = 1;
  for_each_variable_where(
      model, [](uint8_t kind, uint16_t) { return kind == KIND_DATA; },
      [&](int32_t v) {
        if (!variable_has_equations(model, v)) report_numbered(4, MSG_DATA_WITHOUT_EQUATION);
      });
  uint32_t slots = model_word_of(model, MDB_LEVEL_SLOTS) + model_word_of(model, MDB_OTHER_SLOTS);
  parts->slot_kinds.assign(slots, 0);
  parts->values.assign(slots, na_value());
  model_word_of(model, MDB_SLOT_KINDS) = 1;
  model_word_of(model, MDB_VALUES) = 1;
  parts->lookup_records.assign(size_t{model_word_of(model, MDB_LOOKUP_COUNT)} * LOOKUP_RECORD_BYTES, 0);
  model_word_of(model, MDB_LOOKUP_RECORDS) = 1;
  if (parts->compile.text_slot_count > 0) {
    parts->compile.text_slots.assign(parts->compile.text_slot_count, 0);
    replace_block(model, MDB_TEXT_VALUES, hblock_create(400, 400, false));
    store_text_constants(model);
  }
}

// A Time Base argument: a number, or a constant's current value.
bool time_base_argument(model_db model, const expr_span& span, const expr_node* node, float* out) {
  if (!node) return false;
  if (node_code(node) == NC_NUMBER) {
    *out = node_number(node);
    return true;
  }
  if (node_code(node) != NC_REFERENCE) return false;
  int32_t v = node_symbol(node);
  uint8_t kind = var_kind_of(model, v);
  if (kind != KIND_CONSTANT && kind != KIND_CONSTANT_EQ) return false;
  const std::vector<float>& values = model_parts_of(model)->values;
  uint32_t slot = var_record(model, v)[VR_SLOT];
  *out = slot < values.size() ? values[slot] : na_value();
  (void)span;
  return true;
}

}  // namespace

model_db compiling_model() { return current_compile; }

void setup_time_bases(model_db model) {
  int32_t time = special_vars.time;
  bool stopped = false;
  // Most models hold no time base but Time: then Time alone is set, where
  // the walk below would find it in the list (a search of the list's words).
  auto other_time_base = [time](int32_t v, const uint32_t* record) {
    // The kind first, alone: the look passes over every other record.
    if (record_kind(record) != KIND_TIME_BASE) [[likely]]
      return false;
    return record[VR_NAME] != 0 && v != time;
  };
  if (!any_variable_record_where(model, other_time_base)) {
    const uint32_t* w = hblock_words(model);
    const int32_t* list = variable_list(model);
    const int32_t count = variable_count(model);
    if (model_record_at(w, time) && w[static_cast<uint32_t>(time) + VR_NAME] != 0 &&
        var_kind_of(model, time) == KIND_TIME_BASE && list && count > 0 && std::find(list, list + count, time) != list + count) {
      uint32_t* record = var_record(model, time);
      record[VR_RANGE] = std::bit_cast<uint32_t>(0.0f);
      record[VR_INCREMENT] = std::bit_cast<uint32_t>(1.0f);
    }
    return;
  }
  auto time_base = [](uint8_t kind, uint16_t) { return kind == KIND_TIME_BASE; };
  for_each_variable_where(model, time_base, [&](int32_t v) {
    if (stopped) return;
    uint32_t* record = var_record(model, v);
    if (v == time) {
      record[VR_RANGE] = std::bit_cast<uint32_t>(0.0f);
      record[VR_INCREMENT] = std::bit_cast<uint32_t>(1.0f);
      return;
    }
    equation_list eqs = variable_equations(model, v);
    float start = 0, increment = 0;
    const expr_node* first = nullptr;
    const expr_node* second = nullptr;
    if (!eqs.empty() && eqs[0].right) {
      // The arguments: the right side's operands, or the right side chain.
      // A list holds the start at its child and the increment after it, or,
      // in the binary form, at the list node's sibling.
      const expr_span& span = eqs[0].span;
      bool list = node_code(eqs[0].right) == NC_LIST;
      first = list ? node_first_child_in(span, eqs[0].right) : eqs[0].right;
      if (first) second = node_next_sibling_in(span, first);
      if (list && !second) second = node_next_sibling_in(span, eqs[0].right);
    }
    if (eqs.empty() || !time_base_argument(model, eqs[0].span, first, &start) ||
        !time_base_argument(model, eqs[0].span, second, &increment)) {
      report_numbered(LEVEL_ERROR, MSG_TIME_BASE_ARGUMENTS, subscript_symbol_name(model, v));
      log_variable_equations(model, v);
      stopped = true;
      return;
    }
    record = var_record(model, v);
    record[VR_RANGE] = std::bit_cast<uint32_t>(start);
    record[VR_INCREMENT] = std::bit_cast<uint32_t>(increment);
  });
}

namespace {

// What every pass sets up and restores: the model being compiled, the
// check scope (each chain is checked once a pass; the views go on to the
// run's code generation), the special variables and the equation logger.
struct pass_frame {
  equation_check_scope checked;
  void (*saved_logger)(model_db, int32_t);
  explicit pass_frame(model_db model) : checked(model, true), saved_logger(subscript_log_equations) {
    current_compile = model;
    cache_special_variables(model);
    subscript_log_equations = log_variable_equations;
  }
  ~pass_frame() {
    if (close_spreadsheet_links_hook) close_spreadsheet_links_hook(1);
    message_error_limit = 0;
    message_warning_limit = 0;
    subscript_log_equations = saved_logger;
    current_compile = 0;
  }
  pass_frame(const pass_frame&) = delete;
  pass_frame& operator=(const pass_frame&) = delete;
};

// The allocating steps of a sound pass. `stored_kinds`, when given, are the
// slot kinds a stored compiled model brought, which stand for the element
// kinds and the ordering sweeps of the pass that stored it.
uint64_t messages_said() {
  uint64_t said = 0;
  for (uint32_t count : message_level_counts) said += count;
  return said;
}

// The constants' values: those kept of the model's bytes (`kept`), else
// read from their equations, and kept in `found` when the reading read
// nothing from outside the model (no spreadsheet, no source marks) and
// said nothing.
// `listed`, when given: the variables load_constant_values would read, as
// a walk found them.
void fill_constants(model_db model, int interactive, const stored_pass_facts* kept, stored_pass_facts* found,
                    const std::vector<int32_t>* listed) {
  model_parts* parts = model_parts_of(model);
  std::vector<float>& values = parts->values;
  constants_from_proof = false;
  if (kept && kept->constants_kept && !data_source_map) {
    const std::vector<uint32_t>& pairs = kept->constants;
    bool fit = pairs.size() % 2 == 0;
    for (size_t i = 0; fit && i < pairs.size(); i += 2) fit = pairs[i] < values.size();
    if (fit) {
      for (size_t i = 0; i < pairs.size(); i += 2) values[pairs[i]] = std::bit_cast<float>(pairs[i + 1]);
      parts->compile.flags &= static_cast<uint8_t>(~MF_KEEP_4);
      constants_from_proof = true;
      return;
    }
  }
  const bool watch = found && !data_source_map;
  std::vector<float> before;
  const uint64_t said = messages_said();
  if (watch) before = values;
  if (listed)
    load_listed_constant_values(model, *listed, values.data(), static_cast<uint32_t>(values.size()), 1, interactive);
  else
    load_constant_values(model, values.data(), static_cast<uint32_t>(values.size()), 1, interactive);
  if (!watch || messages_said() != said || (parts->compile.flags & MF_KEEP_4) || values.size() != before.size())
    return;
  found->constants.clear();
  for (size_t slot = 0; slot < values.size(); ++slot) {
    const uint32_t now = std::bit_cast<uint32_t>(values[slot]);
    if (now != std::bit_cast<uint32_t>(before[slot])) found->constants.insert(found->constants.end(), {uint32_t(slot), now});
  }
  found->constants_kept = true;
}

void allocate_and_fill(model_db model, int interactive, const std::vector<uint8_t>* stored_kinds,
                       const stored_pass_facts* kept = nullptr, stored_pass_facts* found = nullptr,
                       const std::vector<int32_t>* constants = nullptr) {
  model_parts* parts = model_parts_of(model);
  allocate_storage(model);
  fill_constants(model, interactive, kept, found, constants);
  build_lookup_tables(model, interactive);
  if (parts->compile.flags & MF_SPREADSHEET_DATA) load_data_function_values(model, 0, !interactive);
  setup_time_bases(model);
  if (error_count() == 0) {
    if (stored_kinds) {
      parts->slot_kinds = *stored_kinds;
    } else {
      assign_element_kinds(model);
      // The ordering sweeps; the execution lists are built by the ordering
      // itself, which hooks in here.
      if (error_count() == 0 && compile_ordering_hook) compile_ordering_hook(model);
    }
    if (error_count() == 0) model_byte_of(model, MDB_BYTE_COMPILED) = 1;
  } else if (!interactive && (parts->compile.flags & (MF_KEEP_4 | MF_KEEP_16))) {
    model_byte_of(model, MDB_BYTE_COMPILE_STATE) = 2;
  }
}

// Whether a model read from a file holds, beside its records, everything
// that the pass which stored it derived and a file keeps: every chain sound,
// no step of the analysing part that would change a record when run again
// (a range definition to drop, an unused variable to delete), no spreadsheet
// data to read, and slot kinds for every value slot. With `chains_known`,
// the model's bytes are known to have passed the walk over every variable
// (its chain, its kind and flags) in this engine build: the chains are left
// out, and each is checked when a later step first asks for it. Without it,
// the walk counts what count_stored_slots counts on its way (into `tally`,
// which stands when the model is complete). The same walk tests the uses
// table and finds what take_stored_uses needs (into `uses`), and the
// variables whose constants the pass reads (into `constants`, in list order).
// (Made once for each value of `chains_known`: the walk of a load that knows
// the chains carries none of their checks.)
template <bool chains_known>
bool stored_results_complete(model_db model, stored_slot_tally* tally, stored_uses_walk* uses,
                             std::vector<int32_t>* constants) {
  model_parts* parts = model_parts_of(model);
  if (model_byte_of(model, MDB_BYTE_COMPILED) != 1 || model_byte_of(model, MDB_BYTE_COMPILE_STATE) != 1) return false;
  if (partial_run_tolerance || parts->compile.mode != 0) return false;
  uint64_t slots = uint64_t{model_word_of(model, MDB_LEVEL_SLOTS)} + model_word_of(model, MDB_OTHER_SLOTS);
  if (parts->slot_kinds.size() != slots || !uses->table) return false;
  bool complete = true;
  int32_t time = special_vars.time;
  const kept_view_table& kept = thread_kept_views();
  const std::vector<int32_t> list = variable_list_copy(model);
  // The walk only reads (the chains' checks and the counts as well): the
  // model's words and its equation store stay where they are, found once.
  const uint32_t* w = hblock_words(model);
  const uint32_t* store = w ? hblock_words(w[MDB_EQUATIONS]) : nullptr;
  const uint32_t store_capacity = store ? store[HB_CAPACITY_WORD] : 0;
  // The kept chains and the store's generation, read once (a look-up past
  // the kept chains below reads them again: it may keep a chain and so
  // move the table).
  const equation_chain* chains = nullptr;
  size_t chain_count = 0;
  uint32_t generation = 0;
  auto read_kept = [&] {
    const bool ours = kept.depth > 0 && kept.model == model;
    chains = ours ? kept.chains : nullptr;
    chain_count = ours ? kept.count : 0;
    generation = expr_store_generation();
  };
  read_kept();
  for (int32_t v : list) {
    if (!model_record_at(w, v) || w[static_cast<uint32_t>(v) + VR_NAME] == 0) continue;
    const uint32_t* record = w + static_cast<uint32_t>(v);
    stored_uses_visit(*uses, v, record);
    if (!uses->fit) return false;
    const uint8_t kind = record_kind(record);
    if (constant_values_selected(kind, record_flags(record), 1)) constants->push_back(v);
    // Fixed kinds count no slots.
    if constexpr (chains_known) continue;
    if (!complete || is_fixed_kind(kind) || v == time) continue;
    if (record_flags(record) & CF_RANGE_REDEFINED) complete = false;
    // The chain's kept views, as kept_equations takes them, with the words
    // found above.
    const uint32_t at = static_cast<uint32_t>(v) / VAR_RECORD_WORDS;
    const equation_chain* chain = at < chain_count ? &chains[at] : nullptr;
    const uint32_t head = record[VR_EQUATION];
    if (chain && chain->variable == v && chain->generation == generation && chain->head == head &&
        (chain->count == 0 ||
         (head >= CB_FIRST_ITEM && head < store_capacity && chain->views[0].span.record == store + head))) {
      // The usual variable: its kept views read in place, each once for
      // the data sheets and what the counts need.
      const equation_view* first = chain->views;
      const uint32_t count = chain->count;
      if (!chain->sound || (kind == KIND_DATA && count == 0)) complete = false;
      bool counts = kind == KIND_TEXT || kind == KIND_RANGE;
      const bool needs = tally_needs_equations(kind);
      for (const equation_view* eq = first; eq != first + count; ++eq) {
        if (node_code(eq->raw_root) == NC_DATA_SHEET_ROOT || eq->code == NC_DATA_SHEET_ROOT) complete = false;
        counts = counts || (needs && tally_counts_equation(*eq));
      }
      if (complete && counts) tally_stored_slots(model, v, kind, equation_list(first, count), *tally);
      continue;
    }
    bool sound = true;
    const equation_list eqs = variable_equations(model, v, &sound);
    read_kept();
    if (!sound || (kind == KIND_DATA && eqs.empty())) complete = false;
    for (const equation_view& eq : eqs)
      if (node_code(eq.raw_root) == NC_DATA_SHEET_ROOT || eq.code == NC_DATA_SHEET_ROOT) complete = false;
    if (complete && tally_may_count(kind, eqs)) tally_stored_slots(model, v, kind, eqs, *tally);
  }
  return complete;
}

}  // namespace

int compile_stored_model(model_db model, const stored_pass_facts* known, stored_pass_facts* found) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return 0;
  pass_frame frame(model);
  stored_slot_tally tally;
  stored_uses_walk uses(model);
  std::vector<int32_t> constants;
  if (!(known ? stored_results_complete<true>(model, &tally, &uses, &constants)
              : stored_results_complete<false>(model, &tally, &uses, &constants)))
    return 0;
  std::vector<uint8_t> kinds = parts->slot_kinds;
  start_pass(model);
  if (known)
    set_stored_slot_counts(model, *known);
  else
    set_tallied_slot_counts(model, tally);
  if (found) *found = stored_slot_counts(model);
  build_subscript_range_table(model, 0);
  take_walked_stored_uses(model, uses);
  // Nothing since the walk added, deleted or changed a variable: the
  // constants it found are those load_constant_values would walk to.
  if (error_count() == 0) allocate_and_fill(model, 0, &kinds, known, found, &constants);
  return 1;
}

void compile_model(model_db model, int allocate, int interactive) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return;
  pass_frame frame(model);

  start_pass(model);
  reset_subscript_descriptors(model);
  expand_macro_calls(model);
  reset_variables(model);
  set_time_units(model);
  classify_variables(model);
  build_subscript_ranges(model);
  build_subscript_range_table(model, 0);
  settle_data_kinds(model);
  check_left_sides(model);
  if (check_right_sides(model)) describe_function_of_variables(model);
  build_uses_table(model);
  assign_value_slots(model);

  uint8_t mode = parts->compile.mode;
  if (allocate && (mode == 0 || mode == 3) && error_count() == 0) allocate_and_fill(model, interactive, nullptr);
}

// ---- the equation log ----

void log_variable_equations(model_db model, int32_t variable) {
  if (message_quiet > 10 || !model_valid_index(model, variable)) return;
  equation_list eqs = variable_equations(model, variable);
  if (eqs.empty()) return;
  if (!error_log_control(LOG_APPEND)) return;
  for (const equation_view& eq : eqs) {
    print_equation_record(model, eq.record);
    render_output("\n");
  }
  error_log_control(LOG_CLOSE);
}

void log_equation(model_db model, uint32_t record) {
  if (message_quiet > 10) return;
  if (message_error_limit != 0 &&
      message_level_counts[4] + message_level_counts[5] >= message_error_limit)
    return;
  if (!error_log_control(LOG_APPEND)) return;
  render_indent_set(0);
  render_output = log_wrap_printf;
  print_equation_record(model, record);
  render_output("\n");
  error_log_control(LOG_CLOSE);
}

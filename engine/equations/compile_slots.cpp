// Value slots: Time at 0, the levels after it, then every other computed
// variable; lookups, texts and ranges have numberings of their own. Text
// constants are stored once the slots exist.
#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MSG_TEXT_NOT_LITERAL = 530;
constexpr int MSG_TEXT_SUBSCRIPTS = 531;

// Needed besides the model-wide sampled flag, which tells only that some level is sampled and not
// which one.
bool has_root(model_db model, int32_t v, uint16_t code) {
  for (const equation_view& eq : variable_equations(model, v))
    if (eq.code == code) return true;
  return false;
}

// How many times a variable's element count goes to the state slots, and
// whether it is a sampled level: a level whose first level equation is no
// INTEG keeps state for each element (a sampled level stops the count), and
// so does every auxiliary equation of the other kinds that calls a code-160
// function.
uint32_t special_slot_times(const equation_list& eqs, bool level, bool* sampled) {
  // For a level this stays 0 until a return, so a level yields 0 or 1. For other kinds it grows
  // with each matching equation.
  uint32_t times = 0;
  for (const equation_view& eq : eqs) {
    if (level) {
      if (eq.code == NC_SAMPLED_LEVEL_ROOT) {
        *sampled = true;
        return times;
      }
      // A missing right side counts as no INTEG. An INTEG equation does not end the loop, so a
      // later level equation with another right side still yields 1.
      if (eq.code == NC_LEVEL_ROOT && (!eq.right || node_code(eq.right) != NC_INTEG)) return times + 1;
    } else if (eq.code == NC_AUXILIARY_ROOT && eq.right && node_code(eq.right) == NC_CALL_160_CODE) {
      ++times;
    }
  }
  return times;
}

// Multiplies the times by the element count: an auxiliary with 2 matching equations and 3 elements
// adds 6 to the state slots.
void count_special_slots(model_db model, int32_t v, bool level, uint32_t count, int32_t* special, bool* sampled) {
  *special += static_cast<int32_t>(special_slot_times(variable_equations(model, v), level, sampled) * count);
}

// A range takes one slot for itself and one for each entry in its record's mapped list, so 3
// mapped entries give 4. Without a record it still takes 1.
uint32_t range_slots(model_db model, int32_t v) {
  range_record r;
  return 1 + (symbol_range_record(model, v, &r) ? static_cast<uint32_t>(r.mapped.size()) : 0);
}

// Fresh assignment, the tally of a stored pass and kept facts all end here, so the four fields are
// set together whichever way the counts were found.
void set_slot_counts(model_db model, int32_t special, uint32_t texts, uint32_t ranges, bool sampled) {
  model_compile_fields& cf = model_parts_of(model)->compile;
  cf.special_slot_count = special;
  cf.text_slot_count = static_cast<uint16_t>(texts);
  cf.range_slot_count = static_cast<int32_t>(ranges);
  cf.sampled_levels = sampled;
}

}  // namespace

// Works in two phases: the walk numbers each group from its own counter, then the non-level slots
// are moved behind the levels, whose total is known only once the walk is over.
void assign_value_slots(model_db model) {
  int32_t time = special_vars.time;
  // Levels start at 1 because Time holds slot 0; the other counters start at 0.
  uint32_t levels = 1, others = 0, lookups = 0, texts = 0, ranges = 0;
  int32_t special = 0;
  bool sampled = false;
  std::vector<int32_t> shifted;
  if (model_valid_index(model, time)) var_record(model, time)[VR_SLOT] = 0;

  for_each_variable(model, [&](int32_t v) {
    uint8_t kind = var_kind_of(model, v);
    if (v == time) return;
    uint32_t count = variable_element_count(model, v);
    uint32_t* slot = &var_record(model, v)[VR_SLOT];
    switch (kind) {
      case KIND_LEVEL:
        *slot = levels;
        levels += count;
        count_special_slots(model, v, true, count, &special, &sampled);
        break;
      case KIND_AUXILIARY: case KIND_INITIAL: case KIND_DATA: case KIND_CONSTANT: case KIND_CONSTANT_EQ:
      case KIND_TIME_BASE:
        *slot = others;
        others += count;
        // Remembered because the slot just written is relative to the start of the non-level block
        // and still lacks the level total.
        shifted.push_back(v);
        count_special_slots(model, v, false, count, &special, &sampled);
        break;
      case 0:
        // Counted with the others, but its own first slot stays unshifted.
        *slot = others;
        others += count;
        break;
      case KIND_LOOKUP:
        *slot = lookups;
        lookups += count;
        break;
      case KIND_TEXT:
        *slot = texts;
        texts += count;
        break;
      case KIND_RANGE:
        *slot = ranges;
        ranges += range_slots(model, v);
        break;
      default:
        break;
    }
  });
  // With levels of 2 and 3 elements, the level total is 1 + 2 + 3 = 6, so an auxiliary numbered 4
  // in the walk ends at slot 10.
  for (int32_t v : shifted) var_record(model, v)[VR_SLOT] += levels;
  if (sampled)
    for_each_variable(model, [&](int32_t v) {
      // Runs after numbering, so a sampled level keeps its slot inside the level block although
      // its kind becomes auxiliary. Changing the kind earlier would send it through the auxiliary
      // case above.
      if (var_kind_of(model, v) == KIND_LEVEL && has_root(model, v, NC_SAMPLED_LEVEL_ROOT))
        var_kind_of(model, v) = KIND_AUXILIARY;
    });

  // This total includes Time's slot, so it is also the first slot of the shifted variables.
  model_word_of(model, MDB_LEVEL_SLOTS) = levels;
  model_word_of(model, MDB_OTHER_SLOTS) = others;
  model_word_of(model, MDB_LOOKUP_COUNT) = lookups;
  set_slot_counts(model, special, texts, ranges, sampled);
}

// Uses the same helpers as assign_value_slots, so a stored model gets the counts of a whole pass.
// A change to the counting there has to be matched here.
void tally_stored_slots(model_db model, int32_t v, uint8_t kind, const equation_list& eqs, stored_slot_tally& tally) {
  switch (kind) {
    case KIND_LEVEL: case KIND_AUXILIARY: case KIND_INITIAL: case KIND_DATA: case KIND_CONSTANT:
    case KIND_CONSTANT_EQ: case KIND_TIME_BASE: {
      // The pass made sampled levels auxiliaries after counting them as
      // levels. The element count is read only where it is counted.
      bool level = kind == KIND_LEVEL;
      // A sampled level root among an auxiliary's equations shows that it was numbered as a level,
      // so it must be counted by the level rule again.
      if (kind == KIND_AUXILIARY)
        for (const equation_view& eq : eqs) level = level || eq.code == NC_SAMPLED_LEVEL_ROOT;
      if (uint32_t times = special_slot_times(eqs, level, &tally.sampled))
        tally.special += static_cast<int32_t>(times * variable_element_count(model, v));
      break;
    }
    case KIND_TEXT:
      tally.texts += variable_element_count(model, v);
      break;
    case KIND_RANGE:
      tally.ranges += range_slots(model, v);
      break;
    default:
      break;
  }
}

void set_tallied_slot_counts(model_db model, const stored_slot_tally& tally) {
  set_slot_counts(model, tally.special, tally.texts, tally.ranges, tally.sampled);
}

// Only counts: unlike assign_value_slots it writes no slot and changes no kind. Time is passed
// over in both.
void count_stored_slots(model_db model) {
  int32_t time = special_vars.time;
  stored_slot_tally tally;
  for_each_variable(model, [&](int32_t v) {
    if (v == time) return;
    const uint8_t kind = var_kind_of(model, v);
    // The views are looked up once, and only for the kinds that count them.
    tally_stored_slots(model, v, kind, tally_needs_equations(kind) ? variable_equations(model, v) : equation_list(),
                       tally);
  });
  set_tallied_slot_counts(model, tally);
}

// Fills only the slot counts; the constants and their kept flag stay at their defaults for the
// caller to set.
stored_pass_facts stored_slot_counts(model_db model) {
  const model_compile_fields& cf = model_parts_of(model)->compile;
  stored_pass_facts facts;
  facts.special_slots = cf.special_slot_count;
  facts.text_slots = cf.text_slot_count;
  facts.range_slots = cf.range_slot_count;
  facts.sampled_levels = cf.sampled_levels;
  return facts;
}

void set_stored_slot_counts(model_db model, const stored_pass_facts& facts) {
  set_slot_counts(model, facts.special_slots, facts.text_slots, facts.range_slots, facts.sampled_levels);
}

// Must run after the slots are assigned, since each text's place comes from its variable's first
// slot. A faulty equation is reported and skipped, and the walk goes on to the next one.
void store_text_constants(model_db model) {
  model_compile_fields& cf = model_parts_of(model)->compile;
  handle_block store = model_word_of(model, MDB_TEXT_VALUES);
  for_each_variable_where(model, [](uint8_t kind, uint16_t) { return kind == KIND_TEXT; }, [&](int32_t v) {
    subscript_descriptor d;
    // Without a readable descriptor the variable has 0 dimensions, so a single subscript on the
    // left side is already reported below.
    uint32_t dimensions = read_subscript_descriptor(model, variable_descriptor(model, v), &d) ? d.dimensions : 0;
    uint32_t first = var_record(model, v)[VR_SLOT];
    for (const equation_view& eq : variable_equations(model, v)) {
      if (!eq.right || node_code(eq.right) != NC_TEXT) {
        report_numbered(LEVEL_ERROR, MSG_TEXT_NOT_LITERAL);
        log_equation(model, eq.record);
        continue;
      }
      int32_t symbols[8];
      int32_t count = left_side_symbols(model, eq, symbols);
      // The negative test comes first because the cast would turn a negative count into a huge
      // one. Fewer symbols than dimensions are accepted here.
      if (count < 0 || static_cast<uint32_t>(count) > dimensions) {
        report_numbered(LEVEL_ERROR, MSG_TEXT_SUBSCRIPTS);
        log_equation(model, eq.record);
        continue;
      }
      // Added once per equation and only after both checks, so all elements the equation covers
      // share one stored string and a rejected equation adds none.
      uint32_t text = hblock_add_string(store, node_text(eq.right));
      for_each_covered_element(model, v, eq, false, [&](uint32_t flat) {
        // The sum is taken in 64 bits so it cannot wrap past the bound, and elements beyond the
        // table are skipped. With first slot 5, flat element 2 goes to entry 7; if two equations
        // cover it, the later one wins.
        if (uint64_t{first} + flat < cf.text_slots.size()) cf.text_slots[first + flat] = text;
      });
    }
  });
}

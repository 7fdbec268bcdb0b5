// Building the range table: a record per range definition, elements assigned
// to the largest range that lists them, sub-ranges joined to their family,
// equivalences sharing the record of their other side.
#include <algorithm>
#include <string>

#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MSG_EQUIVALENCE_NOT_RANGE = 491;
constexpr int MSG_NOT_AN_ELEMENT = 492;
constexpr int MSG_ELEMENT_TWICE = 493;
constexpr int MSG_SHARED_ELEMENT = 494;
// This message and the next are continuation lines that follow MSG_SHARED_ELEMENT.
constexpr int MSG_ELEMENT_FAMILY = 495;
constexpr int MSG_SUBRANGES_OF_ONE = 496;
constexpr int MSG_NO_FAMILY = 497;

// Carries what one build has to remember from range to range and from sweep to sweep.
struct build_state {
  model_db model;
  handle_block table;
  // An element listed twice is reported only in the last sweep; earlier ones just ask for another.
  bool last_sweep = false;
  // Set by make_range_record and cleared by build_once after each sweep; only the first request
  // adds a sweep.
  bool more_sweeps = false;
};

uint32_t* table_words(model_db model) { return hblock_words(model_word_of(model, MDB_RANGE_TABLE)); }

void replace_range_table(model_db model) {
  model_parts* parts = model_parts_of(model);
  handle_block old = model_word_of(model, MDB_RANGE_TABLE);
  // The old block is destroyed only if the model's ownership bit for this word is set; otherwise
  // it is merely replaced.
  if (old && parts && (parts->owned_words & (uint64_t{1} << MDB_RANGE_TABLE))) hblock_destroy(old);
  handle_block table = hblock_create(16, 0, false);
  // The marker is allocated before any record, and new_record later sets its low bit to show that
  // the table has been filled.
  uint32_t marker = hblock_alloc(table, 1, false);
  hblock_words(table)[marker] = 0;
  model_set_block(model, MDB_RANGE_TABLE, table);
}

// Returns the record's word index in the table, which is the form stored in VR_RANGE. The size is
// given in words and allocated in bytes. All words start at zero, so a record whose counts are
// never written reads as having no elements and no mappings.
uint32_t new_record(model_db model, uint32_t words) {
  handle_block table = model_word_of(model, MDB_RANGE_TABLE);
  uint32_t at = hblock_alloc(table, words * 4, false);
  uint32_t* w = hblock_words(table);
  w[RANGE_TABLE_MARKER_WORD] |= 1;
  for (uint32_t i = 0; i < words; ++i) w[at + i] = 0;
  return at;
}

// The ranges of the model in variable-list order.
std::vector<int32_t> model_ranges(model_db model) {
  std::vector<int32_t> ranges;
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; i < variable_count(model); ++i)
    if (is_subscript_range(model, list[i])) ranges.push_back(list[i]);
  return ranges;
}

uint16_t definition_code(model_db model, int32_t range) {
  expr_span span{};
  const expr_node* root = variable_definition(model, range, &span);
  return root ? node_code(root) : 0;
}

// Elements lose their kind and their family, so that nothing of the old table
// can pass for a record of the new one.
void reset_symbols(model_db model) {
  // Ranges keep their kind and lose only their build flags, because model_ranges must still find
  // them right after this. Elements become plain symbols again and have to be claimed anew by a
  // range.
  for_each_record_slot(model, [&](int32_t v) {
    if (var_kind_of(model, v) == KIND_ELEMENT) {
      var_kind_of(model, v) = 0;
      var_record(model, v)[VR_RANGE] = 0;
      var_record(model, v)[VR_SLOT] = 0;
    } else if (var_kind_of(model, v) == KIND_RANGE) {
      var_flags_of(model, v) &= static_cast<uint16_t>(~(RANGE_HAS_RECORD | RANGE_REPORTED | RANGE_EXPANDING));
    }
  });
}

// For an element, VR_RANGE names the record of its family and VR_SLOT its position there. Both
// must change together, since a position means nothing without its record.
void assign_element(model_db model, int32_t element, uint32_t record, size_t position) {
  var_kind_of(model, element) = KIND_ELEMENT;
  var_record(model, element)[VR_RANGE] = record;
  var_record(model, element)[VR_SLOT] = static_cast<uint32_t>(position);
}

// Writes a fresh record for one range and claims its elements. It may run more than once for a
// range in one build; each run allocates a new record and points the range at it. Equivalences get
// no record here, since settle_families gives them the one of their other side.
void make_range_record(build_state& b, int32_t range) {
  model_db model = b.model;
  expr_span span{};
  const expr_node* root = variable_definition(model, range, &span);
  if (!root) return;
  // Read before the flag is set below, so that it tells a repeated visit from the first one in
  // this build.
  bool had_record = (var_flags_of(model, range) & RANGE_HAS_RECORD) != 0;
  if (node_code(root) == NC_RANGE_EQUIVALENCE) {
    const expr_node* other = node_next_sibling_in(span, root);
    if (!other || node_code(other) != NC_REFERENCE || !is_subscript_range(model, node_symbol(other))) {
      // The flag keeps a later sweep of the same build from repeating the message.
      if (!(var_flags_of(model, range) & RANGE_REPORTED)) {
        report_numbered(LEVEL_ERROR, MSG_EQUIVALENCE_NOT_RANGE);
        log_subscript_equations(model, range);
        var_flags_of(model, range) |= RANGE_REPORTED;
      }
    }
    return;
  }
  if (node_code(root) != NC_RANGE_DEFINITION) return;
  const expr_node* list = node_next_sibling_in(span, root);
  uint32_t common = 0;
  // This pass asks for `common` and passes no output list; the second call below collects the
  // elements. `common` decides further down whether the range may take elements over.
  int32_t n = expand_range_definition(model, range, span, list, &common, 0, nullptr);
  std::vector<const expr_node*> maps;
  for (const expr_node* node = list; node; node = node_next_sibling_in(span, node)) {
    if (node_code(node) != NC_ARROW) continue;
    for (const expr_node* m = node_next_sibling_in(span, node); m; m = node_next_sibling_in(span, m)) maps.push_back(m);
    break;
  }
  std::vector<int32_t> elements;
  expand_range_definition(model, range, span, list, nullptr, 0, &elements);
  // The listing pass sees the names the counting pass saw; should a damaged
  // definition give a different list, the record holds what was listed.
  (void)n;
  uint32_t m = static_cast<uint32_t>(maps.size());
  // The record holds the head words, then the elements, then one word per mapping. Three elements
  // and one mapping need four words beyond the head.
  uint32_t at = new_record(model, RANGE_RECORD_HEAD_WORDS + static_cast<uint32_t>(elements.size()) + m);
  uint32_t* w = table_words(model);
  w[at] = static_cast<uint32_t>(range);
  w[at + 1] = static_cast<uint32_t>(elements.size());
  w[at + 2] = m;
  for (size_t i = 0; i < elements.size(); ++i) w[at + RANGE_RECORD_HEAD_WORDS + i] = static_cast<uint32_t>(elements[i]);
  for (uint32_t i = 0; i < m; ++i) {
    const expr_node* map = maps[i];
    int32_t target = 0;
    if (node_code(map) == NC_REFERENCE) {
      target = node_symbol(map);
    } else if (node_code(map) == NC_EXPLICIT_MAP) {
      const expr_node* head = node_first_child_in(span, map);
      if (head && node_code(head) == NC_REFERENCE) target = node_symbol(head);
    }
    // An unusable target is stored as 0 rather than dropped, so that mapping number k in the
    // record stays the k-th mapping node of the definition. find_for and check_range_mappings use
    // the same index for both.
    w[at + RANGE_RECORD_HEAD_WORDS + elements.size() + i] = model_valid_index(model, target) ? static_cast<uint32_t>(target) : 0;
  }
  var_record(model, range)[VR_RANGE] = at;
  var_flags_of(model, range) |= RANGE_HAS_RECORD;

  bool redefined = (var_flags_of(model, range) & VF_RANGE_REDEFINED) != 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    int32_t e = elements[i];
    if (!model_valid_index(model, e)) continue;
    // A symbol about to become an element gives up the equations it had as an ordinary variable.
    // Ranges marked as redefined leave those equations in place.
    if (var_kind_of(model, e) == 0 && var_record(model, e)[VR_EQUATION] != 0 && !redefined)
      expr_free_variable_equations(model, e);
    // With `common` zero the range claims each valid element, even one that another record holds.
    // Otherwise it claims only symbols without a kind, and on a repeated visit only in the last
    // sweep.
    if (common == 0) {
      uint8_t kind = var_kind_of(model, e);
      if (kind != 0 && kind != KIND_ELEMENT) {
        report_numbered(LEVEL_ERROR, MSG_NOT_AN_ELEMENT, subscript_symbol_name(model, e));
        log_subscript_equations(model, e);
      } else if (kind == KIND_ELEMENT && var_record(model, e)[VR_RANGE] == at) {
        if (b.last_sweep) {
          report_numbered(LEVEL_ERROR, MSG_ELEMENT_TWICE, subscript_symbol_name(model, e));
          log_subscript_equations(model, range);
        } else {
          b.more_sweeps = true;
        }
      }
      // Reached after the error reports too, so the symbol becomes an element whatever kind it
      // had.
      assign_element(model, e, at, i);
    } else if (var_kind_of(model, e) == 0 && (!had_record || b.last_sweep)) {
      assign_element(model, e, at, i);
    }
  }
}

// The record an equivalence shares: that of the range on its other side,
// followed through further equivalences; 0 when there is none.
uint32_t equivalent_record(model_db model, int32_t range) {
  // The step limit ends circular chains: if A is equivalent to B and B to A, the result is 0 and
  // the caller makes an empty record.
  for (int steps = 0; steps < 64; ++steps) {
    expr_span span{};
    const expr_node* root = variable_definition(model, range, &span);
    if (!root || node_code(root) != NC_RANGE_EQUIVALENCE) {
      range_record r;
      // With no step taken the range is no equivalence itself, so there is no other side to share.
      return steps > 0 && symbol_range_record(model, range, &r) ? r.at : 0;
    }
    const expr_node* other = node_next_sibling_in(span, root);
    if (!other || node_code(other) != NC_REFERENCE || !is_subscript_range(model, node_symbol(other))) return 0;
    range = node_symbol(other);
  }
  return 0;
}

// A range whose elements lie in several families. The first time through,
// each range is joined to the largest family among its elements' and the
// build runs again; the second time the conflict is reported.
void repair_families(model_db model, const std::vector<int32_t>& ranges) {
  for (int32_t range : ranges) {
    range_record own;
    if (definition_code(model, range) == NC_RANGE_EQUIVALENCE || !symbol_range_record(model, range, &own)) continue;
    range_record best = own;
    for (int32_t e : own.elements) {
      range_record f;
      // Only a strictly larger family replaces the current choice. For an own size of 3 and
      // families of 5 and 5, the first of the two is kept.
      if (symbol_range_record(model, e, &f) && f.elements.size() > best.elements.size()) best = f;
    }
    for (size_t i = 0; i < best.elements.size(); ++i)
      if (model_valid_index(model, best.elements[i])) assign_element(model, best.elements[i], best.at, i);
    table_words(model)[own.at] = static_cast<uint32_t>(best.family_head);
  }
}

void report_family_conflict(model_db model, int32_t range, int32_t element, const range_record& family) {
  // Without a record for the element, or without a range at the head of the family, there are no
  // two families to name, so a single message is given. Otherwise the error is followed by two
  // continuation lines.
  range_record element_family;
  bool element_has = symbol_range_record(model, element, &element_family);
  if (!element_has || !is_subscript_range(model, family.family_head)) {
    report_numbered(LEVEL_ERROR, MSG_NO_FAMILY, subscript_symbol_name(model, range), subscript_symbol_name(model, element));
  } else {
    std::string head = is_subscript_range(model, family.family_head) ? subscript_symbol_name(model, family.family_head) : "?";
    report_numbered(LEVEL_ERROR, MSG_SHARED_ELEMENT, subscript_symbol_name(model, range),
                    subscript_symbol_name(model, element), head.c_str());
    report_numbered(LEVEL_CONTINUATION, MSG_ELEMENT_FAMILY, subscript_symbol_name(model, element),
                    subscript_symbol_name(model, element_family.family_head));
    report_numbered(LEVEL_CONTINUATION, MSG_SUBRANGES_OF_ONE);
  }
  var_flags_of(model, range) |= RANGE_REPORTED;
  log_subscript_equations(model, range);
}

// Families and equivalences; true when the build must run again.
bool settle_families(model_db model, const std::vector<int32_t>& ranges, bool second_time) {
  for (int32_t range : ranges) {
    if (!is_subscript_range(model, range)) continue;
    if (definition_code(model, range) == NC_RANGE_EQUIVALENCE) {
      uint32_t at = equivalent_record(model, range);
      if (!at) {
        at = new_record(model, EMPTY_RANGE_RECORD_WORDS);
        // The range becomes its own family head; the zeroed words after it mean no elements and no
        // mappings.
        table_words(model)[at] = static_cast<uint32_t>(range);
      }
      var_record(model, range)[VR_RANGE] = at;
      var_flags_of(model, range) |= RANGE_HAS_RECORD;
      continue;
    }
    range_record own;
    if (!(var_flags_of(model, range) & RANGE_HAS_RECORD) || !symbol_range_record(model, range, &own)) continue;
    // The family of the first element that is not the range's own.
    uint32_t family_at = 0;
    bool all_own = true;
    for (int32_t e : own.elements) {
      // Suppose range A owns e1 to e5 and B lists e2 and e3. B's first element already points at
      // A's record, so that record becomes the candidate family for all of B.
      if (!is_subscript_element(model, e) || var_record(model, e)[VR_RANGE] != own.at) {
        family_at = is_subscript_element(model, e) ? var_record(model, e)[VR_RANGE] : 0;
        all_own = false;
        break;
      }
    }
    if (all_own) continue;
    range_record family;
    bool family_sound = family_at != 0 && read_range_record(model, family_at, &family);
    int32_t stray = 0;
    for (int32_t e : own.elements) {
      // Elements before the one that set `family_at` are tested as well. If B owns e2 but e3
      // belongs to A, the candidate is A's record and e2 is the stray.
      if (!family_sound || !is_subscript_element(model, e) || var_record(model, e)[VR_RANGE] != family_at) {
        stray = e;
        break;
      }
    }
    if (!stray && family_sound) {
      // The first word of a record is its family head, so this is what joins the sub-range to its
      // family.
      table_words(model)[own.at] = static_cast<uint32_t>(family.family_head);
      continue;
    }
    if (!second_time) {
      repair_families(model, ranges);
      // The remaining ranges are left unsettled, because the caller builds the table again from
      // the start.
      return true;
    }
    report_family_conflict(model, range, stray, family);
  }
  return false;
}

// One build of the table; true when it must run again.
bool build_once(model_db model, bool second_time) {
  replace_range_table(model);
  reset_symbols(model);
  std::vector<int32_t> ranges = model_ranges(model);
  bool any_redefined = false;
  for (int32_t r : ranges) any_redefined |= (var_flags_of(model, r) & VF_RANGE_REDEFINED) != 0;
  build_state b{model, model_word_of(model, MDB_RANGE_TABLE)};
  // With redefined ranges present, sweep 0 takes the others and sweep 1 the redefined ones, so the
  // redefined ones claim elements later. If sweep 0 meets an element listed twice, a third sweep
  // over all ranges follows, and it alone counts as the last.
  int sweeps = any_redefined ? 2 : 1;
  bool added = false;
  for (int s = 0; s < sweeps; ++s) {
    b.last_sweep = s == sweeps - 1;
    for (int32_t range : ranges) {
      // Tested again because assign_element may have turned a symbol of this list into an element
      // since the list was collected.
      if (!is_subscript_range(model, range)) continue;
      bool redefined = (var_flags_of(model, range) & VF_RANGE_REDEFINED) != 0;
      if (any_redefined && s < 2 && redefined != (s == 1)) continue;
      make_range_record(b, range);
    }
    if (b.more_sweeps && !added) {
      added = true;
      ++sweeps;
    }
    b.more_sweeps = false;
  }
  return settle_families(model, ranges, second_time);
}

}  // namespace

// Rebuilds the range table and returns the number of ranges that have a record, equivalences
// included; a model without parts gives 0. The table is built at most twice, as the result of the
// second build is not looked at.
int32_t build_subscript_ranges(model_db model) {
  forget_sheet_elements();
  if (!model_parts_of(model)) return 0;
  // The earlier value is put back at the end, so a call made while the flag is already set does
  // not clear it.
  int32_t was_building = building_subscript_ranges;
  building_subscript_ranges = 1;
  // Cleared before the build and again after the checks, so that neither entries from the old
  // table nor entries made during the build remain.
  clear_numbered_range_cache();
  if (build_once(model, false)) build_once(model, true);
  // Must follow the build, since the checks compare family heads and the records that elements
  // point at.
  check_range_mappings(model);
  clear_numbered_range_cache();
  building_subscript_ranges = was_building;
  int32_t count = 0;
  for (int32_t r : model_ranges(model))
    if (var_flags_of(model, r) & RANGE_HAS_RECORD) ++count;
  return count;
}

// Adds a record outside a full build, without resetting other symbols. The elements are assigned
// without an index check, so the caller must pass valid symbols; one that belonged to another
// record now points at this one. The range becomes its own family head and has no mappings.
uint32_t add_plain_range_record(model_db model, int32_t range, const std::vector<int32_t>& elements) {
  if (model_word_of(model, MDB_RANGE_TABLE) == 0) replace_range_table(model);
  auto n = static_cast<uint32_t>(elements.size());
  uint32_t at = new_record(model, RANGE_RECORD_HEAD_WORDS + n);
  uint32_t* w = table_words(model);
  w[at] = static_cast<uint32_t>(range);
  w[at + 1] = n;
  w[at + 2] = 0;
  for (uint32_t i = 0; i < n; ++i) w[at + RANGE_RECORD_HEAD_WORDS + i] = static_cast<uint32_t>(elements[i]);
  var_kind_of(model, range) = KIND_RANGE;
  var_record(model, range)[VR_RANGE] = at;
  var_flags_of(model, range) |= RANGE_HAS_RECORD;
  for (uint32_t i = 0; i < n; ++i) assign_element(model, elements[i], at, i);
  return at;
}

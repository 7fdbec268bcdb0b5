// Subscripts of references: collected, checked against the descriptor of the
// variable, and for left sides turned into descriptors and except masks.
#include "engine/equations/subscript_check.h"

#include <algorithm>
#include <string>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_except.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

// Shared by successive calls: check_equation_lhs fills the list when it checks a left side, and
// its right-side checks read the list through on_left_side. An equation's left side must therefore
// be checked before its right side, or ranges are compared with another equation's subscripts.
left_side_subscript_list left_side_subscripts = {};
int32_t checking_assign_once_equation = 0;

namespace {

constexpr int MSG_TOO_MANY_SUBSCRIPTS = 462;
constexpr int MSG_NOT_SUBSCRIPT = 463;
constexpr int MSG_RANGE_TWICE = 464;
constexpr int MSG_SUBSCRIPTED_SUBSCRIPT = 477;
constexpr int MSG_DIMENSION_COUNT = 478;
constexpr int MSG_ASSIGN_ONCE_KIND = 479;
constexpr int MSG_FAMILY_MISMATCH = 480;
constexpr int MSG_EXPECTED_FAMILY = 481;
constexpr int MSG_BANG_NOT_RANGE = 482;
constexpr int MSG_RANGE_NOT_ON_LEFT = 483;
constexpr int MSG_EXCEPT_LIST = 2590;

// A direct match with a left-side symbol is enough. Otherwise the range passes when a range it is
// mapped to stands on the left. The count is clamped to the 8 entries of the array before it
// bounds a loop.
bool on_left_side(model_db model, int32_t range) {
  int32_t count = std::clamp(left_side_subscripts.count, 0, 8);
  for (int32_t i = 0; i < count; ++i)
    if (left_side_subscripts.symbols[i] == range) return true;
  range_record r;
  if (!symbol_range_record(model, range, &r)) return false;
  // A mapped entry of 0 names no range and is skipped.
  for (int32_t mapped : r.mapped)
    for (int32_t i = 0; mapped && i < count; ++i)
      if (left_side_subscripts.symbols[i] == mapped) return true;
  return false;
}

// Subscript `position` (from 0) of a variable must come from the family of
// that dimension; `first` is the level of the first message.
bool family_matches(model_db model, const subscript_descriptor& d, int32_t position, int32_t symbol, int32_t variable,
                    int first_level) {
  // Both sides are compared as family heads, so a subrange or a single element passes as well as
  // the family itself. That needs an ordinary descriptor, since a mask keeps its own symbols in
  // `families`.
  int32_t family = family_head_of(model, symbol);
  if (family == d.families[position]) return true;
  std::string family_name = subscript_symbol_name(model, family);
  report_numbered(first_level, MSG_FAMILY_MISMATCH, position + 1, subscript_symbol_name(model, variable), family_name.c_str());
  report_numbered(LEVEL_CONTINUATION, MSG_EXPECTED_FAMILY, subscript_symbol_name(model, d.families[position]));
  return false;
}

// Each list adds exactly one entry to `masks`, 0 when no mask could be made, so entry k belongs to
// list k even after an error.
void check_except_lists(model_db model, const expr_span& span, const expr_node* except_node, int32_t variable,
                        const subscript_descriptor& d, std::vector<uint32_t>* masks) {
  std::vector<const expr_node*> lists = except_lists(span, except_node);
  for (size_t k = 0; k < lists.size(); ++k) {
    int32_t number = static_cast<int32_t>(k) + 1;
    std::vector<int32_t> symbols;
    if (!except_list_symbols(model, span, lists[k], &symbols)) {
      report_message(LEVEL_INTERNAL, "Got a name attached to nothing");
      if (masks) masks->push_back(0);
      continue;
    }
    bool sound = true;
    if (static_cast<int32_t>(symbols.size()) != d.dimensions) {
      report_numbered(LEVEL_ERROR, MSG_EXCEPT_LIST, number);
      report_numbered(LEVEL_CONTINUATION, MSG_DIMENSION_COUNT, subscript_symbol_name(model, variable));
      sound = false;
    } else {
      // The first wrong subscript ends the check of its list, so a list gets one error heading,
      // with the family mismatch as its continuation. Later lists are still checked.
      for (int32_t i = 0; i < d.dimensions; ++i) {
        bool subscript = is_subscript_range(model, symbols[static_cast<size_t>(i)]) ||
                         is_subscript_element(model, symbols[static_cast<size_t>(i)]);
        if (subscript && family_head_of(model, symbols[static_cast<size_t>(i)]) == d.families[i]) continue;
        report_numbered(LEVEL_ERROR, MSG_EXCEPT_LIST, number);
        family_matches(model, d, i, symbols[static_cast<size_t>(i)], variable, LEVEL_CONTINUATION);
        sound = false;
        break;
      }
    }
    // Passing d.at as the parent asks for a mask descriptor. Its symbols are stored as given,
    // without reduction to families, so their number and families have to be checked before this
    // call.
    uint32_t mask = sound ? find_subscript_descriptor(model, d.dimensions, symbols.data(), d.at) : 0;
    if (masks) masks->push_back(mask);
  }
}

}  // namespace

// The subscripts are the siblings that follow the subscripted node, taken in order. On -1, `out`
// and `codes` may already hold the subscripts accepted before the failing one.
int32_t collect_subscripts(model_db model, const expr_span& span, const expr_node* reference, int32_t* out,
                           uint16_t* codes, bool repeat_check) {
  if (!reference || !expr_node_inside(span, reference)) return -1;
  if (node_code(reference) == NC_EXCEPT) reference = node_first_child_in(span, reference);
  if (!reference) return -1;
  if (node_code(reference) == NC_REFERENCE) return 0;
  if (node_code(reference) != NC_SUBSCRIPTED) return -1;
  int32_t count = 0;
  for (const expr_node* node = node_next_sibling_in(span, reference); node; node = node_next_sibling_in(span, node)) {
    uint16_t code = node_code(node);
    if (code != NC_REFERENCE && code != NC_WHOLE_RANGE) {
      report_message(LEVEL_INTERNAL, "Got a bad subscipting not caught earlier type = %d", code);
      return -1;
    }
    int32_t symbol = node_symbol(node);
    // The index is tested first because var_record is only read for a valid one.
    if (!model_valid_index(model, symbol) || var_record(model, symbol)[VR_NAME] == 0) {
      report_message(LEVEL_INTERNAL, "Got a name attached to nothing");
      return -1;
    }
    // Tested before the write, so a ninth subscript is refused and `out` never gets more than 8
    // entries.
    if (count == MAX_DIMENSIONS) {
      report_numbered(LEVEL_ERROR, MSG_TOO_MANY_SUBSCRIPTS, subscript_symbol_name(model, symbol));
      return -1;
    }
    bool range = is_subscript_range(model, symbol);
    if (!range && !is_subscript_element(model, symbol)) {
      report_numbered(LEVEL_ERROR, MSG_NOT_SUBSCRIPT, subscript_symbol_name(model, symbol));
      return -1;
    }
    // Only the entries collected so far are searched, and only for ranges; the same element may
    // stand in two positions.
    if (repeat_check && range && std::find(out, out + count, symbol) != out + count) {
      report_numbered(LEVEL_ERROR, MSG_RANGE_TWICE, subscript_symbol_name(model, symbol));
      return -1;
    }
    if (codes) codes[count] = code;
    out[count++] = symbol;
  }
  return count;
}

// Only a failed collection or an invalid variable gives -1. Errors of dimension count, family or
// "!" are reported but leave the result as it is, so 0 does not mean that the reference was sound.
int32_t check_equation_lhs(model_db model, const expr_span& span, const expr_node* reference, bool left_side,
                           std::vector<uint32_t>* masks) {
  int32_t symbols[MAX_DIMENSIONS] = {};
  uint16_t codes[MAX_DIMENSIONS] = {};
  int32_t count = collect_subscripts(model, span, reference, symbols, codes, false);
  if (count < 0) return -1;
  // The except node is kept for its lists, while `reference` moves down to the child that names
  // the variable.
  const expr_node* except_node = node_code(reference) == NC_EXCEPT ? reference : nullptr;
  if (except_node) reference = node_first_child_in(span, reference);
  int32_t variable = node_symbol(reference);
  if (!model_valid_index(model, variable)) {
    report_message(LEVEL_INTERNAL, "Got a name attached to nothing");
    return -1;
  }
  uint8_t kind = var_kind_of(model, variable);
  // Recorded before the later checks, so right sides are compared with these subscripts even if
  // this left side has a family or dimension error.
  if (left_side) {
    left_side_subscripts.count = count;
    std::copy(symbols, symbols + count, left_side_subscripts.symbols);
  }

  if (kind == KIND_RANGE || kind == KIND_ELEMENT) {
    if (count > 0) {
      report_numbered(LEVEL_ERROR, MSG_SUBSCRIPTED_SUBSCRIPT);
      return 0;
    }
    if (kind == KIND_ELEMENT) return 0;
    // A range alone stands for its own elements.
    count = 1;
    // Treated as its own single subscript, a bare range on a right side goes through the same
    // left-side test below as a range inside brackets.
    symbols[0] = variable;
    codes[0] = NC_REFERENCE;
  } else {
    // find_subscript_descriptor may grow the store, never the model block,
    // but the record is read again after it all the same.
    if (var_record(model, variable)[VR_DESCRIPTOR] == 0) {
      // The first reference checked fixes the variable's dimensions, whichever side it is on, and
      // later ones are compared with it. After x[a1,b1], with elements of families A and B, x[a1]
      // is reported for having 1 subscript instead of 2.
      uint32_t made = find_subscript_descriptor(model, count, symbols, 0);
      var_record(model, variable)[VR_DESCRIPTOR] = made;
    }
    subscript_descriptor d;
    uint32_t at = var_record(model, variable)[VR_DESCRIPTOR];
    if (checking_assign_once_equation && kind != KIND_CONSTANT && kind != KIND_CONSTANT_EQ && kind != KIND_DATA)
      report_numbered(LEVEL_ERROR, MSG_ASSIGN_ONCE_KIND, subscript_symbol_name(model, variable));
    if (at && read_subscript_descriptor(model, at, &d) && !d.is_mask()) {
      if (d.dimensions != count) {
        report_numbered(LEVEL_ERROR, MSG_DIMENSION_COUNT, subscript_symbol_name(model, variable));
      } else {
        bool families_sound = true;
        // The `&=` keeps calling family_matches after a failure, so every wrong position is
        // reported, not just the first.
        for (int32_t i = 0; i < count; ++i)
          families_sound &= family_matches(model, d, i, symbols[i], variable, LEVEL_ERROR);
        if (left_side && except_node && families_sound) check_except_lists(model, span, except_node, variable, d, masks);
      }
    }
  }

  // A "!" range needs no counterpart on the left but must be a range; a plain range must be found
  // there. Elements pass both tests.
  if (!left_side) {
    for (int32_t i = 0; i < count; ++i) {
      bool range = is_subscript_range(model, symbols[i]);
      if (codes[i] == NC_WHOLE_RANGE) {
        if (!range) report_numbered(LEVEL_ERROR, MSG_BANG_NOT_RANGE);
      } else if (range && !on_left_side(model, symbols[i])) {
        report_numbered(LEVEL_ERROR, MSG_RANGE_NOT_ON_LEFT, subscript_symbol_name(model, symbols[i]));
      }
    }
  }
  return kind > 25 && kind != KIND_RANGE && kind != KIND_ELEMENT ? variable : 0;
}

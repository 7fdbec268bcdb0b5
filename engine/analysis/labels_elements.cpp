// Element names of variables and the labels of the bar-type tools.
#include "engine/analysis/labels_elements.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/render_names.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/workbench.h"

namespace {

// Numbers passed to report_numbered by subscript_label_lists; each of its reports is at
// LEVEL_RECOVER and is followed by a return of 0.
constexpr int MSG_UNKNOWN_VARIABLE = 2124;
constexpr int MSG_BAD_SUBSCRIPT = 2125;
constexpr int MSG_NOT_A_SUBSCRIPT = 2126;
constexpr int MSG_EMPTY_RANGE = 2127;

// The family symbols of a variable's subscripts, by position (empty for a
// scalar or a descriptor that cannot be read).
std::vector<int32_t> subscript_positions(model_db model, int32_t variable) {
  subscript_descriptor d;
  uint32_t at = var_record(model, variable)[VR_DESCRIPTOR];
  // A mask descriptor also gives an empty list, so both callers then handle the variable as one
  // without subscripts.
  if (at == 0 || at == SCALAR_DESCRIPTOR || !read_subscript_descriptor(model, at, &d) || d.is_mask()) return {};
  return std::vector<int32_t>(d.families, d.families + d.dimensions);
}

// The members of a range, only its elements when `proper_only`.
std::vector<int32_t> range_members(model_db model, int32_t range, bool proper_only) {
  std::vector<int32_t> members;
  // With `proper_only` false the members pass through unfiltered, so a caller must not assume that
  // each one is of KIND_ELEMENT.
  for (int32_t e : range_elements(model, range))
    if (!proper_only || (model_valid_index(model, e) && var_kind_of(model, e) == KIND_ELEMENT)) members.push_back(e);
  return members;
}

// A head of 0 means no family, so two symbols that both lack one do not count as related.
bool same_family(model_db model, int32_t a, int32_t b) {
  int32_t head = family_head_of(model, a);
  return head != 0 && head == family_head_of(model, b);
}

// Used for names in variable_element_names and in the empty-range report; the labels of
// subscript_label_lists are built from var_name instead.
std::string display(model_db model, int32_t symbol) { return variable_display_name(model, symbol, NAME_QUOTES_KEEP); }

// Every combination of the choice lists, the last list fastest, each
// element name joined by commas.
std::vector<std::string> combinations(const std::vector<std::vector<std::string>>& lists) {
  // The single empty string is the seed that the first list replaces. {a1,a2} and {b1,b2} give
  // "a1,b1", "a1,b2", "a2,b1", "a2,b2". No lists at all give one empty string, and an empty list
  // anywhere leaves no combinations.
  std::vector<std::string> out{""};
  for (size_t d = 0; d < lists.size(); ++d) {
    std::vector<std::string> next;
    next.reserve(out.size() * lists[d].size());
    for (const std::string& head : out)
      for (const std::string& name : lists[d]) next.push_back(d == 0 ? name : head + "," + name);
    out.swap(next);
  }
  return out;
}

char** scratch_texts(const std::vector<std::string>& texts) {
  // One slot more than the texts, for the closing null. The texts are copied too, so the result
  // does not depend on the vector passed in.
  char** array = static_cast<char**>(scratch_alloc((texts.size() + 1) * sizeof(char*)));
  for (size_t i = 0; i < texts.size(); ++i) array[i] = scratch_strdup(texts[i].c_str());
  array[texts.size()] = nullptr;
  return array;
}

// The first value slot of the variable that the compiled model marks in its
// per-slot table, named; empty when there is none.
std::string first_marked_slot_name(model_db model, int32_t variable) {
  model_parts* parts = model_parts_of(model);
  if (!parts || model_byte_of(model, MDB_BYTE_COMPILED) != 1) return "";
  // The slot is read as signed, so a stored negative value fails the loop's first test and no slot
  // is looked at.
  int64_t first = static_cast<int32_t>(var_record(model, variable)[VR_SLOT]);
  int64_t count = 1;
  subscript_descriptor d;
  uint32_t at = var_record(model, variable)[VR_DESCRIPTOR];
  // A scalar, a mask or an unreadable descriptor keeps the count of 1, so only the variable's
  // first slot is tested.
  if (at && at != SCALAR_DESCRIPTOR && read_subscript_descriptor(model, at, &d) && !d.is_mask() && d.count)
    count = d.count;
  for (int64_t slot = first; slot >= 0 && slot < first + count; ++slot) {
    if (static_cast<size_t>(slot) >= parts->slot_kinds.size()) break;
    if (parts->slot_kinds[static_cast<size_t>(slot)] != 0) return value_offset_name(model, static_cast<int32_t>(slot));
  }
  return "";
}

}  // namespace

int variable_element_names(model_db model, int32_t variable, char*** names_out, int mode) {
  // Cleared before any test, so each return of 0 leaves the caller with a null array.
  if (names_out) *names_out = nullptr;
  if (!model || !model_valid_index(model, variable)) return 0;
  std::vector<int32_t> positions = subscript_positions(model, variable);
  std::vector<std::string> names;
  if (positions.empty()) {
    names.push_back(display(model, variable));
  } else {
    // The workbench variable's choices stand in for the ranges of their
    // families, each once.
    std::vector<int32_t> choices;
    // Choices are symbol numbers of the workbench's own model, so they are taken over only when
    // that is the model asked about.
    if (workbench.model == model) choices = workbench.choices;
    std::vector<bool> used(choices.size(), false);
    std::vector<std::vector<std::string>> lists;
    bool empty = false;
    for (int32_t position : positions) {
      int32_t symbol = position;
      // The first unused choice of the same family wins and is then used up. With two positions of
      // one family and the choices a1 and a2, the first position gets a1 and the second a2;
      // without `used` both would get a1.
      for (size_t c = 0; c < choices.size(); ++c)
        if (!used[c] && choices[c] && same_family(model, choices[c], position)) {
          used[c] = true;
          symbol = choices[c];
          break;
        }
      std::vector<std::string> list;
      bool is_range = model_valid_index(model, symbol) && var_kind_of(model, symbol) == KIND_RANGE;
      // In the expanded mode a single element is replaced by the range at the head of its family.
      // In the other modes it stays a list of one.
      if (is_range || mode == ELEMENTS_EXPANDED) {
        int32_t range = is_range ? symbol : family_head_of(model, symbol);
        for (int32_t e : range_members(model, range, mode == ELEMENTS_PROPER)) list.push_back(display(model, e));
      } else {
        list.push_back(display(model, symbol));
      }
      // One position without members means no combination exists, so the names stay empty and the
      // slot lookup below is tried.
      if (list.empty()) {
        empty = true;
        break;
      }
      lists.push_back(std::move(list));
    }
    if (!empty) {
      std::string name = display(model, variable);
      for (const std::string& combination : combinations(lists)) names.push_back(name + "[" + combination + "]");
    }
  }
  if (names.empty()) {
    // Reached only when a range gave no member. The result is then a single slot name, or 0 with
    // the array still null.
    std::string fallback = first_marked_slot_name(model, variable);
    if (fallback.empty()) return 0;
    names.push_back(fallback);
  }
  if (names_out) *names_out = scratch_texts(names);
  return static_cast<int>(names.size());
}

int subscript_label_lists(const char* reference, char** prefix_out, char** suffix_out, char*** labels_out,
                          int32_t* range_out, int32_t** numbers_out) {
  // Only these two outputs are reset here. The prefix, suffix and labels are written on success
  // alone, so a caller must test the result before reading them.
  if (range_out) *range_out = 0;
  if (numbers_out) *numbers_out = nullptr;
  model_db model = current_model;
  if (!model) return 0;
  int32_t variable = 0;
  std::vector<std::string> given;  // the subscripts the reference names
  if (reference) {
    // The parser works on a writable copy, which leaves the caller's text alone. The subscripts
    // are copied into `given` because this buffer ends with the block.
    std::string text = reference;
    var_reference parsed{};
    if (!parse_variable_reference(text.data(), &parsed, true, false) ||
        (variable = symtab_lookup(model, parsed.name)) <= 0 || !model_valid_index(model, variable)) {
      report_numbered(LEVEL_RECOVER, MSG_UNKNOWN_VARIABLE, reference);
      return 0;
    }
    for (int32_t i = 0; i < parsed.subscript_count; ++i) given.push_back(parsed.subscripts[i]);
  } else {
    if (workbench.model != model || workbench.variable <= 0 || !model_valid_index(model, workbench.variable))
      return 0;
    variable = workbench.variable;
  }
  const std::string name = var_name(model, variable);
  std::vector<int32_t> positions = subscript_positions(model, variable);
  // Without subscripts the name is both the only label and the closing range label. The count is 1
  // because the closing label is never counted.
  if (positions.empty()) {
    if (prefix_out) *prefix_out = scratch_strdup("");
    if (suffix_out) *suffix_out = scratch_strdup("");
    if (labels_out) *labels_out = scratch_texts({name, name});
    return 1;
  }
  // The choices of each position: an element alone, a range its elements.
  std::vector<int32_t> chosen(positions.size(), 0);
  std::vector<std::vector<int32_t>> choices(positions.size());
  for (size_t d = 0; d < positions.size(); ++d) {
    int32_t symbol = 0;
    if (reference) {
      // A reference with fewer subscripts than the variable has positions yields 0 here and so
      // ends in the bad-subscript report.
      symbol = d < given.size() ? symtab_lookup(model, given[d].c_str()) : 0;
      if (symbol <= 0 || !model_valid_index(model, symbol)) {
        report_numbered(LEVEL_RECOVER, MSG_BAD_SUBSCRIPT, reference);
        return 0;
      }
    } else {
      // Choices are matched by position here, not by family as in variable_element_names. A
      // missing or zero choice falls back to the position's own symbol.
      symbol = d < workbench.choices.size() && workbench.choices[d] ? workbench.choices[d] : positions[d];
    }
    uint8_t kind = var_kind_of(model, symbol);
    if (kind == KIND_ELEMENT) {
      choices[d] = {symbol};
    } else if (kind == KIND_RANGE) {
      // Members that are not elements are dropped, so a range holding only such members counts as
      // empty.
      choices[d] = range_members(model, symbol, true);
      if (choices[d].empty()) {
        report_numbered(LEVEL_RECOVER, MSG_EMPTY_RANGE, display(model, variable).c_str());
        return 0;
      }
    } else {
      report_numbered(LEVEL_RECOVER, MSG_NOT_A_SUBSCRIPT);
      return 0;
    }
    // Keeps the symbol as chosen, range or element, for the closing label and for `range_out`.
    chosen[d] = symbol;
  }
  // The varying part runs from the first to the last position with more
  // than one choice; all positions when none varies.
  size_t first = positions.size(), last = 0, varying = 0;
  for (size_t d = 0; d < positions.size(); ++d)
    if (choices[d].size() > 1) {
      if (first == positions.size()) first = d;
      last = d;
      ++varying;
    }
  // For x[a1,b1] this gives the prefix "x[", the one label "a1,b1" and the suffix "]". It also
  // replaces `first`, which would otherwise lie past the end.
  if (varying == 0) {
    first = 0;
    last = positions.size() - 1;
  }
  std::string prefix = name + "[", suffix;
  // Positions outside first to last have exactly one choice, so index 0 is the whole list. With
  // x[a1,B,c1] and B holding b1 and b2, the prefix is "x[a1,", the labels are "b1" and "b2", and
  // the suffix is ",c1]".
  for (size_t d = 0; d < first; ++d) prefix += std::string(var_name(model, choices[d][0])) + ",";
  for (size_t d = last + 1; d < positions.size(); ++d) suffix += "," + std::string(var_name(model, choices[d][0]));
  suffix += "]";
  std::vector<std::vector<std::string>> lists;
  std::string ranges;
  for (size_t d = first; d <= last; ++d) {
    std::vector<std::string> list;
    for (int32_t e : choices[d]) list.push_back(var_name(model, e));
    lists.push_back(std::move(list));
    ranges += (d > first ? "," : "") + std::string(var_name(model, chosen[d]));
  }
  std::vector<std::string> labels = combinations(lists);
  // Taken before the range label is added, so that label sits at index `count`, just before the
  // closing null.
  const int count = static_cast<int>(labels.size());
  labels.push_back(ranges);
  // `first` equals `last` here. A range with a single element does not count as varying and leaves
  // `range_out` at 0.
  if (varying == 1) {
    int32_t range = chosen[first];
    if (range_out) *range_out = range;
    if (numbers_out) {
      int32_t* numbers = static_cast<int32_t*>(scratch_alloc(choices[first].size() * sizeof(int32_t)));
      // The position counts within the family, not within the chosen range, so a sub-range need
      // not start at 1.
      for (size_t i = 0; i < choices[first].size(); ++i) numbers[i] = element_position(model, choices[first][i]) + 1;
      *numbers_out = numbers;
    }
  }
  if (prefix_out) *prefix_out = scratch_strdup(prefix.c_str());
  if (suffix_out) *suffix_out = scratch_strdup(suffix.c_str());
  if (labels_out) *labels_out = scratch_texts(labels);
  return count;
}

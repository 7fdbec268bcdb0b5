// Subscript selection: which elements of each subscript family are selected
// (flag 0x0002), the table of families, and the selection commands.
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/ui_questions.h"

namespace {

constexpr int MSG_UNKNOWN_NAME = 1709;
constexpr int MSG_NO_SUCH_RANGE = 1710;
constexpr int MSG_NO_RANGE_MATCHES = 1711;
constexpr uint32_t RANGE_RECORD_HEAD = 3;  // family head, element count, mapping count

// The words of a range's record in the range table, or null when the range
// has none or it does not fit the table.
const uint32_t* range_record(model_db model, int32_t range, uint32_t* element_count) {
  *element_count = 0;
  // The index is tested before the kind, since the kind may be read only for a valid index. The
  // count is already 0 here, so each early null return leaves the caller with an empty range.
  if (!model_valid_index(model, range) || var_kind_of(model, range) != KIND_RANGE) return nullptr;
  const uint32_t* table = hblock_words(model_word_of(model, MDB_RANGE_TABLE));
  uint32_t at = var_record(model, range)[VR_RANGE];
  // An offset inside the block's own header, 0 included, can't be a record and counts as none.
  if (!table || at < HBLOCK_HEADER_WORDS) return nullptr;
  // The sums are made in 64 bits so that huge counts in the table can't wrap round and pass the
  // test.
  uint64_t used = table[HB_USED_WORD];
  if (uint64_t{at} + RANGE_RECORD_HEAD > used) return nullptr;
  uint64_t n = table[at + 1], m = table[at + 2];
  // The head, the n elements and the m mappings must all end within the used words. With at = 20,
  // n = 3 and m = 1 the record needs 20 + 3 + 3 + 1 = 27 words, so used must be 27 or more.
  if (uint64_t{at} + RANGE_RECORD_HEAD + n + m > used) return nullptr;
  *element_count = static_cast<uint32_t>(n);
  // The pointer leads into the model's own block, so callers read from it and don't free it.
  return table + at;
}

void set_selected(model_db model, int32_t element, bool selected) {
  if (!model_valid_index(model, element)) return;
  // A reference, so the assignment below changes the model itself. Only the one bit moves: 0x0005
  // becomes 0x0007 when selected and goes back to 0x0005 when cleared.
  uint16_t& flags = var_flags_of(model, element);
  flags = selected ? static_cast<uint16_t>(flags | VF_SELECTED) : static_cast<uint16_t>(flags & ~VF_SELECTED);
}

// An element listed twice counts twice, and invalid indices are passed over.
int32_t count_selected(model_db model, const std::vector<int32_t>& elements) {
  int32_t n = 0;
  for (int32_t e : elements)
    if (model_valid_index(model, e) && (var_flags_of(model, e) & VF_SELECTED)) ++n;
  return n;
}

}  // namespace

// Gives 0 when the range has no usable record. A range that is its own head gives its own index,
// which is how the table below knows a family.
int32_t range_family_head(model_db model, int32_t range) {
  uint32_t n = 0;
  const uint32_t* record = range_record(model, range, &n);
  return record ? static_cast<int32_t>(record[0]) : 0;
}

// The elements follow the three head words. A missing record and a record without elements both
// give an empty vector. The result is a copy and doesn't depend on the block afterwards.
std::vector<int32_t> range_elements(model_db model, int32_t range) {
  uint32_t n = 0;
  const uint32_t* record = range_record(model, range, &n);
  std::vector<int32_t> elements;
  for (uint32_t i = 0; record && i < n; ++i) elements.push_back(static_cast<int32_t>(record[RANGE_RECORD_HEAD + i]));
  return elements;
}

// Mode 0 only counts, any other mode also makes sure that a family has a selection, and mode 2
// then runs the queued commands. Returns the number of families.
int32_t build_subscript_range_table(model_db model, int mode) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return 0;
  // Emptied first, so a rebuild replaces the rows and never doubles them.
  parts->subscript_ranges.clear();
  const int32_t* list = variable_list(model);
  // A model without ranges has no table to walk the list for.
  const bool ranges = any_variable_record_where(model, [](int32_t, const uint32_t* record) { return record_kind(record) == KIND_RANGE; });
  // With a count of 0 the loop is skipped, but queued commands still run in mode 2.
  int32_t count = ranges ? variable_count(model) : 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t range = list[i];
    // range_record's first test, inline: most variables are no range.
    const uint32_t* w = hblock_words(model);
    if (!model_record_at(w, range) || record_kind(w + static_cast<uint32_t>(range)) != KIND_RANGE) continue;
    uint32_t n = 0;
    const uint32_t* record = range_record(model, range, &n);
    // A range whose record names another head is part of that family and gets no row of its own.
    if (!record || static_cast<int32_t>(record[0]) != range) continue;
    std::vector<int32_t> elements = range_elements(model, range);
    int32_t selected = count_selected(model, elements);
    // In a non-zero mode a family with nothing selected gets its first element: for elements 5, 6,
    // 7 with no flag set, 5 is selected and the row says 1.
    if (mode != 0 && selected == 0 && !elements.empty()) {
      set_selected(model, elements[0], true);
      selected = 1;
    }
    // The row's position matters, because the dialog takes it as its range number.
    parts->subscript_ranges.push_back({range, static_cast<int32_t>(n), selected});
  }
  // Then the selection commands that waited for the table.
  if (mode == 2) {
    std::vector<std::vector<std::string>> pending;
    // The queue is emptied before anything runs, so each command is tried once, even if it fails.
    // Should a command find the table empty, it rebuilds in mode 0, which doesn't come back here.
    pending.swap(parts->pending_selections);
    for (const auto& command : pending) {
      std::vector<const char*> arguments;
      // Entry 0 is the command itself, and queueing always puts it there. The pointers stay good
      // because pending outlives the call.
      for (size_t i = 1; i < command.size(); ++i) arguments.push_back(command[i].c_str());
      apply_subscript_selection(model, command[0].c_str(), static_cast<int32_t>(arguments.size()), arguments.data());
    }
  }
  return static_cast<int32_t>(parts->subscript_ranges.size());
}

// The texts are copied, so the caller's strings may go away before the table is built. A null
// argument is kept as an empty one to hold its place.
void queue_subscript_selection(model_db model, const char* command, int32_t argument_count,
                               const char* const* arguments) {
  model_parts* parts = model_parts_of(model);
  if (!parts || !command) return;
  std::vector<std::string> entry{command};
  for (int32_t i = 0; i < argument_count; ++i) entry.emplace_back(arguments[i] ? arguments[i] : "");
  parts->pending_selections.push_back(std::move(entry));
}

int (*subscript_dialog_runner)(model_db, int32_t) = nullptr;

int open_subscript_dialog(int32_t range_number, const uint8_t*, model_db model) {
  model_parts* parts = model_parts_of(model);
  // The sign is tested before the cast, since a negative number would turn into a huge index.
  if (!parts || range_number < 0 || static_cast<size_t>(range_number) >= parts->subscript_ranges.size()) {
    report_numbered(LEVEL_RECOVER, MSG_NO_SUCH_RANGE);
    return 0;
  }
  // The element selection dialogs belong to the engine's windows.
  return subscript_dialog_runner ? subscript_dialog_runner(model, range_number) : 0;
}

// A bare name replaces the range's selection, "+" adds to it and "-" takes away. With A selected
// out of A, B, C, "R" with B leaves B, "+R" with B leaves A and B, and "-R" with A leaves none.
// Returns 1 when all arguments were applied; "?" forms return the dialog's result.
int apply_subscript_selection(model_db model, const char* command, int32_t argument_count,
                              const char* const* arguments) {
  model_parts* parts = model_parts_of(model);
  if (!parts || !command) return 0;
  if (parts->subscript_ranges.empty()) build_subscript_range_table(model, 0);
  const auto& table = parts->subscript_ranges;

  if (command[0] == '?') {
    if (table.empty()) {
      report_numbered(LEVEL_RECOVER, MSG_NO_RANGE_MATCHES);
      return 0;
    }
    // The choice among the ranges, asked by name with the first as default.
    const char* chosen = ask_user_text(command + 1, variable_display_name(model, table[0].range, NAME_QUOTES_REMOVE));
    // No answer ends the command without a report.
    if (!chosen) return 0;
    int32_t range = symtab_lookup(model, chosen);
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i].range == range) return open_subscript_dialog(static_cast<int32_t>(i), parts->info, model);
    report_numbered(LEVEL_RECOVER, MSG_NO_RANGE_MATCHES);
    return 0;
  }

  char sign = command[0] == '+' || command[0] == '-' ? command[0] : 0;
  const char* range_name = sign ? command + 1 : command;
  int32_t range = symtab_lookup(model, range_name);
  if (!range || var_kind_of(model, range) != KIND_RANGE) {
    report_message(LEVEL_RECOVER, "\"%s\" is not a subscript range", range_name);
    return 0;
  }
  // Only a lone "?" as first argument opens the dialog; a longer text starting with "?" is taken
  // as a name.
  if (argument_count > 0 && arguments[0] && arguments[0][0] == '?' && arguments[0][1] == 0) {
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i].range == range) return open_subscript_dialog(static_cast<int32_t>(i), parts->info, model);
    // The range has no row, so the table's size is passed as a number that is always out of
    // bounds, and the dialog function makes the report.
    return open_subscript_dialog(static_cast<int32_t>(table.size()), parts->info, model);
  }
  // Clearing comes before the arguments are set, so a bare name without arguments deselects the
  // whole range.
  if (!sign)
    for (int32_t element : range_elements(model, range)) set_selected(model, element, false);
  for (int32_t i = 0; i < argument_count; ++i) {
    const char* name = arguments[i] ? arguments[i] : "";
    int32_t symbol = symtab_lookup(model, name);
    if (!symbol) {
      report_numbered(LEVEL_RECOVER, MSG_UNKNOWN_NAME, name);
      return 0;
    }
    // A range given as argument stands for all its elements.
    if (var_kind_of(model, symbol) == KIND_RANGE) {
      for (int32_t element : range_elements(model, symbol)) set_selected(model, element, sign != '-');
    } else if (var_kind_of(model, symbol) == KIND_ELEMENT) {
      set_selected(model, symbol, sign != '-');
    } else {
      report_message(LEVEL_RECOVER, "\"%s\" is not a subscript", name);
      return 0;
    }
  }
  // The counts of the table follow the selection.
  for (auto& entry : parts->subscript_ranges)
    entry.selected_count = count_selected(model, range_elements(model, entry.range));
  return 1;
}

// Reading save lists into a per-slot selection.
#include "engine/simulation/save_list.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/run_changes_names.h"

namespace {

// Turns a text list of variable references into one byte per value slot, a selected slot getting
// its own kind from the model. save_classes_from_list lays down default classes and lets
// read_save_list overwrite them; read_save_list takes the list line by line from the shared input
// stack and passes each reference to select_reference. Only selected slots are written, so the
// caller's bytes stay in the others. A faulty line is reported and reading continues.
constexpr int MSG_READING = 1055;
constexpr int MSG_CANNOT_OPEN = 1203;
constexpr int MSG_NO_VALUES = 1204;
constexpr int MSG_SELECTS_NOTHING = 1205;
constexpr uint8_t LAST_VALUED_KIND = 25;
constexpr uint8_t CLASS_SINGLE_VALUE = 23;
constexpr uint8_t CLASS_TIME = 15;
constexpr size_t LONG_LINE = 120;
constexpr size_t SHOWN_OF_LONG_LINE = 100;

void report_line(int message, const std::string& line) {
  // A line of 121 characters is shown as its first 100 and "...", one of 120 in full.
  std::string shown = line.size() > LONG_LINE ? line.substr(0, SHOWN_OF_LONG_LINE) + "..." : line;
  std::string text = format_text(message_text(message), shown.c_str());
  report_at_line(LEVEL_ERROR, 0, "%s", text.c_str());
}

// The message of a line that selects nothing, or 0 when it selected.
int select_reference(model_db model, const std::string& line, uint8_t* selection, int32_t slot_count) {
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  var_reference ref{};
  if (!parse_variable_reference(text.data(), &ref, false, false) || ref.incomplete || !ref.name || !*ref.name)
    return MSG_SELECTS_NOTHING;
  int32_t variable = symtab_lookup(model, ref.name);
  if (variable <= 0 || !model_valid_index(model, variable)) return MSG_SELECTS_NOTHING;
  uint8_t kind = var_kind_of(model, variable);
  // A variable of any other kind has no slots to select: a bare name then gets 1204, a subscripted
  // one 1205.
  if (kind < 1 || kind > LAST_VALUED_KIND) return ref.subscript_count == 0 ? MSG_NO_VALUES : MSG_SELECTS_NOTHING;
  std::vector<int64_t> offsets = reference_element_offsets(model, variable, ref.subscripts, ref.subscript_count);
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  uint32_t first = var_record(model, variable)[VR_SLOT];
  bool any = false;
  for (int64_t offset : offsets) {
    int64_t slot = int64_t(first) + offset;
    // Elements outside the selection or the kind table, or of kind 0, are passed over singly; one
    // usable element is enough for the line to succeed. With first slot 40, offsets 0 and 2 mark
    // slots 40 and 42.
    if (slot < 0 || slot >= slot_count || size_t(slot) >= kinds.size() || kinds[size_t(slot)] == 0) continue;
    selection[slot] = kinds[size_t(slot)];
    any = true;
  }
  return any ? 0 : ref.subscript_count == 0 ? MSG_NO_VALUES : MSG_SELECTS_NOTHING;
}

}  // namespace

void read_save_list(const char* path, uint8_t* selection, int32_t slot_count) {
  model_db model = current_model;
  if (!model || !path) return;
  if (input_file_push(path, 0, -1) != 1) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_OPEN, path);
    return;
  }
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  // Taken after the push, so it is the list's own level. The loop ends when the stack leaves that
  // level, and the final pop is skipped then, which keeps an enclosing input on the stack.
  int depth = input_depth();
  while (input_depth() == depth && input_next_line(1, 0)) {
    std::string line = input_line();
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) continue;
    line = line.substr(at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '!') continue;
    if (line[0] == '*') {
      std::string upper = line;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      // Only the first six characters are compared, in any case, so "*level" and "*LEVELS" both
      // match.
      if (upper.compare(0, 6, "*LEVEL") == 0) {
        for (int32_t slot = 0; slot < slot_count && size_t(slot) < kinds.size(); ++slot)
          if (kinds[size_t(slot)]) selection[slot] = kinds[size_t(slot)];
      } else {
        report_line(MSG_SELECTS_NOTHING, line);
      }
      continue;
    }
    if (int message = select_reference(model, line, selection, slot_count)) report_line(message, line);
  }
  if (input_depth() == depth) input_file_pop();
}

std::vector<uint8_t> save_classes_from_list(const char* save_list, int32_t slot_count) {
  std::vector<uint8_t> classes(size_t(slot_count > 0 ? slot_count : 0), CLASS_SINGLE_VALUE);
  // A zero or negative slot count ends here, because the next line needs an element 0.
  if (classes.empty()) return classes;
  classes[0] = CLASS_TIME;
  std::string path = add_standard_extension(save_list, FT_LST, 0);
  report_numbered(LEVEL_PLAIN, MSG_READING, path.c_str());
  // If the list cannot be opened, the defaults come back as set above.
  read_save_list(path.c_str(), classes.data(), slot_count);
  return classes;
}

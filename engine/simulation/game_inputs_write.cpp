// Writing the running game's inputs: the Game variables of the working
// copies, or the variables a list file names.
#include "engine/simulation/game_inputs_write.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/equations/compile_model.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_changes_names.h"

namespace {

constexpr int MSG_NO_GAME = 1005;
constexpr int MSG_LIST_NOT_OPEN = 1006;
constexpr int MSG_CANNOT_CREATE = 1007;
constexpr int MSG_HEAD_LINE = 1008;
constexpr uint8_t KIND_LAST_VALUE = 25;

// "name = value" for every element of every Game variable, in slot order.
void write_game_variables(FILE* f, model_db model, const run_working_copies& c) {
  // The slot gives the output order and the value; the variable and the offset within it give the
  // element's printed name.
  struct place {
    uint32_t slot;
    int32_t variable;
    int64_t offset;
  };
  // Game variables are auxiliaries whose value slots are of the Game kind.
  const std::vector<uint8_t>& slot_kinds = model_parts_of(model)->slot_kinds;
  std::vector<place> places;
  for (int32_t v : model_parts_of(model)->variable_list) {
    // Kinds above 25 are passed over before their slot field is read; the slot kinds below decide
    // what counts as a Game value.
    if (!model_valid_index(model, v) || var_kind_of(model, v) > KIND_LAST_VALUE) continue;
    const uint32_t first = var_record(model, v)[VR_SLOT];
    const int64_t n = variable_element_count(model, v);
    // Elements lie in consecutive slots: a first slot of 12 with three elements gives slots 12, 13
    // and 14 at offsets 0, 1 and 2. Each is tested by itself, and the size check must come before
    // the lookup.
    for (int64_t i = 0; i < n; ++i)
      if (size_t(first + i) < slot_kinds.size() && slot_kinds[size_t(first + i)] == KIND_GAME)
        places.push_back({uint32_t(first + i), v, i});
  }
  std::stable_sort(places.begin(), places.end(), [](const place& a, const place& b) { return a.slot < b.slot; });
  for (const place& p : places)
    if (p.slot < c.values.size())
      std::fprintf(f, "%s = %lg\n", element_reference_name(model, p.variable, p.offset).c_str(),
                   double(c.values[p.slot]));
}

// One line of the list: a reference gets its working value (":NA:" when it
// names no value), anything else is copied.
void write_list_line(FILE* f, model_db model, const run_working_copies& c, const char* line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The parser gets a writable, null-terminated copy, so that the text stays as read for the
  // branch that copies the line.
  std::vector<char> scratch(text.begin(), text.end());
  scratch.push_back('\0');
  var_reference ref{};
  if (text.empty() || !parse_variable_reference(scratch.data(), &ref, false, false) || ref.incomplete ||
      ref.text_follows || !ref.name || !*ref.name) {
    std::fprintf(f, "%s\n", text.c_str());
    return;
  }
  std::string written = ref.name;
  // The name is put together again from its parsed parts: cost with subscripts a and b becomes
  // "cost[a,b]".
  for (int32_t i = 0; i < ref.subscript_count; ++i) written += (i == 0 ? "[" : ",") + std::string(ref.subscripts[i]);
  if (ref.subscript_count > 0) written += "]";
  const int32_t variable = symtab_lookup(model, ref.name);
  // An unknown name gets kind 0, so it finds no offsets and ends as ":NA:".
  const uint8_t kind = variable > 0 ? var_kind_of(model, variable) : 0;
  std::vector<int64_t> offsets;
  if (kind >= 1 && kind <= KIND_LAST_VALUE)
    offsets = reference_element_offsets(model, variable, ref.subscripts, ref.subscript_count);
  // Only the first element a reference covers is written. Without offsets the slot falls back to
  // 0, which holds the game's time, so the test below must check the offsets too.
  const uint32_t slot = offsets.empty() ? 0 : uint32_t(var_record(model, variable)[VR_SLOT] + offsets.front());
  const std::vector<uint8_t>& slot_kinds = model_parts_of(model)->slot_kinds;
  const uint8_t slot_kind = slot < slot_kinds.size() ? slot_kinds[slot] : 0;
  if (!offsets.empty() && slot < c.values.size() && slot_kind >= 1 && slot_kind <= KIND_LAST_VALUE)
    std::fprintf(f, "%s=%lg\n", written.c_str(), double(c.values[slot]));
  else
    std::fprintf(f, "%s=:NA:\n", written.c_str());
}

}  // namespace

int write_game_input_values(const char* output, const char* list) {
  const run_working_copies* c = run_changes();
  model_db model = current_model;
  // The copies must belong to the current model and hold at least one value, since the head line
  // reads slot 0.
  if (!c || game_state == 0 || !model || c->model != model || c->values.empty()) {
    report_numbered(LEVEL_RECOVER, MSG_NO_GAME);
    return 0;
  }
  const bool with_list = list && *list;
  // The list is opened before the output, so a list that cannot be opened leaves an existing
  // output file untouched.
  if (with_list && !input_file_push(list, 0, -1)) {
    report_numbered(LEVEL_RECOVER, MSG_LIST_NOT_OPEN, list);
    return 0;
  }
  // Taken after the push, this depth marks the list as the current input: reading stops once the
  // depth differs, and the list is popped only while it is still on top.
  const int depth = input_depth();
  FILE* f = output && *output ? std::fopen(output, "w") : nullptr;
  if (!f) {
    if (with_list && input_depth() == depth) input_file_pop();
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE, output ? output : "");
    return 0;
  }
  // The message text is itself the format and receives one double, the game's time.
  std::fprintf(f, message_text(MSG_HEAD_LINE), double(c->values[0]));
  if (!with_list) {
    write_game_variables(f, model, *c);
  } else {
    while (input_depth() == depth && input_next_line(0, 0)) write_list_line(f, model, *c, input_line());
    if (input_depth() == depth) input_file_pop();
  }
  std::fclose(f);
  return 1;
}

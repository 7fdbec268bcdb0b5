// The model's figures, graph sets and files behind the model settings pages.
#include "engine/windows/model_settings_actions.h"

#include <cstdio>

#include "engine/equations/render_names.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_paths.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/run_changes.h"
#include "engine/windows/file_dialog.h"

namespace {

// Gathers what the information page shows, copies graph sets into the settings record and writes
// the two files its buttons offer. Figures, copies and files are all taken from the global
// current_model at the time of the call. Problems go out through say, which reports and then
// returns, so the page stays usable. The copied sets belong to the record: copy_model_graph_sets
// fills them once, and free_settings_graph_sets, which the record's destructor also calls,
// releases them.
constexpr int MSG_NO_DATA = 1868, MSG_DATA_TITLE = 1869, MSG_NOT_OPENED = 1870, MSG_NOT_COMPILED = 1878,
              MSG_CHANGES_TITLE = 1879, MSG_SLOT_FIGURES = 1881, MSG_MODEL_FIGURES = 1882, MSG_STORE_SIZES = 1883;
// The unit the store sizes are given in.
constexpr uint32_t STORE_UNIT = 1028;

// False without a loaded model too, so the two file writers need no null test of their own.
bool compiled_model() { return current_model && model_byte_of(current_model, MDB_BYTE_COMPILED) == 1; }

// An error the page shows and goes on from.
template <typename... Args>
void say(int number, Args... args) {
  try {
    // A report at this level may leave by throwing engine_recovery; catching it here keeps the
    // throw out of the window procedure that called.
    report_numbered(LEVEL_RECOVER, number, args...);
  } catch (const engine_recovery&) {
  }
}

int store_units(handle_block block) {
  const uint32_t* words = block ? hblock_words(block) : nullptr;
  // The used size is counted in 4-byte words. The 64-bit product keeps large counts from wrapping,
  // and the division rounds down: 1000 words are 4000 bytes, shown as 3.
  return words ? int(uint64_t(words[HBLOCK_USED_WORD]) * 4 / STORE_UNIT) : 0;
}

}  // namespace

std::string model_settings_figures() {
  if (!current_model) return "";
  std::string text;
  if (compiled_model()) {
    // Value slots by kind: data (5 and 12), levels (8), initial values (22),
    // constants (23 and 24) and the rest.
    int data = 0, levels = 0, initial = 0, constants = 0, rest = 0;
    for (uint8_t kind : model_parts_of(current_model)->slot_kinds) {
      if (kind == 5 || kind == 12) ++data;
      else if (kind == 8) ++levels;
      else if (kind == 22) ++initial;
      else if (kind == 23 || kind == 24) ++constants;
      else ++rest;
    }
    // Kinds 5, 12, 8, 22 and 3 give data 2, levels 1, initial 1, constants 0, rest 1 and a total
    // of 5. Lookups are counted apart and are not in the total.
    const int total = data + levels + initial + constants + rest;
    text = format_text(message_text(MSG_SLOT_FIGURES), variable_count(current_model),
                       int(model_word_of(current_model, MDB_LOOKUP_COUNT)), total, levels, data, initial, constants,
                       rest);
  } else {
    text = format_text(message_text(MSG_MODEL_FIGURES), variable_count(current_model));
  }
  return text + "\n" +
         format_text(message_text(MSG_STORE_SIZES), store_units(current_model),
                     store_units(model_word_of(current_model, MDB_EQUATIONS)),
                     store_units(model_word_of(current_model, MDB_COMMENTS)));
}

std::vector<std::string> copy_model_graph_sets(model_settings_record& r) {
  // Without a model the flag stays false, so a later call can still copy. With one it is set even
  // when no set qualified.
  if (!r.graph_sets_copied && current_model) {
    const int current = current_graph_set();
    for (int i = 1; i < graph_set_count(); ++i) {
      const graph_set* set = graph_set_at(i);
      // A set owned by another model is taken only when it is the current one.
      if (!set || set->free || (set->owner != current_model && i != current)) continue;
      // A set read from the model's own text has no file name: it is the
      // model's.
      const std::string name = set->name.empty() ? path_file_name(current_model_file().c_str())
                                                 : path_relative_to(nullptr, set->name.c_str());
      // The record owns the clone and can destroy it without touching the engine's own block; 0
      // marks a set without definitions.
      r.graph_sets.push_back({name, set->definitions ? hblock_clone(set->definitions) : 0});
    }
    r.graph_sets_copied = true;
  }
  std::vector<std::string> names;
  for (const settings_graph_set& set : r.graph_sets) names.push_back(set.name);
  return names;
}

void free_settings_graph_sets(model_settings_record& r) {
  for (settings_graph_set& set : r.graph_sets)
    if (set.definitions) hblock_destroy(set.definitions);
  r.graph_sets.clear();
  // Clearing the flag lets the next copy_model_graph_sets fill the list again.
  r.graph_sets_copied = false;
}

void write_constants_as_changes() {
  if (!compiled_model()) return say(MSG_NOT_COMPILED);
  const char* chosen = save_dialog_for_file_type(message_text(MSG_CHANGES_TITLE), nullptr, FT_CIN);
  if (!chosen) return;
  const std::string path = chosen;
  // The writer says itself why a file was not written.
  try {
    write_changes_file(path.c_str(), 2);
  } catch (const engine_recovery&) {
  }
}

void write_data_slot_names() {
  if (!compiled_model()) return say(MSG_NOT_COMPILED);
  const std::vector<uint8_t> kinds = model_parts_of(current_model)->slot_kinds;
  std::vector<std::string> names;
  // The slot number serves as the value offset: kinds 8, 5, 12, 5 yield the names of slots 1 and
  // 3. Kind 12 counts as data in the figures but is not listed here.
  for (size_t slot = 0; slot < kinds.size(); ++slot)
    if (kinds[slot] == 5) names.emplace_back(value_offset_name(current_model, int32_t(slot)));
  // Tested before the dialog, so nobody is asked to name a file that would have no lines.
  if (names.empty()) return say(MSG_NO_DATA);
  const char* chosen = save_dialog_for_file_type(message_text(MSG_DATA_TITLE), nullptr, FT_CIN);
  if (!chosen) return;
  const std::string path = chosen;
  FILE* out = std::fopen(path.c_str(), "w");
  bool written = out != nullptr;
  for (const std::string& name : names) written = written && std::fprintf(out, "%s\n", name.c_str()) > 0;
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // because buffered text may fail only when it is flushed.
  if (out) written = std::fclose(out) == 0 && written;
  if (!written) say(MSG_NOT_OPENED, path.c_str());
}

#pragma once
// The Flexitune set: which of the loaded model's value slots a Flexitune run
// shows on the sketch (the primary variables of the view within the hidden
// level, and the time settings), and which are its inputs.
#include <cstdint>
#include <vector>

#include "engine/windows/sketch_record.h"

constexpr int32_t FLEXITUNE_INPUT_CONSTANT = 648;  // an input's value kind that counts as a constant
constexpr size_t FLEXITUNE_MAX_INPUTS = 20;

struct flexitune_input_entry {
  int32_t slot;
  int32_t value_kind;  // 0: a free entry
};

struct flexitune_sketch_set {
  model_db model = 0;
  // Per value slot: 1 not shown, 0 shown, 2 an input of the run.
  std::vector<uint8_t> slot_flags;
  std::vector<uint8_t> input_marks;  // 2 for inputs
  std::vector<int32_t> slot_words;
  std::vector<flexitune_input_entry> inputs;  // filled by the interactive run
  // The model's per-slot kinds with inputs made constants (23) or
  // auxiliaries (17); empty while there are no inputs.
  std::vector<uint8_t> kinds;
  bool active = false;
  bool inputs_present = false;
};
extern flexitune_sketch_set flexitune_set;

// Type 1 builds the set from the record's view and asks the interactive run
// to restart; type 2 (no record needed) drops the inputs and switches the
// set off. 1 when done, 0 when there was nothing to do.
int collect_flexitune_variables(output_record* record, int type);
// The same; without `restart` the caller asks for the re-run itself.
int collect_flexitune_set(output_record* record, int type, bool restart);
// Notes an input of the interactive run; false when the set is off or full.
bool add_flexitune_input(int32_t slot, int32_t value_kind);
// The slot's flag while the set is on for the loaded model, else -1.
int flexitune_slot_flag(int32_t slot);
// Forgets the set (the model it belongs to goes).
void clear_flexitune_set();
// Puts the holds of the set's inputs behind the interpreter's seam: an
// input's cell keeps its value, and an input level's rate is 0, while an
// interactive run of the set's model re-runs.
void install_flexitune_holds();
void remove_flexitune_holds();

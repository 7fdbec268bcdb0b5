#pragma once
// The working copies of the coming run: the values, lookups and texts that
// SETVAL, change files, base runs and the change dialogs change before a run.
// They are copies of the current model's own; the loaded model is never
// written, and the run starts from the copies (they are lent to the model
// only while the run's code is generated, then given back).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/foundation/model_db.h"

struct run_working_copies {
  model_db model = 0;                   // the model they were made from
  std::vector<uint8_t> identity;        // its identity bytes, to notice another model
  std::vector<float> values;            // one per value slot; slot 0 is Time
  std::vector<uint8_t> lookup_records;  // 52 bytes per lookup
  // The lookup point block and the text store, kept as their words (header
  // included) rather than as handles, so that no reset of the engine's
  // memory leaves the copies holding a handle that is gone.
  std::vector<uint32_t> lookup_words;
  std::vector<uint32_t> text_words;
  std::vector<uint32_t> text_positions; // per text slot: its text's word in `text_words`, 0 none
  std::string based_on;                 // the base run taken into the copies, empty for none
  float based_at = 0;                   // the time it was taken at, NA for its final state
  // What the base's file keeps beside its values for a run resumed from it:
  // the states its run ended in (its stateful functions' records and its
  // random streams, as a game's states area holds them), and whether the
  // copies hold the values of that end.
  struct base_states {
    bool kept = false;       // the file has the area
    bool damaged = false;    // it has one that cannot be read
    bool at_its_end = false; // the copies were taken at the time the area holds
    float end_time = 0;      // that time
    std::vector<uint8_t> functions, randoms;
  } based_states;
  // Data-check flags of the change files, one byte per value slot (made on
  // first use): 1 NODATA, 2 BEFORE, 4 AFTER, 8 ABOVE, 16 BELOW, 32 LABOVE,
  // 64 LBELOW.
  std::vector<uint8_t> data_checks;
  // A saved state was restored into the copies: the coming run continues
  // from it instead of starting at INITIAL TIME.
  uint8_t resume = 0;
  // Data series read from outside the data runs (the SQL data link), one per
  // data variable's value slot; they take the place of that slot's data.
  struct outside_series {
    int32_t slot = 0;
    uint8_t mode = 0;  // the variable's interpolation, DATA_MODE_*
    int32_t marker = 0;
    std::vector<float> times, values;
  };
  std::vector<outside_series> outside_data;
  // The change files that set constants and lookups, and per value slot and
  // per lookup record the number (1-based into `source_names`, 0 none) of
  // the last of them that set it: the run records them as its data sources.
  std::vector<std::string> source_names;
  std::vector<uint16_t> slot_sources, lookup_sources;
};

// The working copies, or null when there are none (or they belong to a
// model that is no longer current).
run_working_copies* run_changes();
bool run_changes_exist();

// Drops the working copies (and the resume flag of the coming run).
void clear_run_changes();
// Makes fresh working copies from the current model; 1, or 0 when the model
// is not compiled.
int copy_run_working_values(int fresh);
// Makes the working copies and takes the run settings' base run into them.
// Mode -1: fresh copies; 1 and above: the change files of the run settings
// too; other modes: without them. 1, or 0 when the base run failed (1019).
int setup_run_changes(int mode);
// 1 when the working copies exist or could be made; 0 otherwise or when
// `refuse` is set and there are none.
int ensure_run_changes(int refuse);
// The run settings' run name, or the text of message 1021.
std::string run_name_or_default();

// Takes a stored run's values (at `time`, or its final state for NA), its
// lookups and its texts into the working copies; 1, or 0 with its message
// (the copies stay as they were).
int load_base_run_into_changes(const char* run_name, double time);
// Takes a saved simulation state into the working copies (made when there
// are none): one value per value slot, the lookup records with the words of
// their point block, and the words of a run's text chunk (an empty part is
// not taken). The copies then resume. 1, or 0 with the copies as they were
// when a part does not fit the current model.
int take_saved_state(const std::vector<float>& values, const std::vector<uint8_t>& lookup_records,
                     const std::vector<uint32_t>& point_words, const std::vector<uint32_t>& text_chunk_words);
// Takes only a loaded run's lookups and texts into the working copies (made
// when there are none); 1, or 0 when they cannot be read.
int take_run_lookups_and_texts(int run);

// ---- where the changes came from ----
// The number of a change file among the copies' sources (added when new);
// 0 when there are no copies.
int working_source_number(const char* file);
// Records source `number` for a value slot, or for a lookup record.
void mark_working_slot_source(int32_t slot, int number);
void mark_working_lookup_source(int32_t record, int number);
// Gives the run under way the data sources of the values the copies hold.
void mark_run_sources_from_changes();

// ---- single changes ----
// 1 when the slot exists.
int set_working_value(int32_t slot, float value);
// New points for lookup record `record` (sorted by x here); 1, or 0 when the
// record does not exist or n < 1.
int set_working_lookup(int32_t record, std::vector<float> x, std::vector<float> y);
// A new text for text slot `text_slot`; 1, or 0 when it does not exist.
int set_working_text(int32_t text_slot, const char* text);
// The working text of a text slot ("" when unset); null for no such slot.
const char* working_text(int32_t text_slot);
// The working points of a lookup record; false when it has none.
bool working_lookup_points(int32_t record, std::vector<float>* x, std::vector<float>* y);
// The points of record `index` among encoded lookup `records` over the point
// block `block`; false (and empty) when the record or its points are not there.
bool lookup_record_points(const std::vector<uint8_t>& records, handle_block block, int64_t index,
                          std::vector<float>* x, std::vector<float>* y);

// A new lookup point block (the caller's) for a run of `model`: a copy of the
// working copies' when there are any, else of the model's own; 0 for none.
handle_block run_changes_lookup_clone(model_db model);
// The words of a handle block (header included), and a new block made of
// such words (0 when they are no block).
std::vector<uint32_t> block_words(handle_block block);
handle_block block_of_words(const std::vector<uint32_t>& words);

// Lends the working copies to the model for the span of the run's code
// generation or of writing the model part of its run file: the model's
// values, lookups and texts are swapped with the copies and swapped back when
// the guard ends, so the loaded model is unchanged afterwards.
class run_changes_lent {
 public:
  explicit run_changes_lent(model_db model);
  ~run_changes_lent();
  run_changes_lent(const run_changes_lent&) = delete;
  run_changes_lent& operator=(const run_changes_lent&) = delete;

 private:
  model_db model_ = 0;
  bool lent_ = false;
  handle_block texts_ = 0;   // the text store lent for the span
  handle_block points_ = 0;  // and the lookup point block
  void swap_parts();
};

// ---- change files ----
// Reads a comma-separated list of change files into the working copies (a
// name without extension gets cin, or gin in a game). Mode 0 for a coming
// run, 1 the change lines only, 2 goes on past files that cannot be opened
// (a game going on), 3 game inputs, 4 game variables played forward. In a
// game a time marker after the game's time ends a file's reading (below mode
// 4), or the game advances to it, no further than `end_time`, and reads on.
// 1 when every file was read without an error.
int read_change_file(const char* list, int mode, double end_time = 3.4028234663852886e38);
// Reads the files into the working copies (made when there are none); a
// failure reports message 1181. 1 or 0.
int apply_change_file(const char* list);
// Sets a data-check flag for every element the reference names (variables
// of kind 25 or below); 1, or 0 for an unknown name.
int mark_variable_elements(uint8_t flag, const char* name);
// Whether there are working copies that belong to a model no longer current.
bool run_changes_stale();

// Writes the working copies as a change file: mode 0 only what differs from
// the base (the base run, else the model), mode 1 every constant, lookup and
// text, mode 2 the base's values. 1, or 0 with message 1009 or 1010.
int write_changes_file(const char* name, int mode);

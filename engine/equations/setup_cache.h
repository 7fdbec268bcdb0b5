#pragma once
// The run's code kept beside a stored model: the product of code generation
// (arena words, execution lists, the filed equations, the ordering's marks)
// for a model loaded from a file that was stored compiled, written to the
// user's cache folder after a generation that said nothing, and taken back
// by the next set-up of the same file's bytes in the same engine build
// instead of generating and ordering again.
//
// A record is named by a keyed hash of the model file's bytes, the engine's
// build and what the run asks of the code (its mode, a game, Flexitune), and
// carries a keyed hash of itself: the key (16 random bytes) lies in a file
// only its user may read beside the records. A record that does not pass,
// does not fit the model's fresh arena layout or names anything outside it
// is left alone and the code is generated as before, without a word to the
// user.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/keyed_hash.h"
#include "engine/foundation/model_db.h"

struct code_pool;

// Off: every set-up generates its code (nothing is read or written).
extern bool setup_cache_enabled;
// The folder of the records; empty: $XDG_CACHE_HOME/delvo/setup/ (or
// ~/.cache/delvo/setup/), under the platform root when one is set.
extern std::string setup_cache_folder_override;
std::string setup_cache_folder();
// The bytes the folder's records and proofs may take together (256 MiB);
// past it the least recently used go.
extern uint64_t setup_cache_room;

// Notes the digest of the very bytes a model was just parsed from (stored
// compiled and taken as stored; keyed with the cache folder's key), so that
// its set-ups may use the record of its code. Anything done to the model's
// records afterwards, or a compile pass, makes the note void.
void note_stored_model_digest(model_db model, const keyed_digest& digest);
// The note's digest when it still holds for the model as it is now.
bool stored_model_digest(model_db model, keyed_digest* out);
// Drops the note (a compile pass of the model).
void forget_stored_model_file(model_db model);

// Fills `pool`, the segment lists and the filed equations from the record
// of the model's code for `run_mode`, as generation and ordering would;
// false (and nothing changed) when there is no sound record for it.
bool take_kept_code(model_db model, int run_mode, code_pool& pool);
// Watches one generation of the model's code for `run_mode` and writes its
// record when it may be kept: nothing was said while the code was made and
// ordered (a record brings no messages back), and the ordering changed no
// flag of a variable but its marks.
class kept_code_watch {
 public:
  kept_code_watch(model_db model, int run_mode);
  // Writes the record when it may be kept (once: the watch is spent).
  void keep(const code_pool& pool);

 private:
  model_db model_;
  int run_mode_;
  bool wanted_ = false;
  uint64_t said_ = 0;
  // When the watch began: the variable list, the model's used words and,
  // by place in the list, the flags but the ordering's marks, and whether
  // the place named a record (the keep then reads the marks into them).
  std::unique_ptr<int32_t[]> list_;  // as many as flags_
  uint32_t used_ = 0;
  std::vector<uint16_t> flags_;
};

// Whether the last generate_model_code took its code from a record.
extern bool code_from_record;

// The record's file for the model's code (empty when the model has none).
std::string kept_code_file(model_db model, int run_mode);

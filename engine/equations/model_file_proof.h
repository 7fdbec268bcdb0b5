#pragma once
// The proof kept beside the run-code records that a model file's bytes
// passed the load's checks in this engine build: the check of every index
// its records hold, and the walk over every variable's equation chain that
// takes a stored compiled model as stored, with the slot counts that walk
// derived (stored_pass_facts). The next load of the very same bytes skips
// the checks and the walk and takes the counts.
//
// A proof is named by a keyed hash of the bytes' digest and the engine's
// build, and sealed with the folder's key like the records: one that is
// damaged, cut short or made for other bytes is not taken, and the load
// checks the bytes as it always did, without a word to the user. The bytes
// digested are the bytes the loader parses, taken as they are read, so a
// file written meanwhile is other bytes. Memory files and members of a
// package are not read so, and get neither a proof nor a record.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/equations/compile_model.h"
#include "engine/foundation/keyed_hash.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/wide_hash.h"

// What one load learns of the bytes it parses.
class stored_model_reading {
 public:
  // Ready for load_binary_model(path, mode, reading()); without a cache
  // folder (or with the records off) nothing is digested. The folder and
  // its key are made only when a disk file's bytes are told.
  stored_model_reading();
  // The load calls back into this object: it stays where it was made.
  stored_model_reading(const stored_model_reading&) = delete;
  stored_model_reading& operator=(const stored_model_reading&) = delete;
  model_bytes_reading& reading() { return reading_; }
  // The facts of the bytes parsed, when their proof was taken (null when
  // they were checked).
  const stored_pass_facts* known() const { return proven_ && reading_.from_bytes ? &facts_ : nullptr; }
  // After the model was taken as stored (the load's checks and the chain
  // walk passed, or their proof was taken) with `found` its facts: the
  // model is noted as these bytes' for the run-code record, and the proof
  // kept when the checks ran.
  void taken_as_stored(model_db model, const stored_pass_facts& found) const;

 private:
  static bool begin(uint64_t size, void* context);
  static void take(const uint8_t* bytes, size_t size, void* context);
  static bool known_sound(void* context);
  model_bytes_reading reading_;
  std::optional<wide_hasher> hasher_;
  hash_key key_{};
  std::string folder_;
  keyed_digest digest_{};
  stored_pass_facts facts_;
  bool digested_ = false;
  bool proven_ = false;
};

// Whether the last load of a model file took its checks from a proof.
extern bool checks_from_proof;

// The proof's file for a model file's bytes (empty without a cache folder).
std::string model_file_proof_path(const std::string& bytes);

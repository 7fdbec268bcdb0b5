// The proof that a model file's bytes passed the load's checks: how it is
// named, sealed, written and taken.
#include "engine/equations/model_file_proof.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/equations/setup_cache.h"
#include "engine/equations/setup_cache_internal.h"
#include "engine/foundation/wide_hash.h"
#include "platform/files/file_io.h"

using namespace setup_cache_detail;

bool checks_from_proof = false;

namespace {

constexpr uint32_t PROOF_MAGIC = 0x50564c44;  // "DLVP"
constexpr uint32_t PROOF_VERSION = 2;
// The proof's words: magic, version, the bytes' digest, the build's, the
// facts (the slot counts, whether the constants were kept and their pairs
// of slot and value), the seal (a keyed hash of the words before it).
constexpr size_t IDENTITY_WORDS = 8;
constexpr size_t FACT_WORDS = 6;
constexpr size_t FIXED_WORDS = 2 + IDENTITY_WORDS + FACT_WORDS;
constexpr size_t SEAL_WORDS = 4;

struct proof_identity {
  uint32_t words[IDENTITY_WORDS];
  std::string path;
};

proof_identity identify(const hash_key& key, const std::string& folder, const keyed_digest& digest) {
  proof_identity id;
  keyed_digest build = keyed_hash(key, build_id().data(), build_id().size());
  const uint64_t halves[4] = {digest.lo, digest.hi, build.lo, build.hi};
  std::memcpy(id.words, halves, sizeof halves);
  // Named apart from the run-code records of the same bytes.
  const uint32_t named[IDENTITY_WORDS + 1] = {id.words[0], id.words[1], id.words[2], id.words[3], id.words[4],
                                              id.words[5], id.words[6], id.words[7], PROOF_MAGIC};
  keyed_digest name = keyed_hash(key, named, sizeof named);
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(name.hi),
                static_cast<unsigned long long>(name.lo));
  id.path = folder + hex + ".checked";
  return id;
}

std::vector<uint32_t> proof_words(const hash_key& key, const proof_identity& id, const stored_pass_facts& facts) {
  std::vector<uint32_t> out(FIXED_WORDS);
  out[0] = PROOF_MAGIC;
  out[1] = PROOF_VERSION;
  std::memcpy(out.data() + 2, id.words, sizeof id.words);
  uint32_t* fact = out.data() + 2 + IDENTITY_WORDS;
  fact[0] = uint32_t(facts.special_slots);
  fact[1] = facts.text_slots;
  fact[2] = uint32_t(facts.range_slots);
  fact[3] = facts.sampled_levels ? 1 : 0;
  fact[4] = facts.constants_kept ? 1 : 0;
  fact[5] = uint32_t(facts.constants.size());
  out.insert(out.end(), facts.constants.begin(), facts.constants.end());
  keyed_digest seal = keyed_hash(key, out.data(), out.size() * 4);
  const uint64_t halves[2] = {seal.lo, seal.hi};
  const auto* tail = reinterpret_cast<const uint32_t*>(halves);
  out.insert(out.end(), tail, tail + SEAL_WORDS);
  return out;
}

// The facts of a proof that is sound, sealed and made for these bytes in
// this build.
bool proof_holds(const hash_key& key, const proof_identity& id, stored_pass_facts* facts) {
  whole_file file(id.path, false);
  if (!file.data() || file.size() % 4 != 0 || file.size() < (FIXED_WORDS + SEAL_WORDS) * 4) return false;
  std::vector<uint32_t> words(file.size() / 4);
  std::memcpy(words.data(), file.data(), file.size());
  const uint32_t* fact = words.data() + 2 + IDENTITY_WORDS;
  stored_pass_facts read;
  read.special_slots = int32_t(fact[0]);
  read.text_slots = fact[1];
  read.range_slots = int32_t(fact[2]);
  read.sampled_levels = fact[3] != 0;
  read.constants_kept = fact[4] != 0;
  if (fact[3] > 1 || fact[4] > 1 || fact[5] % 2 != 0 || fact[5] != words.size() - FIXED_WORDS - SEAL_WORDS)
    return false;
  read.constants.assign(words.begin() + FIXED_WORDS, words.begin() + FIXED_WORDS + fact[5]);
  // Made afresh from what was read: every word, the seal included, must be
  // the same.
  if (proof_words(key, id, read) != words) return false;
  *facts = std::move(read);
  return true;
}

}  // namespace

stored_model_reading::stored_model_reading() {
  checks_from_proof = false;
  if (!setup_cache_enabled || build_id().empty()) return;
  reading_.begin = begin;
  reading_.take = take;
  reading_.known_sound = known_sound;
  reading_.context = this;
}

bool stored_model_reading::begin(uint64_t size, void* context) {
  auto* self = static_cast<stored_model_reading*>(context);
  // The folder and its key only once a disk file's bytes are told.
  self->folder_ = setup_cache_folder();
  if (self->folder_.empty() || !folder_key(self->folder_, &self->key_)) return false;
  self->hasher_.emplace(self->key_, size);
  return true;
}

void stored_model_reading::take(const uint8_t* bytes, size_t size, void* context) {
  static_cast<stored_model_reading*>(context)->hasher_->add(bytes, size);
}

bool stored_model_reading::known_sound(void* context) {
  auto* self = static_cast<stored_model_reading*>(context);
  if (!self->hasher_) return false;
  self->digest_ = self->hasher_->finish();
  self->hasher_.reset();
  self->digested_ = true;
  const proof_identity id = identify(self->key_, self->folder_, self->digest_);
  self->proven_ = proof_holds(self->key_, id, &self->facts_);
  if (self->proven_) mark_kept_file_used(id.path);
  checks_from_proof = self->proven_;
  return self->proven_;
}

void stored_model_reading::taken_as_stored(model_db model, const stored_pass_facts& found) const {
  // Only bytes that were digested and parsed as they were read.
  if (!digested_ || !reading_.from_bytes) return;
  note_stored_model_digest(model, digest_);
  if (proven_ || !reading_.checked) return;
  const proof_identity id = identify(key_, folder_, digest_);
  const std::vector<uint32_t> words = proof_words(key_, id, found);
  if (plat_write_file_replacing(id.path,
                                std::string_view(reinterpret_cast<const char*>(words.data()), words.size() * 4), 0600))
    trim_kept_files(folder_, id.path);
}

std::string model_file_proof_path(const std::string& bytes) {
  hash_key key;
  const std::string folder = setup_cache_folder();
  if (build_id().empty() || folder.empty() || !folder_key(folder, &key)) return {};
  return identify(key, folder, keyed_wide_hash(key, bytes.data(), bytes.size())).path;
}

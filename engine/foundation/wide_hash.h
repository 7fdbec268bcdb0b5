#pragma once
// A keyed hash for megabytes (a model file, the record of its run code):
// each kilobyte is first folded to 16 bytes by two passes of a universal
// hash whose key is secret (sums of products of word pairs, each word offset
// by a key word, the second pass with the key moved by four words), and the
// folds with the length go through the keyed hash of keyed_hash.h. About
// twenty times cheaper than the keyed hash alone on long inputs; two inputs
// share a digest with chance about 2^-64 per pair for whoever lacks the key.
#include <cstddef>
#include <cstdint>

#include "engine/foundation/keyed_hash.h"

keyed_digest keyed_wide_hash(const hash_key& key, const void* data, size_t size);

// The same digest taken in steps, for bytes that arrive in pieces (a file
// as it is read): the length is told first, then every byte in order; the
// digest is keyed_wide_hash's of those bytes when they were `length` in all.
class wide_hasher {
 public:
  wide_hasher(const hash_key& key, uint64_t length);
  void add(const void* data, size_t size);
  keyed_digest finish();

 private:
  static constexpr size_t PART_BYTES = 1024;
  void fold(const uint8_t* words, size_t count);
  keyed_hasher h_;
  uint32_t key_words_[PART_BYTES / 4 + 4];
  bool vectors_;
  uint8_t part_[PART_BYTES];
  size_t part_size_ = 0;
};

// Off: the folds are computed one word pair at a time, without vector
// instructions (the same digests; tests compare the two).
extern bool wide_hash_vectors;

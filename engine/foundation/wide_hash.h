#pragma once
// A keyed hash for megabytes (a model file, the record of its run code):
// each kilobyte is first folded to 16 bytes by two passes of a universal
// hash whose key is secret (sums of products of word pairs, each word offset
// by a key word, the second pass with the key moved by four words), and the
// folds with the length go through the keyed hash of keyed_hash.h. About
// twenty times cheaper than the keyed hash alone on long inputs; two inputs
// share a digest with chance about 2^-64 per pair for whoever lacks the key.
#include <cstddef>

#include "engine/foundation/keyed_hash.h"

keyed_digest keyed_wide_hash(const hash_key& key, const void* data, size_t size);

// Off: the folds are computed one word pair at a time, without vector
// instructions (the same digests; tests compare the two).
extern bool wide_hash_vectors;

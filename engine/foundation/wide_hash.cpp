#include "engine/foundation/wide_hash.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/foundation/cpu_features.h"

bool wide_hash_vectors = true;

namespace {

constexpr size_t BLOCK_WORDS = 256;  // a kilobyte
constexpr size_t SHIFT = 4;          // the second pass's key offset, in words

// The fold key of a hash key: BLOCK_WORDS + SHIFT words drawn from the keyed
// hash of counters.
struct fold_key {
  hash_key of;
  uint32_t words[BLOCK_WORDS + SHIFT];
};

const fold_key& fold_key_of(const hash_key& key) {
  static fold_key known;
  static bool made = false;
  if (made && std::memcmp(known.of.bytes, key.bytes, sizeof key.bytes) == 0) return known;
  known.of = key;
  for (uint32_t i = 0; i < (BLOCK_WORDS + SHIFT) / 4; ++i) {
    const uint32_t label[2] = {0x666f6c64u, i};  // "fold", counter
    keyed_digest d = keyed_hash(key, label, sizeof label);
    std::memcpy(known.words + 4 * i, &d, 16);
  }
  made = true;
  return known;
}

// Two folds of `count` words (even), key words k and k + SHIFT.
void fold_plain(const uint8_t* bytes, const uint32_t* k, size_t count, uint64_t out[2]) {
  uint64_t a = 0, b = 0;
  for (size_t i = 0; i < count; i += 2) {
    uint32_t m[2];
    std::memcpy(m, bytes + 4 * i, sizeof m);
    a += uint64_t(uint32_t(m[0] + k[i])) * uint32_t(m[1] + k[i + 1]);
    b += uint64_t(uint32_t(m[0] + k[i + SHIFT])) * uint32_t(m[1] + k[i + 1 + SHIFT]);
  }
  out[0] = a;
  out[1] = b;
}

// The same eight words at a time: the even words' products in the low
// halves of each 64-bit lane, pairs summed lane by lane.
__attribute__((target("avx2"))) void fold_avx2(const uint8_t* m, const uint32_t* k, size_t count,
                                               uint64_t out[2]) {
  __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + 4 * i));
    const __m256i x = _mm256_add_epi32(words, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k + i)));
    const __m256i y = _mm256_add_epi32(words, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k + i + SHIFT)));
    a = _mm256_add_epi64(a, _mm256_mul_epu32(x, _mm256_srli_epi64(x, 32)));
    b = _mm256_add_epi64(b, _mm256_mul_epu32(y, _mm256_srli_epi64(y, 32)));
  }
  uint64_t lanes_a[4], lanes_b[4];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes_a), a);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes_b), b);
  uint64_t rest[2] = {0, 0};
  if (i < count) fold_plain(m + 4 * i, k + i, count - i, rest);
  out[0] = lanes_a[0] + lanes_a[1] + lanes_a[2] + lanes_a[3] + rest[0];
  out[1] = lanes_b[0] + lanes_b[1] + lanes_b[2] + lanes_b[3] + rest[1];
}

}  // namespace

wide_hasher::wide_hasher(const hash_key& key, uint64_t length) : h_(key) {
  static_assert(sizeof key_words_ == sizeof(fold_key::words));
  // A copy: another key's hash may be taken while this one is fed.
  std::memcpy(key_words_, fold_key_of(key).words, sizeof key_words_);
  static const bool avx2 = cpu_has_avx2();
  vectors_ = wide_hash_vectors && avx2;
  h_.add(&length, sizeof length);
}

void wide_hasher::fold(const uint8_t* words, size_t count) {
  uint64_t folds[2];
  if (vectors_)
    fold_avx2(words, key_words_, count, folds);
  else
    fold_plain(words, key_words_, count, folds);
  h_.add(folds, sizeof folds);
}

void wide_hasher::add(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (part_size_ != 0) {
    const size_t take = size < PART_BYTES - part_size_ ? size : PART_BYTES - part_size_;
    std::memcpy(part_ + part_size_, bytes, take);
    part_size_ += take;
    bytes += take;
    size -= take;
    if (part_size_ < PART_BYTES) return;
    fold(part_, BLOCK_WORDS);
    part_size_ = 0;
  }
  // Whole kilobytes straight from the input; the rest waits for more.
  for (; size >= PART_BYTES; bytes += PART_BYTES, size -= PART_BYTES) fold(bytes, BLOCK_WORDS);
  std::memcpy(part_, bytes, size);
  part_size_ = size;
}

keyed_digest wide_hasher::finish() {
  if (part_size_ != 0) {
    // The last part: zeros fill it to a word pair; the length hashed first
    // tells such inputs apart.
    std::memset(part_ + part_size_, 0, PART_BYTES - part_size_);
    fold(part_, ((part_size_ + 7) / 8) * 2);
    part_size_ = 0;
  }
  return h_.finish();
}

keyed_digest keyed_wide_hash(const hash_key& key, const void* data, size_t size) {
  wide_hasher h(key, size);
  h.add(data, size);
  return h.finish();
}

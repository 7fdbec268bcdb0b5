/*
 * Computes a digest from four 64-bit state words seeded by the key. Input is fed in as 8-byte
 * little-endian words, with up to seven leftover bytes carried in tail_ to the next add(), so
 * splitting the input differently does not change the result. finish() mixes in the leftover bytes
 * and the length, then draws the two halves in turn.
 */
#include "engine/foundation/keyed_hash.h"

#include <bit>
#include <cstring>

namespace {

uint64_t load_le64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  // Keeps digests equal across byte orders.
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

inline void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

}  // namespace

keyed_hasher::keyed_hasher(const hash_key& key) {
  const uint64_t k0 = load_le64(key.bytes), k1 = load_le64(key.bytes + 8);
  v0_ = k0 ^ 0x736f6d6570736575ULL;
  v1_ = k1 ^ 0x646f72616e646f6dULL ^ 0xee;  // the 128-bit output's tweak
  v2_ = k0 ^ 0x6c7967656e657261ULL;
  v3_ = k1 ^ 0x7465646279746573ULL;
}

void keyed_hasher::compress(uint64_t m) {
  v3_ ^= m;
  sip_round(v0_, v1_, v2_, v3_);
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

void keyed_hasher::add(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  total_ += size;
  // With 3 bytes held, adding 10 uses 5 to complete a word and leaves 5 in tail_.
  while (tail_bytes_ != 0 && size != 0) {
    tail_ |= uint64_t{*p++} << (8 * tail_bytes_);
    --size;
    if (++tail_bytes_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_bytes_ = 0;
    }
  }
  for (; size >= 8; size -= 8, p += 8) compress(load_le64(p));
  for (; size != 0; --size) tail_ |= uint64_t{*p++} << (8 * tail_bytes_++);
}

keyed_digest keyed_hasher::finish() {
  // At most seven bytes are pending, so the top byte is free for the length modulo 256, which
  // tells apart short inputs differing only in trailing zeros.
  compress(tail_ | (total_ << 56));
  keyed_digest out;
  v2_ ^= 0xee;
  for (int i = 0; i < 4; ++i) sip_round(v0_, v1_, v2_, v3_);
  out.lo = v0_ ^ v1_ ^ v2_ ^ v3_;
  v1_ ^= 0xdd;
  for (int i = 0; i < 4; ++i) sip_round(v0_, v1_, v2_, v3_);
  out.hi = v0_ ^ v1_ ^ v2_ ^ v3_;
  return out;
}

keyed_digest keyed_hash(const hash_key& key, const void* data, size_t size) {
  keyed_hasher h(key);
  h.add(data, size);
  return h.finish();
}

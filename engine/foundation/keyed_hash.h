#pragma once
// A keyed 128-bit hash (SipHash-2-4, 128-bit output) for records this program
// writes and reads back: without the key nobody can make a record that
// passes, nor two inputs that share a hash.
#include <cstddef>
#include <cstdint>

struct keyed_digest {
  uint64_t lo = 0, hi = 0;
  bool operator==(const keyed_digest&) const = default;
};

// The key: 16 bytes.
struct hash_key {
  uint8_t bytes[16] = {};
};

// Hashes `size` bytes in steps; finish() may be called once.
class keyed_hasher {
 public:
  explicit keyed_hasher(const hash_key& key);
  void add(const void* data, size_t size);
  keyed_digest finish();

 private:
  void compress(uint64_t m);
  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;
  size_t tail_bytes_ = 0;
  uint64_t total_ = 0;
};

keyed_digest keyed_hash(const hash_key& key, const void* data, size_t size);

// The keyed hash against the published vectors of its algorithm (key 00..0f,
// message 00..n-1), and fed in pieces as in one call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundation/keyed_hash.h"
#include "engine/foundation/wide_hash.h"

namespace {

hash_key counting_key() {
  hash_key key;
  for (int i = 0; i < 16; ++i) key.bytes[i] = uint8_t(i);
  return key;
}

std::vector<uint8_t> counting_message(size_t size) {
  std::vector<uint8_t> m(size);
  for (size_t i = 0; i < size; ++i) m[i] = uint8_t(i);
  return m;
}

TEST(KeyedHash, GivesThePublishedDigests) {
  struct vector_case {
    size_t size;
    uint8_t digest[16];
  };
  const vector_case cases[] = {
      {0, {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93}},
  };
  for (const vector_case& c : cases) {
    std::vector<uint8_t> m = counting_message(c.size);
    keyed_digest d = keyed_hash(counting_key(), m.data(), m.size());
    uint8_t bytes[16];
    std::memcpy(bytes, &d.lo, 8);
    std::memcpy(bytes + 8, &d.hi, 8);
    EXPECT_EQ(0, std::memcmp(bytes, c.digest, 16)) << c.size;
  }
}

TEST(KeyedHash, PiecesHashAsTheWhole) {
  const std::vector<uint8_t> m = counting_message(200);
  const keyed_digest whole = keyed_hash(counting_key(), m.data(), m.size());
  for (size_t cut : {0, 1, 7, 8, 9, 63, 64, 199, 200}) {
    keyed_hasher h(counting_key());
    h.add(m.data(), cut);
    h.add(m.data() + cut, m.size() - cut);
    EXPECT_EQ(h.finish(), whole) << cut;
  }
  hash_key other = counting_key();
  other.bytes[15] ^= 1;
  EXPECT_NE(keyed_hash(other, m.data(), m.size()), whole) << "another key, another digest";
  EXPECT_NE(keyed_hash(counting_key(), m.data(), m.size() - 1), whole) << "one byte less";
}

// The wide hash: the same digest with and without vector instructions, at
// every length around its kilobyte parts, and a digest that tells apart a
// byte changed anywhere, a zero byte added and another key.
TEST(WideKeyedHash, TellsInputsApartTheSameWayWithAndWithoutVectors) {
  std::vector<uint8_t> m(5000);
  for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(i * 7 + 3);
  for (size_t size : {0, 1, 7, 8, 9, 31, 32, 33, 1023, 1024, 1025, 2048, 4999, 5000}) {
    wide_hash_vectors = false;
    const keyed_digest plain = keyed_wide_hash(counting_key(), m.data(), size);
    wide_hash_vectors = true;
    EXPECT_EQ(keyed_wide_hash(counting_key(), m.data(), size), plain) << size;
    // Unaligned input gives the same digest.
    std::vector<uint8_t> moved(size + 1);
    std::memcpy(moved.data() + 1, m.data(), size);
    EXPECT_EQ(keyed_wide_hash(counting_key(), moved.data() + 1, size), plain) << size;
  }
  const keyed_digest whole = keyed_wide_hash(counting_key(), m.data(), m.size());
  for (size_t at : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{4999}}) {
    std::vector<uint8_t> changed = m;
    changed[at] ^= 0x10;
    EXPECT_NE(keyed_wide_hash(counting_key(), changed.data(), changed.size()), whole) << at;
  }
  std::vector<uint8_t> longer = m;
  longer.push_back(0);
  EXPECT_NE(keyed_wide_hash(counting_key(), longer.data(), longer.size()), whole) << "a zero byte added";
  hash_key other = counting_key();
  other.bytes[0] ^= 1;
  EXPECT_NE(keyed_wide_hash(other, m.data(), m.size()), whole) << "another key";
}

// The wide hash taken in steps: pieces of any sizes, cut anywhere around its
// kilobyte parts, give the digest of the bytes taken at once.
TEST(WideKeyedHash, InStepsGivesTheDigestOfTheWhole) {
  std::vector<uint8_t> m(5000);
  for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(i * 13 + 5);
  struct step_case {
    size_t size;
    size_t piece;
  };
  const step_case cases[] = {{0, 1}, {5, 1}, {1023, 1}, {1024, 1000}, {1025, 512}, {2048, 1024},
                             {3000, 7}, {4999, 1025}, {5000, 4096}, {5000, 5000}};
  for (bool vectors : {false, true}) {
    wide_hash_vectors = vectors;
    for (const step_case& c : cases) {
      wide_hasher h(counting_key(), c.size);
      for (size_t at = 0; at < c.size; at += c.piece) h.add(m.data() + at, std::min(c.piece, c.size - at));
      EXPECT_EQ(h.finish(), keyed_wide_hash(counting_key(), m.data(), c.size)) << c.size << " in " << c.piece;
    }
  }
  wide_hash_vectors = true;
  // Told a length the bytes do not have: another digest.
  wide_hasher told(counting_key(), 4999);
  told.add(m.data(), m.size());
  EXPECT_NE(told.finish(), keyed_wide_hash(counting_key(), m.data(), m.size()));
}

}  // namespace

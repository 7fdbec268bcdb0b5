// The model family's random streams as bytes, so that a game continued in
// another process draws the numbers the same game draws in one.
#include <bit>
#include <cstring>

#include "engine/equations/random_streams.h"

namespace {

// A decode refuses a count above this, 1,048,576 streams, before it reads any record or changes a
// stream.
constexpr uint32_t MOST_STREAMS = 1u << 20;

// Shifts out the low byte first, so the result does not depend on the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Each byte is widened before its shift; promoted to int, a top byte of 0x80 or more would reach
// the sign bit. No bound is checked here, so the caller must know that four bytes are there.
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The generator's words, LINEAR_TABLE_SIZE + 3 of them (the subtractive
// state fills the first SUBTRACTIVE_STATE_SIZE + 2, zeros after).
void put_state(std::vector<uint8_t>& out, random_generator_kind kind, const random_state& st) {
  // Both kinds write all 101 words, so each record has the same size (8 + 4 + 404 + 8 = 424 bytes)
  // and the decoder finds record i by multiplication. A subtractive state uses 58 of the words.
  uint32_t words[LINEAR_TABLE_SIZE + 3] = {};
  if (kind == RANDOM_SUBTRACTIVE) {
    for (int i = 0; i < SUBTRACTIVE_STATE_SIZE; ++i) words[i] = uint32_t(st.subtractive.state[i]);
    words[SUBTRACTIVE_STATE_SIZE] = uint32_t(st.subtractive.next);
    words[SUBTRACTIVE_STATE_SIZE + 1] = uint32_t(st.subtractive.nextp);
  } else {
    for (int i = 0; i < LINEAR_TABLE_SIZE; ++i) words[i] = std::bit_cast<uint32_t>(st.linear.table[i]);
    words[LINEAR_TABLE_SIZE] = uint32_t(st.linear.x1);
    words[LINEAR_TABLE_SIZE + 1] = uint32_t(st.linear.x2);
    words[LINEAR_TABLE_SIZE + 2] = uint32_t(st.linear.x3);
  }
  for (uint32_t w : words) put32(out, w);
  put32(out, std::bit_cast<uint32_t>(st.cached_deviate));
  put32(out, st.deviate_waiting);
}

random_state get_state(random_generator_kind kind, const uint8_t* p) {
  random_state st{};
  if (kind == RANDOM_SUBTRACTIVE) {
    for (int i = 0; i < SUBTRACTIVE_STATE_SIZE; ++i) st.subtractive.state[i] = int32_t(get32(p + 4 * i));
    st.subtractive.next = int32_t(get32(p + 4 * SUBTRACTIVE_STATE_SIZE));
    st.subtractive.nextp = int32_t(get32(p + 4 * (SUBTRACTIVE_STATE_SIZE + 1)));
  } else {
    for (int i = 0; i < LINEAR_TABLE_SIZE; ++i) st.linear.table[i] = std::bit_cast<float>(get32(p + 4 * i));
    st.linear.x1 = int32_t(get32(p + 4 * LINEAR_TABLE_SIZE));
    st.linear.x2 = int32_t(get32(p + 4 * (LINEAR_TABLE_SIZE + 1)));
    st.linear.x3 = int32_t(get32(p + 4 * (LINEAR_TABLE_SIZE + 2)));
  }
  // The deviate and its flag start at byte 404 for both kinds, past the zero words of a
  // subtractive state.
  const uint8_t* tail = p + 4 * (LINEAR_TABLE_SIZE + 3);
  st.cached_deviate = std::bit_cast<float>(get32(tail));
  st.deviate_waiting = uint8_t(get32(tail + 4));
  return st;
}

}  // namespace

std::vector<uint8_t> encode_model_random_states() {
  std::vector<uint8_t> out;
  uint32_t count = 0;
  for (const random_stream* s = random_stream_list(RANDOM_MODEL); s; s = s->next) ++count;
  put32(out, count);
  for (const random_stream* s = random_stream_list(RANDOM_MODEL); s; s = s->next) {
    const uint64_t seed = std::bit_cast<uint64_t>(s->seed);
    put32(out, uint32_t(seed));
    put32(out, uint32_t(seed >> 32));
    put32(out, s->generator);
    put_state(out, s->generator, s->saved ? *s->saved : s->state);
  }
  return out;
}

bool decode_model_random_states(const uint8_t* bytes, size_t size) {
  if (!bytes || size < 4) return false;
  const uint32_t count = get32(bytes);
  // The size must fit the count exactly: two streams take 4 + 2 * 424 = 852 bytes. A count of 0
  // with four bytes passes and leaves the model family without streams.
  if (count > MOST_STREAMS || (size - 4) / RANDOM_STATE_BYTES != count || (size - 4) % RANDOM_STATE_BYTES != 0)
    return false;
  // Everything is checked before the streams change: the first stream is the
  // family's default one (seed 0), kinds and flags are those written.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + 4 + size_t(i) * RANDOM_STATE_BYTES;
    const double seed = std::bit_cast<double>(uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32);
    const uint32_t kind = get32(p + 8);
    const uint32_t waiting = get32(p + RANDOM_STATE_BYTES - 4);
    // The whole flag word is tested because get_state keeps only its low byte, where 256 would
    // pass for 0.
    if ((i == 0) != (seed == 0) || kind > RANDOM_SUBTRACTIVE || waiting > 1) return false;
    if (!random_state_valid(random_generator_kind(kind), get_state(random_generator_kind(kind), p + 12))) return false;
  }
  reset_random_streams(1);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + 4 + size_t(i) * RANDOM_STATE_BYTES;
    const double seed = std::bit_cast<double>(uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32);
    random_stream* s = random_stream_of(RANDOM_MODEL, seed);
    // The kind goes in before the state, since it decides which union member get_state fills.
    s->generator = random_generator_kind(get32(p + 8));
    s->state = get_state(s->generator, p + 12);
  }
  // Creating a stream may have stored its fresh state as the saved copy; without this call a later
  // restore would bring that back over the decoded state.
  save_random_states();
  return true;
}

// The two uniform generators. Both use 32-bit integer arithmetic only, apart
// from the final scaling, so a seed gives the same numbers on every machine.
//
// The linear generator combines three linear congruential generators: two
// make the numbers, the third picks which of 98 shuffled numbers to hand out,
// which breaks up the short-range correlations of a single congruential
// generator. The subtractive generator subtracts numbers 24 places apart in a
// ring of 55, modulo 10^9.
#include <cmath>
#include <cstdint>

#include "engine/equations/random_streams.h"
#include "engine/foundation/report.h"

namespace {

constexpr int32_t M1 = 259200, A1 = 7141, C1 = 54773;
constexpr int32_t M2 = 134456, A2 = 8121, C2 = 28411;
constexpr int32_t M3 = 243000, A3 = 4561, C3 = 51349;
constexpr double R1 = 1.0 / M1;
constexpr double R2 = 1.0 / M2;

constexpr int32_t MBIG = 1000000000;
constexpr int32_t MSEED = 161803398;
constexpr int RING = 55;
constexpr double FAC = 1e-9;

// Every product below stays under 2^31: A1 * (M1 - 1) is 1.85e9.
float linear_entry(int32_t x1, int32_t x2) { return static_cast<float>((x2 * R2 + x1) * R1); }

}  // namespace

void linear_generator_init(random_stream* stream) {
  linear_generator_state& g = stream->state.linear;
  int32_t s = random_seed_value(stream);
  int32_t x1 = (s + C1) % M1;
  x1 = (A1 * x1 + C1) % M1;
  int32_t x2 = x1 % M2;
  x1 = (A1 * x1 + C1) % M1;
  int32_t x3 = x1 % M3;
  for (int k = 0; k < LINEAR_TABLE_SIZE; ++k) {
    x1 = (A1 * x1 + C1) % M1;
    x2 = (A2 * x2 + C2) % M2;
    g.table[k] = linear_entry(x1, x2);
  }
  g.x1 = x1;
  g.x2 = x2;
  g.x3 = x3;
}

float linear_generator_next(random_stream* stream) {
  linear_generator_state& g = stream->state.linear;
  g.x1 = (A1 * g.x1 + C1) % M1;
  g.x2 = (A2 * g.x2 + C2) % M2;
  g.x3 = (A3 * g.x3 + C3) % M3;
  int32_t j = (LINEAR_TABLE_SIZE * g.x3) / M3;
  // Only a damaged state can get here; go on with the first entry.
  if (j > LINEAR_TABLE_SIZE - 1 || j < 0) {
    report_message(LEVEL_ERROR, "ran1 misfire");
    j = 0;
  }
  float result = g.table[j];
  g.table[j] = linear_entry(g.x1, g.x2);
  return result;
}

void subtractive_generator_init(random_stream* stream) {
  subtractive_generator_state& g = stream->state.subtractive;
  int32_t s = random_seed_value(stream);
  int32_t mj = (MSEED - s) % MBIG;
  g.state[RING] = mj;
  int32_t mk = 1;
  for (int i = 0; i < RING; ++i) {
    int ii = (21 * i) % RING;
    g.state[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += MBIG;
    mj = g.state[ii];
  }
  for (int round = 0; round < 4; ++round) {
    for (int k = 0; k < RING; ++k) {
      g.state[k] -= g.state[(k + 30) % RING];
      if (g.state[k] < 0) g.state[k] += MBIG;
    }
  }
  g.next = 0;
  g.nextp = 31;
}

double subtractive_generator_next(random_stream* stream) {
  subtractive_generator_state& g = stream->state.subtractive;
  if (++g.next >= RING) g.next = 0;
  if (++g.nextp >= RING) g.nextp = 0;
  int32_t v = g.state[g.next] - g.state[g.nextp];
  if (v < 0) v += MBIG;
  g.state[g.next] = v;
  return v * FAC;
}

bool random_state_valid(random_generator_kind kind, const random_state& state) {
  if (!std::isfinite(state.cached_deviate) || state.deviate_waiting > 1) return false;
  if (kind == RANDOM_SUBTRACTIVE) {
    const subtractive_generator_state& g = state.subtractive;
    // Only the ring's words are drawn from (the last word is the seed's
    // remainder, never read again).
    for (int k = 0; k < RING; ++k)
      if (g.state[k] < 0 || g.state[k] >= MBIG) return false;
    return g.next >= 0 && g.next < RING && g.nextp >= 0 && g.nextp < RING;
  }
  const linear_generator_state& g = state.linear;
  // An entry rounded to float may reach 1 itself.
  for (float entry : g.table)
    if (!(entry >= 0.0f && entry <= 1.0f)) return false;
  return g.x1 >= 0 && g.x1 < M1 && g.x2 >= 0 && g.x2 < M2 && g.x3 >= 0 && g.x3 < M3;
}

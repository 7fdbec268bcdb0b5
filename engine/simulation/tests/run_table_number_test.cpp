// The numbers of the run table are written without printf, in the text
// "%g" gives: a table of awkward values and a sweep of float bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/run_control.h"

namespace {

std::string table_number(float v) {
  std::string out;
  append_table_number(out, v);
  return out;
}

TEST(RunTableNumber, WritesWhatPercentGWrites) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.125f, 1.5e-5f, 1e-4f, 9.99999e-5f, 123456.0f, 999999.0f,
                          999999.5f, 1e6f, 1234567.0f, 3.4028235e38f, -3.4028235e38f, 1.17549435e-38f, 1e-45f,
                          2.0f / 3.0f, 100.0f, 1e5f, 0.000123456f, na_value(),
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
  for (float v : values) EXPECT_EQ(table_number(v), format_text("%g", static_cast<double>(v))) << v;
  // Every 65,521st bit pattern covers every exponent and many mantissas.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
    float v = __builtin_bit_cast(float, static_cast<uint32_t>(bits));
    ASSERT_EQ(table_number(v), format_text("%g", static_cast<double>(v))) << bits;
  }
}

}  // namespace

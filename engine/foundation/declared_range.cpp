// Declared ranges in the variable record.
#include "engine/foundation/declared_range.h"

#include <cstring>

#include "engine/foundation/na_value.h"

namespace {

// Keeps a variable's declared minimum and maximum as raw float bits in two words of its record. A
// zero word means no bound, so a bound of 0, whose bits are all zero, is stored as negative zero,
// which compares equal to 0 when read back.
constexpr uint32_t NEGATIVE_ZERO = 0x80000000u;

uint32_t bound_word(float value) {
  if (is_na(value)) return 0;
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0 ? NEGATIVE_ZERO : bits;
}

float word_bound(uint32_t word) {
  if (word == 0) return na_value();
  float value = 0;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

}  // namespace

void set_declared_range(model_db model, int32_t variable, float minimum, float maximum) {
  if (!model_valid_index(model, variable)) return;
  uint32_t* record = var_record(model, variable);
  record[VR_WORD_12] = bound_word(minimum);
  record[VR_WORD_13] = bound_word(maximum);
}

bool declared_range(model_db model, int32_t variable, float* minimum, float* maximum) {
  *minimum = *maximum = na_value();
  // Both results are already NA here, so a false return still leaves them set.
  if (!model_valid_index(model, variable)) return false;
  // Built-in functions keep other fields in these words.
  if (var_kind_of(model, variable) == 0 || var_kind_of(model, variable) > KIND_CONSTANT_EQ) return false;
  const uint32_t* record = var_record(model, variable);
  *minimum = word_bound(record[VR_WORD_12]);
  *maximum = word_bound(record[VR_WORD_13]);
  // One declared bound is enough for true; the other then stays NA.
  return !is_na(*minimum) || !is_na(*maximum);
}

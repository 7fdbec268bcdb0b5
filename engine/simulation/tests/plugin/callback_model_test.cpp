// A compiled-model library for the callback block tests. It accepts the
// engine's block only with both markers, sets the control values (their
// slots from DELVO_TEST_CONTROL_SLOTS) to 2, 0, 1 and 1, and at every
// auxiliary pass writes what the block's slots answer into the model's
// result variables, which it finds by name through the block: r22 (slot 22
// at x = p), r_offset (80), r_double (77), r_bits (76), r_by_offset (79),
// r_bits_by_offset (78), r_count (78's count), r_name (1 when 75 names
// "rate"). With DELVO_TEST_END_STEP set it asks through slot 71 for the step
// to end once Time reaches 1.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr intptr_t FIRST_MARKER = 0x47564231;
constexpr intptr_t LAST_MARKER = 0x47564245;
constexpr int SLOTS = 94;
intptr_t* block = nullptr;

template <class F>
F slot(int i) {
  return reinterpret_cast<F>(block[i]);
}
float* values() { return *reinterpret_cast<float**>(block[2]); }

void put(const char* name, float value) {
  int32_t offset = slot<int32_t (*)(const char*)>(80)(name);
  if (offset > 0) values()[offset - 1] = value;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t version_info() { return 51050; }

__attribute__((visibility("default"))) const char* mdl_desc() {
  const char* text = std::getenv("DELVO_TEST_MODEL_DESC");
  return text ? text : "";
}

__attribute__((visibility("default"))) int32_t set_gv(intptr_t* b) {
  if (!b || b[0] != FIRST_MARKER || b[SLOTS - 1] != LAST_MARKER) return 0;
  block = b;
  return 1;
}

__attribute__((visibility("default"))) int32_t comp_init() {
  const float control[4] = {2, 0, 1, 1};
  const char* slots = std::getenv("DELVO_TEST_CONTROL_SLOTS");
  for (int i = 0; slots && i < 4; ++i) {
    char* end = nullptr;
    long s = std::strtol(slots, &end, 10);
    if (end == slots || s < 0) break;
    values()[s] = control[i];
    slots = *end == ',' ? end + 1 : end;
  }
  values()[0] = 0;
  return 0;
}

__attribute__((visibility("default"))) int32_t comp_aux() {
  put("r22", float(slot<double (*)(double, double, double, double)>(22)(10, 5, 2, 5)));
  const int32_t offset = slot<int32_t (*)(const char*)>(80)("rate");
  put("r_offset", float(offset));
  double d = 0;
  if (slot<int32_t (*)(const char*, double*)>(77)("rate", &d)) put("r_double", float(d));
  uint32_t bits = 0;
  if (slot<int32_t (*)(const char*, uint32_t*)>(76)("rate", &bits)) {
    float f;
    std::memcpy(&f, &bits, 4);
    put("r_bits", f);
  }
  const int32_t offsets[2] = {offset, 0};
  double doubles[2];
  uint32_t bit_values[2];
  slot<int32_t (*)(const int32_t*, double*, int32_t)>(79)(offsets, doubles, 2);
  const int32_t good = slot<int32_t (*)(const int32_t*, uint32_t*, int32_t)>(78)(offsets, bit_values, 2);
  put("r_by_offset", float(doubles[0]));
  float f;
  std::memcpy(&f, &bit_values[0], 4);
  put("r_bits_by_offset", f);
  put("r_count", float(good));
  char name[64];
  slot<int32_t (*)(int32_t, char*, int32_t)>(75)(offset - 1, name, int32_t(sizeof name));
  put("r_name", std::strcmp(name, "rate") == 0 ? 1.0f : 0.0f);
  if (std::getenv("DELVO_TEST_END_STEP") && values()[0] >= 1)
    slot<int32_t (*)(intptr_t, int32_t, int32_t)>(71)(0, 1, 1);
  return 0;
}

#define DELVO_EMPTY_ENTRY(name) \
  __attribute__((visibility("default"))) int32_t name() { return 0; }
DELVO_EMPTY_ENTRY(comp_rate)
DELVO_EMPTY_ENTRY(comp_delay)
DELVO_EMPTY_ENTRY(comp_tstep)
DELVO_EMPTY_ENTRY(comp_reinit)
DELVO_EMPTY_ENTRY(init_time)
DELVO_EMPTY_ENTRY(init_tstep)
DELVO_EMPTY_ENTRY(execute_curloop)
#undef DELVO_EMPTY_ENTRY
}

// A compiled-model library for the run control tests: it stands in for the
// code of a one-level model ("stock" in slot 1). Its initial segment sets the
// control values (their slots come from DELVO_TEST_CONTROL_SLOTS: FINAL TIME,
// INITIAL TIME, SAVEPER, TIME STEP) to 4, 0, 1 and 1 and the stock to 100, and
// its rate segment gives the stock a rate of 3, where the model's own
// equations say 0 and 1, so a run shows which of the two ran. It names the
// model it was made for from DELVO_TEST_MODEL_DESC.
#include <cstdint>
#include <cstdlib>

namespace {

// The engine's callback block: slots 2 and 3 hold the addresses of the
// value and rate vector pointers.
constexpr intptr_t FIRST_MARKER = 0x47564231;
constexpr intptr_t LAST_MARKER = 0x47564245;
constexpr int SLOTS = 94;
struct engine_globals {
  float** values;
  float** rates;
};
engine_globals block_view;
engine_globals* globals = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t version_info() { return 51050; }

__attribute__((visibility("default"))) const char* mdl_desc() {
  const char* text = std::getenv("DELVO_TEST_MODEL_DESC");
  return text ? text : "";
}

__attribute__((visibility("default"))) int32_t set_gv(intptr_t* block) {
  if (!block || block[0] != FIRST_MARKER || block[SLOTS - 1] != LAST_MARKER) return 0;
  block_view = {reinterpret_cast<float**>(block[2]), reinterpret_cast<float**>(block[3])};
  globals = &block_view;
  return 1;
}

__attribute__((visibility("default"))) int32_t comp_init() {
  float* values = *globals->values;
  float control[4] = {4, 0, 1, 1};
  // DELVO_TEST_CONTROL_VALUES replaces them (a TIME STEP of 0, say).
  const char* given = std::getenv("DELVO_TEST_CONTROL_VALUES");
  for (int i = 0; given && *given && i < 4; ++i) {
    char* end = nullptr;
    control[i] = std::strtof(given, &end);
    if (end == given) break;
    given = *end == ',' ? end + 1 : end;
  }
  const char* slots = std::getenv("DELVO_TEST_CONTROL_SLOTS");
  for (int i = 0; slots && i < 4; ++i) {
    char* end = nullptr;
    long slot = std::strtol(slots, &end, 10);
    if (end == slots || slot < 0) break;
    values[slot] = control[i];
    slots = *end == ',' ? end + 1 : end;
  }
  values[0] = 0;
  values[1] = 100;
  return 0;
}

__attribute__((visibility("default"))) int32_t comp_rate() {
  (*globals->rates)[1] = 3;
  return 0;
}

#define DELVO_EMPTY_ENTRY(name) \
  __attribute__((visibility("default"))) int32_t name() { return 0; }
DELVO_EMPTY_ENTRY(comp_delay)
DELVO_EMPTY_ENTRY(comp_tstep)
DELVO_EMPTY_ENTRY(comp_aux)
DELVO_EMPTY_ENTRY(comp_reinit)
DELVO_EMPTY_ENTRY(init_time)
DELVO_EMPTY_ENTRY(init_tstep)
DELVO_EMPTY_ENTRY(execute_curloop)
#undef DELVO_EMPTY_ENTRY
}

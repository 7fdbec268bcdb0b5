// A test external function library. It takes the engine's callback block
// through set_gv (only with both markers), counts the engine's set-up and
// shut-down calls, and computes:
//   1 the sum of its arguments;
//   3 slot 22 (share of a request at a price) of its four arguments;
//   4 slot 81 (the status word);
//   5 slot 66 (element by index) of a vector of its own, 10, 20, 30, at the
//     index given;
//   6 slot 62 (vector range check) over that vector from 0 to the argument:
//     past its end the check reports and the step ends;
//   7 slot 80 (value offset by name) of "rate";
//   8 the set-up calls so far less the shut-down calls;
//   9 and 10 a data and a lookup request: times 0, 5, 10, series k of data
//     100 k + t, the lookup 1 + 2 x;
//   11 a constants request whose first argument is "matrix": 1, 2, 3 ...
// Every other function declines, so the engine reports the call as failed.
// Its request entry EXTDLL_FUNC, which Delvo binds, keeps each request as a
// line for the tests (ext_requests).
// Built three times: EXT_NO_USER_DEFINITION and EXT_NO_COMPUTE leave out an
// entry. DELVO_TEST_EXT_VERSION replaces the version it answers, and
// DELVO_TEST_EXT_REFUSE_BLOCK makes set_gv refuse the block.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/windows/external_requests.h"

namespace {

constexpr intptr_t FIRST_MARKER = 0x47564231;
constexpr intptr_t LAST_MARKER = 0x47564245;
constexpr int SLOTS = 94;
intptr_t* block = nullptr;
int setups = 0, shutdowns = 0;

struct vector_view {
  float* first;
  float* base;
  int32_t element_count;
  int32_t dimensions;
  int32_t sizes[8];
};
float own_values[3] = {10, 20, 30};
// Used only by the variant that computes.
[[maybe_unused]] vector_view own_vector{own_values, own_values, 3, 1, {3}};

template <class F>
F slot(int i) {
  return reinterpret_cast<F>(block[i]);
}

}  // namespace

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED int32_t version_info() {
  const char* version = std::getenv("DELVO_TEST_EXT_VERSION");
  return version ? int32_t(std::atoi(version)) : 51050;
}

EXPORTED int32_t funcversion_info() { return 0x10007; }

EXPORTED int32_t set_gv(intptr_t* b) {
  if (std::getenv("DELVO_TEST_EXT_REFUSE_BLOCK")) return 0;
  if (!b || b[0] != FIRST_MARKER || b[SLOTS - 1] != LAST_MARKER) return 0;
  block = b;
  return 1;
}

EXPORTED int32_t simulation_setup(int32_t) { return ++setups; }
EXPORTED int32_t simulation_shutdown(int32_t) { return ++shutdowns; }
EXPORTED int32_t test_setup_calls() { return setups; }
EXPORTED int32_t test_shutdown_calls() { return shutdowns; }

namespace {
std::string requests;
}  // namespace

// Delvo's requests: first the text "DELVOPROCADDRESS" in the first place
// (with Delvo's callback in the second), then request 1029 with a text in
// the second place: an External command's (UTF-16) or a simulation
// procedure's (8-bit). Lines "DELVOPROCADDRESS" and "1029 <text>".
EXPORTED int32_t EXTDLL_FUNC(intptr_t request, intptr_t second, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                             intptr_t, intptr_t, intptr_t) {
  if (request > 0xFFFF) {
    if (std::string(reinterpret_cast<const char*>(request)) != "DELVOPROCADDRESS" || !second) return 0;
    requests += "DELVOPROCADDRESS\n";
    return 1;
  }
  if (request != 1029 || !second) return 0;
  const char* bytes = reinterpret_cast<const char*>(second);
  std::string text;
  if (bytes[0] && !bytes[1]) {
    // UTF-16: the high byte of a plain letter is zero.
    for (const char16_t* c = reinterpret_cast<const char16_t*>(second); *c; ++c) text += char(*c);
  } else {
    text = bytes;
  }
  requests += "1029 " + text + "\n";
  return 1;
}
EXPORTED const char* ext_requests() { return requests.c_str(); }

#ifndef EXT_NO_USER_DEFINITION
EXPORTED int32_t user_definition() { return 0; }
#endif

#ifndef EXT_NO_COMPUTE
EXPORTED int trevik_external(float* arguments, int count, int function) {
  switch (function) {
    case 1: {
      float sum = 0;
      for (int i = 0; i < count; ++i) sum += arguments[i];
      arguments[0] = sum;
      return 1;
    }
    case 3:
      if (!block || count < 4) return 0;
      arguments[0] = float(slot<double (*)(double, double, double, double)>(22)(arguments[0], arguments[1],
                                                                                 arguments[2], arguments[3]));
      return 1;
    case 4:
      if (!block) return 0;
      arguments[0] = float(slot<int32_t (*)()>(81)());
      return 1;
    case 5:
      if (!block || count < 1) return 0;
      arguments[0] = float(slot<double (*)(vector_view*, double)>(66)(&own_vector, arguments[0]));
      return 1;
    case 6:
      if (!block || count < 1) return 0;
      arguments[0] = float(slot<int32_t (*)(vector_view*, int32_t, int32_t)>(62)(&own_vector, 0,
                                                                                 int32_t(arguments[0])));
      return 1;
    case 7:
      if (!block) return 0;
      arguments[0] = float(slot<int32_t (*)(const char*)>(80)("rate"));
      return 1;
    case 8:
      arguments[0] = float(setups - shutdowns);
      return 1;
    case 9:
    case 10: {
      // Data and lookups: times 0, 5, 10; series k holds 100 k + t (a
      // lookup: 1 + 2 x).
      auto* request = reinterpret_cast<external_data_request*>(reinterpret_cast<intptr_t*>(arguments)[0]);
      if (!request || request->marker != EXTERNAL_DATA_REQUEST) return 0;
      static float times[3] = {0, 5, 10};
      static std::vector<std::vector<float>> series;
      series.assign(size_t(request->series_count), std::vector<float>(3));
      for (int32_t k = 0; k < request->series_count; ++k) {
        for (int i = 0; i < 3; ++i)
          series[size_t(k)][size_t(i)] = function == 9 ? 100.0f * float(k) + times[i] : 1 + 2 * times[i];
        request->series[k] = series[size_t(k)].data();
      }
      request->times = times;
      request->points = 3;
      return 1;
    }
    case 11: {
      // Constants 1, 2, 3 ... row after row; the first text argument must
      // arrive as a text.
      const auto* cells = reinterpret_cast<intptr_t*>(arguments);
      auto* request = reinterpret_cast<external_constants_request*>(cells[0]);
      if (!request || request->marker != EXTERNAL_CONSTANTS_REQUEST || count < 1) return 0;
      if (std::string(reinterpret_cast<const char*>(cells[1])) != "matrix") return 0;
      static std::vector<float> values;
      values.resize(size_t(request->row_count) * size_t(request->columns));
      for (size_t i = 0; i < values.size(); ++i) values[i] = float(i + 1);
      for (int32_t r = 0; r < request->row_count; ++r) request->rows[r] = values.data() + size_t(r) * size_t(request->columns);
      return 1;
    }
    default:
      return 0;
  }
}
#endif

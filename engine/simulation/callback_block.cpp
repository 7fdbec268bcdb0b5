// The callback block for outside libraries: the live run variables, the
// engine functions they may call, and the three functions also exported by
// name.
#include "engine/simulation/callback_block.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/builtins.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/render_names.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/equations/sim_state.h"

namespace {

// Builds the one table of pointers through which outside libraries reach a run, and holds the
// functions behind part of its slots. callback_block fills the table on first use. The variable
// slots store addresses of engine variables and of three words kept here, so the table outlives a
// run as long as refresh_callback_run_words, add_vecarg_info and clear_vecarg_table keep those
// words current. Failures that must stop the run set outside_step_end and return normally. The
// value queries share value_at, which chooses between live, changed and stored values.
enum {
  MSG_UNKNOWN_ELEMENT = 558,
  MSG_CANNOT_COMPUTE = 1180,
  MSG_NO_ELEMENT = 2574,
  MSG_SEVERAL_ELEMENTS = 2575,
};
// Capacity step of the vector-argument table, in entries.
constexpr size_t VECARG_STEP = 100;

// Static storage starts as zeros, so a slot that is never assigned stays 0 and a zero in slot 64
// can mean "not filled yet".
intptr_t block[GV_SLOTS];
// Where the run's lookup points and text slots start (null between runs):
// slots 5 and 6 hold these words' addresses.
const uint32_t* run_lookup_points = nullptr;
const uint32_t* run_text_slots = nullptr;
std::vector<vecarg_entry> vecargs;
// The entries' names, kept as long as the table (a deque: an added name
// never moves the ones before it).
std::deque<std::string> vecarg_names;
// Copy of vecargs.data() for slot 16, which holds this variable's address. It must be set again
// after anything that can move or empty the vector.
vecarg_entry* vecarg_table = nullptr;

// The slot keeps only the address and loses the type, so the signature of each function stored
// this way is a contract with libraries that are already built. Changing a parameter here would
// not fail to compile, but would break their calls.
template <class F>
intptr_t fn(F* f) {
  return reinterpret_cast<intptr_t>(f);
}

// Prefers the model being run, and falls back to the current one when no run has set sim_model.
const char* current_name() {
  model_db model = sim_model ? sim_model : current_model;
  return model ? value_offset_name(model, current_slot) : "?";
}

// ---- built-ins as the slots pass them ----
double share_at_price(double q, double p, double w, double x) {
  // Half the width is rounded to float before the comparisons. With q 10, p 5 and w 2, h is 1: x 6
  // gives 0, x 4 gives 10, and x 5.5 gives 10 * 0.5 / 2 = 2.5. With w 0 one of the two tests
  // catches each ordinary x, so the division is not reached.
  const double h = double(float(w / 2));
  if (x >= p + h) return 0;
  if (x <= p - h) return q;
  return q * (h + p - x) / w;
}
// The slot takes no arguments, so the range and the last argument, which uniform leaves to its
// caller, are fixed here. The wrappers below likewise supply RANDOM_MODEL, which the slots'
// signatures have no place for.
double uniform_0_1() { return random_uniform(RANDOM_MODEL, 0, 1, 0); }
double beta(double a, double b, double c, double d, double e, double f, double s) {
  return random_beta(RANDOM_MODEL, a, b, c, d, e, f, s);
}
double binomial(double a, double b, double c, double d, double e, double f, double s) {
  return random_binomial(RANDOM_MODEL, a, b, c, d, e, f, s);
}
double exponential(double a, double b, double c, double d, double s) {
  return random_exponential(RANDOM_MODEL, a, b, c, d, s);
}
double gamma_draw(double a, double b, double c, double d, double e, double s) {
  return random_gamma(RANDOM_MODEL, a, b, c, d, e, s);
}
double lookup_draw(lookup_record* l, double a, double b, double c, double d, double s) {
  return random_lookup(RANDOM_MODEL, l, a, b, c, d, s);
}
double negative_binomial(double a, double b, double c, double d, double e, double f, double s) {
  return random_negative_binomial(RANDOM_MODEL, a, b, c, d, e, f, s);
}
double normal(double a, double b, double c, double d, double s) { return random_normal(RANDOM_MODEL, a, b, c, d, s); }
double poisson(double a, double b, double c, double d, double e, double s) {
  return random_poisson(RANDOM_MODEL, a, b, c, d, e, s);
}
double triangular(double a, double b, double c, double d, double e, double s) {
  return random_triangular(RANDOM_MODEL, a, b, c, d, e, s);
}
double uniform(double a, double b, double s) { return random_uniform(RANDOM_MODEL, a, b, s); }
double weibull(double a, double b, double c, double d, double e, double s) {
  return random_weibull(RANDOM_MODEL, a, b, c, d, e, s);
}

// Slot 27: a value the library cannot compute.
int32_t cannot_compute(intptr_t, intptr_t, intptr_t) {
  // The three arguments are ignored; the message names the variable at current_slot.
  report_numbered(LEVEL_ERROR, MSG_CANNOT_COMPUTE, current_name());
  outside_step_end = true;
  return 0;
}

// Slot 71: the library's floating-point error check.
int32_t error_check(intptr_t, int32_t flags, int32_t count) {
  bool report = false;
  // Bit 1 is reported whatever the count is, while bit 2 counts only when count is above 1. Flags
  // 3 with count 2 gives both messages, and flags 2 with count 1 gives none and returns 0.
  if (flags & 1) {
    report_numbered(LEVEL_ERROR, MSG_NO_ELEMENT, current_name(), double(sim_values ? sim_values[0] : 0));
    report = true;
  }
  if ((flags & 2) && count > 1) {
    report_numbered(LEVEL_ERROR, MSG_SEVERAL_ELEMENTS, current_name(), double(sim_values ? sim_values[0] : 0));
    report = true;
  }
  if (report) outside_step_end = true;
  return report ? 1 : 0;
}

// ---- current values (slots 75-80) ----
model_db value_model() { return current_model; }
// All three conditions are needed: the run has reached phase 4, its value array exists, and it
// runs the same model the queries are about. Otherwise a slot number of one model would index the
// values of another.
bool live() { return run_phase >= 4 && sim_values && sim_model == current_model; }
bool value_at(int32_t slot, float* out) {
  model_db model = value_model();
  if (!model || slot < 0) return false;
  // During a live run only its own array answers; a slot past its end fails and does not fall back
  // to the stored values.
  if (live()) {
    if (slot >= sim_slot_count) return false;
    *out = sim_values[slot];
    return true;
  }
  // Outside a live run the working copies come first, so a library sees changes made for the
  // coming run. A slot beyond their end falls through to the model's stored values.
  if (const run_working_copies* changes = run_changes())
    if (size_t(slot) < changes->values.size()) {
      *out = changes->values[size_t(slot)];
      return true;
    }
  const std::vector<float>& values = model_parts_of(model)->values;
  if (size_t(slot) >= values.size()) return false;
  *out = values[size_t(slot)];
  return true;
}
int32_t value_slot_of(const char* name) {
  model_db model = value_model();
  if (!model || !name) return -1;
  // A name that resolves to a kind outside 1 to 25 is treated like an unknown name, and -1 is the
  // answer for both.
  variable_slot v = resolve_reference_slot(model, name);
  return v.slot >= 0 && v.kind >= 1 && v.kind <= 25 ? v.slot : -1;
}
// Counts the model's stored values even while a run is live; value_at still checks the slot
// against the array it reads.
int32_t slot_count() {
  model_db model = value_model();
  return model ? int32_t(model_parts_of(model)->values.size()) : 0;
}

int32_t slot_name(int32_t slot, char* buffer, int32_t length) {
  model_db model = value_model();
  const char* name = model && slot >= 0 && slot < slot_count() ? value_offset_name(model, slot)
                                                                : message_text(MSG_UNKNOWN_ELEMENT);
  // value_offset_name may give null for a slot in range, so the same fallback text is applied
  // again before strlen.
  if (!name) name = message_text(MSG_UNKNOWN_ELEMENT);
  const size_t n = std::strlen(name);
  if (buffer && length > 0) {
    // One byte is kept for the terminator. "Stock" with length 4 is stored as "Sto".
    const size_t copied = std::min(n, size_t(length - 1));
    std::memcpy(buffer, name, copied);
    buffer[copied] = '\0';
  }
  // The full size including the terminator is returned even when the text was cut or no buffer was
  // given, so a caller can ask first and allocate afterwards.
  return int32_t(n + 1);
}
int32_t value_bits_by_name(const char* name, uint32_t* out) {
  float v;
  const int32_t slot = value_slot_of(name);
  if (slot < 0 || !out || !value_at(slot, &v)) return 0;
  // The float's bits are copied unchanged into the integer, with no numeric conversion.
  std::memcpy(out, &v, 4);
  return 1;
}
int32_t value_double_by_name(const char* name, double* out) {
  float v;
  const int32_t slot = value_slot_of(name);
  if (slot < 0 || !out || !value_at(slot, &v)) return 0;
  *out = double(v);
  return 1;
}
template <class T>
int32_t values_by_offsets(const int32_t* offsets, T* out, int32_t count) {
  int32_t good = 0;
  for (int32_t i = 0; offsets && out && i < count; ++i) {
    float v = na_value();
    // Offsets are 1-based, so that 0 can mean "not found" in offset_by_name; offset 1 reads slot
    // 0. A failed entry becomes NA and the loop goes on, so offsets {1, 0} with a readable slot 0
    // give one value, one NA and the result 1.
    if (offsets[i] >= 1 && offsets[i] <= slot_count() && value_at(offsets[i] - 1, &v)) ++good;
    else v = na_value();
    // A 4-byte target receives the float's bits, and the double target receives the converted
    // number.
    if constexpr (sizeof(T) == 4) std::memcpy(out + i, &v, 4);
    else out[i] = double(v);
  }
  return good;
}
int32_t bits_by_offsets(const int32_t* offsets, uint32_t* out, int32_t count) {
  return values_by_offsets(offsets, out, count);
}
int32_t doubles_by_offsets(const int32_t* offsets, double* out, int32_t count) {
  return values_by_offsets(offsets, out, count);
}
int32_t offset_by_name(const char* name) {
  const int32_t slot = value_slot_of(name);
  return slot < 0 ? 0 : slot + 1;
}

// Slots 1 to 20 take the address of each variable, not its present value, so a library follows a
// pointer such as sim_values even after a later run has replaced it.
void fill() {
  intptr_t* b = block;
  b[0] = GV_FIRST_MARKER;
  b[1] = reinterpret_cast<intptr_t>(&current_slot);
  b[2] = reinterpret_cast<intptr_t>(&sim_values);
  b[3] = reinterpret_cast<intptr_t>(&sim_rates);
  b[4] = reinterpret_cast<intptr_t>(&interp_arena);
  b[5] = reinterpret_cast<intptr_t>(&run_lookup_points);
  b[6] = reinterpret_cast<intptr_t>(&run_text_slots);
  b[7] = reinterpret_cast<intptr_t>(&sim_slot_count);
  b[8] = reinterpret_cast<intptr_t>(&sim_time);
  b[9] = reinterpret_cast<intptr_t>(&sim_dt);
  b[10] = reinterpret_cast<intptr_t>(&sim_initial_time);
  b[11] = reinterpret_cast<intptr_t>(&sim_final_time);
  b[12] = reinterpret_cast<intptr_t>(&sim_saveper);
  b[13] = reinterpret_cast<intptr_t>(&sim_next_save);
  b[14] = reinterpret_cast<intptr_t>(&sim_time_hi);
  b[15] = reinterpret_cast<intptr_t>(&sim_time_lo);
  b[16] = reinterpret_cast<intptr_t>(&vecarg_table);
  b[17] = reinterpret_cast<intptr_t>(&run_phase);
  b[18] = reinterpret_cast<intptr_t>(&game_state);
  b[19] = reinterpret_cast<intptr_t>(&stop_request);
  b[20] = reinterpret_cast<intptr_t>(&sim_level_count);
  b[21] = fn(add_vecarg_info);
  b[22] = fn(share_at_price);
  b[27] = fn(cannot_compute);
  b[35] = fn(get_time_value);
  b[39] = fn(lookup_area);
  b[40] = fn(lookup_backward);
  b[41] = fn(lookup_extrapolate);
  b[42] = fn(lookup_forward);
  b[43] = fn(lookup_invert);
  b[44] = fn(lookup_slope);
  b[48] = fn(model_message);
  b[50] = fn(uniform_0_1);
  b[51] = fn(beta);
  b[52] = fn(binomial);
  b[53] = fn(exponential);
  b[54] = fn(gamma_draw);
  b[55] = fn(lookup_draw);
  b[56] = fn(negative_binomial);
  b[57] = fn(normal);
  b[58] = fn(poisson);
  b[59] = fn(triangular);
  b[60] = fn(uniform);
  b[61] = fn(weibull);
  b[64] = fn(lookup_interpolate);
  b[71] = fn(error_check);
  b[72] = fn(trevik_error_message);
  b[73] = fn(trevik_execute_curloop);
  b[74] = fn(trevik_alloc_simmem);
  b[75] = fn(slot_name);
  b[76] = fn(value_bits_by_name);
  b[77] = fn(value_double_by_name);
  b[78] = fn(bits_by_offsets);
  b[79] = fn(doubles_by_offsets);
  b[80] = fn(offset_by_name);
  // Runs after the assignments above because it ends by copying in the offered functions, which
  // must win over whatever a slot already holds.
  fill_callback_slots(b);
  b[GV_SLOTS - 1] = GV_LAST_MARKER;
}

}  // namespace

intptr_t* callback_block() {
  // Slot 64 always receives a function in fill, so it serves as the flag that the block is done.
  if (block[64] == 0) fill();
  return block;
}

void refresh_callback_run_words() {
  const handle_block points = lookup_value_block();
  run_lookup_points = points ? hblock_words(points) : nullptr;
  // text_slots is an offset in words from the start of the arena, and 0 means there are none. Only
  // the two pointers change here; the block holds their addresses and needs no refill.
  run_text_slots = interp_arena.words && interp_arena.text_slots ? interp_arena.words + interp_arena.text_slots : nullptr;
}

extern "C" {

DELVO_EXPORT void* trevik_alloc_simmem(gv_output_descriptor* first, gv_array_descriptor* second, int32_t size) {
  // Blocks come from the run's pool when there is one, and from scratch memory otherwise.
  mem_pool* pool = sim_run_pool;
  auto take = [&](size_t bytes) -> void* {
    return pool ? pool_alloc(pool, bytes) : scratch_alloc(bytes);
  };
  // Makes one block of pointers and then a separate block for each array. With count 3 and length
  // 10 that is three pointers and three blocks of 40 bytes, so the arrays need not lie next to
  // each other.
  auto arrays_of = [&](int32_t count, int32_t length) {
    float** arrays = static_cast<float**>(take(sizeof(float*) * size_t(count)));
    for (int32_t i = 0; i < count; ++i) arrays[i] = static_cast<float*>(take(sizeof(float) * size_t(length)));
    return arrays;
  };
  // A descriptor with a zero or negative count or length is left as it was, its pointers included.
  if (first && first->count > 0 && first->length > 0) {
    first->arrays = arrays_of(first->count, first->length);
    first->output = static_cast<float*>(take(sizeof(float) * size_t(first->length)));
  }
  if (second && second->count > 0 && second->length > 0) second->arrays = arrays_of(second->count, second->length);
  return size > 0 ? take(size_t(size)) : nullptr;
}

DELVO_EXPORT int32_t add_vecarg_info(const int32_t* variables, int32_t count) {
  // Returns before touching the table, so repeated calls during a series of runs do not make it
  // grow.
  if (sens_series_running) return 0;
  model_db model = sim_model ? sim_model : current_model;
  for (int32_t i = 0; variables && i < count; ++i) {
    // An invalid variable index still gets an entry, with null value and name, so the positions of
    // the entries match the order of the caller's list.
    vecarg_entry e{variables[i], nullptr, nullptr, nullptr};
    if (model && model_valid_index(model, variables[i])) {
      const uint32_t slot = var_record(model, variables[i])[VR_SLOT];
      if (sim_values && int32_t(slot) < sim_slot_count) e.first_value = sim_values + slot;
      e.name = vecarg_names.emplace_back(variable_display_name(model, variables[i], 0)).c_str();
    }
    // Grows in steps of 100: a full table of 100 entries reserves 200. Growth moves the entries,
    // which is why vecarg_table is set again after the loop.
    if (vecargs.size() == vecargs.capacity()) vecargs.reserve((vecargs.size() / VECARG_STEP + 1) * VECARG_STEP);
    vecargs.push_back(e);
  }
  vecarg_table = vecargs.data();
  // With two entries present and three added the result is 4, the position of the last one.
  return int32_t(vecargs.size()) - 1;
}

DELVO_EXPORT int32_t trevik_error_message(int32_t level, const char* text) {
  // A level that would return to a recovery point would throw through the
  // library's frames: it is reported as an error and the step ends once the
  // library's call is back in the engine.
  if (level >= LEVEL_RECOVER) {
    level = LEVEL_ERROR;
    // Below phase 5 the message is reported as an error but no step end is requested.
    if (run_phase >= 5) outside_step_end = true;
  }
  // The library's text goes in as an argument, so a percent sign in it is not read as a format.
  report_message(level, "%s", text ? text : "");
  return 1;
}
}

void clear_vecarg_table() {
  // The entries hold pointers into vecarg_names, so both are emptied together, and the null table
  // pointer keeps slot 16 from leading to old entries.
  vecargs.clear();
  vecarg_names.clear();
  vecarg_table = nullptr;
}

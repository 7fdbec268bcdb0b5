// The callback block's slots that forward to the engine's built-ins over
// whole variables (allocation, solver, matrix inverse, vector functions),
// the data queries, the stateful built-ins, the run checks and the
// interface's lists. Outside code calls these from its own frames, so
// nothing may leave them as an exception: a built-in that abandons its
// evaluation has the step ended once the library's call is back in the
// engine (`outside_step_end`), and the slot answers NA.
#include <cmath>
#include <exception>

#include "engine/equations/allocation.h"
#include "engine/equations/data_function.h"
#include "engine/equations/function_state.h"
#include "engine/equations/market_clearing.h"
#include "engine/equations/matrix_inverse.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/solver.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/callback_block.h"
#include "engine/simulation/interface_lists.h"
#include "engine/simulation/sim_checks.h"

namespace {

// Slots offered from outside the core (the DDE client), by slot number.
intptr_t offered[GV_SLOTS];
// Null until fill_callback_slots has run. It lets an offer that comes later reach the block a
// library may already hold.
intptr_t* filled_block = nullptr;

// Turns a function of any signature into a slot word; callers must know the signature, since the
// word does not carry it.
template <class F>
intptr_t fn(F* f) {
  return reinterpret_cast<intptr_t>(f);
}

// Runs a built-in for a library: an abandoned evaluation (or any other
// exception) ends the step once control is back in the engine.
template <class R, class F>
R guarded(R failure, F&& body) {
  // R is deduced from the failure value alone and the body's result is converted to it, which is
  // why integer callers write int32_t(0) or int32_t(-1).
  try {
    return body();
  } catch (...) {
    outside_step_end = true;
    return failure;
  }
}
// The form for slots that return a double, with NA as the failure value.
double guarded_value(auto&& body) { return guarded(double(na_value()), body); }

// A library's vector as the built-ins take it; false when it names nothing
// usable (the built-in is then not called).
bool to_arg(const gv_vector* v, vector_arg* out) {
  // The upper limit on dimensions also keeps the loop over sizes within the arrays of both
  // structures.
  if (!v || !v->first || v->element_count < 1 || v->dimensions < 0 || v->dimensions > MAX_DIMENSIONS) return false;
  float* base = v->base ? v->base : v->first;
  // element_count is counted from base, not from first. With 12 elements, a first that lies 4 past
  // base is accepted and one that lies 12 past it is refused.
  if (v->first < base || v->first - base >= v->element_count) return false;
  *out = vector_arg{};
  out->first = v->first;
  out->base = base;
  out->element_count = uint32_t(v->element_count);
  out->dimensions = uint16_t(v->dimensions);
  for (int i = 0; i < v->dimensions; ++i) {
    // The output is already partly written when a size below 1 is met, so callers must not use it
    // after false.
    if (v->sizes[i] < 1) return false;
    out->sizes[i] = uint32_t(v->sizes[i]);
  }
  return true;
}

// Calls `body` with the vectors converted; NA when one is unusable.
template <size_t N, class F>
double with_vectors(const gv_vector* const (&vectors)[N], F&& body) {
  // N comes from the braced list at the call, and args keeps that order, so a[0] in a body is the
  // first vector listed. The array lives only until the call returns.
  vector_arg args[N];
  for (size_t i = 0; i < N; ++i)
    if (!to_arg(vectors[i], &args[i])) return na_value();
  // Only an exception inside the body requests the end of the step. An unusable vector returns NA
  // earlier, without setting outside_step_end, and the run goes on.
  return guarded_value([&] { return body(args); });
}

// ---- allocation (23, 24, 26, 45-47) ----
double allocate_priority(gv_vector* allocations, gv_vector* requests, gv_vector* profiles, double supply) {
  // The vectors are converted while plain numbers such as supply pass through unchanged; the other
  // allocation slots work the same way.
  return with_vectors({allocations, requests, profiles},
                      [&](vector_arg* a) { return allocate_by_priority(a[0], a[1], a[2], supply); });
}
double allocate_width(gv_vector* allocations, gv_vector* requests, gv_vector* priorities, double n, double width,
                      double supply) {
  return with_vectors({allocations, requests, priorities}, [&](vector_arg* a) {
    return allocate_by_priority_width(a[0], a[1], a[2], n, width, supply);
  });
}
double allocate_2d(gv_vector* demand, gv_vector* demand_profiles, gv_vector* supply, gv_vector* supply_profiles) {
  // Both sides bring a quantity vector and a profile vector, and the built-in takes them in that
  // order, demand before supply.
  return with_vectors({demand, demand_profiles, supply, supply_profiles},
                      [&](vector_arg* a) { return allocate_by_priority_2d(a[0], a[1], a[2], a[3]); });
}
double profile_value(gv_vector* quantity, gv_vector* profile, double price, int32_t side) {
  return with_vectors({quantity, profile},
                      [&](vector_arg* a) { return priority_profile_value(a[0], a[1], price, side); });
}
double multi_source(gv_vector* shipments, gv_vector* supplies, gv_vector* source_profiles,
                    gv_vector* destination_priorities, gv_vector* capacities, gv_vector* destination_profiles,
                    gv_vector* source_priorities, gv_vector* factors) {
  return with_vectors({shipments, supplies, source_profiles, destination_priorities, capacities,
                       destination_profiles, source_priorities, factors},
                      [&](vector_arg* a) {
                        // The structure is filled by position, so the order of the eight vectors
                        // in the list above must stay the order of its members.
                        const multi_source_args args{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]};
                        return allocate_multi_source(args);
                      });
}
double allocation_price(gv_vector* requests, gv_vector* priorities, double n, double width, double supply) {
  return with_vectors({requests, priorities},
                      [&](vector_arg* a) { return find_allocation_price(a[0], a[1], n, width, supply); });
}

// ---- best values (25), solver (28), matrix (38), range check (62) ----
int32_t best_values(int32_t mode) { return guarded(int32_t(0), [&] { return int32_t(keep_best_values(mode)); }); }
double solve(gv_vector* x, gv_vector* x_scales, gv_vector* f, gv_vector* f_scales, gv_vector* guesses, double count,
             double fixed, double tolerance, double iterations, double start) {
  // All five vectors are required: one null pointer among them gives NA and the solver is not
  // called. The counts and limits arrive as doubles and are passed on as such.
  return with_vectors({x, x_scales, f, f_scales, guesses}, [&](vector_arg* a) {
    return solve_implicit_system(a[0], a[1], a[2], a[3], a[4], count, fixed, tolerance, iterations, start);
  });
}
double inverse(gv_vector* result, gv_vector* source, double n) {
  // The result vector comes first, ahead of the source, in the slot's signature as in the
  // built-in's.
  return with_vectors({result, source}, [&](vector_arg* a) { return matrix_inverse(a[0], a[1], n); });
}
int32_t vector_range(gv_vector* v, int32_t i, int32_t j) {
  // Converts the vector itself instead of using with_vectors, because the answer is 1 or 0 and not
  // a number with NA.
  vector_arg a;
  if (!to_arg(v, &a)) return 0;
  return guarded(int32_t(0), [&] {
    // Returning normally from the check counts as passing. An exception from it gives 0 and ends
    // the step, while an unusable vector gives 0 and leaves the step running.
    check_vector_argument(a, i, j);
    return int32_t(1);
  });
}

// ---- data queries (29-34) ----
double data_at(int32_t slot, double t) { return guarded_value([&] { return data_value_at_time(slot, t); }); }
// One slot serves several statistics; code selects which one, and a and b are handed on with it.
double data_stat(int32_t code, int32_t slot, double a, double b) {
  return guarded_value([&] { return data_stat_in_range(code, slot, a, b); });
}
double data_step(int32_t slot, double t, double d) {
  return guarded_value([&] { return data_value_step(slot, t, d); });
}
double data_first(int32_t slot) { return guarded_value([&] { return data_first_time(slot); }); }
double data_last(int32_t slot) { return guarded_value([&] { return data_last_time(slot); }); }
double data_count(int32_t slot) { return guarded_value([&] { return data_point_count(slot); }); }

// ---- stateful built-ins (36, 37, 49, 63) ----
// Optional lookups and vectors; a vector given but unusable fails the call.
bool state_extras(lookup_record* l1, lookup_record* l2, const gv_vector* v1, const gv_vector* v2, vector_arg* args,
                  state_pointers* out) {
  // A null lookup is passed on as null, for the built-in to deal with.
  out->lookup1 = l1;
  out->lookup2 = l2;
  if (v1) {
    // The output keeps a pointer to the converted vector, so args must belong to the caller and
    // outlive the built-in's call. The second vector always uses args[1], even when the first is
    // absent.
    if (!to_arg(v1, &args[0])) return false;
    out->vector1 = &args[0];
  }
  if (v2) {
    if (!to_arg(v2, &args[1])) return false;
    out->vector2 = &args[1];
  }
  return true;
}
double state_init(int32_t code, int32_t index, int32_t slot, double a, double b, double c, lookup_record* l1,
                  lookup_record* l2, gv_vector* v1, gv_vector* v2) {
  // Declared outside the lambda because pointers refers to these elements while the built-in runs.
  vector_arg args[2];
  state_pointers pointers;
  // As with with_vectors, a bad vector gives NA without ending the step.
  if (!state_extras(l1, l2, v1, v2, args, &pointers)) return na_value();
  return guarded_value([&] { return init_function_state(code, index, slot, a, b, c, pointers); });
}
double state_init_simple(int32_t code, int32_t index, int32_t slot, double p, double q, double r, double s,
                         double t, double u) {
  // The code arrives as 32 bits and is narrowed to the 16 bits this built-in takes. This form has
  // no lookups or vectors, so state_extras is not needed.
  return guarded_value(
      [&] { return init_simple_function_state(int16_t(code), index, slot, p, q, r, s, t, u); });
}
// Finds the state by slot, whereas state_update takes an index.
double state_query(int32_t slot, double a, double b, int32_t query) {
  return guarded_value([&] { return query_function_state(slot, a, b, query); });
}
double state_update(int32_t index, double x, double a, double b, double c, lookup_record* l1, lookup_record* l2,
                    gv_vector* v1, gv_vector* v2) {
  vector_arg args[2];
  state_pointers pointers;
  // Lookups and vectors are handed over again at each update; nothing from the state_init call is
  // kept in this wrapper.
  if (!state_extras(l1, l2, v1, v2, args, &pointers)) return na_value();
  return guarded_value([&] { return update_function_state(index, x, a, b, c, pointers); });
}

// ---- vectors (66-70) ----
double element_at(gv_vector* v, double i) {
  // The index stays a double up to the built-in, so any rounding of it is decided there and not
  // here.
  return with_vectors({v}, [&](vector_arg* a) { return vector_element_at(a[0], i); });
}
double as_lookup(gv_vector* v, double x, double x_min, double x_max, double mode) {
  return with_vectors({v}, [&](vector_arg* a) { return vector_lookup(a[0], x, x_min, x_max, mode); });
}
double rank_of(gv_vector* result, gv_vector* v, double direction) {
  // Calls the same built-in as sort_order_of; only the last argument differs, 1 here and 0 there.
  return with_vectors({result, v}, [&](vector_arg* a) { return vector_sort_order(a[0], a[1], direction, 1); });
}
double reordered(gv_vector* result, gv_vector* source, gv_vector* order) {
  // Three separate vectors are needed: the result, the source and the order to apply.
  return with_vectors({result, source, order}, [&](vector_arg* a) { return vector_reorder(a[0], a[1], a[2]); });
}
double sort_order_of(gv_vector* result, gv_vector* v, double direction) {
  return with_vectors({result, v}, [&](vector_arg* a) { return vector_sort_order(a[0], a[1], direction, 0); });
}

// ---- the interface's lists (81-84), without its start-up and finishing ----
int32_t status() { return guarded(int32_t(0), [] { return interface_status_word(); }); }
int32_t names(const char* filter, int32_t kind, char* buffer, int32_t length) {
  // The library passes the filter first, but the built-in takes it last, so the arguments are
  // reordered here; attribute does the same with its name.
  return guarded(int32_t(-1), [&] { return interface_variable_names(kind, buffer, length, filter); });
}
int32_t attribute(const char* name, int32_t which, char* buffer, int32_t length) {
  return guarded(int32_t(-1), [&] { return interface_attribute_list(which, buffer, length, name); });
}
int32_t information(int32_t item, char* buffer, int32_t length) {
  return guarded(int32_t(-1), [&] { return interface_information(item, buffer, length); });
}

// ---- the DDE client (85-92) until the host's library offers its own ----
int32_t dde_unavailable() { return 0; }
void dde_transmit_nothing() {}

}  // namespace

void callback_block_offer(int slot, intptr_t function) {
  // The bounds keep the marker words in slots 0 and 93 from being overwritten. A null function is
  // ignored, so an offer can be replaced by another one but not withdrawn.
  if (slot < 1 || slot >= GV_SLOTS - 1 || !function) return;
  offered[slot] = function;
  // Before the block is filled, the offer waits in the offered table and is copied in by
  // fill_callback_slots, so offers may come before or after the first use.
  if (filled_block) filled_block[slot] = function;
}

void fill_callback_slots(intptr_t* b) {
  // Remembered so that later offers are written straight into this block.
  filled_block = b;
  b[23] = fn(allocate_priority);
  b[24] = fn(allocate_width);
  b[25] = fn(best_values);
  b[26] = fn(allocate_2d);
  b[28] = fn(solve);
  b[29] = fn(data_at);
  b[30] = fn(data_stat);
  b[31] = fn(data_step);
  b[32] = fn(data_first);
  b[33] = fn(data_last);
  b[34] = fn(data_count);
  b[36] = fn(state_init);
  b[37] = fn(state_init_simple);
  b[38] = fn(inverse);
  b[45] = fn(profile_value);
  b[46] = fn(multi_source);
  b[47] = fn(allocation_price);
  b[49] = fn(state_query);
  b[62] = fn(vector_range);
  b[63] = fn(state_update);
  // Slot 65 has no function of the engine's own and stays empty unless one is offered.
  b[65] = 0;
  b[66] = fn(element_at);
  b[67] = fn(as_lookup);
  b[68] = fn(rank_of);
  b[69] = fn(reordered);
  b[70] = fn(sort_order_of);
  b[81] = fn(status);
  b[82] = fn(names);
  b[83] = fn(attribute);
  b[84] = fn(information);
  for (int slot = 85; slot <= 91; ++slot) b[slot] = fn(dde_unavailable);
  b[92] = fn(dde_transmit_nothing);
  // Must stay the last step. It covers slots 1 to 92, including those the caller filled before
  // this call, and an earlier place would let the assignments above overwrite an offer.
  for (int slot = 1; slot < GV_SLOTS - 1; ++slot)
    if (offered[slot]) b[slot] = offered[slot];
}

// The interpreter's service for the random instructions: unpacks the stack
// cells into the arguments of each distribution, with the model family.
#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/builtin_lookup.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/na_value.h"

// Turns a random instruction into a call of the matching distribution and narrows its double
// result to float. The opcode alone decides how many cells are read, since the count is not looked
// at, so the caller must supply all of them in the order used here. An unknown opcode answers NA.
float random_family_service(uint32_t opcode, const uint32_t*, float* a, int) {
  constexpr int m = RANDOM_MODEL;
  double r;
  switch (opcode) {
    case OP_RANDOM_0_1: r = random_uniform(m, 0, 1, 0); break;
    case OP_RANDOM_UNIFORM: r = random_uniform(m, a[0], a[1], a[2]); break;
    case OP_RANDOM_NORMAL: r = random_normal(m, a[0], a[1], a[2], a[3], a[4]); break;
    case OP_RANDOM_EXPONENTIAL: r = random_exponential(m, a[0], a[1], a[2], a[3], a[4]); break;
    case OP_RANDOM_WEIBULL: r = random_weibull(m, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case OP_RANDOM_GAMMA: r = random_gamma(m, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case OP_RANDOM_POISSON: r = random_poisson(m, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case OP_RANDOM_TRIANGULAR: r = random_triangular(m, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case OP_RANDOM_BINOMIAL: r = random_binomial(m, a[0], a[1], a[2], a[3], a[4], a[5], a[6]); break;
    case OP_RANDOM_BETA: r = random_beta(m, a[0], a[1], a[2], a[3], a[4], a[5], a[6]); break;
    case OP_RANDOM_NEG_BINOMIAL: r = random_negative_binomial(m, a[0], a[1], a[2], a[3], a[4], a[5], a[6]); break;
    // The first cell holds the record's arena offset as a float, so the numeric arguments start
    // one cell later.
    case OP_RANDOM_LOOKUP: r = random_lookup(m, arena_lookup_at(a[0]), a[1], a[2], a[3], a[4], a[5]); break;
    default: return na_value();
  }
  // The bounds were tested on the double, before this rounding.
  return static_cast<float>(r);
}

// Must run before the interpreter dispatches a random instruction through this table entry.
void bind_random_family() { interp_services.family[FAM_RANDOM] = random_family_service; }

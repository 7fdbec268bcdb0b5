#pragma once
// Random distributions. Each draws uniform numbers from the stream that its
// family and seed select (random_streams.h), shapes them, applies a stretch
// and a shift, and keeps only values within [min, max] (both inclusive) by
// drawing again, up to RANDOM_TRIES times.
//
// Exhausted tries: the model family reports message 2614 and answers NA;
// the analysis families answer a uniform number in [min, max] instead.
// Parameters that are not numbers, a minimum above the maximum, or
// parameters outside the distribution's range answer NA with message 2615
// (model family) or 2618 (analysis families). Every rejection loop is
// bounded: after RANDOM_REJECTION_LIMIT rejections within one call the draw
// gives up with NA and message 2619 (model family) or 2620. No parameters make
// a draw loop for ever.
//
// All take the family first and the seed last; the other arguments are in
// the order the interpreter passes them.
#include <cstdint>

#include "engine/equations/builtins.h"

constexpr int RANDOM_TRIES = 2000;
constexpr int RANDOM_BETA_ATTEMPTS = 150;
constexpr int RANDOM_REJECTION_LIMIT = 100000;

constexpr int MSG_RANDOM_OUT_OF_BOUNDS = 2614;
constexpr int MSG_RANDOM_INVALID = 2615;
constexpr int MSG_RANDOM_INVALID_ANALYSIS = 2618;
constexpr int MSG_RANDOM_GAVE_UP = 2619;
constexpr int MSG_RANDOM_GAVE_UP_ANALYSIS = 2620;

double random_normal(int family, double min, double max, double mean, double sd, double seed);
double random_exponential(int family, double min, double max, double shift, double stretch, double seed);
double random_weibull(int family, double min, double max, double shape, double shift, double stretch, double seed);
double random_gamma(int family, double min, double max, double shape, double shift, double stretch, double seed);
double random_poisson(int family, double min, double max, double mean, double shift, double stretch, double seed);
// No stretch or shift: the value lies between start and end.
double random_triangular(int family, double min, double max, double start, double peak, double end, double seed);
// Probability 1 or more answers the trials (rounded), 0 or less answers 0,
// both unscaled and without the bounds.
double random_binomial(int family, double min, double max, double probability, double trials, double shift,
                       double stretch, double seed);
double random_beta(int family, double min, double max, double alpha, double beta, double shift, double stretch,
                   double seed);
// Shift and stretch are accepted and not applied: the value is a count.
double random_negative_binomial(int family, double min, double max, double probability, double order,
                                double shift, double stretch, double seed);
// The lookup is a density, linear between its points. Its area is kept in the
// lookup's cache (the below-first state with the area as its width).
double random_lookup(int family, lookup_record* lookup, double min, double max, double shift, double stretch,
                     double seed);

// Reports invalid parameters of `function` (its name in the modelling
// language) for the family: 2615 with the variable being computed and the
// time for the model family, 2618 for the others.
void report_invalid_random_parameters(int family, const char* function);

// The interpreter's service for the random instructions: binds itself as
// interp_services.family[FAM_RANDOM]. Arguments come in stack order, the
// deepest first; a lookup argument is the arena offset of its record.
float random_family_service(uint32_t opcode, const uint32_t* operands, float* args, int count);
void bind_random_family();

#pragma once
// Random well-formed model texts for fuzzing the builder and the engine: a
// few constants (some subscripted, some given element by element), a lookup,
// levels and auxiliaries whose equations are random expressions of the
// operators and of built-ins (numeric, time, lookups, vectors and the
// stateful ones: delays, smoothings, TREND, SAMPLE IF TRUE, INITIAL ...),
// over one or two subscript ranges. Auxiliaries use only the auxiliaries
// before them and initial values only constants, so no model has a loop of
// simultaneous equations; anything else (a division by zero, an overflow, a
// delay of zero) is left to chance: the engine must report it, never crash.
// The same seed always gives the same text.
#include <cstdint>
#include <string>

namespace model_builder {

std::string random_model_text(uint64_t seed);

}  // namespace model_builder

#pragma once
// A tree-walking evaluator of equations, for tests only: it computes one
// element of a variable straight from its expression trees, with the same
// float and double conversions and the same order of operations as the
// instruction code, so a correct code generator gives identical bits.
// Built-ins (lookups, time functions, powers) are the engine's own; only the
// walk, the subscripts and the arithmetic are done again here.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/foundation/model_db.h"

// What part of an equation is computed: the dynamic value (for a level its
// net rate) or the initial value of a two-part equation.
enum class oracle_part { dynamic, initial };

// The value of `element` (flat index) of `variable`, reading other
// variables from the value cells of `arena`; nothing when no equation
// covers the element or the tree holds a form the oracle does not know.
std::optional<float> oracle_evaluate(model_db model, int32_t variable, uint32_t element, const run_arena& arena,
                                     oracle_part part = oracle_part::dynamic);

// Runs the initial and auxiliary lists of a model whose code was generated
// into `arena` (generate_model_code) once, then compares every element of
// every constant, auxiliary, initial and level value with the oracle, bit for
// bit. "" when all agree, else the first difference (variable, element, both
// values) or what the oracle could not compute.
std::string oracle_compare_run(model_db model, const run_arena& arena);

// Runs the rate list of the same model once (after oracle_compare_run has
// set its values) and compares every element of every level's rate cell with
// the oracle's value of the first argument of its INTEG, bit for bit. "" when
// all agree, else the first difference.
std::string oracle_compare_rates(model_db model, const run_arena& arena);

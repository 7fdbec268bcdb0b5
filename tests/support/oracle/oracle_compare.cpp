// Runs a compiled model's initial and auxiliary lists once and compares
// every computed value with the oracle.
#include <bit>
#include <cstdio>

#include "engine/equations/compile_internal.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/interpreter.h"
#include "tests/support/oracle/oracle.h"

namespace {

// Nine significant digits are enough to tell any two floats apart. The bits are printed as well,
// because values such as 0 and -0, or two NaNs, differ in ways the digits may not show.
std::string describe(model_db model, int32_t variable, uint32_t element, float engine, std::optional<float> oracle) {
  char text[256];
  if (!oracle)
    std::snprintf(text, sizeof text, "%s[%u]: engine %.9g, the oracle cannot compute it", var_name(model, variable),
                  element, double(engine));
  else
    std::snprintf(text, sizeof text, "%s[%u]: engine %.9g (0x%08x), oracle %.9g (0x%08x)", var_name(model, variable),
                  element, double(engine), std::bit_cast<uint32_t>(engine), double(*oracle),
                  std::bit_cast<uint32_t>(*oracle));
  return text;
}

}  // namespace

std::string oracle_compare_run(model_db model, const run_arena& arena) {
  // The initial list comes first, so that the auxiliaries find the starting values of the levels
  // in their cells.
  exec_comp_init();
  exec_comp_aux();
  std::string first;
  for_each_variable(model, [&](int32_t variable) {
    // The walk over the variables cannot be ended early, so once a difference is found the
    // remaining calls return at once.
    if (!first.empty()) return;
    uint8_t kind = var_kind_of(model, variable);
    bool level = kind == KIND_LEVEL;
    if (!level && kind != KIND_AUXILIARY && kind != KIND_INITIAL && kind != KIND_CONSTANT && kind != KIND_CONSTANT_EQ)
      return;
    uint32_t slot = var_record(model, variable)[VR_SLOT];
    for (uint32_t e = 0; e < variable_element_count(model, variable) && first.empty(); ++e) {
      // A variable's elements lie side by side from its slot on, in the same flat order that
      // oracle_evaluate takes.
      float engine = arena.cells()[arena.value_vector + slot + e];
      // The oracle reads the inputs from the engine's own cells. A wrong input is therefore
      // reported for itself and does not make the variables that use it differ. No time step has
      // been taken, so a level's cell still holds its initial value.
      std::optional<float> oracle =
          oracle_evaluate(model, variable, e, arena, level ? oracle_part::initial : oracle_part::dynamic);
      // Constant tables of more than one dimension are read by the loader,
      // not computed by code; the oracle leaves them out.
      bool constant = kind == KIND_CONSTANT || kind == KIND_CONSTANT_EQ;
      if (!oracle && constant) continue;
      // Comparing bits is stricter than ==: 0 and -0 count as different, while a NaN agrees with a
      // NaN of the same bits.
      if (!oracle || std::bit_cast<uint32_t>(*oracle) != std::bit_cast<uint32_t>(engine))
        first = describe(model, variable, e, engine, oracle);
    }
  });
  return first;
}

std::string oracle_compare_rates(model_db model, const run_arena& arena) {
  exec_comp_rate();
  std::string first;
  for_each_variable(model, [&](int32_t variable) {
    if (!first.empty() || var_kind_of(model, variable) != KIND_LEVEL) return;
    uint32_t slot = var_record(model, variable)[VR_SLOT];
    for (uint32_t e = 0; e < variable_element_count(model, variable) && first.empty(); ++e) {
      // Rates have a block of cells of their own, but a level uses the same slot in both blocks.
      float engine = arena.cells()[arena.rate_vector + slot + e];
      std::optional<float> oracle = oracle_evaluate(model, variable, e, arena, oracle_part::dynamic);
      // There is no exception for constants here: a rate the oracle cannot compute is reported
      // like a difference.
      if (!oracle || std::bit_cast<uint32_t>(*oracle) != std::bit_cast<uint32_t>(engine))
        first = "rate of " + describe(model, variable, e, engine, oracle);
    }
  });
  return first;
}

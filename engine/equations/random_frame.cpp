// The frame of the distributions: the draw context, the answers of failed
// and invalid calls and their messages.
#include "engine/equations/random_frame.h"

#include <string>

#include "engine/equations/interpreter.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

// The variable being computed, brought up to date first.
std::string current_variable_text() {
  // Must precede both uses of current_slot, or the message could name an earlier variable.
  update_current_slot();
  if (random_links.slot_name) return random_links.slot_name(current_slot);
  // Without a naming hook the slot number stands in, such as #12.
  return "#" + std::to_string(current_slot);
}

}  // namespace

random_draw_context random_context(int family, double seed, const char* function) {
  // Normalised first, so that the stream choice and the later tests against RANDOM_MODEL use the
  // same family.
  family = random_family_of(family);
  return random_draw_context{family, random_stream_of(family, seed), function};
}

bool random_bounds_valid(double min, double max, double seed) {
  // Infinite bounds pass, which leaves that side of the range open; equal bounds pass too.
  return !std::isnan(min) && !std::isnan(max) && !std::isnan(seed) && min <= max;
}

bool random_all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

void report_invalid_random_parameters(int family, const char* function) {
  if (random_family_of(family) == RANDOM_MODEL) {
    // The string is held in a local so that its c_str stays valid during the report.
    std::string name = current_variable_text();
    report_numbered(LEVEL_ERROR, MSG_RANDOM_INVALID, function, name.c_str(), double(sim_time));
  } else {
    report_numbered(LEVEL_ERROR, MSG_RANDOM_INVALID_ANALYSIS, function);
  }
}

double random_invalid(int family, const char* function) {
  report_invalid_random_parameters(family, function);
  return na_value();
}

double random_exhausted(random_draw_context& ctx, double min, double max) {
  // This draw takes one more number from the same stream: bounds 2 and 6 with u = 0.25 give 3.
  if (ctx.family != RANDOM_MODEL) return min + ctx.u() * (max - min);
  std::string name = current_variable_text();
  report_numbered(LEVEL_ERROR, MSG_RANDOM_OUT_OF_BOUNDS, name.c_str(), double(sim_time));
  return na_value();
}

// Reached from random_framed once gave_up is set. Unlike exhausted tries, this answers NA for the
// analysis families as well.
double random_gave_up(random_draw_context& ctx) {
  if (ctx.family == RANDOM_MODEL) {
    std::string name = current_variable_text();
    report_numbered(LEVEL_ERROR, MSG_RANDOM_GAVE_UP, ctx.function, name.c_str(), double(sim_time));
  } else {
    report_numbered(LEVEL_ERROR, MSG_RANDOM_GAVE_UP_ANALYSIS, ctx.function);
  }
  return na_value();
}

// The model's own run-time messages.
#include "engine/equations/builtin_time.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/report.h"

namespace {

std::string text_as_written(const char* text) { return text ? text : ""; }

message_text_expander expander = text_as_written;

}  // namespace

void set_model_message_expander(message_text_expander e) { expander = e ? e : text_as_written; }

double model_message(const char* text, double n) {
  // The protected start of a run and the evaluations inside an integration
  // step repeat equations; a message there would be shown more than once.
  if (run_phase == 5 || run_phase == 7) return 0.0;
  if (!(n > 0)) return 0.0;
  int level = n > 3.5 ? LEVEL_RECOVER : n > 2.5 ? 7 : n > 1.5 ? 6 : LEVEL_WARNING;
  std::string shown = expander(text);
  // Level 8 returns to the run's recovery point: the run stops.
  report_message(level, "%s", shown.c_str());
  return 1.0;
}

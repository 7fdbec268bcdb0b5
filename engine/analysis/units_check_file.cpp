// The Units Check on a model file.
#include "engine/analysis/units_check_file.h"

#include "engine/analysis/units_check.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"

// Loads a model, applies its settings, runs the units check and gathers the report and verdict
// into one text before freeing everything. A null path or failed load returns the empty result
// with loaded false.
units_check_result units_check_file(const char* path) {
  units_check_result result;
  model_db model = path ? load_binary_model(path, LOAD_WHOLE) : 0;
  if (!model) return result;
  result.loaded = true;
  // Synonym groups and strict mode are settings lines of the model's file.
  read_mdl_settings(model, "", path, 1);
  run_with_error_recovery([&] { units_check_model(model, nullptr); });
  // The recovery wrapper is given a lambda without a result, so the count comes from the shared
  // checker state.
  result.messages = units_checker.message_count;
  if (text_output* report = units_checker.window) {
    result.report_opened = true;
    for (const std::string& line : report->lines) result.text += line + "\n";
    // An unfinished last line is kept apart from the complete ones and would otherwise be lost.
    if (!report->partial.empty()) result.text += report->partial + "\n";
    free_text_output(report);
  }
  result.text += result.messages ? format_text(message_text(1757), result.messages) : message_text(1756);
  result.text += "\n";
  units_release_values();
  model_free(model);
  return result;
}

// A diagnostic entry for host programs: starts the engine and describes it.
#include <string>

#include "engine/foundation/control_variables.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/engine_call.h"


namespace {

std::string describe_engine() {
  std::string out;
  out += format_text("%s %s version %s (%d.%d.%d.%d)\n", ENGINE_PRODUCT_TEXT, ENGINE_EDITION_TEXT,
                     ENGINE_VERSION_TEXT, ENGINE_VERSION_BYTES[0], ENGINE_VERSION_BYTES[1],
                     ENGINE_VERSION_BYTES[2], ENGINE_VERSION_BYTES[3]);
  out += format_text("Engine folder\t%s\n", engine_folder().c_str());
  out += format_text("Language file\t%s (%d messages, %d resources)\n",
                     lang_file_default_name().c_str(), lang_message_count(), lang_resource_count());
  out += format_text("Error log\t%s\n", error_log_path().c_str());
  out += format_text("Control variables of group %s:\n", CONTROL_GROUP_NAME);
  for (const auto& v : CONTROL_VARIABLES)
    out += format_text("%s = %s ~ %s ~ %s\n", v.name, v.equation, CONTROL_UNITS,
                       message_text(v.comment_message));
  return out;
}

}  // namespace

// Writes the description into the buffer (cut to its size, always ended);
// returns the full length of the description, or 0 when the engine could not
// start.
DELVO_EXPORT int trevik_engine_info(char* buffer, int size) {
  engine_entry_lock lock;
  try {
    if (engine_start_state != 1 && !engine_ensure_started()) return 0;
    ++engine_call_nesting;
    std::string text = describe_engine();
    --engine_call_nesting;
    finish_engine_call();
    return export_text(text, buffer, size);
  } catch (...) {
    engine_call_nesting = 0;
    return 0;
  }
}

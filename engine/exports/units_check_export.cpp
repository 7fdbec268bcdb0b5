// The Units Check for host programs: checks a binary model file and answers
// its report and verdict, in the style of the describing entries.
#include "engine/analysis/units_check_file.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/simulation/engine_call.h"

// Checks the units of the model file and writes the report and the verdict
// into the buffer (cut to its size, always ended); `messages`, when given,
// receives the number of messages counted. Returns the full length of the
// text, or 0 when the engine did not start or the file did not load.
DELVO_EXPORT int trevik_units_check(const char* path, char* buffer, int size, int* messages) {
  engine_entry_lock lock;
  if (messages) *messages = 0;
  try {
    if (engine_start_state != 1 && !engine_ensure_started()) return 0;
    ++engine_call_nesting;
    units_check_result result = units_check_file(path);
    --engine_call_nesting;
    finish_engine_call();
    if (!result.loaded) return 0;
    if (messages) *messages = result.messages;
    return export_text(result.text, buffer, size);
  } catch (...) {
    engine_call_nesting = 0;
    return 0;
  }
}

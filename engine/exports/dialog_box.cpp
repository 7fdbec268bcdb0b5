// An entry for host programs: the engine's dialog templates live in its
// language file, out of a host's reach, so a host that binds one of the
// exported dialog procedures by name (sens_list_proc, sens_container_proc,
// ...) runs it here on the template it belongs to.
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/simulation/engine_call.h"
#include "engine/simulation/export_text.h"
#include "engine/windows/engine_dialogs.h"

// Runs template `index` of the language file modally with the host's
// procedure, as the engine runs its own dialogs (owned by the active window
// or the engine's main window). Returns how the dialog ended, -1 when the
// template does not exist, the engine did not start or no procedure was
// given.
DELVO_EXPORT int trevik_dialog_box(int index, DLGPROC proc) {
  engine_entry_lock lock;
  if (!proc || !engine_ensure_started()) return -1;
  const int32_t nesting = engine_call_nesting;
  try {
    const INT_PTR result = lang_dialog_box(index, nullptr, proc, 0);
    finish_engine_call();
    return int(result);
  } catch (...) {
    engine_call_nesting = nesting;
    return -1;
  }
}

// An entry for host programs: a folder their user chose for the engine's
// files (a run named on the program's command line, a scratch folder of the
// program's own). Files written there are the user's own choice, so the
// engine's file commands and run names do not ask about them.
#include "engine/foundation/engine_lock.h"
#include "engine/simulation/export_text.h"
#include "engine/simulation/library_trust.h"

// 1 when the folder exists and is allowed for the rest of the process.
DELVO_EXPORT int trevik_allow_write_folder(const char* folder) {
  engine_entry_lock lock;
  try {
    return folder && allow_write_folder(folder) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// The host's decision when its user opened a project or a model: `folder`
// ("" or null for none) is the model's own folder until the host says
// otherwise; a model loaded later (a project's command) changes nothing.
// 1 when a folder is held.
DELVO_EXPORT int trevik_pin_own_folder(const char* folder) {
  engine_entry_lock lock;
  try {
    pin_own_folder(folder ? folder : "");
    return folder && *folder ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

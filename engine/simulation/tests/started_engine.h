#pragma once
// The engine started as a host starts it, for fixtures that go through its
// exports. The started engine is process-wide: each case begins with message
// counts and filters fresh, the language file loaded and the empty model
// current, and ends with stop_engine.
#include <gtest/gtest.h>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"

inline void start_engine_fresh(void* instance) {
  engine_process_attach(instance);
  ASSERT_EQ(engine_ensure_started(), 1);
  reset_message_counts();
  message_quiet = 0;
  display_suppression = 0;
  if (!lang_file_loaded()) {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
  }
  reset_current_model(0);
  clear_shown_messages();
}

// Shuts a started engine down as a host's unload does, so that the next case
// finds no engine, none of the links and tools its start installs, and no
// module instance of a fixture that is gone.
inline void stop_engine() {
  if (engine_start_state.load() == 1) engine_shutdown(0);
  engine_process_attach(nullptr);
}

// Lazy start-up and shutdown of the engine.
#include "engine/foundation/engine_start.h"

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/settings_icons.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/engine_call.h"
#include "engine/windows/ui_services.h"
#include "platform/time/clock.h"

int32_t engine_start_state = 0;
bool engine_start_failed = false;

namespace {

void* module_instance = nullptr;
void* started_instance = nullptr;

constexpr DWORD START_WAIT_MS = 250;
constexpr int MSG_FATAL_AT_START = 2116;
constexpr uint32_t STATUS_RUNNING = 2;

}  // namespace

void engine_process_attach(void* instance) { module_instance = instance; }

int engine_process_detach() { return engine_shutdown(0); }

int engine_start_up(int, const char*) {
  engine_folder();  // records the engine's own folder before anything needs it
  set_default_settings();

  if (!lang_file_load(0, nullptr)) {
    report_message(LEVEL_RECOVER, "Reinstall Trevik");
    return -2;
  }
  if (error_log_control(LOG_CREATE) <= 0) return 0;
  error_log_control(LOG_CLOSE);

  set_default_fonts();
  compute_icon_metrics();
  engine_settings.graph_div[0] = engine_settings.graph_div[1] = 4;

  progress_status(10, "");
  engine_status_flags |= STATUS_RUNNING;
  finish_engine_call();
  return 1;
}

int engine_ensure_started() {
  if (engine_start_failed) return 0;
  if (started_instance) return engine_start_state == 1 ? 1 : 0;
  if (engine_start_state == 1) return 1;
  if (engine_start_state == -1) {
    while (engine_start_state < 0) Sleep(START_WAIT_MS);
    return engine_start_state;
  }
  if (!module_instance) return 0;
  engine_start_state = -1;
  if (engine_start_failed) return 0;
  started_instance = module_instance;

  int result;
  try {
    result = engine_start_up(0, "");
  } catch (const engine_recovery&) {
    // A fatal message during start-up returns here.
    engine_call_nesting = 0;
    report_numbered(LEVEL_ERROR, MSG_FATAL_AT_START);
    result = -1;
  }
  if (result >= 0) {
    engine_start_state = 1;
    return result;
  }
  if (result == -1)
    engine_shutdown(0);
  else
    free_engine_settings();
  scratch_release_all();
  engine_start_failed = true;
  engine_start_state = 0;
  return 0;
}

int engine_shutdown(int) {
  if (engine_start_state == 0) return 1;
  engine_start_state = 0;
  if (started_instance) {
    lang_file_load(1, nullptr);
    vfile_close_all();
    free_engine_settings();
    engine_call_nesting = 0;
    free_memory_globals();
  }
  started_instance = nullptr;
  engine_status_flags = 0;
  return 1;
}

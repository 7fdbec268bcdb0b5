// The host's callbacks of a run and the status updates that keep its windows
// alive.
#include "engine/simulation/sim_hooks.h"

#include "engine/foundation/lang_file.h"
#include "engine/windows/ui_services.h"

int (*sim_start_callback)(int) = nullptr;
void (*sim_finished_callback)(int) = nullptr;
void (*sim_window_work)() = nullptr;

namespace {
constexpr int WINDOW_WORK_ONLY = -100;
}

void sim_status_update(int message, double time) {
  progress_status(message, message_text(message), time);
  if (sim_window_work)
    sim_window_work();
  else
    progress_status(WINDOW_WORK_ONLY, nullptr);
}

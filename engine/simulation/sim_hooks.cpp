// The host's callbacks of a run and the status updates that keep its windows
// alive.
#include "engine/simulation/sim_hooks.h"

#include "engine/equations/sim_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/ui_questions.h"

int (*sim_start_callback)(int) = nullptr;
void (*sim_finished_callback)(int) = nullptr;
void (*sim_window_work)() = nullptr;
sim_output_services sim_output_links = {};

namespace {
constexpr int WINDOW_WORK_ONLY = -100;
constexpr int STOPPABLE_STATUS = -1;

// The work-in-progress window's stop button and Ctrl+C ask the user whether
// to stop, as the run's own stop request does.
void ask_run_to_stop() {
  if (stop_request == 0) stop_request = 1;
}
}  // namespace

void sim_status_update(int message, double time) {
  set_status_stop_action(ask_run_to_stop);
  // Shown with the stop button, at most every 100 ms.
  idle_status_text(STOPPABLE_STATUS, message_text(message), time);
  if (sim_window_work)
    sim_window_work();
  else
    progress_status(WINDOW_WORK_ONLY, nullptr);
}

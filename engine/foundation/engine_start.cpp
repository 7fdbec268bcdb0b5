// Lazy start-up and shutdown of the engine.
#include "engine/foundation/engine_start.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/analysis/document_echo.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/settings_icons.h"
#include "engine/foundation/tool_sets.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command.h"
#include "engine/simulation/engine_call.h"
#include "engine/simulation/engine_defaults.h"
#include "engine/simulation/engine_events.h"
#include "engine/simulation/external_functions.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/text_variables.h"
#include "engine/equations/builtin_time.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/dialog_links.h"
#include "engine/windows/status_queue.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/tooltip.h"
#include "engine/windows/window_classes.h"

std::atomic<int32_t> engine_start_state{0};
std::atomic<bool> engine_start_failed{false};
std::function<void()> engine_start_hook;
int (*engine_open_external_library)(const char* path) = nullptr;

namespace {

void* module_instance = nullptr;
void* started_instance = nullptr;

// The guard's own lock: the start state changes under it, and callers that
// find a start-up in progress wait on the condition until it has a result.
std::mutex start_mutex;
std::condition_variable start_finished;
std::thread::id starting_thread;
int waiting_callers = 0;

constexpr int MSG_FATAL_AT_START = 2116;
constexpr int MSG_CLASS_NOT_REGISTERED = 2115;
constexpr uint32_t STATUS_RUNNING = 2;
constexpr int PROGRESS_SPLASH = 10;

// Steps 10 to 17 of the start-up: everything after the recovery point is
// armed. A fatal message here returns to the guard's handler.
void start_with_model() {
  progress_status(PROGRESS_SPLASH, "");
  ++engine_call_nesting;
  measure_screen();
  // The first empty model is made by the reset, so the side effects of a
  // model change (workbench variable, live series) run on a model that is
  // fully made; an empty model made before it only to be replaced cost
  // every start 135,000 instructions (its control variables compiled).
  reset_current_model(0);
  --engine_call_nesting;
}

}  // namespace

void engine_process_attach(void* instance) { module_instance = instance; }

int engine_process_detach() { return engine_shutdown(0); }

int engine_start_waiting_callers() {
  std::lock_guard<std::mutex> lock(start_mutex);
  return waiting_callers;
}

int engine_start_up(int, const char*) {
  if (engine_start_hook) engine_start_hook();
  engine_folder();  // records the engine's own folder before anything needs it
  set_default_settings();
  set_engine_defaults();
  install_graph_set_loaders();
  install_current_model_links();
  install_loaded_run_links();
  create_engine_events();

  if (!lang_file_load(0, nullptr)) {
    report_message(LEVEL_RECOVER, "Reinstall Trevik");
    return -2;
  }
  // Without an error log the engine still runs: messages are shown, and each
  // one says that the log could not be opened.
  if (error_log_control(LOG_CREATE) > 0) error_log_control(LOG_CLOSE);

  if (!lang_file_setting().empty()) lang_file_load(-1, nullptr);  // a missing file keeps the first
  set_default_fonts();
  compute_icon_metrics();
  // The external function library the settings name; a library that does
  // not load is reported and the engine starts without it.
  if (engine_open_external_library) engine_open_external_library("");

  // Without its window classes the engine still counts as started, but goes
  // no further: it has no model and its windows cannot be made.
  int classes = register_window_classes();
  if (classes < 0) {
    report_numbered(LEVEL_RECOVER, MSG_CLASS_NOT_REGISTERED, -classes);
    return 0;
  }

  render_output = log_wrap_printf;
  install_dialog_links();
  equation_echo_hook = echo_equation_to_messages;
  engine_settings.graph_div[0] = engine_settings.graph_div[1] = 4;

  start_with_model();
  // The model's run-time messages show value references expanded.
  set_model_message_expander([](const char* text) { return expand_text_variables(current_model, text); });
  // The tool set: the kept file, else the default file beside the engine,
  // else the built-in set.
  read_settings_file("", 0);

  engine_status_flags |= STATUS_RUNNING;
  finish_engine_call();
  return 1;
}

int engine_ensure_started() {
  if (engine_start_failed.load()) return 0;
  if (engine_start_state.load() == 1) return 1;

  std::unique_lock<std::mutex> lock(start_mutex);
  while (engine_start_state.load() == -1) {
    // A call made by the start-up itself (a hook or a message box answered
    // from inside it) cannot wait for its own result.
    if (starting_thread == std::this_thread::get_id()) return 0;
    ++waiting_callers;
    start_finished.wait(lock, [] { return engine_start_state.load() != -1; });
    --waiting_callers;
  }
  if (engine_start_failed.load()) return 0;
  if (engine_start_state.load() == 1) return 1;
  if (!module_instance) return 0;

  engine_start_state = -1;
  starting_thread = std::this_thread::get_id();
  started_instance = module_instance;
  lock.unlock();

  int result;
  try {
    result = engine_start_up(0, "");
  } catch (const engine_recovery&) {
    // A fatal message during start-up returns here.
    engine_call_nesting = 0;
    report_numbered(LEVEL_ERROR, MSG_FATAL_AT_START);
    result = -1;
  } catch (...) {
    engine_call_nesting = 0;
    result = -1;
  }
  // A start that failed, by a fatal message or for want of a language file,
  // frees everything it made on the way.
  if (result < 0) engine_shutdown(0);

  lock.lock();
  starting_thread = std::thread::id();
  if (result >= 0) {
    engine_start_state = 1;
  } else {
    engine_start_failed = true;
    engine_start_state = 0;
  }
  start_finished.notify_all();
  return result >= 0 ? result : 0;
}

int engine_shutdown(int) {
  if (engine_start_state.load() == 0) return 1;
  if (started_instance) forget_tool_windows(0);
  engine_start_state = 0;
  if (started_instance) {
    discard_current_model();
    free_graph_set_table();
    free_engine_events();
    free_toolset_table(0);
    free_toolset_table(1);
    close_external_functions();
    tooltip_destroy();
    remove_dialog_links();
    reset_status_display();
    unregister_window_classes();
    lang_file_load(1, nullptr);
    free_engine_globals();
    vfile_close_all();
    free_engine_settings();
    engine_call_nesting = 0;
    free_memory_globals();
    error_log_forget();
  }
  started_instance = nullptr;
  engine_status_flags = 0;
  return 1;
}

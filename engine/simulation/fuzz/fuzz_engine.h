#pragma once
// The engine as a host starts it, for the fuzz targets that go through its
// command export: a private folder, one small model (a level, a lookup,
// subscripts, a text value) loaded afresh for every input, or its twin whose
// "observed" is a data variable (for runs that read data runs),
// runs that cannot go on for ever, and the checks that every input ends with
// the engine usable.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/fuzz/fuzz_folder.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_lines.h"
#include "engine/simulation/command.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace delvo_fuzz {

inline std::string engine_model_text(bool with_data) {
  return std::string("{UTF-8}\n") +
         (with_data ? "observed ~ Widget ~|\n" : "observed = stock * 2 ~ Widget ~|\n") +
         "stock = INTEG(flow, 5) ~ Widget ~|\n"
         "flow = rate * stock + shape(Time) ~ Widget/Month ~|\n"
         "rate = 0.25 ~ 1/Month ~|\n"
         "late = IF THEN ELSE(Time > 3, 7, 0) ~ Widget ~|\n"
         "held = DELAY FIXED(stock, 2, 0) ~ Widget ~|\n"
         "noise = RANDOM UNIFORM(0, 1, 0) ~ Dmnl ~|\n"
         "region : north, south ~~|\n"
         "price[region] = 1, 2 ~ Dmnl ~|\n"
         "cost[region] = price[region] * stock ~ Dmnl ~|\n"
         "shape( [(0,0)-(10,10)], (0,0), (5,10), (10,0) ) ~ Widget ~|\n"
         "label :IS: 'hello' ~~|\n"
         "FINAL TIME = 10 ~ Month ~|\n"
         "INITIAL TIME = 0 ~ Month ~|\n"
         "SAVEPER = TIME STEP ~ Month ~|\n"
         "TIME STEP = 1 ~ Month ~|\n";
}

// A run saves at most this many times per command before it is abandoned:
// an input may make a long run, which is not what is looked for here.
constexpr int MOST_SAVES_PER_COMMAND = 20000;

inline int& saves_this_command() {
  static int saves = 0;
  return saves;
}

inline std::string& model_file_bytes(bool with_data) {
  static std::string bytes[2];
  return bytes[with_data ? 1 : 0];
}

// The engine's messages shown since the last replay asked (the replay
// checks that a kept finding still reaches what it was found in).
inline std::string& shown_so_far() {
  static std::string texts;
  return texts;
}

// Keeps what the engine showed, then forgets it.
inline void keep_and_clear_shown() {
  for (const shown_message& m : shown_messages()) shown_so_far() += m.text + "\n";
  clear_shown_messages();
}

// The model files' stamps, fixed: a run file carries its model's stamp, and
// one stamped with the hour it was made is another model's run to the next
// process, which would refuse a kept finding before it reached what it found.
// The two models keep stamps of their own (runs tell models apart by them).
inline void fix_stamp(std::string& model_file, bool with_data) {
  constexpr size_t STAMP_BYTES = 76;
  char stamp[STAMP_BYTES] = {};
  std::snprintf(stamp, sizeof stamp, "(Thu Jan  1 00:00:0%d 2026) From model.qmf", with_data ? 1 : 0);
  if (model_file.size() < CFH_STAMP + STAMP_BYTES) std::abort();
  model_file.replace(CFH_STAMP, STAMP_BYTES, stamp, STAMP_BYTES);
}

inline int command(const std::string& text) {
  saves_this_command() = 0;
  return z8w2e4k5(reinterpret_cast<intptr_t>(text.c_str()), 0, 0);
}

// Starts the engine through its export and builds the model file.
inline void start_engine() {
  static int instance = 0;
  private_folder();
  engine_process_attach(&instance);
  if (engine_ensure_started() != 1) {
    std::fprintf(stderr, "the engine did not start (the language file must lie beside the fuzz target)\n");
    std::abort();
  }
  engine_non_interactive = true;
  // The folder is the one the host's user chose for the engine's files, as
  // a host names its working folder: trusted wherever it lies.
  if (!allow_write_folder(private_folder())) std::abort();
  // DELVO_FUZZ_ECHO=1 shows the engine's messages, for replaying a finding.
  if (std::getenv("DELVO_FUZZ_ECHO")) message_echo_stream = stderr;
  sim_window_work = [] {
    if (++saves_this_command() > MOST_SAVES_PER_COMMAND) stop_request = 3;
  };
  std::string section = "///---\\\\\\\r\n*G graph\r\n" +
                        std::string(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) + "\r\n";
  for (bool with_data : {false, true}) {
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    options.compile = true;
    model_db built = model_builder::build_model_from_text(engine_model_text(with_data), "fuzz.mdl", &errors, nullptr,
                                                          options);
    if (!built) {
      std::fprintf(stderr, "the fuzz model did not build: %s\n", errors.empty() ? "" : errors[0].message.c_str());
      std::abort();
    }
    std::string path = file_in_folder("model.qmf");
    std::string error;
    if (!model_builder::write_model_file(built, path, section, &error)) std::abort();
    model_free(built);
    model_file_bytes(with_data) = delvo_test::read_file_bytes(path);
    fix_stamp(model_file_bytes(with_data), with_data);
  }
}

// Every input starts from here: no loaded runs, an empty folder but for the
// model file, the default settings, and the model loaded anew.
inline void fresh_model(bool with_data = false) {
  close_unkept_runs(1);
  reset_current_model(0);
  clear_private_folder();
  set_default_settings();
  put_file("model.qmf", model_file_bytes(with_data));
  if (command("SPECIAL>LOADMODEL|" + file_in_folder("model.qmf")) != 1) {
    std::fprintf(stderr, "the fuzz model did not load\n");
    std::abort();
  }
  keep_and_clear_shown();
}

// After an input: no call is still open (the count rests at 0, or -10000
// after a scratch release), no run is under way, and a good
// model runs.
inline void expect_engine_usable() {
  if (engine_call_nesting > 0 || run_phase != 0 || menu_busy_count != 0) {
    std::fprintf(stderr, "the engine was left busy: nesting %d, run phase %d, menu busy %d\n", engine_call_nesting,
                 run_phase, menu_busy_count);
    std::abort();
  }
  fresh_model();
  if (command("MENU>RUN") != 1) {
    std::fprintf(stderr, "a good model did not run after the input\n");
    for (const shown_message& m : shown_messages()) std::fprintf(stderr, "  %s\n", m.text.c_str());
    std::abort();
  }
  clear_shown_messages();
}

}  // namespace delvo_fuzz

// What the replay asks after each input: the messages shown meanwhile.
extern "C" const char* DelvoFuzzReached() {
  static std::string last;
  delvo_fuzz::keep_and_clear_shown();
  last = std::move(delvo_fuzz::shown_so_far());
  delvo_fuzz::shown_so_far().clear();
  return last.c_str();
}

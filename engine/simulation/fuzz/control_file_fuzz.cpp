// Fuzzing control files: every input is read as a sensitivity control file
// (straight into a set of save marks over the fuzz model) and then used as
// the optimiser control file of an optimisation run (SIMULATE>OPTPARM, a
// policy payoff, MENU>RUN_OPTIMIZE), which reads it, searches and writes
// its results. Folder separators and the characters that name outside
// places become "_", so a data file or trace file an input names stays in
// the private folder; a search that would go on until stopped is stopped
// after a few hundred simulations. The seeds are the results files our own
// writer made (a results file reads back as a control file) and sensitivity
// control files as the sensitivity dialog writes them: a header line, then
// one parameter per line. Nothing may crash, read outside what it was given, or
// leave the engine unable to run a good model.
#include <string>
#include <vector>

#include "engine/simulation/fuzz/fuzz_engine.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/sensitivity.h"

namespace {

// Optimisations whose results files become seeds: plain searches, several
// starts, a trace, a parameter per element.
const char* const OPTIMISATIONS[] = {
    ":OPTIMIZER = POWELL\n:PASSES = 2\n0 <= rate = 0.25 <= 1\n",
    (":OPTIMIZER = POWELL\n:MULTIPLE_START = RANDOM\n:RESTART_MAX = 2\n:SEED = 7\n0 <= rate = 0.1 <= 0.5\n"
     "1 <= price[region] = 2 <= 4\n"),
    ":OPTIMIZER = POWELL\n:TRACE = 1\n:FRACTIONAL_TOLERANCE = 0.01\n0 <= rate = 0.25 <= 1\n",
    ":OPTIMIZER = OFF\n:SENSITIVITY = ALL_CONSTANTS = 10\n",
};

// Sensitivity control files in the dialog's form.
const char* const SENSITIVITY[] = {
    "50,M,1234,,0\nrate=RANDOM_UNIFORM(0,0.5)\nprice[region]=RANDOM_NORMAL(0,4,2,1)\n",
    "9,L,99,,1\nrate=RANDOM_TRIANGULAR(0,0.5,0,0.25,0.5)\n",
    "4,G,1,,0\nrate=RANDOM_UNIFORM(0.1,0.3)\nprice[north]=RANDOM_UNIFORM(1,3)\n",
    "10,U,3,,0\nprice[south]=RANDOM_EXPONENTIAL(0,5,0,1)\n",
};

const char* const PAYOFF = "*PF\nstock/1\n";

// An optimisation may search until it is stopped (random starts without a
// restart limit): past this many simulations of one input it is stopped as
// a user would stop it, without the final simulation.
constexpr int MOST_SIMULATIONS = 300;
int simulations = 0;

int count_simulation(int when) {
  if (when == 0 && ++simulations > MOST_SIMULATIONS) optimiser_state.stop_code = 2;
  return 1;
}

std::string confined(std::string text) {
  for (char& c : text)
    if (c == '/' || c == '\\' || c == '~' || c == '%' || c == '$' || c == '\0') c = '_';
  return text;
}

int optimise(const std::string& control, const std::string& run) {
  simulations = 0;
  sim_start_callback = count_simulation;
  delvo_fuzz::put_file("fit.qpd", PAYOFF);
  delvo_fuzz::put_file("control.qoc", control);
  return delvo_fuzz::command("SIMULATE>OPTPARM|" + delvo_fuzz::file_in_folder("control.qoc") +
                             "&SIMULATE>PAYOFF|" + delvo_fuzz::file_in_folder("fit.qpd") +
                             "&SIMULATE>SENSITIVITY|" + delvo_fuzz::file_in_folder("control.qsc") +
                             "&SIMULATE>RUNNAME|" + delvo_fuzz::file_in_folder(run) + "&MENU>RUN_OPTIMIZE");
}

bool start() {
  delvo_fuzz::start_engine();
  int n = 0;
  for (const char* control : OPTIMISATIONS) {
    delvo_fuzz::fresh_model();
    delvo_fuzz::put_file("control.qsc", SENSITIVITY[0]);
    optimise(control, "seed");
    const std::string out = delvo_test::read_file_bytes(delvo_fuzz::file_in_folder("seed.out"));
    if (!out.empty()) delvo_fuzz::write_seed("results" + std::to_string(++n) + ".qoc", out);
  }
  n = 0;
  for (const char* control : SENSITIVITY) delvo_fuzz::write_seed("sensitivity" + std::to_string(++n) + ".qsc", control);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_fuzz::fresh_model();
  const std::string text = confined(delvo_fuzz::bytes_of(data, size));
  delvo_fuzz::put_file("control.qsc", text);
  std::vector<uint8_t> marks(size_t(model_parts_of(current_model)->slot_kinds.size()), 0);
  read_sensitivity_control(delvo_fuzz::file_in_folder("control.qsc").c_str(), marks.data(), int32_t(marks.size()));
  clear_sensitivity_settings();
  optimise(text, "input");
  close_optimizer_files();
  close_optimizer_log();
  delvo_fuzz::expect_engine_usable();
  return 0;
}

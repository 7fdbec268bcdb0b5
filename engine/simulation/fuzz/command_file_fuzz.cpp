// Fuzzing command files: every input is a command file run by
// SPECIAL>RUNCOMMAND after the fuzz model is loaded: its check pass over
// every line, then each line carried out. Lines the command target leaves out
// (anything that could reach outside the private folder, load a library, end
// the process or start another command file) become empty lines, so line
// numbers stay those of the input. Nothing may crash, read outside what it
// was given, or leave the engine unable to run a good model.
#include <algorithm>
#include <string>

#include "engine/simulation/fuzz/command_filter.h"
#include "engine/simulation/fuzz/fuzz_engine.h"

namespace {

constexpr size_t MOST_LINES = 64;

// Command files as model builders write them: comments, settings, runs,
// changes, a line that fails and lines after it.
const char* const SEEDS[] = {
    "! a comment line\nSIMULATE>RUNNAME|first\nMENU>RUN\nSIMULATE>SETVAL|rate=0.5\nSIMULATE>RUNNAME|second\nMENU>RUN\n",
    "SPECIAL>NOINTERACTION|1\nSIMULATE>SETVAL|price[north]=3\nSIMULATE>SETVAL|label='other'\nMENU>RUN\n"
    "SPECIAL>LOADRUN|Current\n",
    "NOSUCH>THING\nMENU>RUN\nSIMULATE>SETVAL|shape=[(0,0)-(5,5)],(0,1),(5,5)\nMENU>RUN1\nMENU>GAME\nGAME>GAMEON\n"
    "GAME>ENDGAME\n",
    "SIMULATE>RUNNAME|a\nMENU>RUN\nSIMULATE>BASED|a\nSIMULATE>RUNNAME|b\nMENU>RUN\nEXPORT>TAB|stock\n",
};

bool start() {
  delvo_fuzz::start_engine();
  int n = 0;
  for (const char* seed : SEEDS) delvo_fuzz::write_seed("commands" + std::to_string(++n) + ".cmd", seed);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_fuzz::fresh_model();
  const std::string text = delvo_fuzz::bytes_of(data, size);
  std::string file;
  size_t lines = 0;
  for (size_t at = 0; at <= text.size() && lines < MOST_LINES; ++lines) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (delvo_fuzz::command_allowed(line) && line.find('\0') == std::string::npos) file += line;
    file += '\n';
    at = end + 1;
  }
  delvo_fuzz::put_file("input.cmd", file);
  delvo_fuzz::command("SPECIAL>RUNCOMMAND|" + delvo_fuzz::file_in_folder("input.cmd"));
  delvo_fuzz::expect_engine_usable();
  return 0;
}

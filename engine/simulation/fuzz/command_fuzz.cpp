// Fuzzing the command language through the command export: every input is a
// list of commands, one a line, carried out after the fuzz model is loaded.
// Commands that could reach outside the private folder are left out: any
// line with a folder separator, a drive letter or a variable, and the
// commands that load libraries, end the process, load another model or a
// settings file, run command files or a help viewer. So are lines that set
// the model's time bounds (a long run is not what is looked for here).
// Nothing may crash, read outside what it was given, or leave the engine
// unable to run a good model.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/simulation/fuzz/command_filter.h"
#include "engine/simulation/fuzz/fuzz_engine.h"

namespace {

constexpr size_t MOST_COMMANDS = 64;

// Command lists as a host sends them: every category, the run settings, a
// based and a resumed run, values set, the time axis, exports of the run.
const char* const SEEDS[][12] = {
    {"MENU>RUN", "SIMULATE>RUNNAME|second", "SIMULATE>SETVAL|rate=0.5", "MENU>RUN", "SIMULATE>BASED|second",
     "SIMULATE>RESUME|1", "SIMULATE>RUNNAME|third", "MENU>RUN", "SPECIAL>LOADRUN|second", "SPECIAL>CLEARRUNS"},
    {"SIMULATE>MINMEM|1", "SIMULATE>RUNNAME|rows", "SIMULATE>SAVELIST|", "MENU>RUN", "SIMULATE>DATA|rows",
     "SIMULATE>ADDDATA|rows", "SIMULATE>RUNNAME|withdata", "MENU>RUN"},
    {"SIMULATE>SETVAL|price[north]=3", "SIMULATE>SETVAL|shape=[(0,0)-(5,5)],(0,1),(5,5)",
     "SIMULATE>SETVAL|label='other'", "SIMULATE>INTEGTYPE|2", "MENU>RUN", "SIMULATE>RUNCOMMENT|second try",
     "SIMULATE>SPREADALIAS|book|book.xls", "SIMULATE>KALMAN|0", "MENU>RUN1"},
    {"TIMEAXIS>STARTTIME|2", "TIMEAXIS>STOPTIME|8", "TIMEAXIS>SPECIALTIME|4", "TIMEAXIS>ASDATE|1",
     "TIMEAXIS>DATEDISPLAY|1", "MENU>RESET", "SPECIAL>SETWBITEM|stock", "SPECIAL>MESSAGE|hello",
     "SPECIAL>NOINTERACTION|1", "SPECIAL>STOPSIM"},
    {"MENU>RUN", "EXPORT>TAB|stock", "PRINT>stock", "MENU>REDO_GRAPHS", "MENU>LOAD_RUN", "MENU>CSV2QDF",
     "MENU>QDF2DLIST", "GAME>GAMEINTERVAL|2", "MENU>GAME", "GAME>GAMEON", "GAME>BACKUP", "GAME>ENDGAME"},
    {"SIMULATE>SENSITIVITY|sens", "SIMULATE>SENSSAVELIST|keep", "MENU>RUN_SENSITIVITY", "SIMULATE>OPTPARM|opt",
     "SIMULATE>PAYOFF|pay", "MENU>RUN_OPTIMIZE", "SPECIAL>ASKYESNO|go on?", "IFTHENELSE>1|MENU>RUN|MENU>RUN1",
     "NOSUCH>THING", "", "MENU>"},
};

bool start() {
  delvo_fuzz::start_engine();
  int n = 0;
  for (const auto& seed : SEEDS) {
    std::string text;
    for (const char* line : seed)
      if (line) text += std::string(line) + "\n";
    delvo_fuzz::write_seed("commands" + std::to_string(++n) + ".txt", text);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_fuzz::fresh_model();
  std::string text = delvo_fuzz::bytes_of(data, size);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size() && lines.size() < MOST_COMMANDS) {
    size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string& line : lines)
    if (delvo_fuzz::command_allowed(line) && line.find('\0') == std::string::npos) delvo_fuzz::command(line);
  delvo_fuzz::expect_engine_usable();
  return 0;
}

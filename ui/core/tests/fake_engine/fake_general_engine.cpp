// A stand-in for the general engine build: the 21 "trevik_" names, every
// call written as one line to the file that DELVO_FAKE_ENGINE_LOG names.
// Commands script it: "FAKE>STATUS|n" sets the status word, "FAKE>THROW"
// throws out of the engine, "FAKE>DT|x", "FAKE>SAVEPER|x" and "FAKE>FINAL|x"
// set TIME STEP, SAVEPER and FINAL TIME. A started run is a stepped run
// (status 1) whose time moves by TIME STEP a step; it ends at FINAL TIME
// (continue answers 0, status 0). "FAKE>NOSTEP" leaves TIME STEP unknown.
// "FAKE>TOOLS|a,b" sets the toolset's tools (information item 7);
// "SPECIAL>LOADTOOLSET|file" answers 1 only for a file that exists.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ui/core/trevik_public.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int status = 0;
float dt = 1.0f;
float saveper = 1.0f;
float final_time = 1e9f;
float now = 0.0f;
bool dt_known = true;
int elements = 2;  // of the range Region ("FAKE>ELEMENTS|n")
std::vector<std::string> tools = {"Graph", "Table"};

// A string list: entries zero-terminated back to back and one more zero,
// copied as far as `size` allows; the size the whole list needs.
int give_list(const std::vector<std::string>& entries, char* buffer, int size) {
  std::string all;
  for (const auto& e : entries) all += e + '\0';
  all += '\0';
  if (buffer && size > 0) std::memcpy(buffer, all.data(), std::min(all.size(), size_t(size)));
  return int(all.size());
}

void log_line(const std::string& line) {
  const char* path = std::getenv("DELVO_FAKE_ENGINE_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}


}  // namespace

FAKE_EXPORT int trevik_be_quiet(int level) {
  log_line("be_quiet " + std::to_string(level));
  return 1;
}
FAKE_EXPORT int trevik_check_status() { return status; }
FAKE_EXPORT int trevik_command(const char* command) {
  const std::string text = command ? command : "";
  log_line("command " + text);
  if (text == "FAKE>THROW") throw std::runtime_error("engine fault");
  if (text.rfind("FAKE>STATUS|", 0) == 0) status = std::atoi(text.c_str() + 12);
  if (text.rfind("FAKE>DT|", 0) == 0) dt = float(std::atof(text.c_str() + 8));
  if (text.rfind("FAKE>SAVEPER|", 0) == 0) saveper = float(std::atof(text.c_str() + 13));
  if (text.rfind("FAKE>FINAL|", 0) == 0) final_time = float(std::atof(text.c_str() + 11));
  if (text == "FAKE>NOSTEP") dt_known = false;
  if (text.rfind("FAKE>ELEMENTS|", 0) == 0) elements = std::atoi(text.c_str() + 14);
  if (text.rfind("FAKE>TOOLS|", 0) == 0) {
    tools.clear();
    std::string rest = text.substr(11);
    for (size_t at = 0; !rest.empty() && at != std::string::npos;) {
      const size_t comma = rest.find(',', at);
      tools.push_back(rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      at = comma == std::string::npos ? comma : comma + 1;
    }
  }
  if (text.rfind("SPECIAL>LOADTOOLSET|", 0) == 0) {
    FILE* file = std::fopen(text.c_str() + 20, "rb");
    if (!file) return 0;
    std::fclose(file);
  }
  return 1;
}
FAKE_EXPORT int trevik_continue_simulation(int steps) {
  log_line("continue " + std::to_string(steps));
  if (status != 1 && status != 5) return 1;
  now += float(steps) * dt;
  if (now >= final_time) {
    status = 0;
    return 0;
  }
  return 1;
}
FAKE_EXPORT int trevik_finish_simulation() {
  log_line("finish");
  status = 0;
  return 1;
}
// The run "points" holds 2500 points of every variable; the others none.
FAKE_EXPORT int trevik_get_data(const char* run, const char* variable, const char*, float* values, float* times,
                                int capacity) {
  const std::string r = run ? run : "";
  if (capacity > 0) log_line("data " + r + " " + (variable ? variable : "") + " " + std::to_string(capacity));
  if (r.rfind("points", 0) != 0) return 0;
  // Asked with no room, the length of the series, as the engine tells it.
  if (capacity <= 0) return 2500;
  const int points = std::min(2500, capacity);
  for (int i = 0; values && times && i < points; ++i) {
    times[i] = float(i);
    values[i] = float(2 * i);
  }
  return points;
}
FAKE_EXPORT int trevik_get_info(int item, char* buffer, int size) {
  static const char version[] = "Fake engine 1.0";
  if (item == 7) return give_list(tools, buffer, size);
  if (item != 2) return 0;
  if (buffer && size > 0) std::strncpy(buffer, version, size_t(size));
  return int(sizeof version) + 1;
}
FAKE_EXPORT int trevik_get_val(const char* name, float* value) {
  if (!name || !value) return 0;
  const std::string n = name;
  if (n == "Population") *value = 2.5f;
  else if (n == "TIME STEP" && dt_known) *value = dt;
  else if (n == "SAVEPER") *value = saveper;
  else if (n == "time" || n == "Time") *value = now;
  else return 0;
  return 1;
}
// A model of a constant Price[Region], a constant rate, a game variable
// decision, a level Population, the range Region and a lookup table.
FAKE_EXPORT int trevik_get_varattrib(const char* name, int attribute, char* buffer, int size) {
  // Names without regard to case, as the engine takes them.
  std::string n = name ? name : "";
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (n == "price") n = "Price";
  else if (n == "region") n = "Region";
  else if (n == "population") n = "Population";
  std::vector<std::string> list;
  if (n == "Price" && attribute == 8) list = {"[Region]"};
  else if (n == "Region" && attribute == 10) list = {"e0"};
  else if ((n == "Region" || n == "Price") && attribute == 9) {
    for (int i = 0; i < elements; ++i) list.push_back(n == "Price" ? "[e" + std::to_string(i) + "]" : "e" + std::to_string(i));
  } else if (n != "Price" && n != "rate" && n != "decision" && n != "Population" && n != "Region" && n != "table")
    return -1;
  return give_list(list, buffer, size);
}
FAKE_EXPORT int trevik_get_varnames(const char*, int kind, char* buffer, int size) {
  std::vector<std::string> list;
  switch (kind) {
    case 0: list = {"Price", "rate", "Population", "Region", "table", "decision"}; break;
    case 5: list = {"Price", "rate"}; break;
    case 6: list = {"table"}; break;
    case 8: list = {"Region"}; break;
    case 12: list = {"decision"}; break;
  }
  return give_list(list, buffer, size);
}
FAKE_EXPORT int trevik_set_parent_window(HWND window, int first, int second) {
  log_line("parent " + std::string(window ? "window" : "null") + " " + std::to_string(first) + " " +
           std::to_string(second));
  return 1;
}
FAKE_EXPORT int trevik_show_sketch(int, int, int, HWND) { return 1; }
FAKE_EXPORT int trevik_start_simulation(int which, int mode, int overwrite) {
  log_line("start " + std::to_string(which) + " " + std::to_string(mode) + " " + std::to_string(overwrite));
  if (mode != 2) now = 0.0f;
  status = 1;
  return 1;
}
FAKE_EXPORT int trevik_tool_command(const char* command, HWND, int extra) {
  log_line(std::string("tool ") + (command ? command : "") + " " + std::to_string(extra));
  return 1;
}
FAKE_EXPORT int trevik_flexitune_vals() { return 0; }
FAKE_EXPORT int trevik_get_varoff() { return 0; }
FAKE_EXPORT int trevik_get_dpval() { return 0; }
FAKE_EXPORT int trevik_get_substring() { return 0; }
FAKE_EXPORT int trevik_get_vecvals() { return 0; }
FAKE_EXPORT int trevik_get_dpvecvals() { return 0; }
FAKE_EXPORT int trevik_get_sens_at_time() { return 0; }

// Time markers of game input files, and playing a file's decisions forward
// through the game.
#include "engine/simulation/run_changes_markers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/game_mode.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

time_marker read_time_marker(const std::string& line, double* time) {
  size_t at = 0;
  while (at < line.size() && blank(line[at])) ++at;
  if (at >= line.size() || line[at] != ':') return time_marker::none;
  ++at;
  while (at < line.size() && blank(line[at])) ++at;
  const size_t name_length = std::strlen(NAME_TIME);
  if (line.size() - at < name_length || name_compare_n(line.c_str() + at, NAME_TIME, int(name_length)) != 0)
    return time_marker::none;
  at += name_length;
  // "Time" must be the whole name: ":TIME STEP = 1" is no marker.
  while (at < line.size() && blank(line[at])) ++at;
  if (at < line.size() && (std::isalpha(static_cast<unsigned char>(line[at])) || line[at] == '_'))
    return time_marker::none;
  if (at < line.size() && std::strchr("=<>", line[at])) {
    ++at;
    if (at < line.size() && line[at] == '=') ++at;
  }
  const char* start = line.c_str() + at;
  char* end = nullptr;
  double value = std::strtod(start, &end);
  if (end == start) return time_marker::unreadable;
  *time = value;
  return time_marker::at;
}

bool pass_time_marker(double time, int mode, double end_time) {
  const float now = game_decision_time();
  if (is_na(now)) return false;
  if (!(time > double(now))) return true;
  if (mode < 4) return false;
  // Play the game forward to the marker, never past the caller's end.
  const double target = std::min(time, end_time);
  if (target > double(now)) {
    game_stop_time = static_cast<float>(target);
    if (!game_advance(0, 0)) return false;
  }
  const float reached = game_stored_time();
  return !is_na(reached) && !(double(reached) < static_cast<float>(time)) && !(double(reached) > end_time);
}

#pragma once
// Time markers of game input files: a line ":Time = 12" (or "<=", ">=", any
// one operator character) says that the lines after it are the decisions of
// that time. While a game is under way the reader of change files stops at a
// marker that lies after the game's time, or, when it is told to play the
// file, advances the game up to the marker and reads on.
#include <string>

// What a line is: not a marker, a marker without a readable number (passed
// over), or a marker whose time is put in `time`.
enum class time_marker { none, unreadable, at };
time_marker read_time_marker(const std::string& line, double* time);

// Called at a marker: whether the reading goes on. Below mode 4 it goes on
// only while the marker is not after the game's time; from mode 4 on the
// game first advances to the marker (no further than `end_time`) and the
// reading stops when the game could not get there.
bool pass_time_marker(double time, int mode, double end_time);

#pragma once
// The sensitivity table (SENS2TAB): a sensitivity run's values of every
// simulation as a tab-separated text file. Arguments: the run, the output
// file (empty: beside the run, after asking when it exists; the tab
// extension added), the options and the code page (default 65001):
//   default  a line per item (a series one per saved time), a column per
//            simulation;
//   "*"      a line per simulation, a column per item;
//   "#"      the saved times across, a line per simulation and item;
//   "#*"     a line per saved time, every simulation's items across;
//   "!"      final values only (cancels "#" and "[");
//   "["      the time or simulation index inside the name's brackets.
#include <string>
#include <vector>

// With the current command's arguments; 1 when a table was written, 0 for
// too few arguments, a run that is no sensitivity run or whose block does
// not fit its saving times. An output that cannot be created reports 1960
// at level 8.
int export_sensitivity_table();
int export_sensitivity_table_with(const std::vector<std::string>& arguments);

#pragma once
// Run data exported for other programs: text lists (DAT), tab- and
// comma-separated tables, a list of points (DLIST), and WK1 and BIFF2
// worksheets. The arguments come with the menu command: run, output file,
// save list (optional), options ("+" append, "!" no time rows, "E" decimal
// comma, ":" extra column text), then interval, start time, end time and
// code page.
#include <string>
#include <vector>

enum export_format : int {
  EXPORT_DAT = 0,
  EXPORT_TAB = 1,
  EXPORT_WK1 = 2,
  EXPORT_XLS = 3,
  EXPORT_DLIST = 4,
  EXPORT_CSV = 5,
};

// Exports with the current command's arguments; 1 when the output was
// written, 0 otherwise (failures report their level-8 message).
int export_run_data(int format);
// The same with explicit arguments, as a command gives them. Format -1, or
// no arguments, chooses the run and asks for the rest with the export
// dialog.
int export_run_data_with(int format, const std::vector<std::string>& arguments);
// The export itself; with `confirm_output` an existing output file is asked
// about (1957) even when it was named. Unless the user chose the output in
// the export dialog (`user_chose`), it is written only where the FILE
// commands may write (asked about outside the trusted folders).
int export_run_data_checked(int format, const std::vector<std::string>& arguments, bool confirm_output,
                            bool user_chose = false);
// The menu number of an export command, or -1.
int export_format_of_menu(int menu_number);
// The output name to use for a file that may exist: asks 1957 when it does
// (Yes keeps it; No and Cancel give "").
std::string confirm_export_file(const std::string& output);

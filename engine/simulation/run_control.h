#pragma once
// Run control: the menu commands of the engine (500 to 595) and the start of
// a run from them, the list of displayed runs, and the command summary of the
// run settings.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/run_options.h"

// Numbers outside 500..595 and numbers without an action return 1; a run
// command returns 0 when it was refused or the run failed, 1 when the run
// finished and was added to the displayed runs. Actions whose part of the
// engine is not there yet (data import and export, dialogs) return 0.
int do_menu_command(int32_t menu_number);
// Starts a run for a simulation menu number (500, 501, 534, 538, 539, 542,
// 579): 1 the run finished and was completed, 0 it ran and failed, -1 it
// could not start.
int start_run_from_menu(int32_t menu_number);
// The same start left open after the initial values (run phase 6), for the
// interface's steps and finish: 1 open, 0 it failed, -1 it could not start.
int start_stepped_run(int32_t menu_number);
// The completion of a stepped run whose run file was written: the run added
// to the displayed runs as the start command places it; 1 when added.
int complete_stepped_run(int32_t menu_number);

// The command summary of the run settings: "sim " and the run name, then the
// switches of the run ("-c" change files, "-p" payoff, "-d" data, ...).
std::string run_settings_command_text(const run_options& options);
// The summary of the last run started (written into its run file).
const std::string& run_command_summary();

// The displayed runs: run file names in list order, at most 16.
constexpr int MAX_DISPLAYED_RUNS = 16;
const std::vector<std::string>& displayed_runs();
// Adds a run file to the list: placement above 0 first, 0 after the kept
// runs, -2 at the end. A run of the same name moves. 0 when the list is full
// (message 2022, unless quiet). The run's times are read from its file,
// unless `known` gives them.
struct displayed_run_times;
int add_displayed_run(const char* run_file, int placement, int quiet, const displayed_run_times* known = nullptr);
void clear_displayed_runs();

// The times of a displayed run: its first and last saved Time, INITIAL and
// FINAL TIME, and its saving interval (SAVEPER, else the mean spacing of its
// saved times, else 1). A data set spans its time bases (0 to 100 without).
struct displayed_run_times {
  float first_saved = 0, start = 0, last_saved = 0, end = 0, interval = 1;
};
// The times the run file of the run just made (the live values and the run
// store) will show, read from memory; false when the live run cannot tell
// them as its file would (no store, Time not saved), and the file is read.
bool live_run_times(displayed_run_times* out);
// The same for the run held in memory in place of its file (run_held.h),
// as its file would give them; false when none is held.
bool held_run_times(displayed_run_times* out);
// The list's overall bounds: the smallest start and first saved times, the
// largest end and last saved times, the first run's interval; 0 to 100 (and
// 1) when the runs span no time.
struct displayed_run_bounds {
  float start, first_saved, end, last_saved, interval;
};
displayed_run_times displayed_run_times_of(const std::string& run_file);
// The same times of a loaded run, read from it: what the run itself kept,
// whatever equations its model gives its control values.
displayed_run_times loaded_run_times(int run);
displayed_run_bounds displayed_runs_bounds();
// Records the times of a run just listed and keeps the time axis inside the
// bounds (the first run of a list puts it on them).
void note_displayed_run(const std::string& run_file, int quiet, bool first_run,
                        const displayed_run_times* known = nullptr);
void forget_displayed_run_times();
// The leading selected runs of the list.
int32_t displayed_selected_count();
// Run list operations: negative removes the named runs (-5 without the
// bounds), 1 makes them the leading selected runs in that order, 2 moves each
// between the selected part and the rest, above 2 checks that each is listed.
// 1, or 0 (no model, or an unknown name above 2).
int set_runs1(int operation, const std::vector<std::string>& runs);
// The displayed runs' file names and the kind letters of those loaded (0 for
// the others); their number.
int collect_selected_runs(std::vector<std::string>* run_names, std::vector<char>* kinds);
// Called after a run was added (a finished run, a loaded run): the DDE
// server's advise loops put it here.
extern void (*displayed_runs_changed)();
// Shows the displayed runs wherever a window lists them (the run selection
// dialog): the names in list order and the count of leading selected ones.
// Called whenever the list changes; null until the windows install it.
extern void (*displayed_runs_shown)(const std::vector<std::string>& runs, int32_t selected);
void show_displayed_runs();
// Opens the run selection dialog (menu command 537); null until the windows
// install it. Its result.
extern int (*run_selection_opener)();
// Runs the print options dialog (menu command 525); null until the windows
// install it. 1 when it was closed with OK.
extern int (*print_options_opener)();

// The saved series of a run file (the run-file extension added, the name
// resolved against the model folder) as a tab-separated table: "Time" and
// one column per saved element ("name[a,b]" for subscripted ones, variables
// in name order), one line per saved time, numbers in "%g". A run that
// saved no time gives the line "Time" alone; empty when the run cannot be
// read.
std::string run_table_text(const char* run_name);
// For a host that asks for the length first and the text after it: the
// length makes the table and keeps it, the text hands the kept table over
// without a copy (or makes it, when the run file changed in between).
int64_t run_table_length(const char* run_name);
std::string take_run_table_text(const char* run_name);
// Writes the table a piece at a time (64 KiB or so each, never the whole
// table at once) through `write`, which answers false to stop. False when
// the run cannot be read (nothing was written then) or a write failed.
using run_table_sink = bool (*)(void* context, const char* text, size_t length);
bool write_run_table(const char* run_name, run_table_sink write, void* context);
// Appends a number of the table as "%g" writes it.
void append_table_number(std::string& out, float value);
// Writes it at `at` (room for TABLE_NUMBER_ROOM bytes); returns its end.
constexpr int TABLE_NUMBER_ROOM = 16;
char* write_table_number(char* at, float value);

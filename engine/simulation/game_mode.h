#pragma once
// Game mode: the model is simulated one decision interval at a time. The
// first run computes the initial values only; each advance continues the
// same run from the state the previous one left (kept in the working copies
// of the coming run, with the random states and the stateful functions'
// records) up to the current time plus the game interval, while the user
// changes Game variables between advances. The run file always holds the
// whole game: the first run writes it in the stepped (full-length) form with
// room for every saving time of the game, and every advance writes its own
// saving times into it in place.
#include <cstdint>

#include "engine/foundation/run_options.h"

// The time up to which the current advance runs; the time loop stops when it
// is not above sim_time_hi.
extern float game_stop_time;

// The game's run output: 0 no game, 1 an interval is open for steps (the
// interface's continuation), 4 the game waits for its next interval.
extern uint8_t game_output_mode;

// A game has been started and not ended (states 1 to 4).
bool game_open();
// The stored Time of the game (the working copies' slot 0); NA without one.
float game_stored_time();
// The time the game's decisions are due at: the stored Time, or INITIAL
// TIME while the game's first run computes its initial values.
float game_decision_time();

// The game interval from the stored values: "GAME INTERVAL" when the model
// has it; then, while not above 0, SAVEPER, TIME STEP, 1.
void set_game_interval();

// Starts a game for the run commands (run kind 3): the first run computes
// and saves the initial values, the game then waits at its first point
// (state 4) with its run displayed first. With the continue-game option the
// game continues from the stored run of the run name instead. 1 started, 0
// failed (its messages reported).
int start_game(run_options& options);

// The next interval. `initial_only` prepares it and leaves it open for steps
// (the interface's continuation); `new_stop` sets the stop time to the
// stored Time plus the interval. 1 done, 0 failed (613 when no game can
// advance, 615 when the run failed).
int game_advance(int initial_only, int new_stop);

// Steps the game back to `time` (NA: one interval) from its run file. 616
// for a model with stateful functions; 617 (and the end of the game) when
// the state cannot be read.
void game_backup(float time);

// Continues a game from a stored run; 1, or 0 with 627 (not a run a game
// continues from) or 629 (another version of the model).
int game_resume_from_run(const char* run_name, int strict);

// Ends the game: random streams reset, pending changes dropped, state 0.
void end_game();

// The run request's side of a game: true when the advance may start (1100
// reported otherwise), after the run was prepared. Sets how the interval's
// run file is written: continued in place when the file has the stepped
// form; otherwise written anew in it, the run store first filled with the
// game's earlier saving times from the file.
bool game_prepare_interval(const char* run_name);

// The end of a game's run: its last state becomes the stored state (the
// working copies), its stateful functions are kept for the next advance.
void game_keep_run_state();

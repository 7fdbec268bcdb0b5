#pragma once
// The time loop and the saving times of a run.
//
// A time counts as reached when it lies below sim_time + TIME STEP / 2, and
// the run ends once FINAL TIME is reached in that sense. The next saving time
// is counted from the time of the last save: SAVEPER a multiple of TIME STEP
// saves on its grid; otherwise a save falls on the first step that reaches
// the next saving time, and the spacing starts again there.
#include <cstdint>

// Repeats integration steps until FINAL TIME. `steps` >= 0 limits the number
// of steps: the result is then 1 when FINAL TIME is not yet reached and 0
// when it is. Otherwise the last step's or save's result: 0 reached FINAL
// TIME, 1 stopped at a user's request, -1 abandoned. `kind` is the run kind
// ('R' saves); `payoff_argument` goes to the payoff accumulation.
int time_loop(int steps, char kind, int payoff_argument);

// Saves the current values as one saving time (into the run store, or
// straight into the run file in minimal-memory runs), after serving a
// pending stop request. `clamp` first limits every value to the float range.
// 0 go on; 1 stop after this saving time; -1 abandon the run.
int save_step(int clamp);

// The number of saving times written straight into the run file in this
// minimal-memory run.
extern int32_t direct_saved_times;

#pragma once
// The run body and the protected run around it.
#include <cstdint>

// The run body of a kind: 'R' full run with saving, 'r' initial values only,
// 'O' without saving, 'S' one run of a sensitivity series, 'T' as 'O'
// keeping the payoff. 0 the run reached FINAL TIME (or 'r' is done); 1 it
// stopped early at a user's request; -1 it was abandoned.
int run_simulation(char kind);

// The run body under the run's recovery point, then the run file written
// from what was saved (unless mode is 3 or the run was abandoned). A fault
// ends the body with its messages, saves the state at the fault and still
// writes the run file; it is then marked in sim_run_fault (the run request
// reports it once the run has ended). Result as run_simulation; -1 also when
// the run file could not be set up or written, or when the initial values of
// an initial-only run failed.
int simulate_protected(int mode, const char* run_name, const char* sensitivity_control, int initial_only);

// The fault that ended the last protected run, for the run request.
struct sim_fault_record {
  bool pending = false;
  float time = 0;
};
extern sim_fault_record sim_run_fault;

#pragma once
// Floating-point control around runs. Exceptions stay masked at all times and
// no signal handler is installed: faults are found by testing results and the
// exception flags. "Trapping" errors therefore means clearing the flags and
// watching overflow, division by zero and invalid operations until the mask is
// restored, and the run loop asks fpu_faults_raised when it checks for faults.

// Clears the exception flags and restores rounding to nearest.
void fpu_reset();
// Clears the flags and starts watching overflow, division by zero and invalid
// operations.
void fpu_trap_errors();
// Stops watching.
void fpu_mask_all();
// True between fpu_trap_errors and fpu_mask_all.
bool fpu_errors_watched();
// The watched exceptions raised since watching began (FE_* bits of <cfenv>);
// 0 when nothing is watched.
int fpu_faults_raised();

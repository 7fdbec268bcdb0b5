#pragma once
// The game input file of a run (GAME>WRITEGVARS): a time line ":Time=t"
// before the values of the run's Game variables that changed at t (every one
// at the first time), and a last time line when the last time changed
// nothing. 1 when written; 0 after a level-8 message: the run cannot be
// opened (1964) or has no variable kinds (1965), its Game variables have
// series of different lengths (1966) or there are none (1968), the output
// cannot be created (1967).
int write_game_inputs(const char* run_file, const char* output);

#pragma once
// The game inputs of the running game written out (GAME>WRITEGIN): a first
// line with the game's time, then every Game variable with its working value,
// or, with a list file, the value of every variable the list names in its
// order (other lines copied as they are). 1, or 0 with 1005 (no game), 1006
// (the list cannot be opened) or 1007 (the file cannot be made).
int write_game_input_values(const char* output, const char* list);

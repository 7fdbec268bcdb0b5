#pragma once
// What a game goes on from besides its values, kept in its run file so that
// another process can continue the game, and what a run resumed from the
// end of a stored run goes on from: the stateful functions' records and the
// model family's random states, in an area behind the recorded
// point lists (the last thing in the file), found through the header word
// RFH_GAME_STATES. Layout (little-endian, in docs/engine-runs.md):
//   0  tag "GSA1"          4  the area's length in bytes (the tag included)
//   8  F, then F bytes of function-state records (encode_kept_function_states)
//      R, then R bytes of random states (encode_model_random_states)
#include <cstdint>
#include <vector>

#include "engine/foundation/run_file_format.h"

constexpr uint32_t GAME_STATES_TAG = 0x31415347;  // "GSA1"

// The area of the states the next interval of the game under way starts
// from; outside a game, of the states the run under way ended in.
std::vector<uint8_t> game_states_area();
// Whether the run under way has states beside its values worth keeping in
// its file: records of stateful functions, or random streams.
bool run_has_kept_states();
// Writes the area into a game's file (or a run's that has states) at `end` (the end of what the file
// holds before it), or over the area the header already names, and leaves
// the file ending behind it; sets the header word (written by the caller).
// False after message 1232.
bool write_game_states(run_file_out& out, int64_t end);

// What reading a run's area found.
enum game_states_found { GAME_STATES_NONE, GAME_STATES_READ, GAME_STATES_DAMAGED };
// Reads a loaded run's area into its two parts, every length checked
// against the area and the area against the file.
game_states_found read_game_states(int run, std::vector<uint8_t>* function_states,
                                   std::vector<uint8_t>* random_states);

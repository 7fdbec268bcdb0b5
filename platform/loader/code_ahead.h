#pragma once
// The read-only parts of a loaded library (its code, constants and symbol
// tables) mapped into the process in one call as it loads, instead of one
// page fault for each 64 KB of them that a run first touches.

// Neither the platform nor the engine library maps itself ahead any more:
// the 7 MB of their code mapped at every start cost a one-step run more
// than the 86 page faults it saved.
//
// Maps the read-only segments of the loaded object that holds `address`;
// false when no loaded object holds it. Only advice: a kernel without it
// leaves the pages to be faulted in as before.
bool plat_map_code_ahead(const void* address);

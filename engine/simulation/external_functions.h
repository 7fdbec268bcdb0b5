#pragma once
// The external function library: a user's native library whose entry
// `trevik_external` computes the functions a model calls as external
// functions. One at a time; named by the settings key
// ExternalFunctionLibrary, SETTING>EXTERNALFUNCTION or SPECIAL>READINI, and
// loaded under the trust rule.

// The entry: the first argument cell, the argument count and the function
// number; non-zero when it has left its result in the first cell.
using external_function_entry = int (*)(float* arguments, int count, int function);
extern external_function_entry trevik_external;

// Frees the library loaded before; then loads the one at `path`, or with an
// empty or null path the one the settings name (nothing when they name none).
// The library must answer 51050 from "version_info", accept the callback
// block through "set_gv" when it has that entry, and have "user_definition"
// and "trevik_external"; "simulation_setup" and "simulation_shutdown" are
// optional. 1 when a library is loaded or none was named, 0 when it was not
// loaded (683, 689, 690 or 691 reported at level 8; nothing stays loaded).
int open_external_functions(const char* path);
void close_external_functions();
// Binds instruction 21 to the library for a run (each failure is reported
// once per run).
void bind_external_family();
// The low 16 bits of the library's "funcversion_info" (0 without one).
int external_function_set_version();
// The library's "simulation_setup" (with the run kind letter) before a
// simulation and "simulation_shutdown" (with 0) after it; the shut-down is
// called once for each set-up, however the simulation ended.
void external_simulation_setup(char kind);
void external_simulation_shutdown();

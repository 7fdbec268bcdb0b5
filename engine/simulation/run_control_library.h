#pragma once
// Compiled-model libraries: a native library built from one model that
// replaces the interpreter's segment runners for it. Named after the model
// file ("pop.mdl" gives "pop_sim.dll", "pop_asim.dll" for the interactive
// build), loaded through the platform loader, and accepted only when it
// answers version 51050 and describes the loaded model.
//
// A library is native code named by a model, so it is loaded under the trust
// rule (library_trust.h): a link in the model's folder that points elsewhere
// counts as elsewhere, and the file loaded is the file judged.
#include <cstdint>
#include <string>

#include "engine/simulation/library_trust.h"

constexpr int32_t COMPILED_MODEL_VERSION = 51050;

// The entry points the segment runners call instead of the interpreter
// (all null while no library is bound).
using compiled_segment_fn = int32_t (*)();
struct compiled_model_binding {
  void* library;
  const char* (*mdl_desc)();
  compiled_segment_fn comp_rate, comp_delay, comp_tstep, comp_aux, comp_init, comp_reinit, init_time,
      init_tstep, execute_curloop;
};
extern compiled_model_binding compiled_model;

// A library gets the callback block (callback_block.h) through its set_gv
// entry, which answers 0 when it does not recognise the block.

// The library file name for the current model ("" when no model file is
// known): stem, "_", "a" when interactive, "sim", and ".dll" with_extension.
std::string compiled_model_library_name(int with_extension, int interactive);
// Binds the current model's library: null when bound, else the text of the
// failure message (the library is then freed and nothing stays bound).
const char* bind_compiled_model(int interactive);
void unbind_compiled_model();

// Loading a binary model file (from disk or from a packaged container) and
// making it the engine's current model.
#include <string>

#include "engine/equations/compile_model.h"
#include "engine/equations/model_file_proof.h"
#include "engine/equations/reference_resolve.h"
#include "engine/equations/setup_cache.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/engine_defaults.h"
#include "engine/simulation/command.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/library_trust.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/workbench.h"

namespace {

constexpr int MSG_MODEL_MISSING = 2045;
constexpr int MSG_MODEL_NOT_LOADED = 2047;
constexpr int MSG_MODEL_INCOMPLETE = 2048;

// Settings line 1: a run named by the model's settings is loaded when its
// file can be read.
int load_settings_run(model_db, const char* run_file) { return open_run_file(run_file) >= 0 ? 1 : 0; }

// Settings line 32: an entry of a reference mode names a value of the model.
bool reference_resolves(model_db model, const char* reference) {
  int32_t index = 0;
  return resolve_variable_reference(model, reference, nullptr, &index, false, RESOLVE_PLAIN) != 0;
}

// The old model's pending run changes and the definition sets of files of
// their own go with it; the panel's names were its own.
void leave_model(model_db, uint8_t status) {
  clear_run_changes();
  if (status == CURRENT_MODEL_LOADED) free_unused_graph_sets(true);
  fill_panel_long_list({}, false);
}

// A model without a definition set gets an empty one of its own.
void give_graph_set(model_db model) {
  if (model_byte_of(model, MDB_BYTE_GRAPH_SET)) return;
  int set = init_graph_set(0, nullptr, model);
  if (set > 0 && set < 256) model_byte_of(model, MDB_BYTE_GRAPH_SET) = static_cast<uint8_t>(set);
}

// The fresh empty model that replaced a discarded one: a set of its own and
// a workbench variable, as a loaded model has.
void made_empty_model(model_db model) {
  give_graph_set(model);
  init_workbench_variable();
}

}  // namespace

bool load_stored_compile = true;

void install_current_model_links() { current_model_links = {leave_model, made_empty_model}; }

model_db load_current_model(const char* file_name, const char* container_text) {
  if (!file_name || !*file_name) return 0;
  // Flexitune on the old model ends (its last re-run written) before the
  // model its prepared run uses can go.
  end_interactive_run();
  // So does a game: its state belongs to the old model.
  if (game_open() && run_phase == 0) end_game();
  std::string path = canonical_path(nullptr, file_name);
  size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return 0;
  std::string folder = path.substr(0, cut + 1);

  std::string model_path = path;
  int type = file_type_of(path.c_str(), -1);
  // A model that cannot be loaded leaves the previous model's folder the
  // working folder.
  std::string previous_folder = engine_working_folder();
  auto restore_folder = [&] {
    if (!previous_folder.empty()) set_model_folder(previous_folder.c_str(), 0);
  };
  if (type == FT_QPM || type == FT_QPA) {
    const char* primary = vfile_mount_container(path.c_str(), container_text ? container_text : "");
    if (!primary || !*primary) return 0;
    model_path = primary;
  } else if (!set_model_folder(folder.c_str(), 0)) {
    return 0;
  }
  if (vfile_exists(model_path.c_str(), 0) == VF_ABSENT) {
    restore_folder();
    report_numbered(LEVEL_RECOVER, MSG_MODEL_MISSING, model_path.c_str());
    return 0;
  }
  // The model's text section brings its definitions into a set of its own.
  install_graph_set_loaders();
  // A disk file is read whole and parsed from memory: the digest of those
  // bytes names the proof of their checks and the record of their run code.
  // A package's member is read as it always was.
  const bool packaged = type == FT_QPM || type == FT_QPA;
  stored_model_reading bytes;
  model_db model = packaged ? load_binary_model(model_path.c_str(), LOAD_WHOLE)
                            : load_binary_model(model_path.c_str(), LOAD_WHOLE, bytes.reading());
  if (!model) {
    // The previous model stays current: a damaged file never costs the user
    // the model being worked on.
    restore_folder();
    report_numbered(LEVEL_RECOVER, MSG_MODEL_NOT_LOADED, model_path.c_str());
    return 0;
  }

  // A model whose build never finished cannot be used; like a damaged file it
  // leaves the model being worked on current.
  if (model_byte_of(model, MDB_BYTE_COMPILE_STATE) == 0) {
    model_free(model);
    restore_folder();
    report_numbered(LEVEL_RECOVER, MSG_MODEL_INCOMPLETE, model_path.c_str());
    return 0;
  }
  // What the compile pass keeps beside the stored records (the state and
  // text slot counts, the range slots, the text slots) is not part of the
  // file: a model stored compiled has them derived again, and its constants,
  // lookups and texts read from its equations, so that runs see the same
  // model a compile in place would give them. One that does not hold what
  // its pass derived is compiled whole; one stored uncompiled stays so.
  // Taken as stored, its run code may come from the record an earlier
  // set-up of the same bytes kept.
  // Bytes whose checks passed before need not pass them again, nor have
  // their chains walked and their slots counted.
  if (model_byte_of(model, MDB_BYTE_COMPILED) == 1) {
    stored_pass_facts found;
    if (!(load_stored_compile && compile_stored_model(model, bytes.known(), &found)))
      compile_model(model, 1, 0);
    else if (!packaged)
      bytes.taken_as_stored(model, found);
  }
  // What the load's checks kept for that pass stands no longer once the
  // model is the user's to change.
  expr_forget_load_checked();
  leave_model(current_model, current_model_status);
  give_graph_set(model);
  set_current_model(model, CURRENT_MODEL_LOADED, model_path.c_str());
  set_current_model_folder(folder);
  own_folder_model_loaded(folder);
  if (!settings_lines_links.load_run) settings_lines_links.load_run = load_settings_run;
  if (!settings_lines_links.reference_resolves) settings_lines_links.reference_resolves = reference_resolves;
  read_mdl_settings(model, folder.c_str(), model_path.c_str(), 1);
  current_model_identifier = 0;
  if (type != FT_QPM && type != FT_QPA) set_model_folder(folder.c_str(), 0);
  current_model_changed = 1;
  init_workbench_variable();
  return model;
}

int save_current_model_settings() {
  if (current_model_status != CURRENT_MODEL_LOADED || current_model_file().empty()) return 0;
  return write_mdl_file(current_model, current_model_file().c_str());
}

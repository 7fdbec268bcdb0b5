#pragma once
// The current model: the one model every engine operation works on. Once the
// engine has started there is always one (an empty model until a model file
// is loaded).
#include <string>

#include "engine/foundation/model_db.h"

extern model_db current_model;

// What the current-model slot holds: 2 the empty model, 3 a model loaded from
// a file (SPECIAL>LOADMODEL), 0 a model the slot does not own (never freed
// when it is replaced).
constexpr uint8_t CURRENT_MODEL_NOT_OWNED = 0;
constexpr uint8_t CURRENT_MODEL_EMPTY = 2;
constexpr uint8_t CURRENT_MODEL_LOADED = 3;
extern uint8_t current_model_status;
// The identifier the host gave the model, 0 for none.
extern int32_t current_model_identifier;
// Set when the model changed since it was made current (the interactive
// run's live series no longer fit it).
extern uint8_t current_model_changed;
// Counts the changes of the current model, so that what is kept for one
// model is not taken for another made at the same address.
extern uint32_t current_model_serial;

// Builds a model of Time and the four control variables (FINAL TIME 100,
// INITIAL TIME 0, SAVEPER = TIME STEP, TIME STEP 1; units Month, comments
// from the language file) under `name`, compiled; with `with_settings` it also
// reads the stored settings lines with empty texts.
model_db new_empty_model(const char* name, int with_settings);
// Discards the current model and makes a fresh empty model current. With an
// identifier equal to the current model's (non-zero), the interactive run's
// live series are kept. The layers above make their side calls through
// current_model_links.
void reset_current_model(int32_t identifier);
// What a change of the current model means to the layers above, installed by
// them at start-up (null: nothing). `leaving` runs while the old model is
// still current (its pending run changes, definition sets, panel and run
// lists go with it); `made` once the fresh model is current (its definition
// set, its workbench variable).
struct current_model_services {
  void (*leaving)(model_db old, uint8_t status);
  void (*made)(model_db fresh);
};
extern current_model_services current_model_links;
// The file the current model was loaded from ("" for the empty model).
const std::string& current_model_file();
// Makes `model` current with the given status and file, freeing the model it
// replaces when the slot owned it (status non-zero). The identifier becomes 0.
void set_current_model(model_db model, uint8_t status, const char* file_name = nullptr);
// Frees the current model (when owned) and leaves the slot empty: shutdown.
void discard_current_model();
// True while the current model is the empty model (no model file loaded).
bool current_model_is_empty();

#pragma once
// The current model: the one model every engine operation works on. Once the
// engine has started there is always one (an empty model until a model file
// is loaded).
#include "engine/foundation/model_db.h"

extern model_db current_model;

// Builds a model of Time and the four control variables (FINAL TIME 100,
// INITIAL TIME 0, SAVEPER = TIME STEP, TIME STEP 1) under `name`, compiled;
// with `with_settings` it also reads the stored settings lines with empty
// texts.
model_db new_empty_model(const char* name, int with_settings);
// Discards the current model and makes a fresh empty model current.
void reset_current_model(int32_t identifier);

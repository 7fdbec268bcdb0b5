#pragma once
// A model's error list: a text output of its own to which messages below
// level 6 go while the engine routes messages to the model's error list.
// It is titled after the model and linked both ways: the model finds its
// list again for later messages, and closing the list unlinks it.
#include "engine/foundation/model_db.h"

struct text_view;

// The model whose error list receives messages; 0 means the current model.
extern model_db error_list_model;

// Writes "label text" into the model's error list, opening it first when
// the model has none (message 1745 at level 8 when it cannot be opened).
// The used length of the list, or the level when nothing was written.
int error_list_write(int level, const char* label, const char* text);
// The error list of `model` now, or null.
text_view* error_list_of(model_db model);
// The model an error list belongs to (0 when `view` is no error list).
model_db error_list_owner(const text_view* view);

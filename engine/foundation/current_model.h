#pragma once
// The current model: the one model every engine operation works on. Once the
// engine has started there is always one (an empty model until a model file
// is loaded).
#include "engine/foundation/model_db.h"

extern model_db current_model;

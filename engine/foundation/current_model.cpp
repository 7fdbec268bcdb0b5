// The current model.
#include "engine/foundation/current_model.h"

model_db current_model = 0;

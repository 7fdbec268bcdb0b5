#pragma once
// The equation a positioned message is about, echoed after the message.
#include <cstdint>

#include "engine/foundation/model_db.h"

// Renders expression record `record` of the model into the message output
// (the designated message output when there is one, else as plain
// messages) through a 60-column document, then ends the line. 1 when a line
// reference was stored instead (text outputs keep none yet), else 0.
int echo_equation_to_messages(model_db model, uint32_t record, int32_t reference);

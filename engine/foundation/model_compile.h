#pragma once
// The compile pass as the foundation calls it when it makes an empty model:
// the pass itself is the equations layer's (engine/equations/compile_model.h,
// which describes it and declares the same entry).
#include "engine/foundation/model_db.h"

// The whole pass. A nonzero `allocate` runs the allocating steps; `interactive`
// lets the spreadsheet readers ask for a workbook.
void compile_model(model_db model, int allocate, int interactive);

#pragma once
// Hovering over a sketch: the object under the mouse arms the engine's
// tooltip, which asks the surface for its text: a variable's comment (runs
// of blanks made single) with its units in parentheses, or the units alone.
#include <cstdint>
#include <string>

#include "engine/windows/sketch_record.h"
#include "engine/windows/tooltip.h"

int sketch_hover(HWND surface, output_record* record, LPARAM point);
// 1 with `reply` filled for a variable object with a comment or units, else 0
// (the request untouched for any other object).
int sketch_tooltip_reply(HWND surface, output_record* record, tooltip_reply* reply);
// The tooltip text of a variable: "comment (units)", "comment", "units" or "".
std::string sketch_tooltip_text(model_db model, int32_t variable);

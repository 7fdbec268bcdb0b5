#pragma once
// Brush arguments that may be a system colour index + 1, as FillRect and
// window classes accept them.
#include <cstdint>

#include "platform/win32/visual_types.h"

namespace gdi {

// The brush id of `b`: a real brush handle as it is, a small value
// (COLOR_xxx + 1) as the system colour's stock brush.
uint32_t brush_id_of(HBRUSH b);

}  // namespace gdi

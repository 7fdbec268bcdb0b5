#pragma once
// Stock objects: made once, never deleted.
#include <cstdint>

namespace gdi {

// The id of GetStockObject(index), or 0 for an unknown index.
uint32_t stock_object(int index);
// The 1x1 monochrome bitmap every memory context starts with.
uint32_t stock_bitmap();
// A stock solid brush of the colour (system-colour brushes).
uint32_t stock_solid_brush(uint32_t colour);

}  // namespace gdi

#pragma once
// The count of scratch releases: a holder of scratch pointers that outlives
// an engine call sees by it that its memory is gone.
#include <cstdint>

uint32_t scratch_generation();

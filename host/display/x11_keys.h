#pragma once
// The display's keys as the platform's virtual keys.
#include <xkbcommon/xkbcommon.h>

#include "platform/win32/input.h"

// The virtual key of a key whose unshifted symbol is `base` (0 for none):
// letters, digits and the US punctuation keys by their place, the rest by
// name.
UINT x11_virtual_key(xkb_keysym_t base);

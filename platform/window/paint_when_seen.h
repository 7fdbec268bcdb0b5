#pragma once
// Windows nobody may be looking at. A program's status windows (a splash, a
// progress window) show on a display, but a headless run has no display:
// painting them there would only make pixels nobody sees, and bind the
// drawing library for them.
#include "platform/win32/window.h"

// Marks top-level window `top`: while no presenter shows windows and nothing
// has looked at its pixels (a picture of it, a context on it), it and its
// children are not painted and what waits to be painted keeps waiting. The
// first look makes the pixels and paints what waits, so a picture shows
// what a display would have shown.
void plat_paint_when_seen(HWND top);

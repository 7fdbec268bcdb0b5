#pragma once
// TTF_SUBCLASS: the tooltip puts a procedure in front of a tool's window
// that hands it that window's mouse messages, so the owner needs no
// TTM_RELAYEVENT of its own.
#include "platform/win32/window.h"

void plat_tooltip_subclass(HWND tip, HWND target);
void plat_tooltip_unsubclass(HWND tip, HWND target);
// Every window the tooltip subclassed (when the tooltip goes).
void plat_tooltip_unsubclass_all(HWND tip);

#pragma once
// Where a box raised without a parent belongs.
#include "platform/win32/window.h"

// The window a box raised without a parent is modal over: the window the
// user works in when it is `main` or one `main` owns (a modeless sheet or
// dialog above it; any, with no main window), else `main`, and the active
// window while `main` is disabled. A box owned so gives the activation back
// to where the user was when it closes.
HWND AfxBoxOwner(HWND main);

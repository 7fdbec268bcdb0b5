#pragma once
// Registration of the layer's built-in window classes ("Button", "Edit",
// "#32770", ...): the modules that implement them register them here once,
// by name; they are found from any module instance, like Windows' system
// classes, and cannot be unregistered.
#include "platform/win32/window.h"

ATOM plat_register_builtin_class(const WNDCLASSEXW& wc);

#pragma once
// Registration of the layer's built-in window classes ("Button", "Edit",
// "#32770", ...): the modules that implement them register them here once,
// by name; they are found from any module instance, like Windows' system
// classes, and cannot be unregistered.
#include "platform/win32/window.h"

ATOM plat_register_builtin_class(const WNDCLASSEXW& wc);

// A class's icon made when something first asks for it (GetClassInfo,
// GetClassLongPtr): `make(number)` then gives it, and the icon goes with the
// class. A class registered with an icon keeps that one. Registering a
// program's classes then looks up no icon until one is shown. False when no
// such class exists.
BOOL plat_set_class_icon_source(HINSTANCE instance, LPCWSTR class_name, HICON (*make)(int), int number);

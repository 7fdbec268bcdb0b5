#pragma once
// delvo-host's File/New Project, New Screen and New Mini Screen: the name
// chosen in the file dialog, then the library's create mode of
// Dll_OpenFile (kind 0 a project, 2 a screen, 1 a mini screen).
#include "host/host_menus.h"

constexpr UINT command_new_project = 33102;
constexpr UINT command_new_screen = 33103;
constexpr UINT command_new_mini_screen = 33104;

// Whether `id` is one of the three.
bool host_new_command(UINT id);
// Whether it can be chosen now: a new project always, a screen only with a
// project open.
bool host_new_enabled(UINT id, const host_command_route& route);
// Asks for the name and makes it; a name the library cannot take is said
// in a message. False only when nothing makes files (no route).
bool host_new_run(UINT id, const host_command_route& route);

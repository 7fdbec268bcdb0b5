#pragma once
// The window procedures of the engine's registered classes that belong to
// the windows built later (sketch, graphs, tables, lookup editor, DDE
// windows...). Until those windows exist, each procedure gives default
// handling, so that windows of every class can be created.
#include "platform/win32/window.h"

// The private message by which a host recognises an engine window: the
// sketch parent answers it with its own procedure's address.
constexpr UINT MSG_ENGINE_IDENTIFY = 2023;

LRESULT wip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT graphics_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT dispfont_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT lookup_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT sketch_parent_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT sketch_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT longlist_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT text_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT spread_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

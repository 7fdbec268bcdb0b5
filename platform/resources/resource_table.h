#pragma once
// Each module's table of resources (dialog templates first; strings, menus
// and bitmaps later): bytes registered under a type and a number or name,
// looked up by module. A resource compiler fills these tables; until then
// modules and tests register their bytes themselves. Names compare without
// case; a number is a name given as MAKEINTRESOURCEW. Thread-safe.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/window.h"

// Resource types by number.
constexpr WORD PLAT_RT_CURSOR = 1;
constexpr WORD PLAT_RT_BITMAP = 2;
constexpr WORD PLAT_RT_ICON = 3;
constexpr WORD PLAT_RT_MENU = 4;
constexpr WORD PLAT_RT_DIALOG = 5;
constexpr WORD PLAT_RT_STRING = 6;

using plat_resource_bytes = std::shared_ptr<const std::vector<uint8_t>>;

// Registers (or replaces) a resource. `type` and `name` are numbers given as
// MAKEINTRESOURCEW or UTF-16 names. False for a null or empty name.
bool plat_resource_register(HMODULE module, LPCWSTR type, LPCWSTR name, std::vector<uint8_t> bytes);
// The bytes, or null when the module has no such resource. The bytes stay
// valid while the caller holds them, even if the entry is replaced.
plat_resource_bytes plat_resource_find(HMODULE module, LPCWSTR type, LPCWSTR name);
// Forgets one resource (true if it was there), or every resource of a module.
bool plat_resource_unregister(HMODULE module, LPCWSTR type, LPCWSTR name);
void plat_resource_forget_module(HMODULE module);

#pragma once
// Each module's table of resources: bytes under a type and a number or name,
// looked up by module. The resource compiler (tools/rc) fills a module's
// table when the module loads (module_resources.h); modules and tests may
// also register bytes themselves, and those are found first. Names compare
// without case; a number is a name given as MAKEINTRESOURCEW. A null module
// is the program. Thread-safe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/window.h"

// Resource types by number.
constexpr WORD PLAT_RT_CURSOR = 1;
constexpr WORD PLAT_RT_BITMAP = 2;
constexpr WORD PLAT_RT_ICON = 3;
constexpr WORD PLAT_RT_MENU = 4;
constexpr WORD PLAT_RT_DIALOG = 5;
constexpr WORD PLAT_RT_STRING = 6;
constexpr WORD PLAT_RT_RCDATA = 10;
constexpr WORD PLAT_RT_GROUP_CURSOR = 12;
constexpr WORD PLAT_RT_GROUP_ICON = 14;
constexpr WORD PLAT_RT_DLGINIT = 240;

using plat_resource_bytes = std::shared_ptr<const std::vector<uint8_t>>;

// Registers (or replaces) a resource. `type` and `name` are numbers given as
// MAKEINTRESOURCEW or UTF-16 names. False for a null or empty name.
bool plat_resource_register(HMODULE module, LPCWSTR type, LPCWSTR name, std::vector<uint8_t> bytes);
// The bytes (a copy for a compiled table's), or null when the module has no
// such resource. The bytes stay valid while the caller holds them, even if
// the entry is replaced.
plat_resource_bytes plat_resource_find(HMODULE module, LPCWSTR type, LPCWSTR name);

// A resource without copying: `data` stays valid while `keep` is held (a
// compiled table's bytes while its module is loaded).
struct plat_resource_view {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::shared_ptr<const void> keep;
  explicit operator bool() const { return data != nullptr; }
};
plat_resource_view plat_resource_view_of(HMODULE module, LPCWSTR type, LPCWSTR name);
// The same from the module's compiled table of that name alone.
plat_resource_view plat_resource_view_in_table(HMODULE module, const char* table, LPCWSTR type, LPCWSTR name);

// Forgets one registered resource (true if it was there), or every
// registered resource of a module (compiled tables stay).
bool plat_resource_unregister(HMODULE module, LPCWSTR type, LPCWSTR name);
void plat_resource_forget_module(HMODULE module);

// The numbers of a module's resources of one type (numbered types only),
// compiled and registered, ascending; named resources are left out. With
// `table`, only those of the compiled table of that name (a program may
// hold several).
std::vector<WORD> plat_resource_numbers(HMODULE module, WORD type, const char* table = nullptr);

// The module's name as its compiled table gives it (empty when it has none).
std::string plat_resource_module_name(HMODULE module);

// How many times this process has looked in its resource tables or drawn a
// stock icon or cursor: a program that shows nothing does neither, so a
// headless run reads 0.
uint64_t plat_resource_lookups();
void plat_note_resource_lookup();

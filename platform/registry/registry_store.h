#pragma once
// The registry store as the Win32 functions see it: handles, UTF-8 names and
// raw value bytes (strings in UTF-16LE, as Windows stores them). Results are
// Win32 error codes. Used by platform/win32/registry.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace plat_registry {

using handle = uintptr_t;

// The predefined roots, with the values (sign-extended) that Windows gives them.
constexpr handle classes_root = static_cast<handle>(static_cast<intptr_t>(INT32_MIN));  // 0x80000000
constexpr handle current_user = classes_root + 1;
constexpr handle local_machine = classes_root + 2;
constexpr handle users = classes_root + 3;

struct key_info {
  DWORD subkeys = 0;
  DWORD max_subkey_length = 0;  // UTF-16 units, no terminator
  DWORD values = 0;
  DWORD max_value_name_length = 0;  // UTF-16 units, no terminator
  DWORD max_value_size = 0;         // bytes
};

// Opens (or with `create`, creates) `subkey` below `parent`; `subkey` is a
// "\"-separated path (empty: `parent` itself). *created tells whether a key
// was made. `is_volatile` keys (REG_OPTION_VOLATILE) are never saved.
LONG open_key(handle parent, std::string_view subkey, bool create, handle& out,
              bool* created = nullptr, bool is_volatile = false);
LONG close_key(handle key);
// `name` empty: the key's default value.
LONG query_value(handle key, std::string_view name, DWORD& type, std::string& data);
LONG set_value(handle key, std::string_view name, DWORD type, std::string_view data);
LONG delete_value(handle key, std::string_view name);
// Deletes `subkey` (empty: the key itself). Without `tree`, a key that has
// subkeys is refused with ERROR_ACCESS_DENIED, as RegDeleteKey does.
LONG delete_key(handle key, std::string_view subkey, bool tree);
// Deletes every subkey and value of the key, keeping the key.
LONG clear_key(handle key);
LONG enum_key(handle key, DWORD index, std::string& name);
LONG enum_value(handle key, DWORD index, std::string& name, DWORD& type, std::string& data);
LONG query_info(handle key, key_info& info);

}  // namespace plat_registry

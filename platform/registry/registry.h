#pragma once
// The registry: one process-wide, file-backed store of keys and typed values
// under the Windows roots (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, HKEY_USERS). Key and value names are compared without
// regard to case (plat_equal_nocase) and kept as first written.
//
// The store is loaded at first use from
//   plat_special_folder(roaming_appdata) + "delvo/registry.txt"
// and saved after every change (to a temporary name, then renamed). It is
// seeded with the defaults the system reads when they are missing:
//   HKEY_CURRENT_USER\Control Panel\International
//     sDecimal ".", sThousand ",", sList ",", iMeasure "0", sShortDate "dd/MM/yyyy"
// Changes that another process makes to the file are not seen.
//
// This header is the UTF-8 convenience interface for C++ callers; the Win32
// functions (RegOpenKeyExW...) are in platform/win32/registry.h. A key path
// here is a full path starting with its root: "HKEY_CURRENT_USER\Software\x"
// (the short forms HKCR, HKCU, HKLM, HKU are accepted too).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Values of REG_SZ or REG_EXPAND_SZ (not expanded), up to the first NUL.
std::optional<std::string> plat_reg_get_string(std::string_view key, std::string_view value);
std::optional<uint32_t> plat_reg_get_dword(std::string_view key, std::string_view value);
std::optional<uint64_t> plat_reg_get_qword(std::string_view key, std::string_view value);
// The raw bytes of a value of any type.
std::optional<std::vector<uint8_t>> plat_reg_get_binary(std::string_view key, std::string_view value);
std::optional<std::vector<std::string>> plat_reg_get_multi_string(std::string_view key,
                                                                  std::string_view value);

// The setters create the key (and its parents) when missing. False for a bad
// key path (an unknown root).
bool plat_reg_set_string(std::string_view key, std::string_view value, std::string_view data);
bool plat_reg_set_expand_string(std::string_view key, std::string_view value, std::string_view data);
bool plat_reg_set_dword(std::string_view key, std::string_view value, uint32_t data);
bool plat_reg_set_qword(std::string_view key, std::string_view value, uint64_t data);
bool plat_reg_set_binary(std::string_view key, std::string_view value, const std::vector<uint8_t>& data);
bool plat_reg_set_multi_string(std::string_view key, std::string_view value,
                               const std::vector<std::string>& data);

bool plat_reg_key_exists(std::string_view key);
bool plat_reg_create_key(std::string_view key);
bool plat_reg_delete_value(std::string_view key, std::string_view value);
// Deletes the key with all its subkeys and values. Roots cannot be deleted.
bool plat_reg_delete_tree(std::string_view key);
// Subkey names in the order RegEnumKeyEx gives them (sorted without regard to
// case); value names in the order they were first set.
std::vector<std::string> plat_reg_subkey_names(std::string_view key);
std::vector<std::string> plat_reg_value_names(std::string_view key);

// The file of the store (native path).
std::string plat_registry_file();
// For tests: forgets the store and every open key handle, so that the next
// use loads the file again (under the platform root current at that time).
void plat_registry_reset();

// The Win32 registry functions: UTF-16 wrappers of platform/registry/registry_store.h.
#include "platform/win32/registry.h"

#include <cstring>
#include <string>

#include "platform/registry/registry_store.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"

namespace {

using plat_registry::handle;

// Carries each registry call to the plat_registry store: the key is cast to the store's handle,
// names become UTF-8, and the store's result code is returned directly instead of through the last
// error. Value data is passed as raw bytes in both directions, so its text is not re-encoded;
// RegQueryValueW alone adjusts it. Reads fetch the whole value or name into a local string first,
// and copy_data and copy_name then apply the buffer rules, counting bytes for data and characters
// for names.
handle id(HKEY key) { return reinterpret_cast<handle>(key); }
HKEY hkey(handle key) { return reinterpret_cast<HKEY>(key); }
std::string utf8(LPCWSTR text) { return plat_utf16_to_utf8(plat_wview(text)); }

// Copies raw value data under the RegQueryValueEx rules.
LSTATUS copy_data(const std::string& bytes, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(bytes.size());
  // A short buffer is left untouched. With 6 bytes stored and *size 4, the caller gets
  // ERROR_MORE_DATA and *size 6, and can retry with a buffer that fits.
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data) memcpy(data, bytes.data(), bytes.size());
  *size = needed;
  return ERROR_SUCCESS;
}

// Copies a name under the RegEnumKeyEx rules (sizes in characters).
LSTATUS copy_name(const std::string& name, LPWSTR buffer, LPDWORD size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  std::u16string wide = plat_utf8_to_utf16(name);
  // The terminator needs room too: "abc" wants *size of at least 4 and returns 3. When the buffer
  // is short, *size keeps its value, unlike in copy_data, so the caller does not learn the needed
  // length here.
  if (wide.size() + 1 > *size) return ERROR_MORE_DATA;
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = u'\0';
  *size = static_cast<DWORD>(wide.size());
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD, LPWSTR, DWORD options, REGSAM,
                        const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition) {
  // Checked before the store is called, so no key is created or opened whose handle could not be
  // handed back.
  if (!result) return ERROR_INVALID_PARAMETER;
  handle out = 0;
  bool created = false;
  LONG rc = plat_registry::open_key(id(key), utf8(subkey), true, out, &created,
                                    (options & REG_OPTION_VOLATILE) != 0);
  if (rc != ERROR_SUCCESS) return rc;
  *result = hkey(out);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subkey, PHKEY result) {
  return RegCreateKeyExW(key, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  handle out = 0;
  // The false argument is what separates this from RegCreateKeyExW, which passes true to have a
  // missing key made.
  LONG rc = plat_registry::open_key(id(key), utf8(subkey), false, out);
  if (rc != ERROR_SUCCESS) return rc;
  *result = hkey(out);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subkey, PHKEY result) {
  return RegOpenKeyExW(key, subkey, 0, KEY_ALL_ACCESS, result);
}

LSTATUS RegCloseKey(HKEY key) { return plat_registry::close_key(id(key)); }

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  DWORD found_type = 0;
  std::string bytes;
  LONG rc = plat_registry::query_value(id(key), utf8(name), found_type, bytes);
  if (rc != ERROR_SUCCESS) return rc;
  // Set before the copy, so the type is known even when copy_data reports a short buffer.
  if (type) *type = found_type;
  return copy_data(bytes, data, size);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_NOACCESS;
  // Built with an explicit size because UTF-16 text and binary data contain zero bytes that would
  // otherwise end the string early. Null data gets here only with size 0 and stores an empty
  // value.
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  return plat_registry::set_value(id(key), utf8(name), type, bytes);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) {
  return plat_registry::delete_value(id(key), utf8(name));
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subkey) {
  // A null subkey is refused here, whereas RegDeleteTreeW takes it to mean the contents of the key
  // itself.
  if (!subkey) return ERROR_INVALID_PARAMETER;
  return plat_registry::delete_key(id(key), utf8(subkey), false);
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subkey) {
  if (!subkey) return plat_registry::clear_key(id(key));
  return plat_registry::delete_key(id(key), utf8(subkey), true);
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD,
                      LPWSTR class_name, LPDWORD class_size, FILETIME* last_write) {
  std::string found;
  LONG rc = plat_registry::enum_key(id(key), index, found);
  if (rc != ERROR_SUCCESS) return rc;
  // On success *name_size shrinks from the buffer size to the name's length, so a loop must set it
  // again before each call; otherwise a longer name that follows would not fit.
  rc = copy_name(found, name, name_size);
  if (rc != ERROR_SUCCESS) return rc;
  // Class names are reported as empty. The terminator is written only if the buffer has room, and
  // this must be tested before *class_size is reset to 0 below.
  if (class_name && class_size && *class_size) class_name[0] = u'\0';
  if (class_size) *class_size = 0;
  if (last_write) *last_write = {0, 0};
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD data_size) {
  if (data && !data_size) return ERROR_INVALID_PARAMETER;
  std::string found, bytes;
  DWORD found_type = 0;
  LONG rc = plat_registry::enum_value(id(key), index, found, found_type, bytes);
  if (rc != ERROR_SUCCESS) return rc;
  // The name is copied before the data, so a short data buffer returns ERROR_MORE_DATA with the
  // name already delivered and *name_size reduced. A retry has to restore it: after "abc" it holds
  // 3, but the copy needs 4. If the name itself does not fit, type and data_size are not touched.
  rc = copy_name(found, name, name_size);
  if (rc != ERROR_SUCCESS) return rc;
  if (type) *type = found_type;
  return copy_data(bytes, data, data_size);
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR class_name, LPDWORD class_size, LPDWORD, LPDWORD subkeys,
                         LPDWORD max_subkey_length, LPDWORD max_class_length, LPDWORD values,
                         LPDWORD max_value_name_length, LPDWORD max_value_size,
                         LPDWORD security_descriptor_size, FILETIME* last_write) {
  plat_registry::key_info info;
  LONG rc = plat_registry::query_info(id(key), info);
  if (rc != ERROR_SUCCESS) return rc;
  // Class, security descriptor and write time have no counterpart taken from the store, so they
  // are answered as empty or zero. Each output is optional.
  if (class_name && class_size && *class_size) class_name[0] = u'\0';
  if (class_size) *class_size = 0;
  if (subkeys) *subkeys = info.subkeys;
  if (max_subkey_length) *max_subkey_length = info.max_subkey_length;
  if (max_class_length) *max_class_length = 0;
  if (values) *values = info.values;
  if (max_value_name_length) *max_value_name_length = info.max_value_name_length;
  if (max_value_size) *max_value_size = info.max_value_size;
  if (security_descriptor_size) *security_descriptor_size = 0;
  if (last_write) *last_write = {0, 0};
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY key) {
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
}

LSTATUS RegQueryValueW(HKEY key, LPCWSTR subkey, LPWSTR value, PLONG size) {
  if (value && !size) return ERROR_INVALID_PARAMETER;
  // Stays equal to key when no subkey is named; the comparison further down uses this to close
  // only a handle opened here, never the caller's.
  HKEY opened = key;
  if (subkey && *subkey) {
    LSTATUS rc = RegOpenKeyExW(key, subkey, 0, KEY_QUERY_VALUE, &opened);
    if (rc != ERROR_SUCCESS) return rc;
  }
  DWORD type = 0;
  std::string bytes;
  LONG rc = plat_registry::query_value(id(opened), "", type, bytes);
  // Closed before the result is examined, so none of the returns below can leak the handle.
  if (opened != key) RegCloseKey(opened);
  // Only a missing default value becomes the empty text. A missing subkey has already returned its
  // error from the open above.
  if (rc == ERROR_FILE_NOT_FOUND) {
    rc = ERROR_SUCCESS;
    type = REG_SZ;
    bytes.clear();
  }
  if (rc != ERROR_SUCCESS) return rc;
  // The match is exact, so REG_EXPAND_SZ is refused as well.
  if (type != REG_SZ) return ERROR_INVALID_DATA;
  // Stored bytes may have any length or lack a terminator. An odd last byte is dropped, 5 bytes
  // becoming 4, and then a two-byte zero is added unless one is there: "hi" stored as 4 bytes
  // becomes 6, and an empty value becomes 2. The size reported below therefore includes the
  // terminator.
  bytes.resize(bytes.size() & ~size_t(1));
  if (bytes.size() < 2 || bytes[bytes.size() - 1] != 0 || bytes[bytes.size() - 2] != 0) bytes.append(2, '\0');
  if (!size) return ERROR_SUCCESS;
  LONG needed = LONG(bytes.size());
  if (value && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (value) memcpy(value, bytes.data(), bytes.size());
  *size = needed;
  return ERROR_SUCCESS;
}

// The plain wrappers of the UTF-8 layer: convert the texts going in, call the
// wide function, convert the texts coming back.
#include "engine/windows/utf8_layer.h"

#include <cstring>
#include <string>

#include "engine/foundation/memory.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/utf8_convert.h"
#include "platform/text/unicode.h"
#include "platform/win32/environment.h"
#include "platform/win32/error.h"
#include "platform/win32/input.h"
#include "platform/win32/loader.h"
#include "platform/win32/profile.h"

namespace {

// Scratch conversions that keep a null text null.
const char16_t* wide(const char* text) { return text ? scratch_utf8_to_wide(text) : nullptr; }

// A window's text in UTF-16.
std::u16string window_text(HWND hwnd) {
  // The reported length may exceed the real one, so it only sizes the buffer, with one unit more
  // for the terminator. The count GetWindowTextW returns sets the final size: length 5 allocates 6
  // units, and a return of 5 trims the terminator off. A failed call gives the empty string.
  int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// Copies a wide text of at most `limit` units (already filled by the caller)
// into a UTF-8 buffer.
int copy_wide_result(const char16_t* text, int units, char* buffer, int size) {
  // A negative count would turn into a huge size_t in the view below, so it is taken as an empty
  // text.
  if (units < 0) units = 0;
  return wide_to_utf8_buffer(std::u16string_view(text, static_cast<size_t>(units)), buffer, size);
}

}  // namespace

// ---- Windows and dialogs ----

HWND utf8_create_window(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  // Class name and title are both read as zero-terminated UTF-8 when not null, so an atom cast to
  // a pointer can't be passed as the class name. `param` reaches the window procedure unconverted.
  return CreateWindowExW(ex_style, wide(class_name), wide(title), style, x, y, width, height, parent, menu,
                         instance, param);
}

BOOL win_destroy_window(HWND hwnd) { return DestroyWindow(hwnd); }
HWND win_set_focus(HWND hwnd) { return SetFocus(hwnd); }
UINT_PTR win_set_timer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  return SetTimer(hwnd, id, elapse, proc);
}
BOOL win_kill_timer(HWND hwnd, UINT_PTR id) { return KillTimer(hwnd, id); }

BOOL win_invalidate_rect(HWND hwnd, const RECT* rect, int erase) {
  // Values below 2 pass unchanged; 2 becomes 1 (erase) and 3 becomes 0 (keep the background).
  return InvalidateRect(hwnd, rect, erase < 2 ? erase : 3 - erase);
}

BOOL win_update_window(HWND hwnd) { return UpdateWindow(hwnd); }

BOOL utf8_set_window_text(HWND hwnd, const char* text) { return SetWindowTextW(hwnd, wide(text)); }

BOOL utf8_set_dlg_item_text(HWND dialog, int id, const char* text) {
  return SetDlgItemTextW(dialog, id, wide(text));
}

int utf8_get_dlg_item_text(HWND dialog, int id, char* buffer, int size) {
  // This check must come first, because the branch for a missing item writes to buffer[0].
  if (!buffer || size < 1) return 0;
  HWND item = GetDlgItem(dialog, id);
  // A missing item reads as an empty text, so the caller finds a terminated buffer in this case
  // too.
  if (!item) {
    buffer[0] = 0;
    return 0;
  }
  std::u16string text = window_text(item);
  return wide_to_utf8_buffer(text, buffer, size);
}

int utf8_get_window_text(HWND hwnd, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  std::u16string text = window_text(hwnd);
  return wide_to_utf8_buffer(text, buffer, size);
}

int utf8_window_text_length(HWND hwnd) {
  // The text is fetched whole because the system reports lengths in UTF-16 units, which don't give
  // the byte count: "aé€" is 3 units but 1 + 2 + 3 = 6 bytes.
  std::u16string text = window_text(hwnd);
  int bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A surrogate pair is one character of 4 UTF-8 bytes. The extra step past its low half keeps
    // that unit from being counted again as 3 bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      bytes += 4;
      ++i;
    } else {
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
  }
  return bytes;
}

int utf8_get_class_name(HWND hwnd, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  // Windows limits class names to 256 characters, so 257 units hold any name with its terminator.
  // On failure the count is 0 and the caller gets an empty text.
  char16_t name[257] = {};
  int units = GetClassNameW(hwnd, name, 257);
  return copy_wide_result(name, units, buffer, size);
}

// ---- Drawing ----

BOOL win_get_text_metrics(HDC dc, TEXTMETRICW* metrics) { return GetTextMetricsW(dc, metrics); }
HGDIOBJ win_select_object(HDC dc, HGDIOBJ object) { return SelectObject(dc, object); }

HDC utf8_create_dc(const char* driver, const char* device, const char* port, const void* init) {
  return CreateDCW(wide(driver), wide(device), wide(port), init);
}

// ---- Files, folders, environment, libraries ----

BOOL utf8_delete_file(const char* path) { return DeleteFileW(wide(path)); }

HANDLE utf8_find_first_file(const char* pattern, WIN32_FIND_DATAW* data) {
  // A null pattern is handed to canonical_path as an empty text.
  return FindFirstFileW(wide(canonical_path(nullptr, pattern ? pattern : "")), data);
}
HMODULE utf8_load_library(const char* path) { return LoadLibraryW(wide(path)); }

int utf8_env_value(const char* name, char* buffer, int size) {
  constexpr DWORD MOST = 512;
  char16_t value[MOST + 1] = {};
  // The call returns the length without the terminator when the value fits, otherwise the size
  // needed with it. So 512 units return 512 and are kept, while 513 return 514 and are refused
  // below. A return of 0 covers both an unset and an empty value.
  DWORD units = GetEnvironmentVariableW(wide(name), value, MOST + 1);
  // A value longer than the most kept counts as not set rather than cut.
  if (units == 0 || units > MOST) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return copy_wide_result(value, static_cast<int>(units), buffer, size);
}

int utf8_windows_folder(char* buffer, int size) {
  constexpr UINT MOST = 260;
  char16_t folder[MOST + 1] = {};
  UINT units = GetWindowsDirectoryW(folder, MOST + 1);
  // When the folder doesn't fit, the return value is the size needed and not a count of units
  // written. Using it as a length would read past the array, so the result becomes an empty text.
  if (units > MOST) units = 0;
  return copy_wide_result(folder, static_cast<int>(units), buffer, size);
}

int utf8_temp_folder(char* buffer, int size) {
  constexpr DWORD MOST = 260;
  char16_t folder[MOST + 1] = {};
  DWORD units = GetTempPathW(MOST + 1, folder);
  // Same rule as in utf8_windows_folder: a return above MOST is a needed size, not a length.
  if (units > MOST) units = 0;
  return copy_wide_result(folder, static_cast<int>(units), buffer, size);
}

int utf8_get_profile_string(const char* section, const char* key, const char* default_text, char* buffer,
                            int size) {
  if (!buffer || size < 1) return 0;
  // The caller's buffer in UTF-16 units: every UTF-8 byte needs at most one.
  std::u16string value(static_cast<size_t>(size) + 1, u'\0');
  // A null section or key must stay null, since that asks for the list of names instead of one
  // value. Only the default text is replaced by an empty one.
  DWORD units = GetPrivateProfileStringW(wide(section), wide(key), wide(default_text ? default_text : ""),
                                         value.data(), static_cast<DWORD>(size), u"win.ini");
  // The text is passed by count and not up to its first zero, so the zeros between the names of a
  // list survive the conversion.
  int written = copy_wide_result(value.data(), static_cast<int>(units), buffer, size);
  // The rest of the buffer is zero-filled, so that callers reading key lists
  // (texts ended by a double zero) find their end.
  memset(buffer + written, 0, static_cast<size_t>(size - written));
  return written;
}

// ---- Registry ----

LONG utf8_reg_open_key_ex(HKEY key, const char* sub_key, DWORD options, REGSAM access, HKEY* result) {
  return RegOpenKeyExW(key, wide(sub_key), options, access, result);
}

LONG utf8_reg_open_key(HKEY key, const char* sub_key, HKEY* result) {
  return RegOpenKeyW(key, wide(sub_key), result);
}

LONG utf8_reg_create_key_ex(HKEY key, const char* sub_key, DWORD reserved, const char* class_name, DWORD options,
                            REGSAM access, void* security, HKEY* result, DWORD* disposition) {
  // The class name loses its const only because the system function declares that parameter as
  // writable.
  return RegCreateKeyExW(key, wide(sub_key), reserved, const_cast<char16_t*>(wide(class_name)), options, access,
                         static_cast<const SECURITY_ATTRIBUTES*>(security), result, disposition);
}

LONG utf8_reg_query_value_ex(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  DWORD kind = 0;
  if (!data || !size) return RegQueryValueExW(key, wide(name), reserved, type, data, size);
  // Read into a UTF-16 buffer first: only a text result needs converting, any
  // other kind is copied as it came.
  DWORD wide_size = 0;
  // This first call fetches only the kind and the stored size, which decide between the direct
  // read and the converting one.
  LONG status = RegQueryValueExW(key, wide(name), reserved, &kind, nullptr, &wide_size);
  if (status != ERROR_SUCCESS) return status;
  if (type) *type = kind;
  // Data of other kinds goes straight into the caller's buffer, and the system itself checks and
  // updates `size`.
  if (kind != REG_SZ && kind != REG_EXPAND_SZ) return RegQueryValueExW(key, wide(name), reserved, type, data, size);
  // The size is in bytes, so half of it is units; the extra unit gives room for the last byte of
  // an odd size. "Ab" stored with its terminator is 6 bytes, giving a buffer of 4 units.
  std::u16string text(wide_size / 2 + 1, u'\0');
  DWORD got = wide_size;
  status = RegQueryValueExW(key, wide(name), reserved, &kind, reinterpret_cast<BYTE*>(text.data()), &got);
  if (status != ERROR_SUCCESS) return status;
  // Stored texts may or may not include a terminator. Cutting to the units read and dropping the
  // zeros at the end makes both forms equal, and one terminator is added back on output.
  text.resize(got / 2);
  while (!text.empty() && text.back() == 0) text.pop_back();
  std::string narrow = plat_utf16_to_utf8(text);
  // The comparison uses the converted length, as UTF-8 may need more or fewer bytes than the
  // stored form. When the buffer is too small, `data` stays untouched and `size` tells what a
  // retry needs.
  if (narrow.size() + 1 > *size) {
    *size = static_cast<DWORD>(narrow.size() + 1);
    return ERROR_MORE_DATA;
  }
  memcpy(data, narrow.c_str(), narrow.size() + 1);
  *size = static_cast<DWORD>(narrow.size() + 1);
  return ERROR_SUCCESS;
}

LONG utf8_reg_set_value_ex(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  // Values that are not text, and null data, keep the caller's `size`. REG_MULTI_SZ also takes
  // this path and is stored without conversion.
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || !data)
    return RegSetValueExW(key, wide(name), reserved, type, data, size);
  // For texts `size` is not used: `data` is read up to its zero byte and so must have one.
  const char16_t* text = scratch_utf8_to_wide(reinterpret_cast<const char*>(data));
  // The registry counts bytes including the terminator: "Ab" gives 2 * (2 + 1) = 6.
  DWORD bytes = static_cast<DWORD>(2 * (plat_wcslen(text) + 1));
  return RegSetValueExW(key, wide(name), reserved, type, reinterpret_cast<const BYTE*>(text), bytes);
}

LONG utf8_reg_query_value(HKEY key, const char* sub_key, char* buffer, LONG* size) {
  // The default value of the subkey (or of the key itself), read as at most
  // 1024 bytes of UTF-16.
  HKEY target = key;
  bool opened = false;
  // A null or empty subkey reads from `key` itself, which stays open; only a key opened here is
  // closed below.
  if (sub_key && *sub_key) {
    LONG status = RegOpenKeyW(key, wide(sub_key), &target);
    if (status != ERROR_SUCCESS) return status;
    opened = true;
  }
  // 1024 bytes fill 512 units, so the last unit stays zero. A longer value makes the query fail,
  // and that status is returned.
  char16_t text[513] = {};
  DWORD bytes = 1024;
  DWORD kind = 0;
  LONG status = RegQueryValueExW(target, nullptr, nullptr, &kind, reinterpret_cast<BYTE*>(text), &bytes);
  // Closing comes before the status check so that a failed query doesn't leak the opened key.
  if (opened) RegCloseKey(target);
  if (status != ERROR_SUCCESS) return status;
  int units = static_cast<int>(bytes / 2);
  while (units > 0 && text[units - 1] == 0) --units;
  // Without `size` the limit is 0, and then nothing is written to `buffer`.
  int limit = size ? static_cast<int>(*size) : 0;
  int written = copy_wide_result(text, units, buffer, limit);
  if (size) *size = written + 1;
  return ERROR_SUCCESS;
}

// The UTF-16 profile functions over the common UTF-8 part.
#include "platform/win32/profile.h"

#include <strings.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/printing/printers.h"
#include "platform/profile/profile_store.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"

using namespace plat_profile;

namespace {

// Answers the INI calls by turning their UTF-16 arguments into UTF-8, letting plat_profile find or
// change the text, and converting the result back into the caller's buffer. Reads of one value, of
// a section's keys and of the section names share GetPrivateProfileStringW, which picks the kind
// by which arguments are null. The win.ini forms only supply the file name. Writes answer FALSE on
// failure and take the last error from errno.
std::string utf8(LPCWSTR text) { return plat_utf16_to_utf8(plat_wview(text)); }

std::vector<std::u16string> wide_list(const std::vector<std::string>& items) {
  std::vector<std::u16string> out;
  out.reserve(items.size());
  for (auto& item : items) out.push_back(plat_utf8_to_utf16(item));
  return out;
}

// Must run straight after the failed store call, because any library call in between may overwrite
// errno.
void set_write_error() {
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : plat_error_from_errno(errno));
}

// The printers' sections of win.ini are there before anyone reads them, as
// the system keeps them.
void seed_printers_for(const std::string& file, LPCWSTR section) {
  // Only the bare name counts, in any case: "WIN.INI" goes on, a name with a folder in front does
  // not.
  if (!section || strcasecmp(file.c_str(), "win.ini") != 0) return;
  const std::string name = utf8(section);
  for (const char* printers : {"PrinterPorts", "windows", "devices"})
    if (strcasecmp(name.c_str(), printers) == 0) plat_seed_printers();
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR out, DWORD size,
                               LPCWSTR file) {
  if (!out || size == 0) return 0;
  std::string name = utf8(file);
  seed_printers_for(name, section);
  bool missing = false;
  DWORD result;
  // A null section wins over the key: the section names are listed even when a key is given.
  if (!section) {
    result = copy_list<char16_t>(wide_list(section_names(name, &missing)), out, size);
  } else if (!key) {
    result = copy_list<char16_t>(wide_list(key_names(name, utf8(section), &missing)), out, size);
  } else {
    auto found = value(name, utf8(section), utf8(key), &missing);
    // Only a stored value passes through unquote; the caller's default goes through trim_right
    // instead, so quotes in it are not handled the same way.
    std::u16string text = plat_utf8_to_utf16(found ? unquote(*found) : trim_right(utf8(def)));
    result = copy_value<char16_t>(text, out, size);
  }
  // Set on success too, so a caller can tell a default given for a missing file from one given for
  // a missing key.
  SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
  return result;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT def, LPCWSTR file) {
  if (!section || !key) return static_cast<UINT>(def);
  auto found = value(utf8(file), utf8(section), utf8(key));
  // A negative default comes back as its unsigned pattern: -1 gives 0xFFFFFFFF.
  if (!found) return static_cast<UINT>(def);
  auto number = leading_number(unquote(*found));
  return number ? *number : static_cast<UINT>(def);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR file) {
  if (!out || size == 0) return 0;
  bool missing = false;
  std::vector<std::string> lines;
  if (section) lines = section_lines(utf8(file), utf8(section), &missing);
  SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
  return copy_list<char16_t>(wide_list(lines), out, size);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR file) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, out, size, file);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value_text, LPCWSTR file) {
  if (!section) {
    if (!key && !value_text) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string k = utf8(key), v = utf8(value_text);
  // The strings k and v cannot express null, so the optionals keep a null argument apart from an
  // empty text. They are views into k and v, which must outlive the write.
  std::optional<std::string_view> key_arg, value_arg;
  if (key) key_arg = k;
  if (value_text) value_arg = v;
  if (write_value(utf8(file), utf8(section), key_arg, value_arg)) return TRUE;
  set_write_error();
  return FALSE;
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR data, LPCWSTR file) {
  if (!section || !file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::vector<std::string>> lines;
  if (data) {
    lines.emplace();
    // The data is a run of terminated lines closed by an empty one. For "a=1\0b=2\0\0", n is 3 and
    // the pointer moves 4 units each time, giving two lines. Data that starts with the terminator
    // gives an empty list, which is still distinct from null data.
    while (*data) {
      size_t n = plat_wcslen(data);
      lines->push_back(plat_utf16_to_utf8(std::u16string_view(data, n)));
      data += n + 1;
    }
  }
  if (write_section(utf8(file), utf8(section), lines)) return TRUE;
  set_write_error();
  return FALSE;
}

DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR out, DWORD size) {
  return GetPrivateProfileStringW(section, key, def, out, size, u"win.ini");
}

BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  return WritePrivateProfileStringW(section, key, value, u"win.ini");
}

// The UTF-8 wrappers of the clipboard, printer, metafile and shell calls.
#include <string>

#include "engine/foundation/memory.h"
#include "engine/windows/utf8_layer.h"

namespace {

const char16_t* wide(const char* text) { return text ? scratch_utf8_to_wide(text) : nullptr; }

// The printer calls take writable names.
char16_t* writable_wide(const char* text) { return const_cast<char16_t*>(wide(text)); }

}  // namespace

UINT utf8_register_clipboard_format(const char* name) { return RegisterClipboardFormatW(wide(name)); }

BOOL utf8_open_printer(const char* name, HANDLE* printer, void* defaults) {
  return OpenPrinterW(writable_wide(name), printer, defaults);
}

LONG utf8_document_properties(HWND owner, HANDLE printer, const char* device, DEVMODEW* out, const DEVMODEW* in,
                              DWORD mode) {
  return DocumentPropertiesW(owner, printer, writable_wide(device), out, in, mode);
}

HDC utf8_create_metafile(const char* file) { return CreateMetaFileW(wide(file)); }

HDC utf8_create_enh_metafile(HDC reference, const char* file, const RECT* frame, const char* description) {
  if (!description) return CreateEnhMetaFileW(reference, wide(file), frame, nullptr);
  // Two texts, each ended by a zero, and a zero after the last: the same
  // shape in UTF-16.
  const char* second = description + std::char_traits<char>::length(description) + 1;
  std::u16string both = wide(description);
  both.push_back(u'\0');
  both += wide(second);
  both.push_back(u'\0');
  both.push_back(u'\0');
  return CreateEnhMetaFileW(reference, wide(file), frame, both.c_str());
}

HINSTANCE utf8_shell_execute(HWND owner, const char* verb, const char* file, const char* parameters,
                             const char* folder, int show) {
  return ShellExecuteW(owner, wide(verb), wide(file), wide(parameters), wide(folder), show);
}

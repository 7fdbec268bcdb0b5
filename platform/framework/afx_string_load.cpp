// CString::LoadString and the %1/%2 substitution of AfxFormatString1/2.
#include <vector>

#include "platform/framework/afx_string.h"
#include "platform/win32/loader.h"

// The string table lives with the module resources and the current module
// with the module state; until both are linked in, these stay unresolved and
// LoadString finds nothing. (Placeholder: the resource and module-state work
// replaces these two declarations by their headers.)
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int buffer_max) __attribute__((weak));
HINSTANCE AfxGetResourceHandle() __attribute__((weak));

BOOL CString::LoadString(UINT id) {
  Empty();
  if (!LoadStringW) return FALSE;
  HINSTANCE module = AfxGetResourceHandle ? AfxGetResourceHandle() : nullptr;
  // A string resource holds at most 65535 units; grow until the text fits
  // with room to spare, so a cut text is never taken for the whole one.
  std::vector<char16_t> buffer(256);
  for (;;) {
    const int n = LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0) return FALSE;
    if (static_cast<size_t>(n) < buffer.size() - 1 || buffer.size() > 0x10000) {
      *this = CString(buffer.data(), n);
      return TRUE;
    }
    buffer.resize(buffer.size() * 4);
  }
}

void AfxFormatStrings(CString& result, const char16_t* format, const char16_t* const* texts, int count) {
  const std::u16string_view f = plat_wview(format);
  std::u16string out;
  out.reserve(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == u'%' && i + 1 < f.size() && f[i + 1] >= u'1' && f[i + 1] <= u'9') {
      const int n = f[i + 1] - u'1';
      if (n < count && texts && texts[n]) out += plat_wview(texts[n]);
      ++i;
    } else {
      out += f[i];
    }
  }
  result = CString(std::move(out));
}

void AfxFormatString1(CString& result, UINT id, const char16_t* text1) {
  CString format;
  format.LoadString(id);
  const char16_t* texts[] = {text1};
  AfxFormatStrings(result, format, texts, 1);
}

void AfxFormatString2(CString& result, UINT id, const char16_t* text1, const char16_t* text2) {
  CString format;
  format.LoadString(id);
  const char16_t* texts[] = {text1, text2};
  AfxFormatStrings(result, format, texts, 2);
}

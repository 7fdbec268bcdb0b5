// CString::LoadString and the %1/%2 substitution of AfxFormatString1/2.
#include "platform/framework/afx_string.h"
#include "platform/framework/afx_module_state.h"
#include "platform/win32/resources.h"

// Loads text from the current module's resources and fills in its numbered placeholders. The one-
// and two-text forms fetch their format through LoadString and hand it to AfxFormatStrings; if the
// load leaves the format empty, the result is empty too.
BOOL CString::LoadString(UINT id) {
  HINSTANCE module = AfxGetResourceHandle();
  bool found = false;
  std::u16string text = plat_load_string(module, id, &found);
  // As LoadStringW: an empty string is no string.
  *this = CString(std::move(text));
  return found && !IsEmpty() ? TRUE : FALSE;
}

void AfxFormatStrings(CString& result, const char16_t* format, const char16_t* const* texts, int count) {
  const std::u16string_view f = plat_wview(format);
  std::u16string out;
  out.reserve(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    // A single pass, so inserted text is not scanned again and a "%2" inside it stays. With "5"
    // and "9", "%1% of %2" gives "5% of 9".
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

// Dialog data exchange: the exchange object, UpdateData, text fields with
// their number parsing, and the range and length checks.
#include "platform/framework/afx_dataexchange.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/dialogs/dialog_manager.h"
#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_winapp.h"

// --- The exchange object ---

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  // Thrown before the fields below change, so they still describe the previous control.
  if (!control) throw CNotSupportedException();
  m_idLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  // Has to come after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return control;
}

// When loading, no focus moves and only the exception is raised.
void CDataExchange::Fail() {
  HWND dialog = m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr;
  // The window may have been destroyed since it was prepared, so the handle is tested before use.
  if (m_bSaveAndValidate && m_idLastControl && ::IsWindow(m_idLastControl)) {
    // Through the dialog, so that its remembered focus and default button
    // follow; the dialog selects an edit's text as it focuses it.
    if (dialog && plat_dialog_font(dialog)) {
      ::SendMessageW(dialog, WM_NEXTDLGCTL, WPARAM(m_idLastControl), 1);
    } else {
      ::SetFocus(m_idLastControl);
    }
    // Selects the whole text, which the plain SetFocus path does not do by itself.
    if (m_bEditLastControl) ::SendMessageW(m_idLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

// Only a CUserException becomes FALSE; other exception types, such as the one for a missing
// control, are not handled here.
BOOL CWnd::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

// --- Text fields ---

namespace {

CString control_text(HWND control) { return CWnd(control).GetWindowText(); }

void set_control_text(HWND control, const CString& text) {
  // Unchanged text is not set again, so an edit keeps its selection and
  // sends no change notification.
  if (control_text(control) != text) ::SetWindowTextW(control, text);
}

// The text without the blanks around it, as 8-bit characters; false when it
// holds anything a number cannot.
bool number_text(const CString& text, std::string* out) {
  out->clear();
  int first = 0, last = text.GetLength();
  // Only spaces and tabs are trimmed; a line break stays and makes the number parsers refuse the
  // text.
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  for (int i = first; i < last; ++i) {
    const char16_t c = text[i];
    // Tested before the narrowing below, which would otherwise turn U+0131 into 0x31, the digit 1.
    if (c > 0x7F) return false;
    out->push_back(char(c));
  }
  // Blank text fails here, so the parsers can read the first character without a check.
  return !out->empty();
}

// Writes `value` only on success, so a refused field keeps its old number. The whole text must be
// consumed: "12a" stops at the a and fails.
template <class T>
bool parse_integer(const CString& text, long long low, long long high, T* value) {
  std::string s;
  if (!number_text(text, &s)) return false;
  const char* begin = s.data();
  // from_chars takes no leading plus, so it is skipped. "+-5" keeps its plus and is therefore
  // refused, as is a lone "+".
  if (*begin == '+' && s.size() > 1 && s[1] != '-') ++begin;
  // Parsed wide and range-checked before narrowing: "300" for a BYTE exceeds 255 and is refused
  // instead of wrapping to 44.
  long long v = 0;
  auto [end, error] = std::from_chars(begin, s.data() + s.size(), v);
  if (error != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
  *value = T(v);
  return true;
}

bool parse_real(const CString& text, double limit, double* value) {
  std::string s;
  if (!number_text(text, &s)) return false;
  const char* begin = s.data();
  if (*begin == '+' && s.size() > 1 && s[1] != '-') ++begin;
  double v = 0;
  auto [end, error] = std::from_chars(begin, s.data() + s.size(), v, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", which isfinite rejects. The limit stops a value too
  // big for the target: "1e39" fits a double but not a float.
  if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > limit) return false;
  *value = v;
  return true;
}

CString integer_text(long long v) {
  // The longest value takes 20 characters with its sign, plus the terminator.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", v);
  return CString(buffer);
}

CString real_text(double v, int digits) {
  char buffer[64];
  // %g drops trailing zeros and turns to an exponent for large values: 1234567 with 6 digits gives
  // "1.23457e+06".
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return CString(buffer);
}

// The prompt comes first because Fail throws, and so that the focus is set after the message box
// has closed.
[[noreturn]] void refuse(CDataExchange* dx, const CString& prompt) {
  AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

template <class T>
void exchange_integer(CDataExchange* dx, int id, T& value, long long low, long long high) {
  HWND control = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    set_control_text(control, integer_text(static_cast<long long>(value)));
    return;
  }
  // The lower bound also picks the prompt: a field that admits negatives asks for any whole
  // number.
  if (!parse_integer(control_text(control), low, high, &value))
    refuse(dx, CString(low < 0 ? AFX_PROMPT_WHOLE_NUMBER : AFX_PROMPT_UNSIGNED_NUMBER));
}

template <class T>
void exchange_real(CDataExchange* dx, int id, T& value, int digits) {
  HWND control = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    set_control_text(control, real_text(double(value), digits));
    return;
  }
  double v = 0;
  if (!parse_real(control_text(control), double(std::numeric_limits<T>::max()), &v))
    refuse(dx, CString(AFX_PROMPT_NUMBER));
  // Reached only with a good number, since refuse does not return.
  value = T(v);
}

// Both bounds are inclusive. `text` renders them for the prompt, so each caller chooses the number
// of digits shown.
template <class T>
void check_range(CDataExchange* dx, T value, T min, T max, const char16_t* format, CString (*text)(T)) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  const CString low = text(min), high = text(max);
  // These point into `low` and `high`, which must stay alive until the prompt is formatted.
  const char16_t* texts[] = {low, high};
  CString prompt;
  AfxFormatStrings(prompt, format, texts, 2);
  refuse(dx, prompt);
}

CString whole(long long v) { return integer_text(v); }
CString float_text(double v) { return real_text(v, 6); }
CString double_text(double v) { return real_text(v, 15); }

}  // namespace

// Goes through the integer path, so a byte appears as a number and not as a character.
void DDX_Text(CDataExchange* dx, int id, BYTE& value) { exchange_integer(dx, id, value, 0, 0xFF); }
void DDX_Text(CDataExchange* dx, int id, short& value) { exchange_integer(dx, id, value, -0x8000, 0x7FFF); }
void DDX_Text(CDataExchange* dx, int id, int& value) {
  exchange_integer(dx, id, value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  exchange_integer(dx, id, value, 0, std::numeric_limits<uint32_t>::max());
}
// Keeps to 32 bits even where long is wider: "5000000000" is refused.
void DDX_Text(CDataExchange* dx, int id, long& value) {
  exchange_integer(dx, id, value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
// Six digits hide the widening to double: 0.1f shows as 0.1, not 0.100000001490116.
void DDX_Text(CDataExchange* dx, int id, float& value) { exchange_real(dx, id, value, 6); }
void DDX_Text(CDataExchange* dx, int id, double& value) { exchange_real(dx, id, value, 15); }

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = control_text(control);
  else
    set_control_text(control, value);
}

// --- Checks ---

void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE min, BYTE max) {
  DDV_MinMaxInt(dx, value, min, max);
}
void DDV_MinMaxShort(CDataExchange* dx, short value, short min, short max) { DDV_MinMaxInt(dx, value, min, max); }
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
  check_range<long long>(dx, value, min, max, AFX_PROMPT_WHOLE_RANGE, &whole);
}
// Widens straight to long long instead of using the int check, where 3000000000 would turn
// negative.
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max) {
  check_range<long long>(dx, value, min, max, AFX_PROMPT_WHOLE_RANGE, &whole);
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max) {
  check_range<long long>(dx, value, min, max, AFX_PROMPT_WHOLE_RANGE, &whole);
}
void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD min, DWORD max) {
  check_range<long long>(dx, value, min, max, AFX_PROMPT_WHOLE_RANGE, &whole);
}
// Float to double is exact, so a value equal to a bound still passes.
void DDV_MinMaxFloat(CDataExchange* dx, float value, float min, float max) {
  check_range<double>(dx, value, min, max, AFX_PROMPT_NUMBER_RANGE, &float_text);
}
void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max) {
  check_range<double>(dx, value, min, max, AFX_PROMPT_NUMBER_RANGE, &double_text);
}

// Loading acts on the last prepared control, so the call must directly follow its field's DDX
// call.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  if (!dx->m_bSaveAndValidate) {
    // The control takes no more than that.
    if (HWND control = dx->m_idLastControl) {
      char16_t name[16] = {};
      ::GetClassNameW(control, name, 16);
      // A combo box has its own limit message. Case is ignored, as the system does for class
      // names; a longer name cut to 15 characters cannot match.
      const bool combo = CString(name).CompareNoCase(u"ComboBox") == 0;
      ::SendMessageW(control, combo ? CB_LIMITTEXT : EM_LIMITTEXT, WPARAM(count > 0 ? count : 0), 0);
    }
    return;
  }
  // Exactly `count` characters pass.
  if (value.GetLength() <= count) return;
  CString prompt;
  const CString limit = integer_text(count);
  const char16_t* texts[] = {limit};
  AfxFormatStrings(prompt, AFX_PROMPT_MAX_CHARS, texts, 1);
  refuse(dx, prompt);
}

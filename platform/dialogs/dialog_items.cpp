// The item helpers: texts, numbers, check states, and dialog units.
#include <cstdint>
#include <string>

#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/dialog_state.h"
#include "platform/win32/error.h"

namespace {

// Reads and writes a dialog's controls by their ids and converts between dialog units and pixels.
// Most helpers find the control here, which sets the last error on failure, and then send it one
// message. The number helpers go through the text helpers. The unit, font and rectangle functions
// use the record made when the dialog was created, and fail or return null or zero for a window
// without one.
HWND item_of(HWND dialog, int id) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND h = GetDlgItem(dialog, id);
  if (!h) SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return h;
}

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND h = item_of(dialog, id);
  if (!h) return FALSE;
  return SendMessageW(h, WM_SETTEXT, 0, LPARAM(text ? text : u"")) ? TRUE : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  // Emptied before the lookup, so a caller that ignores the result still reads a valid string.
  if (buffer && size > 0) buffer[0] = 0;
  HWND h = item_of(dialog, id);
  if (!h || !buffer || size <= 0) return 0;
  return UINT(SendMessageW(h, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
  const std::string digits = is_signed ? std::to_string(int(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  // Zero is both a valid number and the failure result; only this flag tells them apart, so it
  // stays FALSE until the whole text is accepted.
  if (translated) *translated = FALSE;
  char16_t buffer[64];
  if (!item_of(dialog, id)) return 0;
  GetDlgItemTextW(dialog, id, buffer, 64);
  const std::u16string text(buffer);
  size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  // In an unsigned read the minus stays in place, no digit is found, and "-5" fails.
  if (is_signed && i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  const size_t first_digit = i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + uint64_t(text[i] - u'0');
    // Checked after each digit, so the value never exceeds 32 bits before the next multiplication
    // and cannot wrap in 64.
    if (value > 0xFFFFFFFFull) return 0;  // overflow: not translated
  }
  if (i == first_digit) return 0;
  while (i < text.size() && blank(text[i])) ++i;
  // Only blanks may follow the digits: " 12 " gives 12, "12a" fails.
  if (i != text.size()) return 0;
  if (is_signed) {
    // The negative side reaches one further: 2147483648 is accepted only with a minus.
    if ((!negative && value > 0x7FFFFFFFull) || (negative && value > 0x80000000ull)) return 0;
    if (translated) *translated = TRUE;
    // A negative result is returned as its two's complement bits, -5 as 0xFFFFFFFB.
    return UINT(negative ? -int64_t(value) : int64_t(value));
  }
  if (translated) *translated = TRUE;
  return UINT(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND h = item_of(dialog, id);
  if (!h) return FALSE;
  SendMessageW(h, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND h = item_of(dialog, id);
  return h ? UINT(SendMessageW(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (first_id > last_id) return FALSE;
  for (int id = first_id; id <= last_id; ++id) {
    HWND h = GetDlgItem(dialog, id);
    // Gaps in the id range are skipped, and a check_id outside it leaves every button in the range
    // cleared.
    if (h) SendMessageW(h, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND h = item_of(dialog, id);
  return h ? SendMessageW(h, message, wparam, lparam) : 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  plat_dlg::dialog_info info;
  if (!rect || !plat_dlg::get(dialog, &info) || !IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // With base units of 8 by 16, a point at (4, 8) in dialog units lands at pixel (8, 16).
  rect->left = plat_dlg::scale(rect->left, info.units.cx, 4);
  rect->right = plat_dlg::scale(rect->right, info.units.cx, 4);
  rect->top = plat_dlg::scale(rect->top, info.units.cy, 8);
  rect->bottom = plat_dlg::scale(rect->bottom, info.units.cy, 8);
  return TRUE;
}

HFONT plat_dialog_font(HWND dialog) {
  plat_dlg::dialog_info info;
  return plat_dlg::get(dialog, &info) ? info.font : nullptr;
}

SIZE plat_dialog_units(HWND dialog) {
  plat_dlg::dialog_info info;
  return plat_dlg::get(dialog, &info) ? info.units : SIZE{0, 0};
}

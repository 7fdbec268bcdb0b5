/*
 * Reads and writes dialog controls by ID through plain window messages. A null dialog or an ID
 * without a control is tolerated throughout: reads answer an empty text or -1, and writes do
 * nothing.
 */
#include "prop/commands/dialog_text.h"

#include "platform/win32/controls.h"

CString DlgText(HWND dialog, int id) {
  HWND item = dialog ? ::GetDlgItem(dialog, id) : nullptr;
  if (!item) return CString();
  // The length leaves out the terminator, hence the one extra character in the buffer.
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  ::GetWindowTextW(item, text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
  return text;
}

void SetDlgText(HWND dialog, int id, const CString& text) {
  if (HWND item = dialog ? ::GetDlgItem(dialog, id) : nullptr) ::SetWindowTextW(item, text);
}

CString ComboSelectedText(HWND dialog, int id) {
  HWND combo = dialog ? ::GetDlgItem(dialog, id) : nullptr;
  if (!combo) return CString();
  const int index = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL answers -1 when no entry is selected.
  if (index < 0) return CString();
  const int length = int(::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0));
  CString text;
  ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text.GetBuffer(length + 1)));
  text.ReleaseBuffer();
  return text;
}

int ComboSelectText(HWND dialog, int id, const CString& text) {
  HWND combo = dialog ? ::GetDlgItem(dialog, id) : nullptr;
  if (!combo) return -1;
  // A start of -1 searches the list from its first entry. When nothing matches, the present
  // selection stays.
  const int index = int(::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.GetString())));
  if (index >= 0) ::SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
  return index;
}

void ComboAdd(HWND dialog, int id, const char16_t* text) {
  if (HWND combo = dialog ? ::GetDlgItem(dialog, id) : nullptr) ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(text));
}

int ComboSelection(HWND dialog, int id) {
  HWND combo = dialog ? ::GetDlgItem(dialog, id) : nullptr;
  return combo ? int(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) : -1;
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so a caller must update dependent controls itself. An index
// of -1 clears the selection.
void ComboSelect(HWND dialog, int id, int index) {
  if (HWND combo = dialog ? ::GetDlgItem(dialog, id) : nullptr) ::SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
}

// The control wrappers' text readers.
#include "platform/framework/afx_controls.h"

void CListBox::GetText(int index, CString& text) const {
  const int n = int(SendMessage(LB_GETTEXTLEN, WPARAM(index)));
  // A negative answer is the control's error for a bad index, so the caller's old text is cleared.
  if (n < 0) {
    text.Empty();
    return;
  }
  // The length leaves out the terminator that LB_GETTEXT also writes: a 5-character entry needs 6
  // units.
  std::u16string buffer(size_t(n) + 1, u'\0');
  const int got = int(SendMessage(LB_GETTEXT, WPARAM(index), LPARAM(buffer.data())));
  buffer.resize(size_t(got > 0 ? got : 0));
  text = CString(std::move(buffer));
}

void CComboBox::GetLBText(int index, CString& text) const {
  const int n = int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index)));
  if (n < 0) {
    text.Empty();
    return;
  }
  std::u16string buffer(size_t(n) + 1, u'\0');
  const int got = int(SendMessage(CB_GETLBTEXT, WPARAM(index), LPARAM(buffer.data())));
  // Trims the terminator, or everything when the read fails.
  buffer.resize(size_t(got > 0 ? got : 0));
  text = CString(std::move(buffer));
}

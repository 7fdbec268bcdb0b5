// Window text through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, counted
// in UTF-16 units. A copy cut short by the buffer never ends in the first
// half of a surrogate pair.
#include <algorithm>

#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/window/presenter.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace plat_win {

// The default handling of the text messages (DefWindowProc).
LRESULT default_text_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto lk = take();
  window* w = find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT: {
      auto text = reinterpret_cast<LPCWSTR>(lparam);
      w->text = text ? std::u16string(plat_wview(text)) : std::u16string();
      if (w->style & WS_CAPTION) w->frame_dirty = true;
      if (is_top_level(*w)) note([&](plat_presenter& p) { p.text_changed(hwnd); });
      return TRUE;
    }
    case WM_GETTEXT: {
      auto buffer = reinterpret_cast<LPWSTR>(lparam);
      if (!buffer || wparam == 0) return 0;
      size_t n = std::min(w->text.size(), size_t(wparam) - 1);
      if (n > 0 && n < w->text.size() && (w->text[n - 1] & 0xFC00) == 0xD800) --n;
      std::copy(w->text.begin(), w->text.begin() + n, buffer);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
  }
  return 0;
}

}  // namespace plat_win

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(hwnd, WM_SETTEXT, 0, LPARAM(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return int(SendMessageW(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return int(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

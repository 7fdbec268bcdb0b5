// What a message box does besides closing: its Help button (and F1) asks
// the owner for help, and Ctrl+C copies the whole box as text.
#include <algorithm>

#include "platform/clipboard/clipboard.h"
#include "platform/msgbox/message_box_window.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/input.h"

namespace {

constexpr const char16_t* rule = u"---------------------------\r\n";

// A label as shown: "&Yes" is "Yes", "&&" one '&'.
std::u16string shown_label(const char16_t* label) {
  std::u16string out;
  for (const char16_t* p = label; *p; ++p) {
    if (*p == u'&') {
      if (p[1] != u'&') continue;
      ++p;
    }
    out += *p;
  }
  return out;
}

}  // namespace

void plat_box_help(HWND box) {
  // Sent, not posted: the owner answers while the box is still up.
  HWND owner = GetWindow(box, GW_OWNER);
  if (!owner || !IsWindow(owner)) return;
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = 0;
  info.hItemHandle = box;
  info.dwContextId = 0;
  GetCursorPos(&info.MousePos);
  SendMessageW(owner, WM_HELP, 0, LPARAM(&info));
}

std::u16string plat_box_copy_text(HWND box) {
  plat_box_state* s = plat_box_state_of(box);
  if (!s) return {};
  std::u16string caption;
  if (int n = GetWindowTextLengthW(box); n > 0) {
    caption.resize(size_t(n) + 1);
    caption.resize(size_t(std::max(GetWindowTextW(box, caption.data(), n + 1), 0)));
  }
  std::u16string text = rule;
  text += caption + u"\r\n" + rule + s->text + u"\r\n" + rule;
  for (const plat_box_button& b : s->buttons.buttons) text += shown_label(b.label) + u"   ";
  text += u"\r\n";
  text += rule;
  return text;
}

void plat_box_copy(HWND box) {
  if (plat_box_state_of(box)) plat_clipboard_set_text(plat_box_copy_text(box));
}

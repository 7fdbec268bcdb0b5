// Message-box buttons per MB_ type, and the layout: the icon at the top
// left, the text beside it (wrapped at 3/8 of the screen width), the row of
// buttons centred below.
#include "platform/msgbox/message_box_layout.h"

#include <algorithm>

#include "platform/win32/icons.h"
#include "platform/win32/metrics.h"

namespace {

// Decides from the MB_ bits and the text what a message box shows and where, in client pixels.
// plat_box_type_valid has to come first, since the button and icon choices quietly fall back on
// unknown values. The number of buttons then goes into plat_box_layout_for, which measures the
// text, sets it beside the icon and puts the button row below the lower of the two.
constexpr int margin = 12;      // around everything
constexpr int icon_gap = 12;    // between the icon and the text
constexpr int row_gap = 14;     // between the text and the buttons
constexpr int button_w = 75;
constexpr int button_h = 23;
constexpr int button_gap = 6;

constexpr UINT known_bits = MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK | MB_SYSTEMMODAL | MB_TASKMODAL | MB_HELP |
                            MB_NOFOCUS | MB_SETFOREGROUND | MB_DEFAULT_DESKTOP_ONLY | MB_TOPMOST | MB_RIGHT |
                            MB_RTLREADING;

const plat_box_button ok{IDOK, u"OK"};
const plat_box_button cancel{IDCANCEL, u"Cancel"};
const plat_box_button abort_{IDABORT, u"&Abort"};
const plat_box_button retry{IDRETRY, u"&Retry"};
const plat_box_button ignore{IDIGNORE, u"&Ignore"};
const plat_box_button yes{IDYES, u"&Yes"};
const plat_box_button no{IDNO, u"&No"};
const plat_box_button try_again{IDTRYAGAIN, u"&Try Again"};
const plat_box_button continue_{IDCONTINUE, u"&Continue"};
const plat_box_button help{IDHELP, u"Help"};

}  // namespace

bool plat_box_type_valid(UINT type) {
  if (type & ~known_bits) return false;
  // The masks are wider than the values defined in them, so the test above is not enough: type 7
  // lies within MB_TYPEMASK but is past MB_CANCELTRYCONTINUE (6).
  if ((type & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) return false;
  if ((type & MB_ICONMASK) > MB_ICONASTERISK) return false;
  if ((type & MB_DEFMASK) > MB_DEFBUTTON4) return false;
  if ((type & MB_SYSTEMMODAL) && (type & MB_TASKMODAL)) return false;
  return true;
}

plat_box_buttons plat_box_buttons_for(UINT type) {
  plat_box_buttons b;
  switch (type & MB_TYPEMASK) {
    case MB_OK: b.buttons = {ok}; b.escape_id = IDOK; break;
    case MB_OKCANCEL: b.buttons = {ok, cancel}; b.escape_id = IDCANCEL; break;
    // escape_id stays 0 here and for MB_YESNO, as no button of theirs means "cancel".
    case MB_ABORTRETRYIGNORE: b.buttons = {abort_, retry, ignore}; break;
    case MB_YESNOCANCEL: b.buttons = {yes, no, cancel}; b.escape_id = IDCANCEL; break;
    case MB_YESNO: b.buttons = {yes, no}; break;
    case MB_RETRYCANCEL: b.buttons = {retry, cancel}; b.escape_id = IDCANCEL; break;
    case MB_CANCELTRYCONTINUE: b.buttons = {cancel, try_again, continue_}; b.escape_id = IDCANCEL; break;
    default: b.buttons = {ok}; b.escape_id = IDOK; break;
  }
  // The MB_DEFBUTTONn field starts at bit 8, so the shift gives an index from 0: MB_DEFBUTTON3
  // (0x200) gives 2, which is the third of three buttons but out of range for MB_YESNO, where the
  // first is taken.
  size_t wanted = (type & MB_DEFMASK) >> 8;
  b.default_index = wanted < b.buttons.size() ? wanted : 0;
  // Help comes last and never ends the box, so it is neither the default
  // nor counted by MB_DEFBUTTONn.
  if (type & MB_HELP) b.buttons.push_back(help);
  return b;
}

HICON plat_box_icon(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return LoadIconW(nullptr, IDI_HAND);
    case MB_ICONQUESTION: return LoadIconW(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION: return LoadIconW(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK: return LoadIconW(nullptr, IDI_ASTERISK);
    default: return nullptr;
  }
}

// The product is taken before the division, as 3 / 8 alone would be 0 in integers; a 1920 pixel
// screen gives 720.
int plat_box_wrap_width() { return GetSystemMetrics(SM_CXSCREEN) * 3 / 8; }

plat_box_layout plat_box_layout_for(std::u16string_view text, HFONT font, bool has_icon, size_t button_count) {
  plat_box_layout l;
  // DrawText takes at most 32767 units at once.
  const int count = int(std::min<size_t>(text.size(), 32767));
  // Stays empty when there is no screen DC; the icon and buttons are still placed.
  RECT measured{0, 0, 0, 0};
  if (HDC dc = GetDC(nullptr)) {
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (count > 0) {
      // Widest line as written; wrapped only when that is too wide.
      DrawTextW(dc, text.data(), count, &measured, (plat_box_text_format & ~DT_WORDBREAK) | DT_CALCRECT);
      if (measured.right > plat_box_wrap_width()) {
        // With DT_CALCRECT the width given here is the limit to wrap at, and DrawTextW sets the
        // bottom to the height of the wrapped lines.
        measured = RECT{0, 0, plat_box_wrap_width(), 0};
        DrawTextW(dc, text.data(), count, &measured, plat_box_text_format | DT_CALCRECT);
      }
    }
    // Empty text is not measured, so it gets the height of one line.
    if (measured.bottom < tm.tmHeight) measured.bottom = tm.tmHeight;
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  const int icon_size = GetSystemMetrics(SM_CXICON);
  int text_left = margin;
  int text_top = margin;
  int content_bottom = margin + measured.bottom;
  if (has_icon) {
    l.icon = RECT{margin, margin, margin + icon_size, margin + icon_size};
    text_left = l.icon.right + icon_gap;
    // Text shorter than the icon is centred against it: 16 pixels beside a 32 pixel icon start at
    // 12 + 8 = 20. Taller text starts at the margin and runs on below the icon.
    if (measured.bottom < icon_size) text_top = margin + (icon_size - measured.bottom) / 2;
    content_bottom = std::max<int>(l.icon.bottom, text_top + measured.bottom);
  }
  l.text = RECT{text_left, text_top, text_left + measured.right, text_top + measured.bottom};

  const int n = int(button_count);
  // There is one gap fewer than there are buttons: three take 3 * 75 + 2 * 6 = 237.
  const int row = n > 0 ? n * button_w + (n - 1) * button_gap : 0;
  // The wider of text and button row decides, so three buttons need at least 237 + 24 = 261 even
  // under a short text.
  l.client.cx = std::max<LONG>(l.text.right + margin, row + 2 * margin);
  const int buttons_top = content_bottom + row_gap;
  l.client.cy = buttons_top + button_h + margin;
  int x = (l.client.cx - row) / 2;
  for (int i = 0; i < n; ++i) {
    l.buttons.push_back(RECT{x, buttons_top, x + button_w, buttons_top + button_h});
    x += button_w + button_gap;
  }
  return l;
}

// A rule's actions on a dialog-like modal window, as a user takes them:
// clicks, typing and choices injected where the items show
// (responder_input.cpp), so the dialog's own procedure sees its
// notifications.
#include <algorithm>
#include <cstring>

#include "platform/responder/responder_internal.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/input.h"

namespace {

bool kind_is(const plat_modal& loop, const char* kind) { return loop.kind && std::strcmp(loop.kind, kind) == 0; }

// A hooked font dialog takes the picked font whole through its own message,
// so that the controls show it as they would after the user's picks.
std::string pick_font(plat_modal& loop, const plat_ui_action& a) {
  if (!kind_is(loop, PLAT_UI_FONT)) return "a font pick on a dialog that is not a font dialog";
  LOGFONTW lf{};
  SendMessageW(loop.window, WM_CHOOSEFONT_GETLOGFONT, 0, LPARAM(&lf));
  if (!a.text.empty()) {
    size_t n = std::min<size_t>(a.text.size(), LF_FACESIZE - 1);
    std::copy(a.text.begin(), a.text.begin() + long(n), lf.lfFaceName);
    lf.lfFaceName[n] = 0;
  }
  if (a.value != 0) lf.lfHeight = LONG(int32_t(a.value));
  if (a.id != 0) lf.lfWeight = a.id;
  SendMessageW(loop.window, WM_CHOOSEFONT_SETLOGFONT, 0, LPARAM(&lf));
  return {};
}

// The colour dialog through its red, green and blue edits; the font
// dialog's text colour through its colour list.
std::string pick_colour(plat_modal& loop, const plat_ui_action& a) {
  const COLORREF colour = a.value & 0x00FFFFFF;
  if (kind_is(loop, PLAT_UI_COLOUR)) {
    const int ids[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
    const BYTE parts[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int i = 0; i < 3; ++i)
      if (!SetDlgItemInt(loop.window, ids[i], parts[i], FALSE)) return "no item " + std::to_string(ids[i]);
    return {};
  }
  if (kind_is(loop, PLAT_UI_FONT)) {
    HWND list = GetDlgItem(loop.window, FONT_DIALOG_COLOUR_COMBO);
    if (!list) return "no item " + std::to_string(FONT_DIALOG_COLOUR_COMBO);
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
      if (COLORREF(SendMessageW(list, CB_GETITEMDATA, WPARAM(i), 0)) == colour) {
        SendMessageW(list, CB_SETCURSEL, WPARAM(i), 0);
        SendMessageW(loop.window, WM_COMMAND, MAKEWPARAM(WORD(FONT_DIALOG_COLOUR_COMBO), WORD(CBN_SELCHANGE)),
                     LPARAM(list));
        return {};
      }
    return "the font dialog offers no such colour";
  }
  return "a colour pick on a dialog that is not a colour or font dialog";
}

}  // namespace

void plat_responder_press(HWND dialog, int id) {
  if (HWND item = GetDlgItem(dialog, id)) {
    SendMessageW(item, BM_CLICK, 0, 0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(BN_CLICKED)), 0);
}

int plat_responder_default_id(HWND dialog) {
  LRESULT r = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(DWORD(r)) == DC_HASDEFID) return LOWORD(DWORD(r));
  return IDOK;
}

void plat_responder_end_dialog(plat_modal& loop, INT_PTR id) {
  if (loop.ended) return;
  if (loop.window && IsWindow(loop.window)) EndDialog(loop.window, id);
  // Not a dialog of the dialog manager (or EndDialog left the loop running):
  // the loop itself ends.
  if (!loop.ended) plat_modal_end(loop, id);
}

std::string plat_responder_act_on_dialog(plat_modal& loop, const plat_ui_action& a) {
  if (!loop.window || !IsWindow(loop.window)) return "the window is gone";
  switch (a.type) {
    case plat_ui_action::press: {
      POINT at{};
      if (std::string why = plat_responder_reach(loop.window, a.id, nullptr, &at); !why.empty()) return why;
      plat_responder_click_at(loop, at);
      return {};
    }
    case plat_ui_action::set_text:
      return plat_responder_type_into(loop, loop.window, a.id, a.text);
    case plat_ui_action::choose_item:
      return plat_responder_choose(loop, loop.window, a.id, a.index, a.text);
    case plat_ui_action::answer: {
      // Esc cancels any dialog; every other answer is the shown button
      // that carries it.
      if (a.id == IDCANCEL && !plat_responder_find_item(loop.window, IDCANCEL)) {
        plat_responder_keys(loop, {}, VK_ESCAPE);
        return {};
      }
      POINT at{};
      if (std::string why = plat_responder_reach(loop.window, a.id, nullptr, &at); !why.empty()) {
        if (a.id == IDCANCEL) {
          plat_responder_keys(loop, {}, VK_ESCAPE);
          return {};
        }
        return "no shown button answers " + std::to_string(a.id) + " (" + why + ")";
      }
      plat_responder_click_at(loop, at);
      return {};
    }
    case plat_ui_action::choose_menu:
      return "a menu choice on a dialog";
    case plat_ui_action::run:
      if (a.call) a.call(loop.window);
      plat_responder_settle(loop);
      return {};
    case plat_ui_action::pick_font:
      return pick_font(loop, a);
    case plat_ui_action::pick_colour:
      return pick_colour(loop, a);
    case plat_ui_action::pick_path:
      return "a common dialog's action on a dialog";
  }
  return {};
}

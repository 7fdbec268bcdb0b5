// A rule's actions on a dialog-like modal window: they go through the same
// messages a user's clicks and typing would make, so the dialog's own
// procedure sees its notifications.
#include "platform/responder/responder_internal.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/dialogs.h"

namespace {

bool is_combo(HWND item) {
  WCHAR name[64] = {};
  int n = GetClassNameW(item, name, 64);
  std::u16string folded = plat_fold_utf16(std::u16string_view(name, size_t(n > 0 ? n : 0)));
  return folded.find(u"combo") != std::u16string::npos;
}

std::string choose_item(plat_modal& loop, const plat_ui_action& a) {
  HWND item = GetDlgItem(loop.window, a.id);
  if (!item) return "no item " + std::to_string(a.id);
  const bool combo = is_combo(item);
  LRESULT index = a.index;
  if (!a.text.empty()) {
    index = SendMessageW(item, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1),
                         LPARAM(a.text.c_str()));
    if (index < 0) return "item " + std::to_string(a.id) + " has no entry \"" + plat_utf16_to_utf8(a.text) + "\"";
  }
  if (index < 0) return "no entry given for item " + std::to_string(a.id);
  SendMessageW(item, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0);
  if (!IsWindow(loop.window)) return {};
  SendMessageW(loop.window, WM_COMMAND, MAKEWPARAM(WORD(a.id), WORD(combo ? CBN_SELCHANGE : LBN_SELCHANGE)),
               LPARAM(item));
  return {};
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
    case plat_ui_action::press:
      plat_responder_press(loop.window, a.id);
      return {};
    case plat_ui_action::set_text: {
      HWND item = GetDlgItem(loop.window, a.id);
      if (!item) return "no item " + std::to_string(a.id);
      SendMessageW(item, WM_SETTEXT, 0, LPARAM(a.text.c_str()));
      return {};
    }
    case plat_ui_action::choose_item:
      return choose_item(loop, a);
    case plat_ui_action::answer:
    case plat_ui_action::choose_menu:
      plat_responder_end_dialog(loop, a.id);
      return {};
    case plat_ui_action::run:
      if (a.call) a.call(loop.window);
      return {};
    case plat_ui_action::pick_path:
    case plat_ui_action::pick_colour:
    case plat_ui_action::pick_font:
      return "a common dialog's action on a dialog";
  }
  return {};
}

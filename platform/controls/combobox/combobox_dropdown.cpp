// Dropping and closing the list, and the user's pick. One order everywhere:
// CBN_DROPDOWN before the list shows; on a pick CBN_SELENDOK (list still
// shown, selection already made), CBN_CLOSEUP once it is hidden, then
// CBN_SELCHANGE if the selection changed; without a pick CBN_SELENDCANCEL,
// then CBN_CLOSEUP. While dropped the combo box holds the capture. Headless,
// the scripted responder is asked each time the list drops and may pick,
// as a user does: the entry clicked where the list shows it (or, out of
// sight, reached with the arrow keys and Enter), by input handled after the
// drop.
#include <string>

#include "platform/controls/combobox/combobox_state.h"
#include "platform/responder/responder.h"
#include "platform/win32/thread.h"
#include "platform/window/input_injection.h"

namespace plat_combo {

namespace {

void hide_list(HWND combo) {
  combo_state* c = combo_of(combo);
  if (!c || !c->dropped) return;
  c->dropped = false;
  c->closing = true;
  HWND list = c->list;
  ShowWindow(list, SW_HIDE);
  if (GetCapture() == combo) ReleaseCapture();
  if ((c = combo_of(combo))) {
    c->closing = false;
    c->hot = c->cursel;
    InvalidateRect(combo, nullptr, TRUE);
  }
}

// The responder's answer to the shown list: the entry it names, if any.
void consult_responder(HWND combo) {
  combo_state* c = combo_of(combo);
  if (!c) return;
  plat_ui_event event;
  event.kind = PLAT_UI_DROPDOWN;
  std::string id = std::to_string(c->id);
  event.caption.assign(id.begin(), id.end());
  event.template_id = c->id;
  event.owner = c->parent;
  event.window = c->list;
  event.thread = GetCurrentThreadId();
  size_t log_index = 0;
  std::vector<plat_ui_action> actions = plat_responder_consult(std::move(event), &log_index);
  bool answered = false;
  INT_PTR result = CB_ERR;
  for (const plat_ui_action& a : actions) {
    c = combo_of(combo);
    if (!c) break;
    if (a.type == plat_ui_action::choose_item) {
      int index = a.index;
      if (index < 0 && !a.text.empty()) index = plat_item_find(c->items, -1, a.text, true);
      if (index < 0 || index >= c->count()) continue;
      answered = true;
      result = index;
      POINT at{};
      if (entry_centre(*c, index, &at)) {
        plat_inject_mouse_move(at);
        plat_inject_click(at);
        continue;
      }
      for (int k = c->hot; k < index; ++k) plat_inject_keypress(VK_DOWN);
      for (int k = c->hot; k > index; --k) plat_inject_keypress(VK_UP);
      plat_inject_keypress(VK_RETURN);
    } else if (a.type == plat_ui_action::run && a.call) {
      answered = true;
      a.call(c->list);
    }
  }
  plat_responder_set_result(log_index, result, answered);
}

}  // namespace

bool notify(HWND combo, UINT code) {
  combo_state* c = combo_of(combo);
  if (!c) return false;
  SendMessageW(c->parent, WM_COMMAND, MAKEWPARAM(c->id, code), reinterpret_cast<LPARAM>(combo));
  return combo_of(combo) != nullptr;
}

void drop(HWND combo) {
  combo_state* c = combo_of(combo);
  if (!c || c->simple() || c->dropped || !c->list || !IsWindowEnabled(combo)) return;
  if (!notify(combo, CBN_DROPDOWN)) return;
  c = combo_of(combo);
  if (c->dropped) return;  // the parent dropped it meanwhile
  c->hot = c->cursel;
  int rows = visible_rows(*c);
  if (c->cursel >= 0 && (c->cursel < c->top || c->cursel >= c->top + rows)) set_top(*c, c->cursel);
  RECT r = list_window_rect(*c);
  c->dropped = true;
  SetWindowPos(c->list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (!(c = combo_of(combo))) return;
  InvalidateRect(c->list, nullptr, TRUE);
  InvalidateRect(combo, nullptr, TRUE);
  SetCapture(combo);
  consult_responder(combo);
}

void close_list(HWND combo, bool ok) {
  combo_state* c = combo_of(combo);
  if (!c || !c->dropped) return;
  if (ok && c->hot >= 0) {
    pick(combo, c->hot);
    return;
  }
  if (!notify(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL)) return;
  hide_list(combo);
  notify(combo, CBN_CLOSEUP);
}

void pick(HWND combo, int index) {
  combo_state* c = combo_of(combo);
  if (!c) return;
  if (index < 0 || index >= c->count()) {
    close_list(combo, false);
    return;
  }
  bool changed = set_selection(*c, index);
  if (!(c = combo_of(combo))) return;
  if (c->edit && !c->simple()) SendMessageW(c->edit, EM_SETSEL, 0, -1);
  if (c->simple()) {
    if (changed) notify(combo, CBN_SELCHANGE);
    return;
  }
  if (!notify(combo, CBN_SELENDOK)) return;
  c = combo_of(combo);
  if (c->dropped) {
    hide_list(combo);
    if (!notify(combo, CBN_CLOSEUP)) return;
  }
  if (changed) notify(combo, CBN_SELCHANGE);
}

}  // namespace plat_combo

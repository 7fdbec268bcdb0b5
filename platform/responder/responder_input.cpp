// The responder's hands: a rule reaches an item only where a user could (the
// item and its parents shown and enabled, its centre inside the dialog's
// client area and not under another window) and acts on it with injected
// input, handled at once by the loop it answers.
#include <string>

#include "platform/responder/responder_internal.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"

namespace {

std::u16string class_of(HWND hwnd) {
  char16_t name[64] = {};
  const int n = GetClassNameW(hwnd, name, 64);
  return plat_fold_utf16(std::u16string_view(name, size_t(n > 0 ? n : 0)));
}

// The window a user sees at `hwnd`'s place, in words: its control id inside
// the dialog, else its caption.
std::string name_of(HWND dialog, HWND hwnd) {
  if (!hwnd) return "nothing";
  if (hwnd != dialog && (IsChild(dialog, hwnd) || (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)))
    return std::to_string(GetDlgCtrlID(hwnd));
  char16_t text[128] = {};
  const int n = GetWindowTextW(hwnd, text, 128);
  return "window \"" + plat_utf16_to_utf8(std::u16string(text, size_t(n > 0 ? n : 0))) + "\"";
}

HWND find_descendant(HWND parent, int id, bool shown_only) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id && (!shown_only || IsWindowVisible(child))) return child;
    if (HWND deeper = find_descendant(child, id, shown_only)) return deeper;
  }
  return nullptr;
}

}  // namespace

HWND plat_responder_find_item(HWND dialog, int id) {
  // The dialog's own item first; else an item of a page or pane inside it
  // (the one shown, when several carry the id).
  if (HWND item = GetDlgItem(dialog, id)) return item;
  if (HWND item = find_descendant(dialog, id, true)) return item;
  return find_descendant(dialog, id, false);
}

std::string plat_responder_reach(HWND dialog, int id, HWND* item_out, POINT* centre_out) {
  HWND item = plat_responder_find_item(dialog, id);
  if (!item) return "no item " + std::to_string(id);
  if (std::string why = plat_user_reach(dialog, item, centre_out); !why.empty()) return why;
  if (item_out) *item_out = item;
  return {};
}

std::string plat_user_reach(HWND dialog, HWND item, POINT* centre_out) {
  const std::string name = "item " + std::to_string(GetDlgCtrlID(item));
  for (HWND w = item; w; w = GetParent(w)) {
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    const std::string whose = w == item ? name : w == dialog ? "the dialog" : "item " + std::to_string(GetDlgCtrlID(w));
    if (!(style & WS_VISIBLE)) return name + (w == item ? " hidden" : " hidden (" + whose + " is hidden)");
    if (style & WS_DISABLED) return name + (w == item ? " disabled" : " disabled (" + whose + " is disabled)");
    if (w == dialog) break;
  }
  RECT r{};
  GetWindowRect(item, &r);
  POINT centre{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
  // A combo box is the box a user clicks, not its dropped list.
  if (class_of(item).find(u"combo") != std::u16string::npos && class_of(item) != u"combolbox") {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(item, &info)) {
      POINT a{info.rcItem.left, info.rcItem.top}, b{info.rcItem.right, info.rcItem.bottom};
      ClientToScreen(item, &a);
      ClientToScreen(item, &b);
      centre = POINT{a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
    }
  }
  RECT client{};
  GetClientRect(dialog, &client);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  OffsetRect(&client, origin.x, origin.y);
  if (r.right <= r.left || r.bottom <= r.top) return name + " has no size";
  if (!PtInRect(&client, centre)) return name + " outside the dialog's client area";
  HWND hit = WindowFromPoint(centre);
  if (hit != item && !IsChild(item, hit)) {
    if (hit && IsChild(hit, item)) return name + " takes no clicks (they reach " + name_of(dialog, hit) + ")";
    return name + " covered by " + name_of(dialog, hit);
  }
  if (centre_out) *centre_out = centre;
  return {};
}

void plat_responder_settle(plat_modal& loop) {
  // What the injected input caused, handled as the loop would handle it.
  MSG msg;
  for (int n = 0; n < 100000 && !loop.ended && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return;
    }
    if (loop.filter && loop.filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void plat_responder_click_at(plat_modal& loop, POINT at) {
  plat_inject_mouse_move(at);
  plat_inject_click(at);
  plat_responder_settle(loop);
}

void plat_responder_keys(plat_modal& loop, std::initializer_list<UINT> held, UINT vk) {
  for (UINT m : held) plat_inject_key(m, true);
  plat_inject_keypress(vk);
  for (UINT m : held) plat_inject_key(m, false);
  plat_responder_settle(loop);
}

std::string plat_responder_type_into(plat_modal& loop, HWND dialog, int id, const std::u16string& text) {
  HWND item = nullptr;
  POINT at{};
  if (std::string why = plat_responder_reach(dialog, id, &item, &at); !why.empty()) return why;
  plat_responder_click_at(loop, at);
  if (loop.ended || !IsWindow(item)) return {};
  HWND focus = GetFocus();
  if (focus != item && !IsChild(item, focus)) return "item " + std::to_string(id) + " takes no typing";
  // Everything in it selected, then replaced by what is typed.
  plat_responder_keys(loop, {VK_CONTROL}, VK_HOME);
  plat_responder_keys(loop, {VK_CONTROL, VK_SHIFT}, VK_END);
  if (text.empty()) {
    plat_responder_keys(loop, {}, VK_DELETE);
    return {};
  }
  const bool want_return = (GetWindowLongW(focus, GWL_STYLE) & ES_WANTRETURN) != 0;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(u'\n', start);
    std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (!line.empty()) plat_inject_text(line);
    plat_responder_settle(loop);
    if (end == std::u16string::npos || loop.ended) break;
    // A new line: Enter where the edit takes it, else Ctrl+Enter.
    if (want_return) plat_responder_keys(loop, {}, VK_RETURN);
    else plat_responder_keys(loop, {VK_CONTROL}, VK_RETURN);
    start = end + 1;
  }
  return {};
}

std::string plat_responder_choose(plat_modal& loop, HWND dialog, int id, int index, const std::u16string& text) {
  HWND item = nullptr;
  POINT at{};
  if (std::string why = plat_responder_reach(dialog, id, &item, &at); !why.empty()) return why;
  const bool combo = class_of(item).find(u"combo") != std::u16string::npos;
  LRESULT entry = index;
  if (!text.empty()) {
    entry = SendMessageW(item, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    if (entry < 0)
      return "item " + std::to_string(id) + " has no entry \"" + plat_utf16_to_utf8(text) + "\"";
  }
  if (entry < 0) return "no entry given for item " + std::to_string(id);
  const LRESULT count = SendMessageW(item, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  if (entry >= count)
    return "item " + std::to_string(id) + " has no entry " + std::to_string(entry) + " (it has " +
           std::to_string(count) + ")";
  if (combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    const bool simple = (GetWindowLongW(item, GWL_STYLE) & 3) == CBS_SIMPLE;
    if (!simple) {
      // The box's button drops the list; the entry is clicked there.
      RECT r{};
      GetWindowRect(item, &r);
      POINT button{r.right - 8, at.y};
      if (GetComboBoxInfo(item, &info) && info.rcButton.right > info.rcButton.left) {
        POINT a{info.rcButton.left, info.rcButton.top}, b{info.rcButton.right, info.rcButton.bottom};
        ClientToScreen(item, &a);
        ClientToScreen(item, &b);
        button = POINT{a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
      }
      plat_responder_click_at(loop, button);
      if (loop.ended || !IsWindow(item)) return {};
      if (!SendMessageW(item, CB_GETDROPPEDSTATE, 0, 0)) return "item " + std::to_string(id) + " dropped no list";
    }
    // The entry clicked where the list (dropped, or always shown under a
    // simple combo box's field) shows it.
    if (GetComboBoxInfo(item, &info) && info.hwndList && IsWindowVisible(info.hwndList)) {
      RECT list{};
      GetWindowRect(info.hwndList, &list);
      const int border = simple ? 2 : 1;
      const LRESULT top = SendMessageW(item, CB_GETTOPINDEX, 0, 0);
      int y = list.top + border;
      for (LRESULT k = top; k < entry && y < list.bottom; ++k)
        y += int(SendMessageW(item, CB_GETITEMHEIGHT, WPARAM(k), 0));
      const int h = int(SendMessageW(item, CB_GETITEMHEIGHT, WPARAM(entry), 0));
      if (entry >= top && h > 0 && y + h <= list.bottom - border) {
        plat_responder_click_at(loop, POINT{list.left + (list.right - list.left) / 2, y + h / 2});
        return {};
      }
    }
    // One out of sight is reached with the keys (in the field of a simple
    // combo box, clicked first), and a dropped list's taken with Enter.
    if (simple) plat_responder_click_at(loop, at);
    plat_responder_keys(loop, {}, VK_HOME);
    for (LRESULT k = 0; k < entry && !loop.ended; ++k) plat_responder_keys(loop, {}, VK_DOWN);
    if (!simple && !loop.ended) plat_responder_keys(loop, {}, VK_RETURN);
    return {};
  }
  // A list: the entry clicked where it shows; one out of sight is reached
  // from the first shown entry with the arrow keys.
  RECT entry_rect{}, client{};
  GetClientRect(item, &client);
  if (SendMessageW(item, LB_GETITEMRECT, WPARAM(entry), LPARAM(&entry_rect)) != LB_ERR &&
      entry_rect.top >= client.top && entry_rect.bottom <= client.bottom) {
    POINT p{entry_rect.left + (entry_rect.right - entry_rect.left) / 2, entry_rect.top + (entry_rect.bottom - entry_rect.top) / 2};
    ClientToScreen(item, &p);
    plat_responder_click_at(loop, p);
    return {};
  }
  const LRESULT top = SendMessageW(item, LB_GETTOPINDEX, 0, 0);
  RECT top_rect{};
  SendMessageW(item, LB_GETITEMRECT, WPARAM(top), LPARAM(&top_rect));
  POINT p{top_rect.left + 4, top_rect.top + (top_rect.bottom - top_rect.top) / 2};
  ClientToScreen(item, &p);
  plat_responder_click_at(loop, p);
  for (LRESULT k = top; k < entry && !loop.ended; ++k) plat_responder_keys(loop, {}, VK_DOWN);
  for (LRESULT k = top; k > entry && !loop.ended; --k) plat_responder_keys(loop, {}, VK_UP);
  return {};
}

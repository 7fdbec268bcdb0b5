// The dialog lint (see dialog_lint.h). The margins are the ones the
// layer's own controls draw with: a push button's face keeps 3 pixels each
// side inside its frame, a check box or radio button gives 16 to its mark,
// a group box's caption starts 8 in and needs as much at the end; an edit
// keeps its own margins (EM_GETMARGINS) beside the room an up-down takes.
#include "platform/dialogs/dialog_lint.h"

#include <algorithm>
#include <mutex>

#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/win32/rect.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/updown.h"

namespace {

constexpr int push_margin = 3 + 1;  // the face's inset and the default frame
constexpr int mark_room = 16;       // the check mark and the gap after it
constexpr int group_margin = 8;

std::u16string class_of(HWND w) {
  char16_t name[64] = {};
  GetClassNameW(w, name, 63);
  return name;
}

bool class_is(HWND w, const char16_t* name) {
  const std::u16string c = class_of(w);
  const std::u16string n = name;
  if (c.size() != n.size()) return false;
  for (size_t k = 0; k < c.size(); ++k)
    if (std::tolower(c[k] < 0x80 ? char(c[k]) : '?') != std::tolower(n[k] < 0x80 ? char(n[k]) : '?')) return false;
  return true;
}

std::u16string text_of(HWND w) {
  const int n = GetWindowTextLengthW(w);
  std::u16string text(size_t(std::max(n, 0)) + 1, u'\0');
  text.resize(size_t(std::max(GetWindowTextW(w, text.data(), n + 1), 0)));
  return text;
}

DWORD style_of(HWND w) { return DWORD(GetWindowLongW(w, GWL_STYLE)); }

bool shown(HWND w) {
  if (!(style_of(w) & WS_VISIBLE)) return false;
  RECT r{};
  GetWindowRect(w, &r);
  return r.right > r.left && r.bottom > r.top;
}

// The item's rectangle in its parent's client coordinates.
RECT place_in(HWND parent, HWND item) {
  RECT r{};
  GetWindowRect(item, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string rect_text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

std::string window_name(HWND w) {
  std::string caption = plat_utf16_to_utf8(text_of(w));
  return "\"" + caption + "\"";
}

// Items that may hold others: group boxes, frames and tab strips.
bool encloses(HWND w) {
  const DWORD style = style_of(w);
  if (class_is(w, u"Button")) return (style & BS_TYPEMASK) == BS_GROUPBOX;
  if (class_is(w, u"Static")) {
    const DWORD type = style & SS_TYPEMASK;
    return (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || type == SS_ETCHEDFRAME;
  }
  return class_is(w, WC_TABCONTROLW);
}

// Scroll arrows and the field they are attached to sit edge to edge.
bool buddies(HWND a, HWND b) {
  auto buddy_of = [](HWND w) {
    return class_is(w, UPDOWN_CLASSW) ? reinterpret_cast<HWND>(SendMessageW(w, UDM_GETBUDDY, 0, 0)) : nullptr;
  };
  return buddy_of(a) == b || buddy_of(b) == a;
}

// How much room the caption needs and has: a fault text, or empty.
std::string caption_fault(HWND item) {
  const std::u16string text = text_of(item);
  if (text.empty()) return {};
  const DWORD style = style_of(item);
  RECT client{};
  GetClientRect(item, &client);
  int width = client.right, height = client.bottom;
  UINT format = DT_SINGLELINE;
  if (class_is(item, u"Button")) {
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW || type == BS_USERBUTTON || (style & (BS_ICON | BS_BITMAP))) return {};
    if (type == BS_GROUPBOX) {
      width -= 2 * group_margin;
    } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) {
      // Across the face keeps its margins; a single line stays readable as
      // long as the button is as tall as the font.
      width -= 2 * push_margin;
    } else {
      width -= mark_room;
    }
    if (style & BS_MULTILINE) format = DT_WORDBREAK;
  } else if (class_is(item, u"Static")) {
    const DWORD type = style & SS_TYPEMASK;
    if (style & (SS_ENDELLIPSIS | SS_PATHELLIPSIS)) return {};
    if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) format = DT_SINGLELINE;
    else if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) format = DT_WORDBREAK;
    else return {};
    if (style & SS_CENTERIMAGE) format = DT_SINGLELINE;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  } else {
    return {};
  }
  HDC dc = GetDC(item);
  if (!dc) return {};
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0)));
  RECT need{0, 0, std::max(width, 1), 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &need, format | DT_CALCRECT | DT_EXPANDTABS);
  // What it would take on one line, to say how much wider a wrapped
  // caption's item must be.
  RECT line{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &line, (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(item, dc);
  const int need_w = need.right - need.left, need_h = need.bottom - need.top;
  if (need_w > width)
    return "its caption needs " + std::to_string(need_w) + " pixels across and has " + std::to_string(width);
  if (need_h > height)
    return "its caption needs " + std::to_string(need_h) + " pixels down and has " + std::to_string(height) +
           " (on one line " + std::to_string(line.right - line.left) + " across, with " + std::to_string(width) + ")";
  return {};
}

// A value as an up-down writes it into its buddy: with thousands
// separators unless it is told not to.
std::u16string updown_value_text(int value, bool separators) {
  std::string digits = std::to_string(value < 0 ? -(long long)value : (long long)value);
  if (separators)
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return plat_utf8_to_utf16((value < 0 ? "-" : "") + digits);
}

// An up-down beside an edit takes its room from the edit (it moves the
// edit aside once attached): what is left to the edit's text must hold the
// widest value of the up-down's range. A fault text, or empty. Before the
// dialog's code attaches it, an aligned up-down's edit is the item just
// before it.
std::string updown_fault(HWND updown) {
  if (!class_is(updown, UPDOWN_CLASSW)) return {};
  const DWORD style = style_of(updown);
  HWND edit = reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0));
  RECT client{};
  int taken = 0;
  if (!edit) {
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return {};
    edit = GetWindow(updown, GW_HWNDPREV);
    RECT arrows{};
    GetWindowRect(updown, &arrows);
    taken = arrows.right - arrows.left;
    if (taken <= 0) taken = GetSystemMetrics(SM_CXVSCROLL);
  }
  if (!edit || !class_is(edit, u"Edit") || !shown(edit)) return {};
  GetClientRect(edit, &client);
  const LRESULT margins = SendMessageW(edit, EM_GETMARGINS, 0, 0);
  const int room = client.right - taken - int(LOWORD(margins)) - int(HIWORD(margins));
  INT low = 0, high = 0;
  SendMessageW(updown, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
  const bool separators = !(style & UDS_NOTHOUSANDS);
  HDC dc = GetDC(edit);
  if (!dc) return {};
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
  int need = 0;
  std::u16string widest;
  for (int value : {int(low), int(high)}) {
    const std::u16string text = updown_value_text(value, separators);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    if (r.right - r.left > need) {
      need = r.right - r.left;
      widest = text;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  if (need <= room) return {};
  return "item " + plat_lint_item_name(edit) + " beside up-down " + std::to_string(GetDlgCtrlID(updown)) +
         ": its value \"" + plat_utf16_to_utf8(widest) + "\" needs " + std::to_string(need) +
         " pixels across and the up-down leaves " + std::to_string(std::max(room, 0));
}

std::vector<HWND> children_of(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

}  // namespace

std::string plat_lint_item_name(HWND item) {
  return std::to_string(GetDlgCtrlID(item)) + " " + plat_utf16_to_utf8(class_of(item)) + " " + window_name(item);
}

std::vector<int> plat_dialog_hidden_items(HWND dialog) {
  std::vector<int> out;
  for (HWND c : children_of(dialog))
    if (!(style_of(c) & WS_VISIBLE)) out.push_back(GetDlgCtrlID(c));
  return out;
}

namespace {

bool is_dialog_window(HWND w) { return class_is(w, u"#32770"); }

// The area of a tab strip's pages, in `parent`'s client coordinates.
RECT display_area(HWND parent, HWND tab) {
  RECT display = place_in(parent, tab);
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
  return display;
}

// The covers declared on purpose (plat_lint_declare_cover): the lint's
// table of exceptions, each with its reason.
struct declared_cover {
  HWND item;
  int tab;
  std::string reason;
};

std::mutex declared_mutex;
std::vector<declared_cover> declared;

bool cover_declared(HWND item, int tab) {
  std::lock_guard<std::mutex> g(declared_mutex);
  std::erase_if(declared, [](const declared_cover& d) { return !IsWindow(d.item); });
  return std::any_of(declared.begin(), declared.end(),
                     [&](const declared_cover& d) { return d.item == item && d.tab == tab; });
}

// Whether tab `i` shows in the strip: part of it lies between the strip's
// left edge and its scroll arrows, and a click there would reach it (a tab
// scrolled out of sight reaches no click).
bool tab_in_sight(HWND tab, int i, const RECT& item) {
  RECT strip{};
  GetClientRect(tab, &strip);
  int right = strip.right;
  for (HWND c : children_of(tab))
    if (shown(c) && class_is(c, UPDOWN_CLASSW)) right = std::min<int>(right, place_in(tab, c).left);
  const int left = std::max<int>(item.left, strip.left);
  right = std::min<int>(right, item.right);
  if (left >= right) return false;
  TCHITTESTINFO hit{};
  hit.pt = POINT{(left + right) / 2, (item.top + item.bottom) / 2};
  return SendMessageW(tab, TCM_HITTEST, 0, LPARAM(&hit)) == i;
}

// Nothing laid over a tab strip (its scroll arrows, a toolbar) may cover a
// caption of a tab in sight, unless its owner declared that cover.
void lint_tab_strip(HWND tab, const std::string& where, std::vector<std::string>& faults) {
  const int count = int(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (HWND c : children_of(tab)) {
    // The strip's own scroll arrows say that more tabs lie beyond.
    if (!shown(c) || is_dialog_window(c) || class_is(c, UPDOWN_CLASSW)) continue;
    const RECT cover = place_in(tab, c);
    for (int i = 0; i < count; ++i) {
      RECT item{};
      if (!SendMessageW(tab, TCM_GETITEMRECT, WPARAM(i), LPARAM(&item))) continue;
      if (!tab_in_sight(tab, i, item) || cover_declared(c, i)) continue;
      char16_t text[128] = {};
      TCITEMW t{};
      t.mask = TCIF_TEXT;
      t.pszText = text;
      t.cchTextMax = 127;
      SendMessageW(tab, TCM_GETITEMW, WPARAM(i), LPARAM(&t));
      if (!text[0] || !overlap(cover, item)) continue;
      faults.push_back(where + "item " + plat_lint_item_name(c) + " at " + rect_text(cover) + " covers tab " +
                       std::to_string(i) + " \"" + plat_utf16_to_utf8(text) + "\" at " + rect_text(item));
    }
  }
}

// One window's shown items, then every dialog inside it (the pages of a
// sheet or of a tab strip), each inside the strip's display area.
void lint_window(HWND dialog, const std::string& outer, std::vector<std::string>& faults) {
  const std::string where = outer + "dialog " + window_name(dialog) + ": ";
  RECT client{};
  GetClientRect(dialog, &client);
  struct placed {
    HWND w;
    RECT r;
  };
  std::vector<placed> items;
  const std::vector<HWND> children = children_of(dialog);
  for (HWND c : children)
    if (shown(c)) items.push_back({c, place_in(dialog, c)});
  // Items that are all hidden leave an empty box: no choice shows, no
  // button to end it (a dialog whose template left WS_VISIBLE out).
  if (!children.empty() && items.empty())
    faults.push_back(where + "none of its " + std::to_string(children.size()) + " items is shown");
  for (const placed& p : items) {
    if (!inside(p.r, client))
      faults.push_back(where + "item " + plat_lint_item_name(p.w) + " at " + rect_text(p.r) +
                       " is cut by the client area " + rect_text(client));
    const std::string caption = caption_fault(p.w);
    if (!caption.empty()) faults.push_back(where + "item " + plat_lint_item_name(p.w) + ": " + caption);
    const std::string value_room = updown_fault(p.w);
    if (!value_room.empty()) faults.push_back(where + value_room);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const placed& a = items[i];
      const placed& b = items[j];
      if (!overlap(a.r, b.r)) continue;
      if (encloses(a.w) && inside(b.r, a.r)) continue;
      if (encloses(b.w) && inside(a.r, b.r)) continue;
      if (buddies(a.w, b.w)) continue;
      faults.push_back(where + "item " + plat_lint_item_name(a.w) + " at " + rect_text(a.r) + " overlaps " +
                       plat_lint_item_name(b.w) + " at " + rect_text(b.r));
    }
  }
  HWND sheet_tab = plat_lint_is_sheet(dialog) ? reinterpret_cast<HWND>(SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0))
                                              : nullptr;
  for (const placed& p : items) {
    if (class_is(p.w, WC_TABCONTROLW)) {
      lint_tab_strip(p.w, where, faults);
      for (HWND page : children_of(p.w)) {
        if (!shown(page) || !is_dialog_window(page)) continue;
        const RECT r = place_in(p.w, page);
        const RECT display = display_area(p.w, p.w);
        if (!inside(r, display))
          faults.push_back(where + "page " + window_name(page) + " at " + rect_text(r) +
                           " is cut by its tab strip's display area " + rect_text(display));
        lint_window(page, where, faults);
      }
    } else if (is_dialog_window(p.w)) {
      if (sheet_tab) {
        const RECT display = display_area(dialog, sheet_tab);
        if (!inside(p.r, display))
          faults.push_back(where + "page " + window_name(p.w) + " at " + rect_text(p.r) +
                           " is cut by the tab strip's display area " + rect_text(display));
      }
      lint_window(p.w, where, faults);
    }
  }
}

}  // namespace

void plat_lint_declare_cover(HWND item, int tab, const char* reason) {
  if (!item || !reason || !*reason) return;
  std::lock_guard<std::mutex> g(declared_mutex);
  declared.push_back(declared_cover{item, tab, reason});
}

std::vector<std::string> plat_dialog_lint(HWND dialog) {
  std::vector<std::string> faults;
  if (dialog && IsWindow(dialog)) lint_window(dialog, "", faults);
  return faults;
}

bool plat_lint_is_sheet(HWND window) {
  // Only a window with a tab strip of its own is asked.
  bool has_strip = false;
  for (HWND c : children_of(window)) has_strip = has_strip || class_is(c, WC_TABCONTROLW);
  if (!has_strip) return false;
  HWND tab = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETTABCONTROL, 0, 0));
  return tab && IsWindow(tab) && GetParent(tab) == window && class_is(tab, WC_TABCONTROLW);
}

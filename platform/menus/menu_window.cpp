// Pop-up menus as windows (see menu_window.h). Each level of the cascade is
// a window of class "#32768" showing one menu's items; the first level holds
// the capture, so every mouse message comes to the loop's filter, which
// finds the level and item under the pointer from the message's screen
// point. Commands are chosen on the button's release; a press outside every
// level closes the menu and is made again once the capture is gone (the
// click reaches what it was on); Esc closes the innermost level; a key
// that is an item's mnemonic chooses it.
#include "platform/menus/menu_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/menus/menu_store.h"
#include "platform/text/casefold.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"
#include "platform/window/input_injection.h"

namespace {

// lay_out turns these sizes into item rectangles, and both painting and hit testing use those
// rectangles.
constexpr int border = 3;        // the raised edge round the items
constexpr int item_height = 20;  // a text item
constexpr int separator_height = 9;
constexpr int check_column = 20;  // check marks left of the text
constexpr int arrow_column = 20;  // pop-up arrows (and accelerator room) right of it

// A copy of a menus::item made when its level opens, so painting and hit testing need no lock, and
// later changes to the menu don't show in a level already open.
struct shown_item {
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::u16string text;
  RECT rect{};  // client coordinates
};

// The window's user data points at its level, so a level must keep its address; that is why the
// cascade holds levels by unique_ptr. `hot` is the index of the highlighted item, -1 for none.
struct level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  std::vector<shown_item> items;
  int hot = -1;
};

// Made on first use and kept for the life of the process, so users select it but never delete it.
HFONT menu_font() {
  static HFONT font = [] {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) return CreateFontIndirectW(&m.lfMenuFont);
    return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

bool selectable(const shown_item& i) { return !(i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// The text before a tab and the accelerator after it.
std::u16string label_of(const std::u16string& text) { return text.substr(0, text.find(u'\t')); }
std::u16string accelerator_of(const std::u16string& text) {
  size_t tab = text.find(u'\t');
  return tab == std::u16string::npos ? std::u16string() : text.substr(tab + 1);
}

LRESULT menu_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the class on the first call only. open() has to call this before it creates a window.
ATOM menu_class() {
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = menu_window_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"#32768";
    return RegisterClassW(&wc);
  }();
  return atom;
}

}  // namespace

// A doubled ampersand is a literal one and is skipped as a pair: "Save && E&xit" gives x. The
// result is case-folded, so compare it with a folded key. An ampersand at the very end marks
// nothing, and 0 means no mnemonic.
char16_t plat_menu_text_mnemonic(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return char16_t(plat_fold_case(text[i + 1]));
  }
  return 0;
}

// The state of one open cascade. levels[0] is the first menu and each further level was opened
// from an item of the one before. While the loop runs there is at least one level, since the
// filter never closes the first; the key handling relies on this when it takes levels.back().
struct plat_menu_windows {
  plat_modal* loop = nullptr;
  HWND owner = nullptr;
  bool system = false;
  plat_menu_from_bar* bar = nullptr;
  std::vector<std::unique_ptr<level>> levels;
  // The press outside the menu that closed it, made again after the close.
  bool press_again = false;
  // This button and the screen point below mean something only when press_again is set.
  plat_mouse_button again_button = plat_mouse_button::left;
  POINT again_at{};

  // The items of `menu`, laid out; the window's size.
  SIZE lay_out(level& l) {
    {
      // The lock covers only the copying, not the drawing calls that follow. A menu no longer in
      // the table gives an empty level rather than an error.
      std::lock_guard g(menus::lock());
      if (menus::menu* m = menus::find(l.menu))
        for (const menus::item& i : m->items) l.items.push_back(shown_item{i.flags, i.id, i.popup, i.text, {}});
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, menu_font());
    int label_width = 0, accel_width = 0;
    for (const shown_item& i : l.items) {
      if (i.flags & MF_SEPARATOR) continue;
      SIZE s{};
      std::u16string label = label_of(i.text), accel = accelerator_of(i.text);
      RECT r{0, 0, 0, 0};
      // Measured with DrawTextW because the label is painted with it, so the ampersand of a
      // mnemonic takes no width in either place.
      DrawTextW(dc, label.c_str(), int(label.size()), &r, DT_CALCRECT | DT_SINGLELINE);
      label_width = std::max<int>(label_width, r.right);
      // The extra 16 pixels keep the widest accelerator clear of the widest label.
      if (!accel.empty() && GetTextExtentPoint32W(dc, accel.c_str(), int(accel.size()), &s))
        accel_width = std::max<int>(accel_width, s.cx + 16);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A widest label of 60 and an accelerator of 40 give 6 + 20 + 60 + 56 + 20 = 162.
    const int width = border * 2 + check_column + label_width + accel_width + arrow_column;
    int y = border;
    // Rows are stacked without gaps: item, separator, item take 3 to 23, 23 to 32 and 32 to 52,
    // and the lower border makes the window 55 high.
    for (shown_item& i : l.items) {
      const int h = (i.flags & MF_SEPARATOR) ? separator_height : item_height;
      i.rect = RECT{border, y, width - border, y + h};
      y += h;
    }
    return SIZE{width, y + border};
  }

  // Opens a level for `menu` with its top-left corner near `at`; `beside`
  // (screen) is the item it opens from, which it does not cover.
  level* open(HMENU menu, POINT at, UINT flags, const RECT* beside) {
    auto l = std::make_unique<level>();
    l->menu = menu;
    const SIZE size = lay_out(*l);
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    // Left and top alignment are the zero flags, so without others `at` stays the top-left corner.
    if (flags & TPM_RIGHTALIGN) at.x -= size.cx;
    else if (flags & TPM_CENTERALIGN) at.x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN) at.y -= size.cy;
    else if (flags & TPM_VCENTERALIGN) at.y -= size.cy / 2;
    // A pop-up that would pass the right edge flips to the left of its item: on a screen 800 wide,
    // 150 wide at 798 beside an item starting at 700, it moves to 550. A first level has no such
    // item and is only pushed back. The limits to 0 come last, so a menu larger than the screen
    // still shows its top-left corner.
    if (at.x + size.cx > screen_w) at.x = beside ? beside->left - size.cx : screen_w - size.cx;
    if (at.y + size.cy > screen_h) at.y = screen_h - size.cy;
    at.x = std::max<LONG>(at.x, 0);
    at.y = std::max<LONG>(at.y, 0);
    menu_class();
    l->window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"#32768", u"", WS_POPUP | WS_CLIPSIBLINGS, at.x,
                                at.y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
    if (!l->window) return nullptr;
    // Set after creation and before the window is shown; messages sent during creation find no
    // level and get the default handling.
    SetWindowLongPtrW(l->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(l.get()));
    ShowWindow(l->window, SW_SHOWNOACTIVATE);
    levels.push_back(std::move(l));
    return levels.back().get();
  }

  // `depth` is the number of levels to keep. They close innermost first, and each window is
  // destroyed while its level still exists, because its messages may use that level. The IsWindow
  // test covers a window already destroyed, for instance along with its owner.
  void close_from(size_t depth) {
    while (levels.size() > depth) {
      if (IsWindow(levels.back()->window)) DestroyWindow(levels.back()->window);
      levels.pop_back();
    }
  }

  void set_hot(level& l, int hot) {
    if (l.hot == hot) return;
    // Only the rows losing and gaining the highlight are repainted; -1 on either side is skipped.
    for (int k : {l.hot, hot})
      if (k >= 0 && k < int(l.items.size())) InvalidateRect(l.window, &l.items[size_t(k)].rect, TRUE);
    l.hot = hot;
  }

  // Opens the pop-up menu of item `k` of level `depth`, after the owner
  // had its say about the items.
  void open_popup(size_t depth, int k) {
    // Anything deeper goes first, so each level has at most one pop-up open. This happens even
    // when the item turns out to be disabled or no pop-up.
    close_from(depth + 1);
    level& l = *levels[depth];
    const shown_item& i = l.items[size_t(k)];
    if (!(i.flags & MF_POPUP) || !selectable(i)) return;
    // Sent before open() copies the items, so what the owner changes in answer is what the user
    // sees. The low word is the item's position, the high word 1 for a system menu.
    SendMessageW(owner, WM_INITMENUPOPUP, WPARAM(handle_id(i.popup)), MAKELPARAM(k, system ? 1 : 0));
    RECT r = i.rect;
    // The count of 2 converts the rectangle as its two corner points.
    MapWindowPoints(l.window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    // The new window overlaps its parent's edge by one pixel, and starting one border higher puts
    // its first row level with the item that opened it.
    open(i.popup, POINT{r.right + border - 1, r.top - border}, 0, &r);
  }

  // The level and item under a screen point (-1 for none).
  bool hit(POINT screen, size_t* depth, int* item) {
    // Innermost first, because a later level may lie over an earlier one. On a level's border the
    // result is true with item -1; outside every level it is false and the outputs are left unset.
    for (size_t d = levels.size(); d-- > 0;) {
      RECT wr;
      GetWindowRect(levels[d]->window, &wr);
      if (screen.x < wr.left || screen.x >= wr.right || screen.y < wr.top || screen.y >= wr.bottom) continue;
      *depth = d;
      *item = -1;
      // Window and client coordinates agree here, as these windows have no frame of their own; the
      // raised edge is painted inside the client area.
      POINT local{screen.x - wr.left, screen.y - wr.top};
      const auto& items = levels[d]->items;
      for (size_t k = 0; k < items.size(); ++k) {
        const RECT& r = items[k].rect;
        if (local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom) *item = int(k);
      }
      return true;
    }
    return false;
  }

  // Disabled items and separators do nothing and the menu stays open. A command ends the loop with
  // its id as the result, while the ways of closing without a choice give 0.
  void choose(size_t depth, int k) {
    const shown_item& i = levels[depth]->items[size_t(k)];
    if (!selectable(i)) return;
    if (i.flags & MF_POPUP) {
      open_popup(depth, k);
      return;
    }
    plat_modal_end(*loop, INT_PTR(i.id));
  }

  void leave_to_bar(plat_menu_exit how) {
    // Set before the loop ends, since the result 0 alone can't tell left, right and escape apart.
    // Callers check that `bar` isn't null.
    bar->exit = how;
    plat_modal_end(*loop, 0);
  }

  // A character typed: the innermost level's item with that mnemonic.
  void mnemonic(char16_t c) {
    const char16_t key = char16_t(plat_fold_case(c));
    level& l = *levels.back();
    for (size_t k = 0; k < l.items.size(); ++k) {
      // Items without a mnemonic yield 0, so a zero key must be refused or it would match them.
      if (!key || plat_menu_text_mnemonic(label_of(l.items[k].text)) != key) continue;
      // The first match wins. If it is disabled it is highlighted but not chosen, and there is no
      // beep.
      set_hot(l, int(k));
      const size_t depth = levels.size() - 1;
      choose(depth, int(k));
      // A level more than before means the item opened its pop-up, whose first item is then
      // selected for the keyboard.
      if (levels.size() > depth + 1) step(*levels.back(), 1);
      return;
    }
    MessageBeep(0);
  }

  // Moves the highlight with wrap-around, passing over separators but stopping on grayed items.
  // With 5 items, Down from none gives (-1 + 1 + 5) % 5 = 0, and Up from item 0 gives 4. The count
  // of tries ends the search in a menu of separators only, and an empty menu never reaches the
  // division.
  void step(level& l, int direction) {
    const int n = int(l.items.size());
    // From no selection, Up starts at the last item and Down at the first.
    for (int tries = 0, k = (l.hot < 0 && direction < 0) ? n : l.hot; tries < n; ++tries) {
      k = (k + direction + n) % n;
      if (k < 0) k = n - 1;
      if (!(l.items[size_t(k)].flags & MF_SEPARATOR)) {
        set_hot(l, k);
        return;
      }
    }
  }

  // True means the message was dealt with here, including those deliberately ignored; false leaves
  // it to the loop.
  bool filter(MSG& msg) {
    switch (msg.message) {
      case WM_MOUSEMOVE: {
        size_t d;
        int k;
        // Outside every level the highlight and any open pop-ups stay as they are.
        if (!hit(msg.pt, &d, &k)) return true;
        set_hot(*levels[d], k);
        if (k >= 0) {
          const shown_item& i = levels[d]->items[size_t(k)];
          // Without this test each small move over the item would close and reopen its pop-up.
          const bool open_here = d + 1 < levels.size() && levels[d + 1]->menu == i.popup;
          if ((i.flags & MF_POPUP) && !open_here) open_popup(d, k);
          else if (!(i.flags & MF_POPUP)) close_from(d + 1);
        }
        return true;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN: {
        size_t d;
        int k;
        if (!hit(msg.pt, &d, &k)) {
          // A press elsewhere closes the menu, and then reaches what it is on.
          press_again = true;
          again_at = msg.pt;
          again_button = (msg.message == WM_RBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN) ? plat_mouse_button::right
                         : msg.message == WM_MBUTTONDOWN                                     ? plat_mouse_button::middle
                                                                                             : plat_mouse_button::left;
          plat_modal_end(*loop, 0);
        }
        // A press inside a level does nothing yet; the choice waits for the release.
        return true;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        size_t d;
        int k;
        // A release on a border or outside the menu is ignored, so letting go of the button that
        // opened the menu doesn't close it.
        if (hit(msg.pt, &d, &k) && k >= 0) choose(d, k);
        return true;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        level& l = *levels.back();
        switch (msg.wParam) {
          case VK_DOWN: step(l, 1); break;
          case VK_UP: step(l, -1); break;
          case VK_RIGHT:
            if (l.hot >= 0 && (l.items[size_t(l.hot)].flags & MF_POPUP)) {
              open_popup(levels.size() - 1, l.hot);
              // A disabled pop-up opens nothing; the innermost level is then still this one and
              // keeps its highlight.
              if (levels.back()->menu != l.menu) step(*levels.back(), 1);
            } else if (bar) {
              leave_to_bar(plat_menu_exit::right);  // the bar's next menu
            }
            break;
          case VK_LEFT:
            // In a nested level Left only goes back to the parent; from the first level it moves
            // along the bar, if there is one.
            if (levels.size() > 1) close_from(levels.size() - 1);
            else if (bar) leave_to_bar(plat_menu_exit::left);
            break;
          case VK_RETURN:
            if (l.hot >= 0) {
              const size_t depth = levels.size() - 1;
              choose(depth, l.hot);
              if (levels.size() > depth + 1) step(*levels.back(), 1);
            }
            break;
          case VK_ESCAPE:
            if (levels.size() > 1) close_from(levels.size() - 1);
            else if (bar) leave_to_bar(plat_menu_exit::escape);
            else plat_modal_end(*loop, 0);
            break;
          case VK_MENU:
          case VK_F10: plat_modal_end(*loop, 0); break;
          default: TranslateMessage(&msg);  // a mnemonic comes as a character
        }
        return true;
      }
      case WM_CHAR:
      case WM_SYSCHAR:
        mnemonic(char16_t(msg.wParam));
        return true;
      // Swallowed so that they don't reach the windows behind while the menu is up.
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONUP:
      case WM_MOUSEWHEEL: return true;
    }
    return false;
  }
};

namespace {

void paint_level(HWND hwnd, const level& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
  HGDIOBJ old_font = SelectObject(dc, menu_font());
  SetBkMode(dc, TRANSPARENT);
  for (size_t k = 0; k < l.items.size(); ++k) {
    const shown_item& i = l.items[k];
    RECT r = i.rect;
    if (i.flags & MF_SEPARATOR) {
      // A two-pixel strip round the middle of the row: a separator from 23 to 32 gets 26 to 28.
      RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool hot = int(k) == l.hot;
    const bool grayed = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Draws all of one item's marks in one colour, shifted by dx and dy, so that the embossed look
    // can be made from two passes.
    auto draw_texts = [&](COLORREF colour, int dx, int dy) {
      SetTextColor(dc, colour);
      RECT text = RECT{r.left + check_column + dx, r.top + dy, r.right - arrow_column + dx, r.bottom + dy};
      std::u16string label = label_of(i.text), accel = accelerator_of(i.text);
      DrawTextW(dc, label.c_str(), int(label.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (!accel.empty()) DrawTextW(dc, accel.c_str(), int(accel.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
      if (i.flags & MF_CHECKED) {
        RECT mark{r.left + dx, r.top + dy, r.left + check_column + dx, r.bottom + dy};
        DrawTextW(dc, u"\u2713", 1, &mark, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      }
      if (i.flags & MF_POPUP) {
        // A small right-pointing triangle.
        const int cx = r.right - arrow_column / 2 + dx, cy = (r.top + r.bottom) / 2 + dy;
        POINT tri[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
        HBRUSH brush = CreateSolidBrush(colour);
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
        Polygon(dc, tri, 3);
        // The old brush and pen go back first, because a GDI object must not be deleted while
        // selected.
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(brush);
        DeleteObject(pen);
      }
    };
    // Light text one pixel down and right under dark text looks engraved. On the highlight a
    // disabled item is drawn once in gray instead.
    if (grayed && !hot) {
      draw_texts(GetSysColor(COLOR_3DHILIGHT), 1, 1);
      draw_texts(GetSysColor(COLOR_3DSHADOW), 0, 0);
    } else {
      draw_texts(GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), 0, 0);
    }
  }
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

LRESULT menu_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until open() stores the level and again after WM_NCDESTROY; painting then falls through
  // to the default.
  auto* l = reinterpret_cast<level*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (l) {
        paint_level(hwnd, *l);
        return 0;
      }
      break;
    // A click on the menu must not take activation from the owner's window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCDESTROY: SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0); break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

// Opens the first level and hooks the cascade into the caller's loop. Null means the window
// couldn't be made, and the loop is then untouched. Otherwise the caller owns the result and hands
// it to plat_menu_windows_close.
plat_menu_windows* plat_menu_windows_open(plat_modal& loop, HMENU menu, HWND owner, POINT at, UINT flags,
                                          bool system, plat_menu_from_bar* bar) {
  auto cascade = std::make_unique<plat_menu_windows>();
  cascade->loop = &loop;
  cascade->owner = owner;
  cascade->system = system;
  cascade->bar = bar;
  level* first = cascade->open(menu, at, flags, nullptr);
  if (!first) return nullptr;
  // Opened from the keyboard, the menu starts with its first item selected; opened by mouse it
  // starts with none.
  if (bar && bar->keyboard) cascade->step(*first, 1);
  loop.window = first->window;
  if (bar && !bar->name.empty()) SetWindowTextW(first->window, bar->name.c_str());
  SetCapture(first->window);
  plat_menu_windows* raw = cascade.get();
  // The filter holds a plain pointer to the cascade, so the loop must not call it once the cascade
  // has been closed.
  loop.filter = [raw](MSG& msg) { return raw->filter(msg); };
  return cascade.release();
}

void plat_menu_windows_close(plat_menu_windows* cascade) {
  if (!cascade) return;
  // Released only if the first level still has it, so a capture taken since by another window is
  // left alone.
  if (!cascade->levels.empty() && GetCapture() == cascade->levels.front()->window) ReleaseCapture();
  cascade->close_from(0);
  // Last, when the capture is released and the windows are gone: earlier, the repeated press could
  // come back to the menu instead of what lies at that point.
  if (cascade->press_again) plat_inject_mouse_button(cascade->again_button, true, cascade->again_at);
  delete cascade;
}

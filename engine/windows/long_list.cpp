// The long list: lines kept in up to 20 text stores (8 bytes of item per
// line), painted a row at a time, with its keyboard, mouse, drag and
// auto-scroll handling.
#include "engine/windows/long_list.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/text_names.h"
#include "engine/windows/scroll_bars.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

namespace {

// Keeps the texts of a list in append-only byte stores and describes each line by a small item
// pointing into them, so inserting, deleting and moving lines shifts items and never text.
// longlist_proc looks up the window's state in its first window word and hands each message to a
// handler. A change of lines sets the rescroll flag and invalidates; the next paint then brings
// the scroll bar up to date. A drag takes one item out of the vector and holds it in the record
// until a release, a lost capture or a change from the program puts it back.
constexpr int STORE_COUNT = 20;
// A store grows to this many bytes before the next one is opened, so that
// item positions stay 32-bit and no single block is huge.
constexpr size_t STORE_LIMIT = size_t(1) << 26;
constexpr int DEFAULT_CAPACITY = 100;
constexpr UINT_PTR TIMER_DOWN = 1;
constexpr UINT_PTR TIMER_UP = 2;
constexpr UINT AUTO_SCROLL_MS = 25;

struct list_item {
  // An offset and not a pointer, because a store's buffer may move when it grows.
  uint32_t position;  // of the text within its store
  uint16_t length;
  uint8_t store;
};

// The list proper: made at the first fill, freed by a reset.
struct list_record {
  // Bytes are only appended: a deleted line's text stays here until the whole record is freed.
  std::vector<char> stores[STORE_COUNT];
  // Entry k is the number of the line now at k. During a drag it still holds the lifted line's
  // entry, so it is one longer than `items`.
  std::vector<int32_t> order;  // reordering style only
  std::vector<list_item> items;
  int top = 0;
  // -1 when nothing is selected. During a drag it keeps the index the line was lifted from, which
  // is where a cancelled drag puts it back.
  int caret = -1;
  // The line that was selected before the selection was cleared; the focus outline and the
  // keyboard start from it while `caret` is -1.
  int anchor = 0;
  // `rows` counts a partly visible last row, `full_rows` does not. `row_height` is a divisor
  // throughout and must stay at least 1.
  int rows = 0, full_rows = 0, row_height = 1;
  // `changed` records that the mouse moved the caret, so that the parent hears of it once, at the
  // release, and not for every line passed.
  bool rescroll = false, changed = false, dragging = false, reordering = false;
  list_item lifted{};
};

// What the window keeps from its creation on: its font, and the record.
struct list_window {
  // Borrowed from whoever sent WM_SETFONT; it is not deleted here.
  HFONT font = nullptr;
  std::unique_ptr<list_record> list;
};

// One list at a time is in a mouse action.
UINT_PTR auto_scroll_timer = 0;
bool button_held = false;

list_window* window_of(HWND hwnd) { return reinterpret_cast<list_window*>(GetWindowLongPtrW(hwnd, 0)); }
list_record* record_of(HWND hwnd) {
  list_window* w = window_of(hwnd);
  return w ? w->list.get() : nullptr;
}

int count_of(const list_record* r) { return static_cast<int>(r->items.size()); }

const char* text_of(const list_record* r, const list_item& item) {
  return r->stores[item.store].data() + item.position;
}

// Bytes of `text` kept: at most the 16-bit limit, cut before a character
// that would not fit whole.
int kept_length(const char* text) {
  size_t n = strlen(text);
  if (n <= size_t(LONGLIST_MAX_LINE)) return static_cast<int>(n);
  // text[n] is the first byte left out. While it is a continuation byte the cut lies inside a
  // character, so n steps back to that character's lead byte, and the whole character is dropped.
  n = LONGLIST_MAX_LINE;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return static_cast<int>(n);
}

// Stores a text (with a terminator, for the name comparisons) in the first
// store with room. False when every store is full.
bool store_text(list_record* r, const char* text, list_item* item) {
  const int length = kept_length(text ? text : "");
  for (int s = 0; s < STORE_COUNT; ++s) {
    std::vector<char>& store = r->stores[s];
    // The extra byte is the terminator. A store without room for this text is passed over but not
    // closed: a shorter text may still go into it later.
    if (store.size() + size_t(length) + 1 > STORE_LIMIT) continue;
    item->position = static_cast<uint32_t>(store.size());
    item->length = static_cast<uint16_t>(length);
    item->store = static_cast<uint8_t>(s);
    store.insert(store.end(), text, text + length);
    store.push_back('\0');
    return true;
  }
  return false;
}

int measure_row_height(HWND hwnd, HFONT font) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{0, 0};
  utf8_text_extent(dc, "W", 1, &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return size.cy > 0 ? size.cy : 1;
}

void measure_rows(HWND hwnd, list_record* r) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int height = client.bottom - client.top;
  r->full_rows = height / r->row_height;
  // Rounds up where full_rows rounds down: with rows of 16 pixels, a height of 50 gives 3 full
  // rows and 4 rows, while 48 gives 3 of both.
  r->rows = height > 0 ? (height - 1) / r->row_height + 1 : 0;
}

list_record* create_record(HWND hwnd, int capacity) {
  list_window* w = window_of(hwnd);
  if (!w) return nullptr;
  auto r = std::make_unique<list_record>();
  r->items.reserve(size_t(capacity > 0 ? capacity : DEFAULT_CAPACITY));
  // Read once per record: whether an order is kept does not change until the list is reset or
  // filled again.
  r->reordering = (GetWindowLongW(hwnd, GWL_STYLE) & LLS_REORDER) != 0;
  r->row_height = measure_row_height(hwnd, w->font);
  measure_rows(hwnd, r.get());
  w->list = std::move(r);
  // A window without a record is disabled (see WM_CREATE and reset_list), so the user can act on
  // it only from here on.
  EnableWindow(hwnd, TRUE);
  return w->list.get();
}

list_record* record_for_use(HWND hwnd) {
  list_record* r = record_of(hwnd);
  return r ? r : create_record(hwnd, DEFAULT_CAPACITY);
}

void reset_list(HWND hwnd) {
  list_window* w = window_of(hwnd);
  if (w) w->list.reset();
  EnableWindow(hwnd, FALSE);
}

void grow_for(list_record* r, size_t more) {
  // Reserves spare room so that adding lines one by one does not reallocate each time: 99 items in
  // a capacity of 100 and one more to come reserve 200.
  if (r->items.size() + more >= r->items.capacity()) r->items.reserve(r->items.size() + more + DEFAULT_CAPACITY);
}

void notify_parent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // Posted, not sent: the parent reacts after the current handler has returned, so it cannot reset
  // the list while that handler still uses the record.
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

bool row_visible(const list_record* r, int index) { return index >= r->top && index < r->top + r->rows; }

RECT row_rect(HWND hwnd, const list_record* r, int index) {
  RECT rect;
  GetClientRect(hwnd, &rect);
  rect.top = (index - r->top) * r->row_height;
  rect.bottom = rect.top + r->row_height;
  return rect;
}

void repaint_row(HWND hwnd, const list_record* r, int index) {
  // A negative index means that no line is marked, as marked_line returns during a drag, and
  // repaints nothing.
  if (index < 0 || !row_visible(r, index)) return;
  RECT rect = row_rect(hwnd, r, index);
  InvalidateRect(hwnd, &rect, TRUE);
}

// Repaints the rows from `index` down to the bottom of the window.
void repaint_from(HWND hwnd, const list_record* r, int index) {
  if (index >= r->top + r->rows) return;
  RECT rect;
  GetClientRect(hwnd, &rect);
  // For a line at or above the top the rectangle keeps its upper edge, and the whole window is
  // repainted.
  if (index > r->top) rect.top = (index - r->top) * r->row_height;
  InvalidateRect(hwnd, &rect, TRUE);
}

int marked_line(const list_record* r) {
  // While a line is lifted, `caret` is only its old place, where another line now stands, so
  // nothing is marked.
  if (r->dragging) return -1;
  return r->caret >= 0 ? r->caret : r->anchor;
}

void scroll_lines(HWND hwnd, list_record* r, int new_top) {
  // Going from top 5 to top 6 gives -1: the picture moves up one row and only the uncovered strip
  // needs painting. Longer moves repaint everything.
  const int delta = r->top - new_top;
  r->top = new_top;
  if (delta == 1 || delta == -1) {
    ScrollWindow(hwnd, 0, delta * r->row_height, nullptr, nullptr);
  } else if (delta != 0) {
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

void on_vscroll(HWND hwnd, list_record* r, WPARAM wparam) {
  const int count = count_of(r);
  switch (LOWORD(wparam)) {
    case SB_LINEUP:
      if (r->top > 0) scroll_lines(hwnd, r, r->top - 1);
      break;
    case SB_LINEDOWN:
      if (r->top + r->full_rows < count) scroll_lines(hwnd, r, r->top + 1);
      break;
    case SB_PAGEUP: {
      int top = r->top - (r->full_rows - 1);
      scroll_lines(hwnd, r, top < 0 ? 0 : top);
      break;
    }
    case SB_PAGEDOWN:
      if (r->top + r->full_rows < count) {
        // A page keeps one row in view. With 25 lines and 10 full rows, top 0 goes to 9; from
        // there 18 would pass the end, so it is cut to 15.
        int top = r->top + r->full_rows - 1;
        if (top > count - r->full_rows) top = count - r->full_rows;
        scroll_lines(hwnd, r, top);
      }
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      int top = scroll_thumb_position(wparam, 0, count);
      if (top > count - 1) top = count - 1;
      if (top < 0) top = 0;
      scroll_lines(hwnd, r, top);
      // While the thumb is being dragged only the lines follow it; the bar's own position is set
      // once it is let go.
      if (LOWORD(wparam) == SB_THUMBPOSITION) set_scroll_position(hwnd, SB_VERT, r->top, count);
      return;
    }
    default:
      return;
  }
  set_scroll_position(hwnd, SB_VERT, r->top, count);
}

void set_caret(HWND hwnd, list_record* r, int index, bool notify) {
  const int count = count_of(r);
  if (count == 0) return;
  // Clamping here lets the keyboard handler pass positions beyond either end, as Page Up near the
  // first line does.
  if (index >= count) index = count - 1;
  if (index < 0) index = 0;
  // Choosing the current line again neither notifies the parent nor scrolls.
  if (index == r->caret) return;
  // Done before `caret` and `top` change, since the row's rectangle is worked out from the old
  // top.
  repaint_row(hwnd, r, r->caret >= 0 ? r->caret : r->anchor);
  r->caret = index;
  if (notify) notify_parent(hwnd, LLN_SELCHANGE);
  if (index >= r->top && index < r->top + r->full_rows) {
    repaint_row(hwnd, r, index);
  } else if (index == r->top + r->full_rows) {
    repaint_row(hwnd, r, index);
    // A step of one row past the edge goes through the scroll handler, which shifts the picture
    // instead of repainting it all.
    SendMessageW(hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
  } else if (index == r->top - 1) {
    SendMessageW(hwnd, WM_VSCROLL, SB_LINEUP, 0);
    repaint_row(hwnd, r, index);
  } else {
    int top = index < r->top ? index : index - r->full_rows + 1;
    r->top = top < 0 ? 0 : top;
    InvalidateRect(hwnd, nullptr, TRUE);
    set_scroll_position(hwnd, SB_VERT, r->top, count);
  }
}

void paint(HWND hwnd, list_window* w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  list_record* r = w->list.get();
  if (r) {
    const int count = count_of(r);
    if (r->rescroll) {
      r->rescroll = false;
      // However many changes came before, the bar is set once here. If that moves the top, the
      // whole window is invalidated again, because this paint is clipped to the area that was
      // invalid for the old one.
      int top = set_scroll_bar(hwnd, SB_VERT, 0, count, r->full_rows, r->top);
      if (top < 0) top = 0;
      if (top != r->top) {
        r->top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
    }
    HGDIOBJ old_font = w->font ? SelectObject(dc, w->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, engine_colours.window_text);
    // Each line's text stays in its row (a low glyph such as "_" may reach
    // below it): a row painted alone then leaves what the whole list does.
    auto line_text = [&](int i) {
      const RECT row = row_rect(hwnd, r, i);
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, row.left, row.top, row.right, row.bottom);
      const list_item& item = r->items[size_t(i)];
      utf8_text_out(dc, 1, row.top, text_of(r, item), item.length);
      RestoreDC(dc, saved);
    };
    for (int i = r->top; i < count && i < r->top + r->rows; ++i) line_text(i);
    const int marked = marked_line(r);
    if (marked >= 0 && marked < count && row_visible(r, marked)) {
      RECT rect = row_rect(hwnd, r, marked);
      if (r->caret >= 0) {
        // The loop above has already drawn this line in plain colours, so the fill covers it and
        // the text is drawn again on top.
        FillRect(dc, &rect, engine_colours.highlight_brush);
        SetTextColor(dc, engine_colours.highlight_text);
        SetBkColor(dc, engine_colours.highlight);
        line_text(marked);
      }
      if (GetFocus() == hwnd) {
        // The outline also appears with nothing selected, around the anchor line, to show where
        // the arrow keys will resume.
        HPEN pen = CreatePen(PS_DOT, 1, r->caret >= 0 ? engine_colours.highlight_text : engine_colours.window_text);
        HGDIOBJ old_pen = SelectObject(dc, pen);
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        int old_rop = SetROP2(dc, R2_NOTXORPEN);
        Rectangle(dc, rect.left, rect.top, rect.right - 1, rect.bottom - 1);
        SetROP2(dc, old_rop);
        SelectObject(dc, old_brush);
        // The pen must be out of the context before DeleteObject, as GDI does not delete a
        // selected pen.
        SelectObject(dc, old_pen);
        DeleteObject(pen);
      }
    }
    if (old_font) SelectObject(dc, old_font);
  }
  EndPaint(hwnd, &ps);
}

void on_size(HWND hwnd, list_record* r) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int height = client.bottom - client.top;
  r->rows = r->full_rows = height / r->row_height;
  if (height % r->row_height != 0) {
    if (GetWindowLongW(hwnd, GWL_STYLE) & LLS_PARTIAL_ROW) {
      // In this style the cut row at the bottom is painted; otherwise the window shrinks to whole
      // rows.
      ++r->rows;
    } else if (r->full_rows > 0) {
      RECT outer;
      GetWindowRect(hwnd, &outer);
      const int frame = (outer.bottom - outer.top) - height;
      // With rows of 20, a client height of 105 and a frame of 4, the window becomes 104 high. The
      // WM_SIZE this causes finds no remainder, so the resizing ends there.
      SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, r->full_rows * r->row_height + frame,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  r->rescroll = true;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void on_key(HWND hwnd, list_record* r, WPARAM key) {
  const int from = r->caret >= 0 ? r->caret : r->anchor;
  switch (key) {
    case VK_RETURN:
      notify_parent(hwnd, LLN_ACTIVATE);
      return;
    case VK_PRIOR:
      set_caret(hwnd, r, from - r->full_rows + 1, true);
      return;
    case VK_NEXT:
      set_caret(hwnd, r, from + r->full_rows - 1, true);
      return;
    case VK_HOME:
      set_caret(hwnd, r, 0, true);
      return;
    case VK_END:
      set_caret(hwnd, r, count_of(r) - 1, true);
      return;
    case VK_LEFT:
    case VK_DOWN:
      // With nothing selected, the first arrow key selects the anchor line itself and does not
      // step past it.
      set_caret(hwnd, r, r->caret >= 0 ? r->caret + 1 : r->anchor, true);
      return;
    case VK_UP:
    case VK_RIGHT:
      set_caret(hwnd, r, r->caret >= 0 ? r->caret - 1 : r->anchor, true);
      return;
    default:
      return;
  }
}

// The line's first `n` bytes compared with `prefix` in the engine's name
// order.
int compare_start(const list_record* r, int index, const std::string& prefix) {
  const list_item& item = r->items[size_t(index)];
  std::string start(text_of(r, item), item.length < prefix.size() ? item.length : prefix.size());
  return name_compare(start.c_str(), prefix.c_str());
}

// Bisection in a sorted list for a line beginning with `prefix`, then back
// to the first such line; -1 when none.
int find_sorted(const list_record* r, const std::string& prefix) {
  int low = 0, high = count_of(r) - 1, hit = -1;
  while (low <= high) {
    int mid = low + (high - low) / 2;
    int c = compare_start(r, mid, prefix);
    if (c == 0) {
      // A hit may lie in the middle of the matching lines: among ant, bat, bee, bug, cat the
      // prefix "b" first meets bee, and the walk back ends at bat.
      hit = mid;
      break;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  while (hit > 0 && compare_start(r, hit - 1, prefix) == 0) --hit;
  return hit;
}

void on_char(HWND hwnd, list_record* r, WPARAM wparam) {
  // Control characters and the space do not search.
  if (wparam < 33) return;
  std::u16string typed(1, static_cast<char16_t>(wparam));
  // A character outside the basic plane arrives as two WM_CHAR messages. The second half is taken
  // from the queue here, so that the prefix is one whole UTF-8 character.
  if (wparam >= 0xD800 && wparam < 0xDC00) {
    MSG next;
    if (PeekMessageW(&next, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE)) typed.push_back(static_cast<char16_t>(next.wParam));
  }
  std::string prefix = plat_utf16_to_utf8(typed);
  // Each typed character starts a new search; earlier ones are not remembered.
  int hit = find_sorted(r, prefix);
  if (hit >= 0) set_caret(hwnd, r, hit, true);
}

int find_linear(const list_record* r, int start, const char* text) {
  const int count = count_of(r);
  if (!text || count == 0) return -1;
  if (start <= 0 || start >= count) start = 0;
  const int limit = static_cast<int>(strlen(text));
  for (int k = 0; k < count; ++k) {
    // The search begins with the start line itself and wraps round: with 5 lines and start 3 the
    // order is 3, 4, 0, 1, 2.
    int index = (start + k) % count;
    if (name_compare_flags(text, text_of(r, r->items[size_t(index)]), NAME_UNDERSCORE_IS_BLANK, limit) == 0)
      return index;
  }
  return -1;
}

void stop_timer(HWND hwnd) {
  if (auto_scroll_timer) KillTimer(hwnd, auto_scroll_timer);
  auto_scroll_timer = 0;
}

void start_timer(HWND hwnd, UINT_PTR id) {
  // Each mouse move beyond the edge comes here; setting the running timer again would restart its
  // interval and hold the scrolling back.
  if (auto_scroll_timer == id) return;
  stop_timer(hwnd);
  // If SetTimer fails the id stays 0, and the next move tries again.
  auto_scroll_timer = SetTimer(hwnd, id, AUTO_SCROLL_MS, nullptr) ? id : 0;
}

void lift_caret(HWND hwnd, list_record* r) {
  // Only the item is taken out. The order is left alone until the drop, and `caret` goes on naming
  // the old place.
  r->lifted = r->items[size_t(r->caret)];
  r->items.erase(r->items.begin() + r->caret);
  r->dragging = true;
  r->rescroll = true;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void on_mouse(HWND hwnd, list_record* r, LPARAM lparam, bool press) {
  if (press) {
    SetFocus(hwnd);
    // With the capture, moves outside the window still arrive, which is how y can lie above or
    // below the rows.
    SetCapture(hwnd);
    button_held = true;
  }
  const int y = GET_Y_LPARAM(lparam);
  const int count = count_of(r);
  int line;
  if (y < 0) {
    if (r->top > 0) start_timer(hwnd, TIMER_UP);
    line = r->top;
  } else if (y >= r->full_rows * r->row_height) {
    if (r->top + r->full_rows < count) start_timer(hwnd, TIMER_DOWN);
    // Below the last whole row the selection stays on that row while the timer brings further
    // lines up; a partly visible row counts as below.
    line = r->top + (r->full_rows > 0 ? r->full_rows - 1 : 0);
  } else {
    stop_timer(hwnd);
    line = r->top + y / r->row_height;
  }
  if (line > count - 1) line = count - 1;
  // An empty list gives line -1 and stops here. A drag also stops here, but after the timers were
  // handled, so the list still scrolls under a lifted line.
  if (line < 0 || line == r->caret || r->dragging) return;
  // The press only selects; moving to another line with the button held is what lifts the selected
  // one.
  if (r->reordering && !press && r->caret >= 0) {
    lift_caret(hwnd, r);
    return;
  }
  repaint_row(hwnd, r, marked_line(r));
  r->caret = line;
  r->changed = true;
  repaint_row(hwnd, r, line);
}

void on_timer(HWND hwnd, list_record* r, UINT_PTR id) {
  const int count = count_of(r);
  if (id == TIMER_DOWN && r->top + r->full_rows < count) {
    SendMessageW(hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
    // During a drag only the view moves; otherwise the selection follows the edge the mouse has
    // passed.
    if (!r->dragging) {
      repaint_row(hwnd, r, r->caret);
      // The scroll message was sent, not posted, so `top` is already the new one.
      r->caret = r->top + r->full_rows - 1;
      r->changed = true;
      repaint_row(hwnd, r, r->caret);
    }
  } else if (id == TIMER_UP && r->top > 0) {
    SendMessageW(hwnd, WM_VSCROLL, SB_LINEUP, 0);
    if (!r->dragging) {
      repaint_row(hwnd, r, r->caret);
      r->caret = r->top;
      r->changed = true;
      repaint_row(hwnd, r, r->caret);
    }
  } else {
    // Reached when there is nothing further to scroll to in this direction.
    stop_timer(hwnd);
  }
}

// Puts a lifted line back at `position` (its own when the drop leaves it
// where it was) and ends the drag.
void drop_lifted(HWND hwnd, list_record* r, int position) {
  r->items.insert(r->items.begin() + position, r->lifted);
  r->dragging = false;
  r->rescroll = true;
  if (position != r->caret && !r->order.empty()) {
    const int32_t moved = r->order[size_t(r->caret)];
    r->order.erase(r->order.begin() + r->caret);
    r->order.insert(r->order.begin() + position, moved);
  }
  r->caret = position;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void on_release(HWND hwnd, list_record* r, LPARAM lparam) {
  // Cleared before the capture is released: that sends WM_CAPTURECHANGED, and on_capture_lost does
  // nothing once neither a press nor a drag is on.
  button_held = false;
  stop_timer(hwnd);
  if (r->dragging) {
    const int count = count_of(r);
    // A release outside the client area keeps this position, so the line returns to where it was.
    int position = r->caret;
    RECT client;
    GetClientRect(hwnd, &client);
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (PtInRect(&client, at)) {
      // Half a row is added to find the nearest boundary between rows: with rows of 16, y 20 drops
      // at row 1 and y 25 at row 2.
      int row = (at.y + r->row_height / 2) / r->row_height;
      if (row > r->full_rows) row = r->full_rows;
      position = row + r->top;
      if (position > count) position = count;
    }
    drop_lifted(hwnd, r, position);
  } else if (r->changed) {
    r->changed = false;
    notify_parent(hwnd, LLN_SELCHANGE);
  }
  // After the drop: losing the capture mid-drag puts the line back.
  if (GetCapture() == hwnd) ReleaseCapture();
}

// The mouse taken by another window (a box shown, the capture released
// elsewhere) ends a drag without a drop: the lifted line goes back where it
// was, as the list's lines and order must always agree.
void on_capture_lost(HWND hwnd, list_record* r) {
  if (!button_held && !r->dragging) return;
  button_held = false;
  stop_timer(hwnd);
  if (r->dragging) drop_lifted(hwnd, r, r->caret);
}

// A change of lines from the program ends a drag first, so that positions
// in the lines and in the order mean the same line.
void end_drag_for_change(HWND hwnd, list_record* r) {
  if (r->dragging) drop_lifted(hwnd, r, r->caret);
}

void insert_line(HWND hwnd, list_record* r, int position, const char* text) {
  list_item item;
  // Storing comes first, so that with every store full the list and a running drag are left
  // untouched.
  if (!store_text(r, text, &item)) return;
  end_drag_for_change(hwnd, r);
  grow_for(r, 1);
  const int count = count_of(r);
  // A position outside the list, such as -1, appends.
  if (position < 0 || position > count) position = count;
  r->items.insert(r->items.begin() + position, item);
  if (r->reordering) {
    // A new line is numbered after every line the list was given.
    int32_t next = 0;
    // The highest number plus one, not the count: after a deletion has left 0 2, the count would
    // give 2 a second time, while this gives 3.
    for (int32_t n : r->order) next = n >= next ? n + 1 : next;
    r->order.insert(r->order.begin() + position, next);
  }
  r->rescroll = true;
  repaint_from(hwnd, r, position);
}

void delete_line(HWND hwnd, list_record* r, int index) {
  end_drag_for_change(hwnd, r);
  // Checked after the drag has ended, when the lifted line counts again.
  if (index < 0 || index >= count_of(r)) return;
  // Deleting the selected line leaves none selected; deleting one above it moves the index down,
  // so the same line stays selected.
  if (r->caret == index) r->caret = -1;
  else if (r->caret > index) --r->caret;
  r->items.erase(r->items.begin() + index);
  if (r->reordering) r->order.erase(r->order.begin() + index);
  r->rescroll = true;
  repaint_from(hwnd, r, index);
}

LRESULT set_items(HWND hwnd, const char* const* texts, int count) {
  reset_list(hwnd);
  if (count < 0) count = 0;
  list_record* r = create_record(hwnd, count);
  if (!r) return 0;
  r->rescroll = true;
  for (int i = 0; i < count; ++i) {
    list_item item;
    // A null text becomes an empty line, which keeps the lines in step with the caller's array.
    if (store_text(r, texts && texts[i] ? texts[i] : "", &item)) r->items.push_back(item);
  }
  if (r->reordering) {
    r->order.resize(r->items.size());
    for (size_t i = 0; i < r->order.size(); ++i) r->order[i] = static_cast<int32_t>(i);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return count_of(r);
}

}  // namespace

int longlist_set_items(HWND list, const char* const* texts, int count) {
  int filled = static_cast<int>(set_items(list, texts, count));
  list_record* r = record_of(list);
  return r && r->reordering ? filled : 0;
}

void longlist_set_caret(HWND list, int index, int notify) {
  if (list_record* r = record_of(list)) set_caret(list, r, index, notify != 0);
}

bool longlist_view(HWND list, longlist_view_info* view) {
  list_record* r = record_of(list);
  if (!r) return false;
  *view = {r->top, r->rows, r->full_rows, r->row_height, count_of(r), r->caret};
  return true;
}

LRESULT longlist_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  list_window* w = window_of(hwnd);
  list_record* r = w ? w->list.get() : nullptr;
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new list_window));
      EnableWindow(hwnd, FALSE);
      return 0;
    case WM_DESTROY:
      // The timer and the button flag are shared by all lists, so only the one that holds the
      // capture may clear them.
      if (button_held && GetCapture() == hwnd) {
        stop_timer(hwnd);
        button_held = false;
      }
      delete w;
      // Messages that still arrive after this find no state and are handled as for a window
      // without a list.
      SetWindowLongPtrW(hwnd, 0, 0);
      return 0;
    case WM_SETFONT:
      if (w) w->font = reinterpret_cast<HFONT>(wparam);
      break;
    case WM_GETFONT:
      return w ? reinterpret_cast<LRESULT>(w->font) : 0;
    case WM_GETDLGCODE:
      // Inside a dialog, the arrow keys would otherwise move the focus between controls and not
      // reach the list.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
      if (!w) break;
      paint(hwnd, w);
      return 0;
    case WM_SIZE:
      if (r) on_size(hwnd, r);
      return 0;
    case WM_VSCROLL:
      if (r) on_vscroll(hwnd, r, wparam);
      return 0;
    case WM_KEYDOWN:
      if (r) on_key(hwnd, r, wparam);
      return 0;
    case WM_CHAR:
      if (r) on_char(hwnd, r, wparam);
      return 0;
    case WM_LBUTTONDOWN:
      if (r) on_mouse(hwnd, r, lparam, true);
      return 0;
    case WM_MOUSEMOVE:
      if (r && button_held && GetCapture() == hwnd) on_mouse(hwnd, r, lparam, false);
      return 0;
    case WM_TIMER:
      if (r) on_timer(hwnd, r, wparam);
      return 0;
    case WM_LBUTTONUP:
      if (r && (button_held || r->dragging)) on_release(hwnd, r, lparam);
      return 0;
    case WM_CAPTURECHANGED:
      if (r && reinterpret_cast<HWND>(lparam) != hwnd) on_capture_lost(hwnd, r);
      return 0;
    case WM_LBUTTONDBLCLK:
      notify_parent(hwnd, LLN_ACTIVATE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      notify_parent(hwnd, message == WM_SETFOCUS ? LLN_SETFOCUS : LLN_KILLFOCUS);
      if (r) repaint_row(hwnd, r, marked_line(r));
      return 0;
    case LL_ADD:
      if (list_record* list = record_for_use(hwnd))
        insert_line(hwnd, list, count_of(list), reinterpret_cast<const char*>(lparam));
      return 0;
    case LL_INSERT:
      if (list_record* list = record_for_use(hwnd))
        insert_line(hwnd, list, static_cast<int>(wparam), reinterpret_cast<const char*>(lparam));
      return 0;
    case LL_DELETE:
      if (r) delete_line(hwnd, r, static_cast<int>(wparam));
      return 0;
    case LL_FIND:
    case LL_FIND_EXACT:
      return r ? find_linear(r, static_cast<int>(wparam), reinterpret_cast<const char*>(lparam)) : -1;
    case LL_COUNT:
      // A line lifted in a drag is still the list's: the order has it.
      return r ? count_of(r) + (r->dragging ? 1 : 0) : 0;
    case LL_SELECTION:
      return r ? r->caret : -1;
    case LL_GET_TEXT:
    case LL_TEXT_LENGTH: {
      const int index = static_cast<int>(wparam);
      if (!r || index < 0 || index >= count_of(r)) return -1;
      const list_item& item = r->items[size_t(index)];
      if (message == LL_GET_TEXT && lparam) {
        // The buffer must hold the length plus one byte. A caller can learn the length first with
        // LL_TEXT_LENGTH, or with a null buffer here.
        char* buffer = reinterpret_cast<char*>(lparam);
        memcpy(buffer, text_of(r, item), item.length);
        buffer[item.length] = '\0';
      }
      return item.length;
    }
    case LL_RESET:
      reset_list(hwnd);
      return 0;
    case LL_SELECT: {
      if (!r) return -1;
      const int index = static_cast<int>(wparam);
      if (index == -1) {
        // Kept only when a line was selected, so clearing the selection twice does not lose the
        // anchor.
        if (r->caret >= 0) r->anchor = r->caret;
        r->caret = -1;
        repaint_row(hwnd, r, r->anchor);
      } else {
        set_caret(hwnd, r, index, false);
      }
      return r->caret;
    }
    case LL_SET_ITEMS:
      return set_items(hwnd, reinterpret_cast<const char* const*>(lparam), static_cast<int>(wparam));
    case LL_GET_ORDER: {
      if (!r || !r->reordering || !lparam) return 0;
      // The caller's array needs an entry for each line, including one being dragged, which is
      // still listed at its old place.
      memcpy(reinterpret_cast<int32_t*>(lparam), r->order.data(), r->order.size() * sizeof(int32_t));
      return static_cast<LRESULT>(r->order.size());
    }
    case LL_ROW_OFFSET: {
      if (!r) return 0;
      int rows = static_cast<int>(wparam) - r->top;
      if (rows < 0) rows = 0;
      if (rows > r->rows) rows = r->rows;
      return rows * r->row_height;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

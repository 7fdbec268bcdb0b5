// Scrolling the edit control's view: keeping the caret shown, scrolling by
// lines and pixels, the WM_VSCROLL / WM_HSCROLL codes, and the window's own
// scroll bars (WS_VSCROLL, WS_HSCROLL), which show lines and pixels.
#include <algorithm>

#include "platform/controls/edit/edit_state.h"

namespace plat_edit {

// Moves the view through two offsets, first_line in lines and x_offset in pixels, and mirrors both
// into the window's scroll bars. scroll_lines and scroll_pixels repaint and sync the bars when the
// offset really changes, while scroll_to_caret leaves the repaint to its caller. vscroll and
// hscroll turn bar codes into such moves and notify the parent last, since the state may be gone
// afterwards.
void sync_scroll_bars(edit_state* st) {
  // The bars the control was made with stay, greyed when there is nothing
  // to scroll.
  DWORD style = st->style;
  if (!(style & (WS_VSCROLL | WS_HSCROLL)) || st->syncing_bars) return;
  // SetScrollInfo can send messages to the window, and a nested call that lands here returns at
  // once while this is set.
  st->syncing_bars = true;
  HWND hwnd = st->hwnd;
  if (style & WS_VSCROLL) {
    // The range is inclusive, so 100 lines with 20 visible give 0 to 99 and a last thumb position
    // of 80, the same stop scroll_lines uses.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, int(st->lines.size()) - 1,
                  UINT(visible_lines(st)), int(st->first_line), 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  // The state is looked up again because the control may have gone away during the call above.
  if ((style & WS_HSCROLL) && (st = state_of(hwnd)) != nullptr) {
    int widest = 0;
    for (const line& l : st->lines) widest = std::max(widest, text_width(st, l.start, l.start + l.len));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, widest - 1),
                  UINT(format_width(st)), st->x_offset, 0};
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
  }
  if ((st = state_of(hwnd)) != nullptr) st->syncing_bars = false;
}

bool scroll_to_caret(edit_state* st) {
  bool moved = false;
  size_t li = line_of(st, st->caret);
  if (multiline(st)) {
    size_t vis = size_t(visible_lines(st));
    if (li < st->first_line) {
      st->first_line = li;
      moved = true;
    } else if (li >= st->first_line + vis) {
      st->first_line = li - vis + 1;
      moved = true;
    }
  }
  if (st->style & ES_AUTOHSCROLL) {
    const line& l = st->lines[li];
    int fw = format_width(st);
    // A caret inside the line break is measured at the end of the line's text.
    int cx = text_width(st, l.start, std::min(st->caret, l.start + l.len));
    if (st->style & (ES_CENTER | ES_RIGHT)) {
      // Aligned text that fits needs no scrolling.
      if (text_width(st, l.start, l.start + l.len) <= fw && st->x_offset != 0) {
        st->x_offset = 0;
        moved = true;
      }
    }
    if (cx < st->x_offset) {
      // Jumps by more than needed so that the next few moves do not scroll again. With a width of
      // 300, a caret at 500 left of the view gives offset 400; one at 900 right of it gives 700.
      st->x_offset = std::max(0, cx - fw / 3);
      moved = true;
    } else if (cx > st->x_offset + fw - 1) {
      st->x_offset = std::max(0, cx - fw * 2 / 3);
      moved = true;
    }
  }
  sync_scroll_bars(st);
  return moved;
}

// Moves the first shown line by `lines` (multiline only); the lines moved.
long scroll_lines(edit_state* st, long lines) {
  // The view stops when the last line reaches the bottom.
  long last_top = std::max(0L, long(st->lines.size()) - long(visible_lines(st)));
  // A view already below the usual stop may stay there, so scrolling down never pulls it up.
  long first = std::clamp(long(st->first_line) + lines, 0L, std::max(last_top, long(st->first_line)));
  long moved = first - long(st->first_line);
  if (moved) {
    st->first_line = size_t(first);
    InvalidateRect(st->hwnd, nullptr, TRUE);
    sync_scroll_bars(st);
  }
  return moved;
}

void scroll_pixels(edit_state* st, int dx) {
  int x = std::max(0, st->x_offset + dx);
  if (x != st->x_offset) {
    st->x_offset = x;
    InvalidateRect(st->hwnd, nullptr, TRUE);
    sync_scroll_bars(st);
  }
}

long scroll_code(edit_state* st, WORD code) {
  // One line of the old page stays in view, and a view of a single line still moves by one.
  long page = std::max(1, visible_lines(st) - 1);
  switch (code) {
    case SB_LINEUP: return scroll_lines(st, -1);
    case SB_LINEDOWN: return scroll_lines(st, 1);
    case SB_PAGEUP: return scroll_lines(st, -page);
    case SB_PAGEDOWN: return scroll_lines(st, page);
    case SB_TOP: return scroll_lines(st, -long(st->first_line));
    case SB_BOTTOM: return scroll_lines(st, long(st->lines.size()));
    default: return 0;
  }
}

bool vscroll(HWND hwnd, edit_state* st, WPARAM wparam) {
  WORD code = LOWORD(wparam);
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
    scroll_lines(st, long(HIWORD(wparam)) - long(st->first_line));
  else
    scroll_code(st, code);
  return code == SB_ENDSCROLL || notify(hwnd, EN_VSCROLL);
}

bool hscroll(HWND hwnd, edit_state* st, WPARAM wparam) {
  WORD code = LOWORD(wparam);
  int w = std::max<int>(1, st->rect.right - st->rect.left);
  switch (code) {
    case SB_LINELEFT: scroll_pixels(st, -st->ave_char_width); break;
    case SB_LINERIGHT: scroll_pixels(st, st->ave_char_width); break;
    case SB_PAGELEFT: scroll_pixels(st, -w); break;
    case SB_PAGERIGHT: scroll_pixels(st, w); break;
    case SB_LEFT: scroll_pixels(st, -st->x_offset); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scroll_pixels(st, int(HIWORD(wparam)) - st->x_offset); break;
    default: break;
  }
  return code == SB_ENDSCROLL || notify(hwnd, EN_HSCROLL);
}

}  // namespace plat_edit

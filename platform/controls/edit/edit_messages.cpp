// The edit control's own messages (EM_*) and its scrolling messages. All
// positions and lengths are UTF-16 units.
#include <algorithm>

#include "platform/controls/edit/edit_state.h"

namespace plat_edit {

namespace {

// Answers the control's messages: edit_message finds the state behind the window, runs one case or
// helper per message, and stores the answer in *result only when it returns true. Helpers that
// change the geometry or the shown text relayout first, then scroll to the caret, then repaint,
// because the scroll reads the line table. Single-line controls share the same line table, but
// count as one line here, which also bounds the line lookups.
size_t count_lines(const edit_state* st) { return multiline(st) ? st->lines.size() : 1; }

// The two optional pointers receive the full 32-bit ends, but the return value has only 16 bits
// for each. A selection of 70000 to 70010 is therefore written out in full while the call answers
// -1.
LRESULT get_sel(const edit_state* st, WPARAM wparam, LPARAM lparam) {
  size_t lo = sel_lo(st), hi = sel_hi(st);
  if (auto* p = reinterpret_cast<DWORD*>(wparam)) *p = DWORD(lo);
  if (auto* p = reinterpret_cast<DWORD*>(lparam)) *p = DWORD(hi);
  if (lo > 0xFFFF || hi > 0xFFFF) return -1;
  return LRESULT(MAKELONG(int(lo), int(hi)));
}

void set_sel(edit_state* st, WPARAM wparam, LPARAM lparam) {
  // The casts to int restore the sign, so a -1 that arrives as 0xFFFFFFFF in a 64-bit parameter
  // still tests as negative.
  long long start = int(wparam), end = int(lparam);
  size_t n = st->text.size();
  if (start < 0) {  // -1 only takes the selection away
    set_selection(st, st->caret, st->caret);
    return;
  }
  // A negative end means the end of the text, so (0, -1) selects everything. The start becomes the
  // anchor and the end the caret, which may therefore be the lower of the two.
  size_t e = end < 0 ? n : std::min<size_t>(size_t(end), n);
  set_selection(st, std::min<size_t>(size_t(start), n), e);
}

void set_margins(edit_state* st, WPARAM which, LPARAM lparam) {
  // Must be tested before the side flags: EC_USEFONTINFO is 0xFFFF and so contains both of their
  // bits.
  if (which == EC_USEFONTINFO) {
    use_font_margins(st, true, true);
  } else {
    if (which & EC_LEFTMARGIN) {
      if (LOWORD(lparam) == EC_USEFONTINFO)
        use_font_margins(st, true, false);
      else
        st->left_margin = LOWORD(lparam);
    }
    if (which & EC_RIGHTMARGIN) {
      if (HIWORD(lparam) == EC_USEFONTINFO)
        use_font_margins(st, false, true);
      else
        st->right_margin = HIWORD(lparam);
    }
  }
  reset_rect(st);
  relayout(st);
  scroll_to_caret(st);
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

LRESULT first_visible(const edit_state* st) {
  if (multiline(st)) return LRESULT(st->first_line);
  // A single line answers the first character scrolled into view.
  std::vector<int> x = line_extents(st, 0, st->text.size());
  // Finds the first character starting at or right of the view's edge: with extents 0, 7, 14, 21
  // and an offset of 10 the answer is 2. An offset beyond the last extent gives one past the
  // array, hence the clamp below.
  size_t i = size_t(std::lower_bound(x.begin(), x.end(), st->x_offset) - x.begin());
  return LRESULT(round_pos(st->text, std::min(i, st->text.size()), true));
}

LRESULT line_index(const edit_state* st, WPARAM wparam) {
  long long li = int(wparam);
  // -1 asks for the line with the caret; an index past the last line is answered with -1.
  if (li < 0) li = (long long)line_of(st, st->caret);
  if (size_t(li) >= count_lines(st)) return -1;
  return LRESULT(st->lines[size_t(li)].start);
}

// The parameter is a character position, not a line number, and the length leaves out the line
// break.
LRESULT line_length(const edit_state* st, WPARAM wparam) {
  long long idx = int(wparam);
  size_t lo = sel_lo(st), hi = sel_hi(st);
  if (idx >= 0) {
    const line& l = st->lines[line_of(st, std::min<size_t>(size_t(idx), st->text.size()))];
    return LRESULT(l.len);
  }
  // -1: the unselected units of the lines the selection touches.
  size_t first = line_of(st, lo), last = line_of(st, hi);
  size_t total = 0;
  for (size_t i = first; i <= last; ++i) {
    const line& l = st->lines[i];
    size_t a = l.start, b = l.start + l.len;
    // The overlap of selection and line, tested first because the unsigned subtraction would wrap.
    // A line at 20 to 30 with 25 to 40 selected overlaps by 5 and adds its other 5; a selection
    // only in the break overlaps by 0.
    size_t sel = std::min(b, hi) > std::max(a, lo) ? std::min(b, hi) - std::max(a, lo) : 0;
    total += l.len - sel;
  }
  return LRESULT(total);
}

LRESULT get_line(const edit_state* st, WPARAM wparam, LPARAM lparam) {
  auto* buffer = reinterpret_cast<LPWSTR>(lparam);
  if (!buffer) return 0;
  // The caller puts the buffer's capacity in its first WORD, so it has to be read before the copy
  // overwrites it. No terminator is written; the returned count is the only length.
  size_t size = *reinterpret_cast<const WORD*>(buffer);
  size_t li = multiline(st) ? size_t(wparam) : 0;
  if (li >= count_lines(st)) return 0;
  const line& l = st->lines[li];
  std::u16string_view text = std::u16string_view(st->text).substr(l.start, l.len);
  size_t n = whole_prefix(text, std::min(size, text.size()));
  std::copy(text.begin(), text.begin() + ptrdiff_t(n), buffer);
  return LRESULT(n);
}

void set_rect(edit_state* st, LPARAM lparam, bool redraw) {
  if (auto* r = reinterpret_cast<const RECT*>(lparam)) {
    st->rect = *r;
    // An inverted rectangle collapses to zero width or height instead of keeping a negative size.
    if (st->rect.right < st->rect.left) st->rect.right = st->rect.left;
    if (st->rect.bottom < st->rect.top) st->rect.bottom = st->rect.top;
    st->rect_set = true;
  } else {
    reset_rect(st);
  }
  relayout(st);
  scroll_to_caret(st);
  if (redraw) InvalidateRect(st->hwnd, nullptr, TRUE);
}

void set_password(edit_state* st, WPARAM ch) {
  if (multiline(st)) return;
  // The style bit goes into both the state and the window's own style so that the two agree. The
  // relayout is needed because widths are measured on the shown form of the text.
  st->password_char = char16_t(ch);
  DWORD style = DWORD(GetWindowLongW(st->hwnd, GWL_STYLE));
  if (ch) {
    st->style |= ES_PASSWORD;
    style |= ES_PASSWORD;
  } else {
    st->style &= ~ES_PASSWORD;
    style &= ~ES_PASSWORD;
  }
  SetWindowLongW(st->hwnd, GWL_STYLE, LONG(style));
  relayout(st);
  scroll_to_caret(st);
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

void set_read_only(edit_state* st, bool on) {
  DWORD style = DWORD(GetWindowLongW(st->hwnd, GWL_STYLE));
  if (on) {
    st->style |= ES_READONLY;
    style |= ES_READONLY;
  } else {
    st->style &= ~ES_READONLY;
    style &= ~ES_READONLY;
  }
  SetWindowLongW(st->hwnd, GWL_STYLE, LONG(style));
  // Text widths stay the same, so a repaint is enough; it picks up the other colour message used
  // for read-only controls.
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

}  // namespace

bool edit_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  edit_state* st = state_of(hwnd);
  if (!st) return false;
  LRESULT r = 0;
  switch (message) {
    case EM_GETSEL: r = get_sel(st, wparam, lparam); break;
    case EM_SETSEL: set_sel(st, wparam, lparam); break;
    case EM_REPLACESEL: {
      auto* text = reinterpret_cast<LPCWSTR>(lparam);
      // Forgets a half-typed pair, so that its first half is not joined to something typed after
      // the replacement.
      st->pending_high = 0;
      std::u16string s = text ? apply_case(st, std::u16string_view(text)) : std::u16string();
      replace_selection(hwnd, s, change_kind::program, wparam != 0);
      break;
    }
    case EM_LIMITTEXT:  // also EM_SETLIMITTEXT
      // Zero asks for the largest limit. Lowering the limit does not cut text already there;
      // replace_selection just finds no room.
      st->limit = wparam ? size_t(wparam) : multiline(st) ? size_t(0xFFFFFFFFu) : size_t(0x7FFFFFFE);
      break;
    case EM_GETLIMITTEXT: r = LRESULT(st->limit); break;
    case EM_SETMARGINS: set_margins(st, wparam, lparam); break;
    case EM_GETMARGINS: r = LRESULT(MAKELONG(st->left_margin, st->right_margin)); break;
    case EM_GETMODIFY: r = st->modified ? TRUE : FALSE; break;
    case EM_SETMODIFY: st->modified = wparam != 0; break;
    case EM_GETFIRSTVISIBLELINE: r = first_visible(st); break;
    case EM_GETLINECOUNT: r = LRESULT(count_lines(st)); break;
    case EM_LINEINDEX: r = line_index(st, wparam); break;
    case EM_LINELENGTH: r = line_length(st, wparam); break;
    case EM_LINEFROMCHAR: {
      long long idx = int(wparam);
      if (!multiline(st)) break;
      // A negative index means the line where the selection starts. A single-line control has
      // already left with 0.
      r = LRESULT(line_of(st, idx < 0 ? sel_lo(st) : std::min<size_t>(size_t(idx), st->text.size())));
      break;
    }
    case EM_GETLINE: r = get_line(st, wparam, lparam); break;
    case EM_LINESCROLL:
      if (!multiline(st)) break;
      scroll_lines(st, long(int(lparam)));
      if (st->style & ES_AUTOHSCROLL) scroll_pixels(st, int(wparam) * st->ave_char_width);
      r = TRUE;
      break;
    case EM_SCROLL:
      if (!multiline(st)) break;
      // The low word carries the signed count of lines moved, so three lines up appear as 0xFFFD.
      r = MAKELRESULT(int(scroll_code(st, LOWORD(wparam))), TRUE);
      break;
    case EM_SCROLLCARET:
      if (scroll_to_caret(st)) InvalidateRect(hwnd, nullptr, TRUE);
      r = TRUE;
      break;
    case EM_SETREADONLY: set_read_only(st, wparam != 0); r = TRUE; break;
    case EM_CANUNDO: r = st->can_undo ? TRUE : FALSE; break;
    case EM_UNDO: r = undo(hwnd); break;
    case EM_EMPTYUNDOBUFFER:
      st->can_undo = false;
      st->undo_text.clear();
      st->typing_run = false;
      break;
    case EM_SETTABSTOPS: {
      // One interval for all stops: the first one given, else 32 units.
      auto* stops = reinterpret_cast<const int*>(lparam);
      int dlu = wparam == 0 || !stops ? 32 : stops[0];
      if (dlu <= 0) break;
      st->tab_stop_dlu = dlu;
      relayout(st);
      scroll_to_caret(st);
      InvalidateRect(hwnd, nullptr, TRUE);
      r = TRUE;
      break;
    }
    case EM_SETPASSWORDCHAR: set_password(st, wparam); break;
    case EM_GETPASSWORDCHAR: r = LRESULT(st->password_char); break;
    case EM_POSFROMCHAR: {
      // The position just after the last character is allowed, as the caret can stand there.
      if (wparam > st->text.size()) {
        r = -1;
        break;
      }
      POINT p = pos_point(st, size_t(wparam));
      r = MAKELRESULT(p.x, p.y);
      break;
    }
    case EM_CHARFROMPOS: {
      size_t pos = pos_from_point(st, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      r = MAKELRESULT(int(pos), int(multiline(st) ? line_of(st, pos) : 0));
      break;
    }
    case EM_GETRECT:
      if (auto* out = reinterpret_cast<RECT*>(lparam)) *out = st->rect;
      break;
    case EM_SETRECT: set_rect(st, lparam, true); break;
    case EM_SETRECTNP: set_rect(st, lparam, false); break;
    case WM_VSCROLL:
      if (multiline(st)) vscroll(hwnd, st, wparam);
      break;
    case WM_HSCROLL: hscroll(hwnd, st, wparam); break;
    case WM_MOUSEWHEEL: {
      if (!multiline(st)) return false;  // the default passes it to the parent
      // A delta of 240 is two notches and moves the view six lines up, as a positive delta means
      // towards the start. Less than one notch gives 0: the message counts as handled, but nothing
      // moves.
      int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
      if (notches && scroll_lines(st, -3L * notches)) notify(hwnd, EN_VSCROLL);
      break;
    }
    default: return false;
  }
  *result = r;
  return true;
}

}  // namespace plat_edit

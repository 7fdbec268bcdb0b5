// The edit control's keyboard and mouse: typed characters (a pair arrives as
// two WM_CHARs and goes in whole), moving and extending the selection,
// deleting, the clipboard keys, and selecting with the mouse.
#include <algorithm>

#include "platform/clipboard/clipboard.h"
#include "platform/controls/edit/edit_state.h"

namespace plat_edit {

namespace {

bool read_only(const edit_state* st) { return (st->style & ES_READONLY) != 0; }

bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Typing: the characters replace the selection, or beep when refused.
LRESULT type(HWND hwnd, edit_state* st, std::u16string_view s) {
  if (read_only(st)) {
    MessageBeep(MB_OK_BEEP);
    return 0;
  }
  replace_selection(hwnd, apply_case(st, s), change_kind::typing, true);
  return 0;
}

// Deletes from `from` to `to` (Backspace and Delete without a selection).
LRESULT erase(HWND hwnd, edit_state* st, size_t from, size_t to) {
  if (read_only(st)) {
    MessageBeep(MB_OK_BEEP);
    return 0;
  }
  if (from == to) return 0;
  // The range becomes the selection, so that replacing it with nothing deletes it. Backspace
  // passes the position before the caret as `from`, and Delete passes the one after it as `to`.
  st->anchor = from;
  st->caret = to;
  replace_selection(hwnd, u"", change_kind::user, true);
  return 0;
}

// The line break, or the end of a line, at which `pos`'s line ends.
size_t line_end(const edit_state* st, size_t li) { return st->lines[li].start + st->lines[li].len; }

// Moves the caret, and the anchor with it unless `extend` is set. The wanted column is read before
// set_selection and written afterwards, so a run of vertical moves keeps its column while other
// moves forget it (-1).
void move(edit_state* st, size_t to, bool extend, bool keep_x = false) {
  int x = st->desired_x;
  set_selection(st, extend ? st->anchor : to, to);
  st->desired_x = keep_x ? x : -1;
}

// Finds the position `lines` rows away, in the column where the vertical run began. Passing
// through a short line therefore does not lose the column.
size_t vertical(edit_state* st, long lines) {
  size_t li = line_of(st, st->caret);
  if (st->desired_x < 0) st->desired_x = pos_point(st, st->caret).x;
  long target = std::clamp(long(li) + lines, 0L, long(st->lines.size()) - 1);
  // The clamp left no other line to go to: up from the first line goes to its start, down from the
  // last to its end.
  if (size_t(target) == li) return lines < 0 ? st->lines[li].start : line_end(st, li);
  int y = st->rect.top + (int(target) - int(st->first_line)) * st->line_height;
  return pos_from_point(st, POINT{st->desired_x, y});
}

}  // namespace

LRESULT on_char(HWND hwnd, char16_t ch) {
  edit_state* st = state_of(hwnd);
  if (!st) return 0;
  // The first half of a pair waits for its second; a half alone is dropped.
  if (is_high(ch)) {
    st->pending_high = ch;
    return 0;
  }
  if (is_low(ch)) {
    char16_t high = st->pending_high;
    st->pending_high = 0;
    if (!high) return 0;
    // A pair never counts as a digit here, so a number-only control refuses it before it reaches
    // type.
    if (st->style & ES_NUMBER) {
      MessageBeep(MB_OK_BEEP);
      return 0;
    }
    char16_t pair[2] = {high, ch};
    return type(hwnd, st, std::u16string_view(pair, 2));
  }
  // Other characters also end the wait, so a half left over from earlier cannot join a later one.
  st->pending_high = 0;
  switch (ch) {
    case 0x08: {  // Backspace
      // The empty range is only a way to reach the beep in erase, which tests for read-only before
      // it looks at the range.
      if (read_only(st)) return erase(hwnd, st, 0, 0);
      if (sel_lo(st) != sel_hi(st)) return erase(hwnd, st, sel_lo(st), sel_hi(st));
      // At the start of the text both ends should be 0, and erase then returns without a beep or a
      // change.
      return erase(hwnd, st, prev_pos(st->text, st->caret), st->caret);
    }
    case 0x01:  // Ctrl+A: the whole text
      // Puts the anchor at 0 first, then extends to the end, which leaves the caret behind the
      // last character.
      move(st, 0, false);
      move(st, st->text.size(), true);
      return 0;
    case 0x03: return copy_selection(hwnd);  // Ctrl+C
    case 0x16: return paste(hwnd);           // Ctrl+V
    case 0x18: return cut_selection(hwnd);   // Ctrl+X
    case 0x1A:                               // Ctrl+Z
      if (read_only(st)) return erase(hwnd, st, 0, 0);
      return undo(hwnd);
    case u'\r':
      if (!multiline(st)) {
        MessageBeep(MB_OK_BEEP);
        return 0;
      }
      // A typed return is stored as CR LF, which relayout treats as one break of two units.
      return type(hwnd, st, u"\r\n");
    case u'\t':
      if (!multiline(st)) return 0;
      return type(hwnd, st, u"\t");
    default: break;
  }
  // Control characters without a case above are dropped silently, ahead of the digit test and its
  // beep.
  if (ch < 0x20 || ch == 0x7F) return 0;
  if ((st->style & ES_NUMBER) && !(ch >= u'0' && ch <= u'9')) {
    MessageBeep(MB_OK_BEEP);
    return 0;
  }
  return type(hwnd, st, std::u16string_view(&ch, 1));
}

LRESULT on_keydown(HWND hwnd, UINT vk) {
  edit_state* st = state_of(hwnd);
  if (!st) return 0;
  bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL);
  const std::u16string& t = st->text;
  size_t lo = sel_lo(st), hi = sel_hi(st);
  switch (vk) {
    case VK_LEFT:
      // A plain arrow collapses a selection to its near edge instead of moving on from the caret.
      // With 3 to 7 selected, Left goes to 3 and Right to 7.
      if (!shift && !ctrl && lo != hi) {
        move(st, lo, false);
      } else {
        move(st, ctrl ? word_left(t, st->caret) : prev_pos(t, st->caret), shift);
      }
      return 0;
    case VK_RIGHT:
      if (!shift && !ctrl && lo != hi) {
        move(st, hi, false);
      } else {
        move(st, ctrl ? word_right(t, st->caret) : next_pos(t, st->caret), shift);
      }
      return 0;
    case VK_UP:
    case VK_DOWN: {
      long dir = vk == VK_UP ? -1 : 1;
      if (!multiline(st)) {
        move(st, dir < 0 ? prev_pos(t, st->caret) : next_pos(t, st->caret), shift);
        return 0;
      }
      // vertical runs before the body of move, so a column it has just recorded is the one that
      // move keeps.
      move(st, vertical(st, dir), shift, true);
      return 0;
    }
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multiline(st)) return 0;
      // One row less than is visible, so a row of the old page stays in view: 10 visible rows move
      // by 9. A control showing a single row still moves by 1.
      long page = std::max(1, visible_lines(st) - 1);
      move(st, vertical(st, vk == VK_PRIOR ? -page : page), shift, true);
      return 0;
    }
    case VK_HOME:
      move(st, (ctrl || !multiline(st)) ? 0 : st->lines[line_of(st, st->caret)].start, shift);
      return 0;
    case VK_END:
      move(st, (ctrl || !multiline(st)) ? t.size() : line_end(st, line_of(st, st->caret)), shift);
      return 0;
    case VK_DELETE:
      // Shift+Delete cuts. Without Shift a selection is cleared, and only without one does the key
      // delete the character after the caret.
      if (shift) return cut_selection(hwnd);
      if (lo != hi) return clear_selection(hwnd);
      return erase(hwnd, st, st->caret, next_pos(t, st->caret));
    case VK_INSERT:
      if (ctrl) return copy_selection(hwnd);
      if (shift) return paste(hwnd);
      return 0;
    default:
      // Keys an edit does not use keep their default meaning (F1 is help).
      return DefWindowProcW(hwnd, WM_KEYDOWN, vk, 0);
  }
}

LRESULT copy_selection(HWND hwnd) {
  edit_state* st = state_of(hwnd);
  if (!st) return 0;
  // An empty selection leaves the clipboard as it was.
  size_t lo = sel_lo(st), hi = sel_hi(st);
  // A password never leaves the control.
  if (lo == hi || st->password_char) return 0;
  plat_clipboard_set_text(std::u16string_view(st->text).substr(lo, hi - lo));
  return 0;
}

LRESULT clear_selection(HWND hwnd) {
  edit_state* st = state_of(hwnd);
  if (!st || read_only(st) || sel_lo(st) == sel_hi(st)) return 0;
  replace_selection(hwnd, u"", change_kind::user, true);
  return 0;
}

LRESULT cut_selection(HWND hwnd) {
  edit_state* st = state_of(hwnd);
  // Password controls are turned away before anything is deleted, because copy_selection would
  // copy nothing for them and the text would be lost.
  if (!st || read_only(st) || st->password_char) return 0;
  copy_selection(hwnd);
  return clear_selection(hwnd);
}

LRESULT paste(HWND hwnd) {
  edit_state* st = state_of(hwnd);
  if (!st || read_only(st) || !plat_clipboard_has_text()) return 0;
  std::u16string s = plat_clipboard_text();
  // A single line takes the text up to its first line break.
  if (!multiline(st)) s = s.substr(0, std::min(s.find(u'\r'), s.find(u'\n')));
  replace_selection(hwnd, apply_case(st, s), change_kind::user, true);
  return 0;
}

LRESULT on_mouse(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  edit_state* st = state_of(hwnd);
  if (!st) return 0;
  POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        // SetFocus runs the focus handlers and the parent's EN_SETFOCUS code before it returns.
        // These may destroy the control or move the focus on, so both are checked again before the
        // mouse is captured.
        st = state_of(hwnd);
        if (!st || GetFocus() != hwnd) return 0;
      }
      st->tracking = true;
      SetCapture(hwnd);
      size_t pos = pos_from_point(st, pt);
      // With Shift the old anchor stays and the selection stretches to the click. Otherwise anchor
      // and caret meet there, ready for a drag.
      set_selection(st, (wparam & MK_SHIFT) ? st->anchor : pos, pos);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      // A word and the blanks after it; a run of blanks alone.
      size_t pos = pos_from_point(st, pt);
      const std::u16string& t = st->text;
      // In "one two  three" a double click at position 5 widens to 4 on the left and 7 on the
      // right, and the two blanks carry the end to 9.
      size_t lo = pos, hi = pos;
      if (pos < t.size() && is_blank(t[pos])) {
        while (lo > 0 && is_blank(t[lo - 1]) && t[lo - 1] != u'\n') --lo;
        while (hi < t.size() && is_blank(t[hi]) && t[hi] != u'\r' && t[hi] != u'\n') ++hi;
      } else {
        while (lo > 0 && !is_blank(t[lo - 1])) --lo;
        while (hi < t.size() && !is_blank(t[hi])) ++hi;
        while (hi < t.size() && (t[hi] == u' ' || t[hi] == u'\t')) ++hi;
      }
      st->tracking = true;
      SetCapture(hwnd);
      set_selection(st, lo, hi);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (st->tracking && (wparam & MK_LBUTTON)) {
        // Capture keeps the moves coming from outside the window, where pos_from_point settles on
        // the nearest line.
        size_t pos = pos_from_point(st, pt);
        if (pos != st->caret) set_selection(st, st->anchor, pos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (st->tracking) {
        // Tracking ends first, since ReleaseCapture comes back here as WM_CAPTURECHANGED.
        st->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: st->tracking = false; return 0;
    default: return 0;
  }
}

}  // namespace plat_edit

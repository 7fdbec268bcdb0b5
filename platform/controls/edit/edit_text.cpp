// The edit control's text: positions that keep surrogate pairs whole, word
// moves, case styles, replacing the selection within the limit, and undo.
#include <algorithm>

#include "platform/controls/edit/edit_state.h"
#include "platform/text/casefold.h"

namespace plat_edit {

// Keeps the text, selection and undo copy consistent while positions step over surrogate pairs and
// CR LF as units. Edits go through replace_selection, which cuts the input to the limit and width,
// saves the undo copy, changes the text, then lays out and scrolls before it notifies the parent.
// A notification can destroy the control, so the state is not touched after one.
bool is_high(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool is_low(char16_t c) { return (c & 0xFC00) == 0xDC00; }
bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Both halves must be present for a move, so a lone surrogate is left alone. With a pair at 1 and
// 2, position 2 becomes 1, or 3 when going up.
size_t round_pos(const std::u16string& text, size_t pos, bool up) {
  pos = std::min(pos, text.size());
  if (pos > 0 && pos < text.size() && is_low(text[pos]) && is_high(text[pos - 1])) return up ? pos + 1 : pos - 1;
  return pos;
}

size_t whole_prefix(std::u16string_view s, size_t n) {
  n = std::min(n, s.size());
  // A cut is only possible before the end of `s`; taking all of it keeps even a lone first half.
  if (n > 0 && n < s.size() && is_high(s[n - 1]) && is_low(s[n])) --n;
  return n;
}

// CR LF counts as one step, so the caret does not stop between the two.
size_t next_pos(const std::u16string& text, size_t pos) {
  if (pos >= text.size()) return text.size();
  if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n') return pos + 2;
  if (is_high(text[pos]) && pos + 1 < text.size() && is_low(text[pos + 1])) return pos + 2;
  return pos + 1;
}

size_t prev_pos(const std::u16string& text, size_t pos) {
  if (pos == 0) return 0;
  pos = std::min(pos, text.size());
  if (pos >= 2 && text[pos - 1] == u'\n' && text[pos - 2] == u'\r') return pos - 2;
  if (pos >= 2 && is_low(text[pos - 1]) && is_high(text[pos - 2])) return pos - 2;
  return pos - 1;
}

// Words are runs of non-blanks; a move by words stops at their starts.
size_t word_left(const std::u16string& text, size_t pos) {
  // Blanks go first, then the word before them: in "ab  cd", 6 leads to 4 and 4 leads to 0. Line
  // breaks are blanks too, so the move crosses lines.
  pos = std::min(pos, text.size());
  while (pos > 0 && is_blank(text[pos - 1])) --pos;
  while (pos > 0 && !is_blank(text[pos - 1])) --pos;
  return pos;
}

size_t word_right(const std::u16string& text, size_t pos) {
  size_t n = text.size();
  pos = std::min(pos, n);
  while (pos < n && !is_blank(text[pos])) ++pos;
  while (pos < n && is_blank(text[pos])) ++pos;
  return pos;
}

namespace {

char16_t upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  // These Latin-1 letters lie 32 above their capitals; 0xF7 is the division sign and has none.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
  if (c == 0xFF) return 0x178;
  // Elsewhere the folding table is the inverse we have: find the capital
  // just below that folds onto c (Latin Extended-A pairs, Greek, Cyrillic).
  for (char16_t d : {char16_t(c - 1), char16_t(c - 32), char16_t(c - 80)})
    if (d != c && plat_fold_case(d) == c) return d;
  return c;
}

char16_t lower(char16_t c) {
  if (is_high(c) || is_low(c)) return c;
  char32_t f = plat_fold_case(c);
  // A folded form beyond 16 bits would not fit the single unit being replaced, so the character
  // stays.
  return f <= 0xFFFF ? char16_t(f) : c;
}

}  // namespace

// Maps unit for unit, so the length never changes. Upper case wins when both styles are set.
std::u16string apply_case(const edit_state* st, std::u16string_view s) {
  std::u16string out(s);
  if (st->style & ES_UPPERCASE)
    for (char16_t& c : out) c = upper(c);
  else if (st->style & ES_LOWERCASE)
    for (char16_t& c : out) c = lower(c);
  return out;
}

size_t sel_lo(const edit_state* st) { return std::min(st->anchor, st->caret); }
size_t sel_hi(const edit_state* st) { return std::max(st->anchor, st->caret); }

void set_selection(edit_state* st, size_t anchor, size_t caret) {
  size_t n = st->text.size();
  anchor = std::min(anchor, n);
  caret = std::min(caret, n);
  // A collapsed position inside a pair moves to its start; a range grows so
  // that both of its ends keep the pair whole.
  if (anchor == caret) {
    anchor = caret = round_pos(st->text, caret, false);
  } else if (anchor < caret) {
    anchor = round_pos(st->text, anchor, false);
    caret = round_pos(st->text, caret, true);
  } else {
    caret = round_pos(st->text, caret, false);
    anchor = round_pos(st->text, anchor, true);
  }
  st->anchor = anchor;
  st->caret = caret;
  // The next typed character then saves its own undo copy instead of joining the earlier run.
  st->typing_run = false;
  scroll_to_caret(st);
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

bool replace_selection(HWND hwnd, std::u16string_view s, change_kind kind, bool undoable) {
  edit_state* st = state_of(hwnd);
  if (!st) return false;
  size_t lo = sel_lo(st), hi = sel_hi(st);
  size_t kept = st->text.size() - (hi - lo);
  // The text may already exceed a lowered limit, and the unsigned subtraction would wrap. With
  // limit 10, 8 units of text and 3 selected, 5 are kept and 5 more fit.
  size_t room = kept >= st->limit ? 0 : st->limit - kept;
  size_t take = whole_prefix(s, std::min(room, s.size()));
  if (kind == change_kind::typing && take < s.size()) take = 0;  // a typed character goes in whole or not at all
  if (kind != change_kind::program && !multiline(st) && !(st->style & ES_AUTOHSCROLL)) {
    // Without horizontal scrolling a single line holds what fits.
    auto candidate = [&](size_t n) {
      std::u16string t = st->text;
      t.replace(lo, hi - lo, s.substr(0, n));
      return t;
    };
    if (take > 0 && too_wide(st, candidate(take))) {
      if (kind == change_kind::typing) {
        take = 0;
      } else {
        // Binary search for the longest prefix that fits: `bad` is known to be too wide, `good` is
        // 0 or was measured to fit, and the loop ends when they are neighbours.
        size_t good = 0, bad = take;
        while (bad - good > 1) {
          size_t mid = (good + bad) / 2;
          (too_wide(st, candidate(mid)) ? bad : good) = mid;
        }
        take = whole_prefix(s, good);
      }
    }
  }
  bool maxed = take < s.size();
  bool changed = take > 0 || hi > lo;
  if (changed) {
    // Typing "abc" keeps the copy saved before "a", so one undo removes all three. Typing over a
    // selection starts a new copy.
    bool continues = kind == change_kind::typing && st->typing_run && lo == hi && st->can_undo;
    if (!undoable) {
      st->can_undo = false;
      st->undo_text.clear();
    } else if (!continues) {
      st->can_undo = true;
      st->undo_text = st->text;
      st->undo_anchor = st->anchor;
      st->undo_caret = st->caret;
    }
    st->text.replace(lo, hi - lo, s.substr(0, take));
    // Set directly, since set_selection would end the typing run.
    st->anchor = st->caret = lo + take;
    st->modified = true;
    relayout(st);
    scroll_to_caret(st);
    st->typing_run = kind == change_kind::typing;
  }
  st->desired_x = -1;
  // Sent even when nothing went in, so a refused character is still reported.
  if (maxed && !notify(hwnd, EN_MAXTEXT)) return false;
  if (!changed) return true;
  if (!notify(hwnd, EN_UPDATE)) return false;
  InvalidateRect(hwnd, nullptr, TRUE);
  return notify(hwnd, EN_CHANGE);
}

LRESULT undo(HWND hwnd) {
  edit_state* st = state_of(hwnd);
  if (!st || !st->can_undo) return FALSE;
  // Swapping makes the undone text the new undo copy, so a second undo brings the change back.
  std::swap(st->text, st->undo_text);
  size_t a = st->anchor, c = st->caret;
  st->anchor = std::min(st->undo_anchor, st->text.size());
  st->caret = std::min(st->undo_caret, st->text.size());
  st->undo_anchor = a;
  st->undo_caret = c;
  st->typing_run = false;
  st->modified = true;
  relayout(st);
  scroll_to_caret(st);
  // Still TRUE when the control is gone, because the undo itself took place.
  if (!notify(hwnd, EN_UPDATE)) return TRUE;
  InvalidateRect(hwnd, nullptr, TRUE);
  notify(hwnd, EN_CHANGE);
  return TRUE;
}

}  // namespace plat_edit

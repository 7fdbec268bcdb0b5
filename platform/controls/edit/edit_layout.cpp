// The edit control's layout: measuring with its font, breaking the text
// into lines (at CR LF and LF; word wrap for multiline controls without
// ES_AUTOHSCROLL), and mapping positions to points and back.
#include <algorithm>

#include "platform/controls/edit/edit_state.h"

namespace plat_edit {

namespace {

// The control's font is in the measuring context only while it measures, so
// that whoever owns the font may delete it at any time (a font deleted too
// early measures as the system font).
class measuring {
 public:
  // Without a context nothing is selected and old_ stays null, which the destructor takes as
  // nothing to put back.
  explicit measuring(const edit_state* st) : dc_(st->measure_dc) {
    HFONT use = st->font ? st->font : reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    old_ = dc_ ? SelectObject(dc_, use) : nullptr;
  }
  ~measuring() {
    if (old_) SelectObject(dc_, old_);
  }
  measuring(const measuring&) = delete;
  measuring& operator=(const measuring&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Text measurements take at most this many units at once.
constexpr size_t measure_chunk = 16000;

// Counts a pair once and a lone half as one. A second half at `from` counts too, because its
// partner lies outside the range.
size_t code_points(const std::u16string& text, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to; ++i)
    if (!(is_low(text[i]) && i > from && is_high(text[i - 1]))) ++n;
  return n;
}

// With a stop of 32 and an average width of 8 a tab spans 64 pixels. The minimum of 1 keeps the
// remainder in extents from dividing by zero.
int tab_width(const edit_state* st) { return std::max(1, st->tab_stop_dlu * st->ave_char_width / 4); }

int password_width(const edit_state* st) {
  measuring m(st);
  SIZE sz{};
  GetTextExtentPoint32W(m.dc(), &st->password_char, 1, &sz);
  return sz.cx;
}

// Returns n + 1 running widths: x[0] is 0 and x[i] is where the first i units end, so the width
// between two positions is a difference of entries. Tabs are placed here, and the runs between
// them are measured by the font.
std::vector<int> extents(const edit_state* st, size_t from, size_t n) {
  std::vector<int> x(n + 1, 0);
  if (st->password_char) {
    int w = password_width(st);
    int acc = 0;
    for (size_t i = 0; i < n; ++i) {
      // A pair shows as one password character. At width 8, a letter followed by a pair gives 0,
      // 8, 16, 16.
      bool second_half = i > 0 && is_low(st->text[from + i]) && is_high(st->text[from + i - 1]);
      if (!second_half) acc += w;
      x[i + 1] = acc;
    }
    // The first half of a pair stands where the pair ends, like the fonts'.
    for (size_t i = 0; i + 1 < n; ++i)
      if (is_high(st->text[from + i]) && is_low(st->text[from + i + 1])) x[i + 1] = x[i + 2];
    return x;
  }
  measuring m(st);
  const std::u16string& t = st->text;
  size_t done = 0;
  int base = 0;
  std::vector<int> part;
  while (done < n) {
    if (t[from + done] == u'\t') {
      // A tab reaches the next stop after the text before it.
      int stop = tab_width(st);
      // With stops every 64, text ending at 70 moves on to 128, and text ending exactly at 64 also
      // goes to 128, so a tab is never empty.
      base += stop - base % stop;
      x[++done] = base;
      continue;
    }
    size_t take = std::min(measure_chunk, n - done);
    size_t tab = t.find(u'\t', from + done);
    // The run stops short of the next tab, which the branch above handles on the next round.
    if (tab != std::u16string::npos && tab - from < done + take) take = tab - from - done;
    if (done + take < n) take = whole_prefix(std::u16string_view(t).substr(from + done), take);
    // Guarantees progress: a run of no units would repeat this loop forever.
    if (take == 0) take = std::min<size_t>(2, n - done);
    part.assign(take, 0);
    SIZE sz{};
    int fit = 0;
    GetTextExtentExPointW(m.dc(), t.data() + from + done, int(take), 0, &fit, part.data(), &sz);
    for (size_t i = 0; i < take; ++i) x[done + i + 1] = base + part[i];
    base += sz.cx;
    x[done + take] = base;
    done += take;
  }
  return x;
}

bool wraps(const edit_state* st) { return multiline(st) && !(st->style & ES_AUTOHSCROLL); }

// Breaks one paragraph text[p, p + m) into lines of the formatting width.
void wrap_paragraph(edit_state* st, size_t p, size_t m, size_t brk) {
  if (!wraps(st)) {
    st->lines.push_back(line{p, m, brk});
    return;
  }
  const std::u16string& t = st->text;
  std::vector<int> x = extents(st, p, m);
  int fw = format_width(st);
  size_t s = 0;
  for (;;) {
    // What remains fits, so it is the last line. An empty paragraph ends here too and still yields
    // one empty line.
    if (x[m] - x[s] <= fw) {
      st->lines.push_back(line{p + s, m - s, brk});
      return;
    }
    // n becomes the end of the longest piece that fits. For "hello world" at 10 per character and
    // a width of 80, n is 8; the search back finds the blank at 5, k becomes 6, and "world" starts
    // the next line.
    size_t n = s;
    while (n < m && x[n + 1] - x[s] <= fw) ++n;
    // Steps back when the limit falls between the halves of a pair.
    if (n > s && n < m && is_low(t[p + n]) && is_high(t[p + n - 1])) --n;
    size_t k = 0;
    if (n < m && is_blank(t[p + n])) {
      k = n;
    } else {
      for (size_t j = n; j > s; --j)
        if (is_blank(t[p + j - 1])) {
          k = j;
          break;
        }
    }
    // No blank to break at: the word is cut where it stops fitting. If not even one character
    // fits, one is taken anyway, or a whole pair, so that s moves forward.
    if (k <= s) k = n > s ? n : s + ((is_high(t[p + s]) && s + 1 < m && is_low(t[p + s + 1])) ? 2 : 1);
    while (k < m && is_blank(t[p + k])) ++k;  // blanks hang at the line's end
    // Only blanks were left over, so they stay on this line rather than making one of their own.
    if (k >= m) {
      st->lines.push_back(line{p + s, m - s, brk});
      return;
    }
    st->lines.push_back(line{p + s, k - s, 0});
    s = k;
  }
}

}  // namespace

std::vector<int> line_extents(const edit_state* st, size_t from, size_t n) { return extents(st, from, n); }

// At least 1 even for an empty rectangle.
int format_width(const edit_state* st) { return std::max<int>(1, st->rect.right - st->rect.left); }

void set_font(edit_state* st, HFONT font) {
  // Stored before the measuring object is made, since that selects st->font. If the metrics cannot
  // be read, the earlier line height and average width remain.
  st->font = font;
  if (!st->measure_dc) st->measure_dc = CreateCompatibleDC(nullptr);
  measuring m(st);
  TEXTMETRICW tm{};
  if (m.dc() && GetTextMetricsW(m.dc(), &tm)) {
    st->line_height = std::max<int>(1, tm.tmHeight);
    st->ave_char_width = std::max<int>(1, tm.tmAveCharWidth);
  }
}

void use_font_margins(edit_state* st, bool left, bool right) {
  // The font's own margin: a third of its average character width.
  int m = st->ave_char_width / 3;
  if (left) st->left_margin = m;
  if (right) st->right_margin = m;
}

void reset_rect(edit_state* st) {
  RECT c{};
  GetClientRect(st->hwnd, &c);
  st->rect = c;
  st->rect.left += st->left_margin;
  st->rect.right -= st->right_margin;
  // Margins wider than the client area would turn the rectangle inside out, so it collapses to
  // zero width.
  if (st->rect.right < st->rect.left) st->rect.right = st->rect.left;
  st->rect_set = false;
}

// Rebuilds the lines from the text and leaves at least one, which line_of and pos_point rely on.
// It must run after changes to the text, the font or the rectangle's width.
void relayout(edit_state* st) {
  st->lines.clear();
  const std::u16string& t = st->text;
  if (!multiline(st)) {
    // A single-line control keeps its whole text on one line, break characters included.
    st->lines.push_back(line{0, t.size(), 0});
    return;
  }
  size_t p = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    size_t brk = 0;
    if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
      brk = 2;
    else if (t[i] == u'\n')
      brk = 1;
    if (!brk) continue;
    // "ab\r\ncd\n" gives lines at 0 and 4 of two units each, then an empty one at 7 for the text
    // after the last break. A CR without LF stays in its line as ordinary text.
    wrap_paragraph(st, p, i - p, brk);
    i += brk - 1;
    p = i + 1;
  }
  wrap_paragraph(st, p, t.size() - p, 0);
  size_t vis = size_t(visible_lines(st));
  // Keeps the last page filled: with 10 lines and 4 visible, the first line shown is at most 6.
  size_t last_top = st->lines.size() > vis ? st->lines.size() - vis : 0;
  if (st->first_line > last_top) st->first_line = last_top;
}

size_t line_of(const edit_state* st, size_t pos) {
  const auto& ls = st->lines;
  // Finds the last line that starts at or before `pos`. With lines starting at 0 and 6, position 5
  // is on the first and 6 on the second, and a position inside a line break stays with the line it
  // ends.
  auto it = std::upper_bound(ls.begin(), ls.end(), pos, [](size_t p, const line& l) { return p < l.start; });
  if (it == ls.begin()) return 0;
  return size_t(it - ls.begin()) - 1;
}

int visible_lines(const edit_state* st) {
  // Counts whole rows only, so 50 pixels at height 16 hold 3, and reports 1 when not even one
  // fits.
  return std::max(1, int(st->rect.bottom - st->rect.top) / std::max(1, st->line_height));
}

int text_width(const edit_state* st, size_t from, size_t to) {
  if (to <= from) return 0;
  if (st->password_char) return int(code_points(st->text, from, to)) * password_width(st);
  return extents(st, from, to - from).back();
}

int line_left(const edit_state* st, size_t li) {
  int x = st->rect.left - st->x_offset;
  DWORD align = st->style & (ES_CENTER | ES_RIGHT);
  if (!align || li >= st->lines.size()) return x;
  const line& l = st->lines[li];
  int w = text_width(st, l.start, l.start + l.len);
  int room = format_width(st) - w;
  // Text as wide as the rectangle or wider starts at the left edge whatever the alignment. With 30
  // pixels to spare, right alignment adds 30 and centring 15.
  if (room <= 0) return x;
  return x + ((align & ES_RIGHT) ? room : room / 2);
}

POINT pos_point(const edit_state* st, size_t pos) {
  size_t li = line_of(st, pos);
  const line& l = st->lines[li];
  // A position inside the line break is drawn at the end of the line's text.
  int x = line_left(st, li) + text_width(st, l.start, std::min(pos, l.start + l.len));
  // The conversion to int matters: a line above the first visible one needs a negative offset,
  // which an unsigned difference cannot give.
  int y = st->rect.top + (int(li) - int(st->first_line)) * st->line_height;
  return POINT{x, y};
}

size_t pos_from_point(const edit_state* st, POINT pt) {
  // Rounds down on both sides of the top edge. Plain division would put a point 1 pixel above the
  // rectangle in row 0, while this form gives -1 and so the line before.
  long row = (pt.y - st->rect.top) >= 0 ? (pt.y - st->rect.top) / st->line_height
                                        : -((st->rect.top - pt.y + st->line_height - 1) / st->line_height);
  long li = long(st->first_line) + row;
  li = std::clamp<long>(li, 0, long(st->lines.size()) - 1);
  const line& l = st->lines[size_t(li)];
  std::vector<int> x = extents(st, l.start, l.len);
  int rel = pt.x - line_left(st, size_t(li));
  // Picks the nearest character edge. With edges at 0, 8 and 16, an offset of 5 gives 1, while 4
  // is a tie and keeps the earlier 0.
  size_t best = 0;
  int best_d = std::abs(rel - x[0]);
  for (size_t i = 1; i <= l.len; ++i) {
    // The middle of a pair is no place for the caret.
    if (i < l.len && is_low(st->text[l.start + i]) && is_high(st->text[l.start + i - 1])) continue;
    int d = std::abs(rel - x[i]);
    if (d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return l.start + best;
}

// Measures a text that need not be in the control, so pairs are looked for in `candidate` itself.
// A text exactly as wide as the rectangle still fits.
bool too_wide(const edit_state* st, std::u16string_view candidate) {
  if (candidate.empty()) return false;
  int w = 0;
  if (st->password_char) {
    int each = password_width(st);
    for (size_t i = 0; i < candidate.size(); ++i)
      if (!(i > 0 && is_low(candidate[i]) && is_high(candidate[i - 1]))) w += each;
  } else {
    measuring m(st);
    for (size_t done = 0; done < candidate.size();) {
      size_t take = std::min(measure_chunk, candidate.size() - done);
      SIZE sz{};
      GetTextExtentPoint32W(m.dc(), candidate.data() + done, int(take), &sz);
      w += sz.cx;
      done += take;
    }
  }
  return w > format_width(st);
}

}  // namespace plat_edit

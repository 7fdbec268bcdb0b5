// DrawTextW and DrawTextA: prefixes, tabs, line breaks, word wrapping,
// ellipsis, alignment and DT_CALCRECT.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/recording.h"
#include "platform/gdi/text_render.h"
#include "platform/text/codepage.h"
#include "platform/text/unicode.h"
#include "platform/win32/gdi.h"

using namespace gdi;

namespace {

constexpr int max_text_units = 32767;

struct line {
  std::u16string text;
  int underline = -1;  // index into text of the prefixed character
};

int measure(const font_instance& f, std::u16string_view s) {
  return text_width(f, decode_units(s.data(), int(s.size())));
}

// Removes "&" prefixes: "&&" is "&", "&x" marks x (kept per line).
void strip_prefix(std::u16string& s, std::vector<int>& marks, bool prefix) {
  // Marks stay parallel to the text, one per unit, even with prefixes off, because expand_tabs and
  // push_line index them by text position.
  marks.assign(s.size(), 0);
  if (!prefix) return;
  std::u16string out;
  std::vector<int> out_marks;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        out.push_back(u'&');
        out_marks.push_back(0);
        ++i;
      } else if (i + 1 < s.size()) {
        // The "&" goes and the next unit carries the mark: "E&xit" becomes "Exit" with mark 1 at
        // index 1. A lone "&" at the very end matches neither branch and is dropped.
        out.push_back(s[i + 1]);
        out_marks.push_back(1);
        ++i;
      }
      continue;
    }
    out.push_back(s[i]);
    out_marks.push_back(0);
  }
  s = out;
  marks = out_marks;
}

void expand_tabs(std::u16string& s, std::vector<int>& marks, const font_instance& f, bool expand) {
  std::u16string out;
  std::vector<int> out_marks;
  // Stops lie eight average widths apart. The lower bound of 1 keeps the division by stop below
  // from dividing by zero.
  const int stop = int(std::clamp<int64_t>(8 * int64_t(f.ave_width), 1, INT32_MAX / 2));
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'\t') {
      out.push_back(s[i]);
      out_marks.push_back(marks[i]);
      continue;
    }
    // Without DT_EXPANDTABS a tab is removed and takes no width.
    if (!expand) continue;
    // Spaces up to the next stop, as close as whole spaces get.
    const int x = measure(f, out), target = (x / stop + 1) * stop, space = std::max(1, f.advance(U' '));
    // At least one space is added, through w == x. With stop 56, x 20 and spaces 5 wide, the
    // target is 56 and seven spaces are added, ending at 55; an eighth would overshoot by more
    // than it gains.
    for (int w = x; w + space / 2 < target || w == x; w += space) {
      out.push_back(u' ');
      out_marks.push_back(0);
    }
  }
  s = out;
  marks = out_marks;
}

void push_line(std::vector<line>& lines, const std::u16string& s, const std::vector<int>& marks, size_t from,
               size_t to) {
  line l;
  l.text = s.substr(from, to - from);
  // The mark is rebased to the line's start, and when several fall in the range the last one wins.
  for (size_t i = from; i < to; ++i)
    if (marks[i]) l.underline = int(i - from);
  lines.push_back(l);
}

// Splits at CR, LF or CR LF, then wraps each piece if asked. DT_SINGLELINE turns both off, so the
// whole text is one piece. Empty text still gives one empty line.
std::vector<line> break_lines(const std::u16string& s, const std::vector<int>& marks, const font_instance& f, UINT fmt,
                              int width) {
  std::vector<line> lines;
  const bool single = fmt & DT_SINGLELINE, wrap = (fmt & DT_WORDBREAK) && !single;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < s.size() && (single || (s[end] != u'\r' && s[end] != u'\n'))) ++end;
    if (!wrap) {
      push_line(lines, s, marks, start, end);
    } else {
      // Break at blanks only; a word longer than the width overflows.
      size_t from = start;
      while (true) {
        size_t cut = end, last_blank = std::u16string::npos;
        // A blank itself never forces a break, so it may hang past the width. With units 10 wide
        // and a width of 75, "aaa bbb ccc" first overflows on a letter at index 8; the last blank
        // is at 7, so the line is "aaa bbb". Requiring i > from keeps the cut beyond the line's
        // start, so each round advances.
        for (size_t i = from; i < end; ++i) {
          if (s[i] == u' ' && i > from) last_blank = i;
          if (measure(f, std::u16string_view(s).substr(from, i + 1 - from)) > width && s[i] != u' ') {
            cut = last_blank != std::u16string::npos ? last_blank : end;
            if (last_blank == std::u16string::npos) {
              // No blank before: the word runs on to the next blank.
              size_t k = i;
              while (k < end && s[k] != u' ') ++k;
              cut = k;
            }
            break;
          }
        }
        push_line(lines, s, marks, from, cut);
        if (cut >= end) break;
        // The blanks at a break belong to neither line, and if nothing but blanks remains no
        // further line is made.
        from = cut;
        while (from < end && s[from] == u' ') ++from;
        if (from >= end) break;
      }
    }
    if (single || end >= s.size()) break;
    // CR LF counts as one break: in "a\r\nb" the first piece ends at 1 and the next starts at 3.
    start = end + ((s[end] == u'\r' && end + 1 < s.size() && s[end + 1] == u'\n') ? 2 : 1);
    if (start > s.size()) break;
  }
  // Single-line text shows line breaks as nothing.
  if (single)
    for (line& l : lines) std::erase_if(l.text, [](char16_t c) { return c == u'\r' || c == u'\n'; });
  return lines;
}

void end_ellipsis(line& l, const font_instance& f, int width) {
  if (measure(f, l.text) <= width) return;
  static const std::u16string dots = u"...";
  // Units come off the end until the rest fits together with the dots; in a very narrow box the
  // dots alone remain, even if they overflow.
  while (!l.text.empty() && measure(f, l.text + dots) > width) {
    l.text.pop_back();
    // Removing the low half of a surrogate pair must take the high half too, or a broken character
    // would be drawn.
    if (!l.text.empty() && l.text.back() >= 0xD800 && l.text.back() <= 0xDBFF) l.text.pop_back();
  }
  l.text += dots;
  // An underline whose character was cut away would land under the dots. "Options" cut to "Opt..."
  // keeps a mark at index 2 and loses one at 3.
  if (l.underline >= int(l.text.size()) - 3) l.underline = -1;
}

}  // namespace

int DrawTextW(HDC h, LPCWSTR text, int count, LPRECT rc, UINT fmt) {
  dc* d = get_dc(h);
  if (!d || !rc || !text) return 0;
  if (count < 0) count = int(plat_wcslen(text));
  if (count > max_text_units) return 0;
  font_instance f;
  if (!current_instance(*d, f)) return 0;
  // Layout runs in device units from here on; only the results handed back to the caller are
  // converted to logical units.
  const RECT box = rect_to_device(d->st, *rc);
  std::u16string s(text, text + count);
  std::vector<int> marks;
  // Prefixes go before tabs and line breaking, so that the widths measured are those of the text
  // actually drawn.
  strip_prefix(s, marks, !(fmt & DT_NOPREFIX));
  expand_tabs(s, marks, f, fmt & DT_EXPANDTABS);
  std::vector<line> lines = break_lines(s, marks, f, fmt, box.right - box.left);
  if (fmt & DT_END_ELLIPSIS)
    for (line& l : lines) end_ellipsis(l, f, box.right - box.left);
  const int line_h = f.height + ((fmt & DT_EXTERNALLEADING) ? f.external_leading : 0);
  const int total = line_h * int(lines.size());
  int widest = 0;
  for (const line& l : lines) widest = std::max(widest, measure(f, l.text));

  if (fmt & DT_CALCRECT) {
    RECT out = box;
    // Wrapped text keeps the caller's width, since that width decided the breaks; otherwise the
    // right edge moves to the widest line. The bottom follows the line count either way.
    if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) out.right = out.left + widest;
    out.bottom = out.top + total;
    const POINT a = to_logical(d->st, out.left, out.top), b = to_logical(d->st, out.right, out.bottom);
    *rc = RECT{a.x, a.y, b.x, b.y};
    return height_to_logical(d->st, total);
  }

  int y = box.top;
  if (fmt & DT_SINGLELINE) {
    // Vertical placement applies to single-line text only. A 16-pixel line in a box 30 high starts
    // 7 below the top.
    if (fmt & DT_VCENTER) y = box.top + (box.bottom - box.top - line_h) / 2;
    else if (fmt & DT_BOTTOM) y = box.bottom - line_h;
  }
  const RECT* extra = (fmt & DT_NOCLIP) ? nullptr : &box;
  target t(*d);
  if (!t.ok()) return 0;
  for (const line& l : lines) {
    text_run run = layout_run(f, d->st, l.text.data(), int(l.text.size()), nullptr);
    int x = box.left;
    if (fmt & DT_CENTER) x = box.left + (box.right - box.left - run.width) / 2;
    else if (fmt & DT_RIGHT) x = box.right - run.width;
    if (d->st.bk_mode == OPAQUE && run.width > 0) {
      RECT cell{x, y, x + run.width, y + f.height};
      // The background fill is given no clip rectangle, so it is cut to the box by hand; the text
      // gets the same limit through extra.
      if (extra) cell = RECT{std::max(cell.left, box.left), std::max(cell.top, box.top), std::min(cell.right, box.right),
                             std::min(cell.bottom, box.bottom)};
      if (cell.right > cell.left && cell.bottom > cell.top) t.fill_rect(cell, t.bk_paint(), R2_COPYPEN);
    }
    render_run(t, f, run, x, y + f.ascent, d->st.text, extra);
    if (d->rec && !l.text.empty()) {
      // A printer or metafile keeps the line as text output from its top
      // left corner, so that the page holds the text itself.
      const UINT align = d->st.text_align;
      // The recorded point is the line's top left corner, so the context's own alignment is set
      // aside for the call and put back after it.
      d->st.text_align = TA_LEFT | TA_TOP;
      record_text(*d, POINT{x, y}, extra ? ETO_CLIPPED : 0, extra, l.text.data(), UINT(l.text.size()), nullptr,
                  RECT{x, y, x + run.width, y + f.height});
      d->st.text_align = align;
    }
    if (l.underline >= 0 && !(fmt & DT_HIDEPREFIX)) {
      int ux = x;
      // The underline starts after the advances of the characters before the marked one. Units are
      // compared rather than character counts, because a surrogate pair is one character but two
      // units.
      for (size_t i = 0; i < run.chars.size() && run.chars[i].unit < l.underline; ++i) ux += run.advances[i];
      size_t k = 0;
      while (k < run.chars.size() && run.chars[k].unit != l.underline) ++k;
      if (k < run.chars.size()) {
        RECT u{ux, y + f.ascent + f.underline_pos, ux + run.advances[k], y + f.ascent + f.underline_pos + 1};
        if (extra) u = RECT{std::max(u.left, box.left), std::max(u.top, box.top), std::min(u.right, box.right),
                            std::min(u.bottom, box.bottom)};
        if (u.right > u.left && u.bottom > u.top) t.fill_rect(u, t.solid(d->st.text), R2_COPYPEN);
      }
    }
    y += line_h;
  }
  // For centred or bottom-aligned text the result reaches from the box's top to the line's bottom:
  // a 16-pixel line placed 7 down gives 23, not 16.
  const int drawn = (fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM)) ? y - box.top : total;
  return height_to_logical(d->st, drawn);
}

int DrawTextA(HDC h, LPCSTR text, int count, LPRECT rc, UINT fmt) {
  if (!text) return 0;
  const std::string_view bytes = count < 0 ? std::string_view(text) : std::string_view(text, size_t(count));
  std::u16string wide;
  // The bytes are read as code page 1252 whatever the font's charset, and a failed conversion
  // draws nothing and returns 0.
  if (!plat_codepage_to_utf16(1252, bytes, wide)) return 0;
  return DrawTextW(h, wide.c_str(), int(wide.size()), rc, fmt);
}

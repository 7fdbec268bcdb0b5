// Anchored texts and text boxes.
//
// Shape codes of a text box: below 0 one line (-1 top at the rectangle's
// top, -2 bottom there, -3 ending at its left edge, -4 starting there);
// 0 and above centred lines, wrapped for shapes above 0 when the text is too
// wide. Wrapping breaks at spaces and underscores (pass 1), then also before
// an upper-case letter that follows a lower-case one and inside words
// (pass 2), then anywhere (pass 3); a later pass wins when a word had to be
// cut or it gives fewer lines.
#include "engine/windows/gfx_text.h"
#include "engine/windows/transfer_format.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_utf8.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/window_classes.h"

namespace {

// Measures UTF-8 text, draws single anchored lines and fits text boxes into a rectangle. Text is
// converted to UTF-16 and measured on the context's ref_dc while output goes to dc, so positions
// match only if both have the same font selected. For a box, rule_for gives the limits of the
// shape, wrap splits the text into index ranges by means of cumulative extents, and gfx_text_box
// compares up to three passes before it places the lines. Ranges and extents index the same UTF-16
// string, which must stay unchanged until the last line is drawn.
struct insets {
  // Percentages of the rectangle, all measured from its left and top, so a right or bottom of 100
  // means no inset.
  int left = 0, top = 0, right = 100, bottom = 100;
};

struct shape_rule {
  int start_percent;  // wrapping starts when the text is wider than this share of the width
  int avail_w_num, avail_w_den, avail_h_num, avail_h_den;
  insets in;
};

// The fractions limit the wrapped text; the insets place the final box. For shape 2 at width 140,
// wrapping starts above 126 pixels and a line may take 140 * 5 / 7 = 100.
shape_rule rule_for(int shape) {
  switch (shape) {
    case 2: case 4: case 5: case 6: return {90, 5, 7, 5, 7, {14, 14, 86, 86}};
    case 9: return {80, 1, 2, 1, 2, {25, 50, 75, 100}};
    case 10: return {80, 1, 2, 1, 2, {25, 0, 75, 50}};
    case 11: return {90, 1, 2, 1, 2, {25, 25, 75, 75}};
    default: return {100, 24, 25, 1, 1, {2, 0, 98, 100}};
  }
}

bool is_break_char(char16_t c) { return c == u' ' || c == u'_'; }
// Characters that stay with the one before them.
bool clings(char16_t c) { return (c >= 0xDC00 && c <= 0xDFFF) || (c >= 0x2B0 && c <= 0x365); }
bool class_break(char16_t prev, char16_t cur) {
  return (char_class(prev) & CC_LETTER_LOWER) && (char_class(cur) & CC_LETTER_UPPER);
}

// Holds references, so the text and its extents must outlive it.
struct wrapper {
  const std::u16string& w;
  const std::vector<int>& ext;  // cumulative extent after each unit
  int overhang, avail_w;
  // Subtracts two running widths: with extents 5, 9, 14, extent(1, 3) is 14 - 5 = 9.
  int extent(int s, int e) const { return e <= s ? 0 : ext[size_t(e - 1)] - (s > 0 ? ext[size_t(s - 1)] : 0); }
  // The end of the longest run from s that fits.
  int fit_end(int s) const {
    // Stays at s when not even the first unit fits, so the caller has to force progress.
    int e = s;
    while (e < int(w.size()) && extent(s, e + 1) + overhang <= avail_w) ++e;
    return e;
  }
  // Moves a cut back off a clinging character (never below s + 1).
  int cluster_cut(int s, int e) const {
    while (e > s + 1 && e < int(w.size()) && clings(w[size_t(e)])) --e;
    // Nothing fits: one unit is taken anyway, with the clinging ones after it, so that a surrogate
    // pair stays whole and wrap moves on.
    if (e <= s) {
      e = s + 1;
      while (e < int(w.size()) && clings(w[size_t(e)])) ++e;
    }
    return e;
  }
};

struct wrap_out {
  std::vector<std::pair<int, int>> lines;
  bool cut_word = false, forced = false;
};

// Fills lines greedily with half-open index ranges. Each turn moves s forward, so the loop ends
// even at width 0; text beyond the line limit is dropped.
wrap_out wrap(const wrapper& wr, int pass) {
  wrap_out out;
  const int n = int(wr.w.size());
  int s = 0;
  while (s < n && int(out.lines.size()) < GFX_TEXT_BOX_MAX_LINES) {
    while (s < n && wr.w[size_t(s)] == u' ') ++s;  // leading spaces go
    if (s >= n) break;
    const int e = wr.fit_end(s);
    if (e >= n) {
      out.lines.push_back({s, n});
      break;
    }
    if (pass < 3) {
      int brk = -1, next = -1;
      // Starts at e, the first unit that does not fit, because a space or underscore there is not
      // drawn and needs no room: "ab cd" with room for two units breaks at index 2 into "ab" and
      // "cd".
      for (int k = e; k > s; --k) {
        if (k < n && is_break_char(wr.w[size_t(k)]) && k > 0) {
          brk = k, next = k + 1;
          break;
        }
        // A case break drops no character, so the next line begins with the upper-case letter
        // itself.
        if (pass == 2 && k < n && class_break(wr.w[size_t(k - 1)], wr.w[size_t(k)]) && k <= e) {
          brk = k, next = k;
          break;
        }
      }
      if (brk > s) {
        out.lines.push_back({s, brk});
        s = next;
        continue;
      }
      if (pass == 1) out.cut_word = true;
    }
    if (e <= s) out.forced = true;
    // Pass 1 may split a surrogate pair here, but that result is not drawn: cut_word makes
    // gfx_text_box take a later pass.
    const int cut = pass == 1 ? std::max(e, s + 1) : wr.cluster_cut(s, e);
    out.lines.push_back({s, cut});
    s = cut;
  }
  return out;
}

}  // namespace

int32_t text_extent_packed(HDC dc, const char* text, int length) {
  const std::u16string w = utf8_counted_to_wide(text, length);
  SIZE sz{};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(w.data()), int(w.size()), &sz);
  // The width keeps only its low 16 bits, so that it cannot spill into the height.
  return int32_t(uint32_t(sz.cy) << 16 | (uint32_t(sz.cx) & 0xFFFF));
}

void gfx_text_at(gfx_context* c, int x, int y, char h_anchor, char v_anchor, const char* text, RECT* cell) {
  if (!c || !text) return;
  const std::u16string w = utf8_counted_to_wide(text, -1);
  SIZE sz{};
  GetTextExtentPoint32W(c->ref_dc, reinterpret_cast<LPCWSTR>(w.data()), int(w.size()), &sz);
  TEXTMETRICW tm{};
  GetTextMetricsW(c->ref_dc, &tm);
  const int height = tm.tmHeight;
  int left = x;
  switch (h_anchor) {
    case 'C': case 'c': left = x - sz.cx / 2; break;
    case 'R': case 'r': left = x - sz.cx; break;
    default: break;
  }
  int top;
  switch (v_anchor) {
    case 'B': case 'b': top = y - height; break;
    case 'C': case 'c': top = y - height / 2; break;
    case 'T': case 't': top = y; break;
    default: top = y - tm.tmAscent; break;
  }
  // left and top are already the cell's corner, so any other alignment set on the context would
  // shift the text.
  const UINT old = SetTextAlign(c->dc, TA_LEFT | TA_TOP);
  TextOutW(c->dc, left, top, reinterpret_cast<LPCWSTR>(w.data()), int(w.size()));
  SetTextAlign(c->dc, old);
  // The transfer output gets the baseline, not the top; with the default vertical anchor this is y
  // again.
  transfer_text(c, left, top + tm.tmAscent, text, -1);
  if (cell) *cell = RECT{left, top, left + sz.cx, top + height};
}

int gfx_text_box(gfx_context* c, RECT* rect, int shape, const char* text, RECT* result, HWND window, int x,
                 bool font_selected) {
  if (!c || !rect || !text || !*text) return 0;
  HFONT made{};
  HGDIOBJ old_font{}, old_ref{};
  if (!font_selected) {
    made = create_font_from_spec(c->ref_dc, &c->font_desc_current, c->font_scale);
    if (made) {
      old_font = SelectObject(c->dc, made);
      if (c->ref_dc != c->dc) old_ref = SelectObject(c->ref_dc, made);
    }
  }
  const std::u16string w = utf8_counted_to_wide(text, -1);
  std::vector<int> ext(w.size());
  SIZE full{};
  // Without a fit count the limit of 0 is ignored, and ext gets the running width after each unit
  // of the whole text.
  GetTextExtentExPointW(c->ref_dc, reinterpret_cast<LPCWSTR>(w.data()), int(w.size()), 0, nullptr, ext.data(), &full);
  TEXTMETRICW tm{};
  GetTextMetricsW(c->ref_dc, &tm);
  const int lh = tm.tmHeight, tw = full.cx;
  const int W = rect->right - rect->left, H = rect->bottom - rect->top;
  const bool vertical = (c->font_desc_current.style & 0x30) != 0;
  insets in;
  std::vector<std::pair<int, int>> lines{{0, int(w.size())}};
  // W and H are divisors below, so an empty rectangle keeps the single line and full insets, as
  // does vertical text.
  if (shape > 0 && W > 0 && H > 0 && !vertical) {
    const shape_rule r = rule_for(shape);
    in = r.in;
    if (int64_t(tw) * 100 > int64_t(W) * r.start_percent) {
      const int avail_w = W * r.avail_w_num / r.avail_w_den, avail_h = H * r.avail_h_num / r.avail_h_den;
      const wrapper wr{w, ext, int(tm.tmOverhang), avail_w};
      wrap_out p1 = wrap(wr, 1), chosen = p1;
      const int n1 = int(p1.lines.size());
      // True when the lines do not fit even at a pitch of 0.45 line heights. Three lines of height
      // 16 need 38 * 16 / 20 = 30.4 pixels, so 30 brings on pass 2 and 31 does not.
      if (p1.cut_word || int64_t(20) * avail_h < int64_t(9 * n1 + 11) * lh) {
        wrap_out p2 = wrap(wr, 2), later = p2;
        if (p2.forced || int64_t(p2.lines.size()) * lh > avail_h) {
          wrap_out p3 = wrap(wr, 3);
          if (p3.lines.size() < p2.lines.size() || p2.forced) later = p3;
        }
        // Without a cut word, a later pass has to save a line to replace the breaks at spaces and
        // underscores.
        if (p1.cut_word || later.lines.size() < p1.lines.size()) chosen = later;
      }
      lines = chosen.lines;
    } else if (shape == 9 || shape == 10) {
      // Short text in shapes 9 and 10 moves the box by its width. With W and H 100, width 60 and
      // line height 16 in a rectangle at top 0, p is 75: shape 9 spans 50 to 92, shape 10 spans 8
      // to 25.
      const int p = int(1.25 * tw * 100 / W);
      if (shape == 9) {
        if (p < 51) in.top = 0;
        else if (int64_t(p) * H / 100 + rect->top + lh + 2 > rect->bottom) in.top = (H - lh - 2) * 100 / H;
        else in.bottom = lh * 100 / H + p + 1;
      } else {
        const int q = 100 - p;
        in.bottom = q > 49 ? 100 : q;
        if (q <= 49) {
          if (int64_t(q) * H / 100 < lh + 2) in.bottom = (lh + 2) * 100 / H + 1;
          else in.top = q - lh * 100 / H - 1;
        }
      }
    }
  }
  RECT& box = result ? (*result = *rect, *result) : *rect;
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  // The right side is built from the old box before the assignment, so insetting in place does not
  // read edges already changed.
  box = RECT{box.left + bw * in.left / 100, box.top + bh * in.top / 100, box.right - bw * (100 - in.right) / 100,
             box.bottom - bh * (100 - in.bottom) / 100};
  const int h = box.bottom - box.top;
  const int count = int(lines.size());
  int y0, pitch = lh;
  if (shape < 0) {
    y0 = shape == -2 ? box.top - lh : shape == -1 ? box.top : box.top + (h - lh) / 2;
  } else if (count * lh <= h) {
    y0 = shape == 12 ? box.top : box.top + (h - count * lh) / 2;
  } else {
    y0 = box.top;
    // Overlaps the lines so that the last still ends at the bottom: height 40 with three lines of
    // 16 gives pitch 12 and tops at 0, 12 and 24.
    if (count > 1 && lh <= h) pitch = (h - lh) / (count - 1);
  }
  const UINT old_align = SetTextAlign(c->dc, TA_LEFT | TA_TOP);
  for (int i = 0; i < count; ++i) {
    const auto [s, e] = lines[size_t(i)];
    const int lw = e > s ? ext[size_t(e - 1)] - (s > 0 ? ext[size_t(s - 1)] : 0) : 0;
    int lx = box.left + ((box.right - box.left) - lw) / 2;
    if (shape == -4) lx = box.left;
    else if (shape == -3) lx = box.left - lw;
    else if (vertical && shape != 0 && shape > -1) lx = x;
    const int ly = y0 + i * pitch;
    TextOutW(c->dc, lx, ly, reinterpret_cast<LPCWSTR>(w.data() + s), e - s);
    if (window && shape == 0) {
      RECT inval{lx, ly, lx + lw, ly + lh};
      InvalidateRect(window, &inval, FALSE);
    }
  }
  SetTextAlign(c->dc, old_align);
  // The old fonts go back first, since a font must not be deleted while it is selected into a
  // device context.
  if (made) {
    SelectObject(c->dc, old_font);
    if (c->ref_dc != c->dc) SelectObject(c->ref_dc, old_ref);
    DeleteObject(made);
  }
  return y0 + count * pitch;
}

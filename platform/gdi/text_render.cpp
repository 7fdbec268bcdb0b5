#include "platform/gdi/text_render.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <unordered_map>

#include "platform/gdi/dib.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/stroke.h"

namespace gdi {

text_run layout_run(const font_instance& f, const dc_state& st, const char16_t* text, int count, const int* dx) {
  text_run run;
  run.chars = decode_units(text, count);
  run.advances.reserve(run.chars.size());
  for (const text_char& c : run.chars) {
    int a = 0;
    if (dx) {
      for (int k = 0; k < c.units; ++k) a += dx[c.unit + k];
      a = width_to_device(st, a);
      if (dx[c.unit] == 0 && c.units == 1) a = 0;
    } else {
      a = f.advance(c.c);
    }
    run.advances.push_back(a);
    run.width += a;
  }
  return run;
}

namespace {

// The run's glyph coverage (grey levels) over `box`, one byte a pixel, rows
// of the box's width; (x, y) is the baseline start. Caller holds font_lock.
std::vector<uint8_t> rasterise(const font_instance& f, const text_run& run, int x, int y, double angle,
                               const RECT& box) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(m);
  cairo_translate(cr, -box.left + x, -box.top + y);
  cairo_rotate(cr, -angle);
  cairo_set_font_face(cr, drawing_face(f.fc));
  cairo_set_font_size(cr, f.em);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, opt);
  cairo_font_options_destroy(opt);
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(run.chars.size());
  double pen = 0;
  for (size_t i = 0; i < run.chars.size(); ++i) {
    glyphs.push_back(cairo_glyph_t{f.glyph(run.chars[i].c), pen, 0});
    pen += run.advances[i];
  }
  cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (f.underline) cairo_rectangle(cr, 0, f.underline_pos, run.width, f.underline_thickness);
  if (f.strike_out) cairo_rectangle(cr, 0, -f.strike_pos, run.width, f.underline_thickness);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(m);
  std::vector<uint8_t> out(size_t(w) * size_t(h));
  const uint8_t* a = cairo_image_surface_get_data(m);
  const int stride = cairo_image_surface_get_stride(m);
  for (int yy = 0; yy < h; ++yy)
    std::copy(a + size_t(yy) * size_t(stride), a + size_t(yy) * size_t(stride) + size_t(w), out.data() + size_t(yy) * size_t(w));
  cairo_surface_destroy(m);
  return out;
}

// Upright runs are the same pixels wherever they are drawn (whole-pixel
// origins and advances), so the coverage of the last few hundred is kept:
// a diagram draws the same short labels thousands of times.
struct kept_run {
  std::vector<uint8_t> coverage;
  // Per row, the columns from the first to past the last covered pixel:
  // the box has room around the glyphs that drawing need not walk.
  std::vector<std::pair<int, int>> spans;
};

kept_run keep_run(std::vector<uint8_t> coverage, int w, int h) {
  kept_run k{std::move(coverage), {}};
  k.spans.assign(size_t(h), {0, 0});
  for (int yy = 0; yy < h; ++yy) {
    const uint8_t* line = k.coverage.data() + size_t(yy) * size_t(w);
    int from = 0, to = w;
    while (from < to && !line[from]) ++from;
    while (to > from && !line[to - 1]) --to;
    k.spans[size_t(yy)] = {from, to};
  }
  return k;
}
std::unordered_map<std::string, kept_run>& kept_runs() {
  static std::unordered_map<std::string, kept_run> runs;
  return runs;
}
constexpr size_t kept_run_limit = 512;
constexpr int kept_run_pixels = 1 << 16;

std::string run_key(const font_instance& f, const text_run& run) {
  std::string key;
  auto add = [&](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
  const void* face = f.fc.entry;
  add(&face, sizeof face);
  add(&f.em, sizeof f.em);
  const int extra[] = {f.ascent, f.descent, f.underline, f.strike_out, f.underline_pos, f.underline_thickness,
                       f.strike_pos};
  add(extra, sizeof extra);
  for (size_t i = 0; i < run.chars.size(); ++i) {
    const uint32_t g[2] = {f.glyph(run.chars[i].c), uint32_t(run.advances[i])};
    add(g, sizeof g);
  }
  return key;
}

}  // namespace

void render_run(target& t, const font_instance& f, const text_run& run, int x, int y, COLORREF colour,
                const RECT* extra) {
  // No drawing face (FreeType missing): the text is measured, not drawn.
  if (!t.ok() || run.chars.empty() || !drawing_face(f.fc)) return;
  const double angle = f.escapement / 10.0 * 3.14159265358979323846 / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // The text box around the baseline (with room for italic overhang),
  // turned by the escapement; device y points down.
  const double bx0 = -2, bx1 = run.width + f.em / 2 + 2, by0 = -f.ascent - 2, by1 = f.descent + 2;
  double minx = 1e18, miny = 1e18, maxx = -1e18, maxy = -1e18;
  for (double bx : {bx0, bx1})
    for (double by : {by0, by1}) {
      const double px = x + bx * c + by * s, py = y - bx * s + by * c;
      minx = std::min(minx, px), maxx = std::max(maxx, px);
      miny = std::min(miny, py), maxy = std::max(maxy, py);
    }
  // A glyph box beyond the caps of a bitmap (a damaged or absurd font, a
  // run placed far outside any device) is not drawn: its coverage would not
  // fit one, nor its edges an int.
  if (!(maxx - minx <= max_bitmap_side && maxy - miny <= max_bitmap_side &&
        (maxx - minx) * (maxy - miny) <= double(max_bitmap_pixels) && minx > -1e9 && miny > -1e9 && maxx < 1e9 &&
        maxy < 1e9))
    return;
  const RECT whole{LONG(std::floor(minx)), LONG(std::floor(miny)), LONG(std::ceil(maxx)), LONG(std::ceil(maxy))};
  RECT box = intersect(whole, device_limit(t, 0));
  if (extra) box = intersect(box, *extra);
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;

  std::lock_guard guard(font_lock());
  // Coverage of `box`: from the whole run's kept pixels, or drawn for the box.
  std::vector<uint8_t> drawn;
  const uint8_t* a = nullptr;
  int stride = w;
  const kept_run* kept = nullptr;
  const int whole_w = whole.right - whole.left, whole_h = whole.bottom - whole.top;
  if (f.escapement == 0 && int64_t(whole_w) * whole_h <= kept_run_pixels) {
    auto& runs = kept_runs();
    const std::string key = run_key(f, run);
    auto it = runs.find(key);
    if (it == runs.end()) {
      if (runs.size() >= kept_run_limit) runs.clear();
      // Kept relative to the baseline start, so drawn at (0, 0).
      const RECT rel{whole.left - x, whole.top - y, whole.right - x, whole.bottom - y};
      it = runs.emplace(key, keep_run(rasterise(f, run, 0, 0, angle, rel), whole_w, whole_h)).first;
    }
    kept = &it->second;
    a = kept->coverage.data() + size_t(box.top - whole.top) * size_t(whole_w) + size_t(box.left - whole.left);
    stride = whole_w;
  } else {
    drawn = rasterise(f, run, x, y, angle, box);
    a = drawn.data();
  }

  const uint32_t fg = to_pixel(colour);
  // The text colour's red and blue in two 16-bit lanes, its green alone.
  const uint32_t fg_rb = fg & 0x00FF00FFu, fg_g = (fg >> 8) & 0xFFu;
  const int ox = t.context().origin.x, oy = t.context().origin.y;
  // A clip of one rectangle (the usual case) cuts the loops instead of
  // being tested at every pixel.
  int clip_count = 0;
  const pixman_box32_t* clip_boxes = t.clip().rects(clip_count);
  const bool one_box = clip_count == 1;
  int y_from = 0, y_to = h, x_from = 0, x_to = w;
  if (one_box) {
    y_from = std::max(0, clip_boxes[0].y1 - box.top - oy);
    y_to = std::min(h, clip_boxes[0].y2 - box.top - oy);
    x_from = std::max(0, clip_boxes[0].x1 - box.left - ox);
    x_to = std::min(w, clip_boxes[0].x2 - box.left - ox);
  }
  const bool mono = t.mono();
  for (int yy = y_from; yy < y_to; ++yy) {
    const uint8_t* line = a + size_t(yy) * size_t(stride);
    const int sy = box.top + yy + oy;
    uint32_t* dst = nullptr;
    int row_from = x_from, row_to = x_to;
    if (kept) {
      const std::pair<int, int>& span = kept->spans[size_t(yy + box.top - whole.top)];
      row_from = std::max(row_from, span.first - (box.left - whole.left));
      row_to = std::min(row_to, span.second - (box.left - whole.left));
    }
    for (int xx = row_from; xx < row_to; ++xx) {
      const unsigned cov = line[xx];
      if (!cov) continue;
      const int sx = box.left + xx + ox;
      if (!one_box && !t.visible(sx, sy)) continue;
      if (!dst) dst = t.row(sy);
      uint32_t& d = dst[sx];
      if (mono) {
        if (cov >= 128) d = mono_pixel(fg);
        continue;
      }
      if (cov == 255) {
        // Full coverage is the text colour itself.
        d = fg | 0xFF000000;
        continue;
      }
      // Each channel (f * cov + d * (255 - cov) + 127) / 255, the division
      // done by shifts (exact for values up to 255 * 255). Red and blue go
      // together in two 16-bit lanes: no lane's sum reaches 65536, so none
      // carries into the other.
      const unsigned inv = 255 - cov, was = d;
      uint32_t rb = fg_rb * cov + (was & 0x00FF00FFu) * inv + 0x007F007Fu;
      rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      const unsigned g = fg_g * cov + ((was >> 8) & 0xFFu) * inv + 127;
      d = 0xFF000000u | rb | ((g + 1 + (g >> 8)) >> 8) << 8;
    }
  }
}

}  // namespace gdi

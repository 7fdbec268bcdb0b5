#include "platform/gdi/text_render.h"

#include <cmath>

#include "platform/gdi/pixels.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/stroke.h"

namespace gdi {

text_run layout_run(const font_instance& f, const dc_state& st, const char16_t* text, int count, const int* dx) {
  text_run run;
  run.chars = decode_units(text, count);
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

void render_run(target& t, const font_instance& f, const text_run& run, int x, int y, COLORREF colour,
                const RECT* extra) {
  if (!t.ok() || run.chars.empty() || !f.fc.cairo) return;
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
  RECT box{LONG(std::floor(minx)), LONG(std::floor(miny)), LONG(std::ceil(maxx)), LONG(std::ceil(maxy))};
  box = intersect(box, device_limit(t, 0));
  if (extra) box = intersect(box, *extra);
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;

  std::lock_guard guard(font_lock());
  cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(m);
  cairo_translate(cr, -box.left + x, -box.top + y);
  cairo_rotate(cr, -angle);
  cairo_set_font_face(cr, f.fc.cairo);
  cairo_set_font_size(cr, f.em);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, opt);
  cairo_font_options_destroy(opt);
  std::vector<cairo_glyph_t> glyphs;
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

  const uint8_t* a = cairo_image_surface_get_data(m);
  const int stride = cairo_image_surface_get_stride(m);
  const uint32_t fg = to_pixel(colour);
  const int ox = t.context().origin.x, oy = t.context().origin.y;
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      const unsigned cov = a[size_t(yy) * size_t(stride) + size_t(xx)];
      if (!cov) continue;
      const int sx = box.left + xx + ox, sy = box.top + yy + oy;
      if (!t.visible(sx, sy)) continue;
      uint32_t& d = t.row(sy)[sx];
      if (t.mono()) {
        if (cov >= 128) d = mono_pixel(fg);
        continue;
      }
      uint32_t out = 0xFF000000;
      for (int sh = 0; sh <= 16; sh += 8) {
        const unsigned fc = (fg >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
        out |= ((fc * cov + dc * (255 - cov) + 127) / 255) << sh;
      }
      d = out;
    }
  cairo_surface_destroy(m);
}

}  // namespace gdi

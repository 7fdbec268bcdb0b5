// Display lists as Cairo paths and glyphs (see vector_render.h).
#include "platform/gdi/vector_render.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/font_metrics.h"
#include "platform/gdi/hatch.h"

using namespace metafile;

namespace gdi {

namespace {

// Replays a recorded display list onto a Cairo context in a single pass. Records that set a pen,
// brush, font, colour or mode only update a running state; drawing records build a path or glyph
// list and paint it with the state as it stands then, so the order of records decides the result.
// Shapes share one pattern: build the path, fill it with the brush, then outline it with the pen,
// which also uses the path up. The caller's context settings are saved at the start and put back
// at the end.
void set_colour(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The settings in force until a record replaces them: a thin solid pen, a white brush, black text
// on opaque white, aligned left and top. Pen and brush are kept as whole records, so a later one
// replaces all their fields together.
struct state {
  dl_record pen, brush;
  LOGFONTW font{};
  COLORREF text = 0, bk = RGB(255, 255, 255);
  int bk_mode = OPAQUE, fill_mode = ALTERNATE;
  UINT align = TA_LEFT | TA_TOP;
  state() {
    pen.value = PS_SOLID;
    pen.width = 0;
    brush.value = BS_SOLID;
    brush.colour = RGB(255, 255, 255);
  }
};

// Sets the brush as the source; false for a hollow brush.
bool brush_source(cairo_t* cr, const state& s, const dl_record& b) {
  // The context keeps its earlier source in this case, so a caller must not fill after a false
  // result.
  if (b.value == int(BS_NULL)) return false;
  if (b.value != int(BS_HATCHED)) {
    set_colour(cr, b.colour);
    return true;
  }
  cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cell));
  // Cairo gives the row length in bytes; dividing by 4 turns it into pixels for the indexing
  // below.
  const int stride = cairo_image_surface_get_stride(cell) / 4;
  const auto argb = [](COLORREF c) {
    return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
  };
  // Bits that are not set take the background colour in opaque mode, and otherwise stay fully
  // transparent so that what lies beneath shows through.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      px[y * stride + x] = hatch_bit(b.hatch, x, y) ? argb(b.colour) : s.bk_mode == OPAQUE ? argb(s.bk) : 0;
  // Tells Cairo that the pixels were written directly, so that it does not draw from an older
  // copy.
  cairo_surface_mark_dirty(cell);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(cell);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  // Nearest sampling keeps the hatch lines sharp if the context is scaled.
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, and the pattern one to the cell, so both
  // local references can be dropped now.
  cairo_pattern_destroy(p);
  cairo_surface_destroy(cell);
  return true;
}

void stroke(cairo_t* cr, const state& s) {
  if (s.pen.value == PS_NULL) {
    // The path survives the fill before this, so it must be discarded, or the next shape would be
    // added to it.
    cairo_new_path(cr);
    return;
  }
  set_colour(cr, s.pen.colour);
  // Width 0 still draws a line of 1 unit. Dash lengths grow with the width: a dashed pen of width
  // 2 draws 12 and leaves 6.
  const double w = std::max(1, s.pen.width);
  cairo_set_line_width(cr, w);
  const double dash[] = {6 * w, 3 * w}, dot[] = {w, 2 * w}, dashdot[] = {6 * w, 2 * w, w, 2 * w};
  switch (s.pen.value) {
    case PS_DASH: cairo_set_dash(cr, dash, 2, 0); break;
    case PS_DOT: cairo_set_dash(cr, dot, 2, 0); break;
    case PS_DASHDOT: cairo_set_dash(cr, dashdot, 4, 0); break;
    // The context remembers the last dash pattern, so a solid pen has to clear it.
    default: cairo_set_dash(cr, nullptr, 0, 0); break;
  }
  cairo_stroke(cr);
}

// Fills then outlines the current path.
void fill_and_stroke(cairo_t* cr, const state& s) {
  cairo_set_fill_rule(cr, s.fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  // Keeps the path for the outline. With a hollow brush the path passes on unfilled.
  if (brush_source(cr, s, s.brush)) cairo_fill_preserve(cr);
  stroke(cr, s);
}

// Draws a unit circle under a scaled matrix, then restores the matrix before the outline is
// stroked, so the pen is not stretched with the shape. The least radius of 0.5 keeps a flat
// rectangle from giving a zero scale, which Cairo treats as an error.
void ellipse_path(cairo_t* cr, const RECT& r) {
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double rx = std::max(0.5, (r.right - r.left) / 2.0), ry = std::max(0.5, (r.bottom - r.top) / 2.0);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

void round_rect_path(cairo_t* cr, const RECT& r, double ew, double eh) {
  // The corner sizes are full ellipse widths and heights, cut to half the sides. A corner 40 wide
  // on a rectangle 30 wide gets a radius of 15, not 20.
  const double rx = std::min(ew / 2, (r.right - r.left) / 2.0), ry = std::min(eh / 2, (r.bottom - r.top) / 2.0);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return;
  }
  // Centres and start angles run clockwise from the top right. Cairo joins each quarter arc to the
  // end of the one before with a straight line, and those lines form the sides.
  const double corners[4][3] = {{r.right - rx, r.top + ry, -M_PI / 2}, {r.right - rx, r.bottom - ry, 0},
                                {r.left + rx, r.bottom - ry, M_PI / 2}, {r.left + rx, r.top + ry, M_PI}};
  cairo_new_sub_path(cr);
  for (const auto& c : corners) {
    cairo_save(cr);
    cairo_translate(cr, c[0], c[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
}

void draw_text(cairo_t* cr, const state& s, const dl_record& r) {
  font_instance f;
  // Without a usable font nothing is drawn, not even the opaque rectangle.
  if (!make_instance(s.font, nullptr, f) || !drawing_face(f.fc)) return;
  const std::vector<text_char> chars = decode_units(r.text.data(), int(r.text.size()));
  std::vector<int> adv;
  int width = 0;
  for (const text_char& c : chars) {
    int a = f.advance(c.c);
    // Recorded spacing is per UTF-16 unit, so a surrogate pair adds up its two entries: 7 and 3
    // give 10. Entries missing at the end count as 0.
    if (!r.dx.empty()) {
      a = 0;
      for (int u = 0; u < c.units && size_t(c.unit + u) < r.dx.size(); ++u) a += r.dx[size_t(c.unit + u)];
    }
    adv.push_back(a);
    width += a;
  }
  const POINT ref = r.points[0];
  int ox = 0, oy = 0;
  switch (s.align & (TA_CENTER | TA_RIGHT)) {
    case TA_CENTER: ox = -width / 2; break;
    case TA_RIGHT: ox = -width; break;
    default: break;
  }
  switch (s.align & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: oy = -f.descent; break;
    default: oy = f.ascent; break;
  }
  const double angle = f.escapement / 10.0 * M_PI / 180.0;
  cairo_save(cr);
  // The rectangle is in page coordinates, so it is filled and clipped before the matrix moves to
  // the text. The save above keeps both clip and matrix from reaching later records.
  if (r.has_rect && (UINT(r.value) & ETO_OPAQUE)) {
    set_colour(cr, s.bk);
    cairo_rectangle(cr, r.rect.left, r.rect.top, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top);
    cairo_fill(cr);
  }
  if (r.has_rect && (UINT(r.value) & ETO_CLIPPED)) {
    cairo_rectangle(cr, r.rect.left, r.rect.top, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top);
    cairo_clip(cr);
  }
  cairo_translate(cr, ref.x, ref.y);
  // Cairo's positive angles turn clockwise with y pointing down, while escapement turns the other
  // way, hence the sign. The alignment offset comes after the turn and so follows the turned
  // baseline.
  cairo_rotate(cr, -angle);
  cairo_translate(cr, ox, oy);
  if (s.bk_mode == OPAQUE && f.escapement == 0 && !chars.empty()) {
    set_colour(cr, s.bk);
    cairo_rectangle(cr, 0, -f.ascent, width, f.ascent + f.descent);
    cairo_fill(cr);
  }
  // Held until the function returns, so it covers both the glyph lookups and the drawing.
  std::lock_guard guard(font_lock());
  cairo_set_font_face(cr, drawing_face(f.fc));
  cairo_set_font_size(cr, f.em);
  std::vector<cairo_glyph_t> glyphs;
  double pen = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    glyphs.push_back(cairo_glyph_t{f.glyph(chars[i].c), pen, 0});
    pen += adv[i];
  }
  set_colour(cr, s.text);
  cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
  if (f.underline) cairo_rectangle(cr, 0, f.underline_pos, width, f.underline_thickness);
  if (f.strike_out) cairo_rectangle(cr, 0, -f.strike_pos, width, f.underline_thickness);
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw_image(cairo_t* cr, const dl_record& r) {
  const int w = r.image_width, h = r.image_height;
  // Refuses an image with fewer pixels than its size claims; the product is taken in size_t so
  // that it cannot overflow an int.
  if (w <= 0 || h <= 0 || r.pixels.size() < size_t(w) * size_t(h)) return;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  uint8_t* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  // Copied row by row because the surface's stride may be longer than the image row.
  for (int y = 0; y < h; ++y)
    std::copy(&r.pixels[size_t(y) * size_t(w)], &r.pixels[size_t(y) * size_t(w)] + w,
              reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
  cairo_surface_mark_dirty(img);
  cairo_save(cr);
  cairo_rectangle(cr, r.rect.left, r.rect.top, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top);
  cairo_clip(cr);
  cairo_translate(cr, r.rect.left, r.rect.top);
  cairo_scale(cr, double(r.rect.right - r.rect.left) / w, double(r.rect.bottom - r.rect.top) / h);
  // Set after the move and scale, because Cairo fixes a source to the matrix in force when it is
  // set. A 10-pixel image in a rectangle 25 wide is drawn at 2.5 units a pixel.
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
}

void rect_path(cairo_t* cr, const RECT& r) {
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void render_display_list_vector(cairo_t* cr, const display_list& list) {
  state s;
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  for (const dl_record& r : list.records) {
    switch (r.op) {
      case dl_op::pen: s.pen = r; break;
      case dl_op::brush: s.brush = r; break;
      case dl_op::font: s.font = r.font; break;
      case dl_op::text_colour: s.text = r.colour; break;
      case dl_op::bk_colour: s.bk = r.colour; break;
      case dl_op::bk_mode: s.bk_mode = r.value; break;
      case dl_op::rop2: break;  // printer pages hold copies only
      case dl_op::fill_mode: s.fill_mode = r.value; break;
      case dl_op::text_align: s.align = UINT(r.value); break;
      case dl_op::clip:
        // Each clip record replaces the one before instead of narrowing it, and one without a
        // rectangle lifts the clip.
        cairo_reset_clip(cr);
        if (r.has_rect) {
          if (r.rects.empty()) rect_path(cr, r.rect);
          for (const RECT& box : r.rects) rect_path(cr, box);
          cairo_clip(cr);
        }
        break;
      case dl_op::line:
        // Pixel centres, so one-pixel lines cover the pixels they do on screen.
        cairo_move_to(cr, r.points[0].x + 0.5, r.points[0].y + 0.5);
        cairo_line_to(cr, r.points[1].x + 0.5, r.points[1].y + 0.5);
        stroke(cr, s);
        break;
      case dl_op::polyline:
      case dl_op::polygon:
        cairo_move_to(cr, r.points[0].x + 0.5, r.points[0].y + 0.5);
        for (size_t i = 1; i < r.points.size(); ++i) cairo_line_to(cr, r.points[i].x + 0.5, r.points[i].y + 0.5);
        if (r.op == dl_op::polygon) {
          cairo_close_path(cr);
          fill_and_stroke(cr, s);
        } else {
          stroke(cr, s);
        }
        break;
      case dl_op::poly_polygon: {
        // Every ring in one path, so that the fill rule cuts the holes.
        size_t at = 0;
        for (int n : r.counts) {
          // A ring that would run past the stored points is left out, yet its count still moves
          // the start on. Counts of zero or less move it by nothing.
          if (n > 0 && at + size_t(n) <= r.points.size()) {
            cairo_move_to(cr, r.points[at].x + 0.5, r.points[at].y + 0.5);
            for (size_t i = 1; i < size_t(n); ++i)
              cairo_line_to(cr, r.points[at + i].x + 0.5, r.points[at + i].y + 0.5);
            cairo_close_path(cr);
          }
          at += size_t(n > 0 ? n : 0);
        }
        fill_and_stroke(cr, s);
        break;
      }
      case dl_op::rectangle:
        // Insets the path by half a unit so that a pen of width 1 stays inside: for a side from 0
        // to 10 the path runs from 0.5 to 9.5, and the stroke covers 0 to 10.
        cairo_rectangle(cr, r.rect.left + 0.5, r.rect.top + 0.5, r.rect.right - r.rect.left - 1,
                        r.rect.bottom - r.rect.top - 1);
        fill_and_stroke(cr, s);
        break;
      case dl_op::round_rect:
        // For this record the value and width fields carry the corner's width and height.
        round_rect_path(cr, r.rect, r.value, r.width);
        fill_and_stroke(cr, s);
        break;
      case dl_op::ellipse:
        ellipse_path(cr, r.rect);
        fill_and_stroke(cr, s);
        break;
      case dl_op::text: draw_text(cr, s, r); break;
      case dl_op::fill_rect:
        // The record itself is the brush here; the current brush is left as it was.
        if (brush_source(cr, s, r)) {
          rect_path(cr, r.rect);
          cairo_fill(cr);
        }
        break;
      case dl_op::frame_rect:
        if (brush_source(cr, s, r)) {
          rect_path(cr, r.rect);
          cairo_rectangle(cr, r.rect.left + 1, r.rect.top + 1, r.rect.right - r.rect.left - 2,
                          r.rect.bottom - r.rect.top - 2);
          // Even-odd leaves only the border one unit wide between the two rectangles. They run the
          // same way round, so a winding rule left from an earlier shape would fill the middle
          // too.
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
          cairo_fill(cr);
        }
        break;
      case dl_op::pixel:
        set_colour(cr, r.colour);
        cairo_rectangle(cr, r.points[0].x, r.points[0].y, 1, 1);
        cairo_fill(cr);
        break;
      case dl_op::pat_blt: {
        bool ok = true;
        if (r.rop == BLACKNESS) set_colour(cr, RGB(0, 0, 0));
        else if (r.rop == WHITENESS) set_colour(cr, RGB(255, 255, 255));
        else ok = brush_source(cr, s, s.brush);
        if (ok) {
          rect_path(cr, r.rect);
          cairo_fill(cr);
        }
        break;
      }
      case dl_op::image: draw_image(cr, r); break;
    }
  }
  // Also brings back the caller's clip, which a clip record may have reset.
  cairo_restore(cr);
}

}  // namespace gdi

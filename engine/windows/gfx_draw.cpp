// Lines, rectangles, series, markers and legend lines (see gfx_draw.h).
#include "engine/windows/gfx_draw.h"
#include "engine/windows/lang_bitmaps.h"
#include "engine/windows/transfer_format.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/window_classes.h"

namespace {

// Draws graph shapes on a context: lines, frames, fills, series curves, stacked areas, markers and
// legend samples. Series data comes as rows of 16-bit plot units inside a shared word array;
// rows_fit checks a row before it is read, and to_device maps its values into the plot rectangle.
// Pens, brushes, clips and the marker font are held by scope objects that restore the device
// context when they end. Colour contexts use the series or palette colours, monochrome ones black
// with patterns or pen styles. Several of the shapes are also passed to the transfer functions as
// they are drawn.
constexpr int pen_styles[5] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};

bool printer(const gfx_context* c) { return c->device_kind == GFX_PRINTER || c->device_kind == GFX_PRINTER_MEASURED; }

// Keeps a line as thick on paper as on screen: width 2 at 300 dpi against a 96 dpi screen gives 2
// * 300 / 96 = 6. Printer widths are at least 1; screen widths pass unchanged.
int printer_scaled(const gfx_context* c, int width) {
  if (!printer(c)) return width;
  const int screen = gfx_dpi(nullptr, 1);
  return std::max(1, width * gfx_dpi(c, 1) / std::max(1, screen));
}

bool echoing(const gfx_context* c) { return c->echo != 0; }

// An index outside the palette gives black, a negative palette entry white.
COLORREF palette_colour(int index) {
  if (index < 0 || index >= PALETTE_COUNT) return RGB(0, 0, 0);
  const int32_t v = engine_settings.palette[index];
  return v < 0 ? RGB(255, 255, 255) : COLORREF(v);
}

// The pattern a monochrome context fills with for pattern number `n`: the
// language file's bitmap n + 12, else (no such bitmap) a hatch.
HBRUSH pattern_brush(int n) {
  if (n >= 0) {
    if (HBITMAP pattern = lang_bitmap_load(n + 12)) {
      HBRUSH brush = CreatePatternBrush(pattern);  // keeps its own copy of the pixels
      DeleteObject(pattern);
      if (brush) return brush;
    }
  }
  static const int hatches[] = {HS_BDIAGONAL, HS_FDIAGONAL, HS_CROSS, HS_DIAGCROSS, HS_HORIZONTAL, HS_VERTICAL};
  // The double modulo keeps the index in 0-5 for negative numbers too: -1 picks entry 5, and 7
  // picks entry 1.
  return CreateHatchBrush(hatches[((n % 6) + 6) % 6], RGB(0, 0, 0));
}

// Selects a pen and brush for a shape, and puts the context's back after.
struct shape_objects {
  HDC dc;
  HPEN pen{};
  HBRUSH brush{};
  HGDIOBJ old_pen{}, old_brush{};
  // Takes ownership of the pen and brush. A null one is not selected, so the context's current
  // object stays in use for that part.
  shape_objects(HDC d, HPEN p, HBRUSH b) : dc(d), pen(p), brush(b) {
    if (pen) old_pen = SelectObject(dc, pen);
    if (brush) old_brush = SelectObject(dc, brush);
  }
  ~shape_objects() {
    if (pen) {
      // The old object goes back first, because a pen or brush cannot be deleted properly while it
      // is selected.
      SelectObject(dc, old_pen);
      DeleteObject(pen);
    }
    if (brush) {
      SelectObject(dc, old_brush);
      DeleteObject(brush);
    }
  }
};

struct plot_point {
  int x, y;
};

// Keeps device coordinates within the 16-bit range.
int16_t clamp16(long v) { return int16_t(std::clamp<long>(v, -32768, 32767)); }

// 0 maps to the left or top edge and GFX_PLOT_UNITS to the right or bottom one, so y grows
// downwards. Multiplying before dividing keeps the precision.
plot_point to_device(const RECT& plot, int x, int y) {
  return plot_point{clamp16(plot.left + long(x) * (plot.right - plot.left) / GFX_PLOT_UNITS),
                    clamp16(plot.top + long(y) * (plot.bottom - plot.top) / GFX_PLOT_UNITS)};
}

// Two 16-bit values share one word, so an odd count takes a half-used word: 5 values need 3 words,
// and row 7 then just fits in 10 words. It must pass before a row is cast and read.
bool rows_fit(const gfx_rows& rows, int32_t row, int32_t count) {
  if (!rows.items || row < 0 || count < 0) return false;
  return size_t(row) + (size_t(count) + 1) / 2 <= rows.words;
}

void polyline(gfx_context* c, int pen_width, const std::vector<POINT>& pts) {
  HDC dc = c->dc;
  // While a transfer is being echoed, the points are recorded as well as drawn; the pen goes first
  // so that it applies to the line.
  if (!pts.empty() && transfer_echoing(c)) {
    transfer_pen(c, pen_width);
    transfer_polyline(c, pts.data(), int(pts.size()));
  }
  // Polyline needs two points, so a lone point is drawn as a line one pixel long.
  if (pts.size() >= 2) Polyline(dc, pts.data(), int(pts.size()));
  else if (pts.size() == 1) {
    MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
    LineTo(dc, pts[0].x + 1, pts[0].y);
  }
}

// Drops a point that lands on the same pixel as the one before it, which shortens dense series.
// Only direct neighbours are compared.
void push_merged(std::vector<POINT>& pts, plot_point p) {
  if (!pts.empty() && pts.back().x == p.x && pts.back().y == p.y) return;
  pts.push_back(POINT{p.x, p.y});
}

// Clip to the plot rectangle for the scope (not while echoing).
struct plot_clip {
  HDC dc{};
  plot_clip(gfx_context* c, const RECT& plot, bool want) {
    if (!want || echoing(c)) return;
    dc = c->dc;
    // Clip regions are in device coordinates, so on a printer the page offset has to be added to
    // the plot rectangle.
    const int dx = printer(c) ? c->page_left : 0, dy = printer(c) ? c->page_top : 0;
    HRGN r = CreateRectRgn(plot.left + dx, plot.top + dy, plot.right + dx, plot.bottom + dy);
    SelectClipRgn(dc, r);
    // SelectClipRgn works on a copy, so the region can be deleted at once.
    DeleteObject(r);
  }
  ~plot_clip() {
    // A null region removes the clip. `dc` is still null when no clip was set, and then nothing is
    // touched.
    if (dc) SelectClipRgn(dc, HRGN{});
  }
};

// The marker font, made once on the reference DC (forgotten when a
// printer is opened, whose resolution differs).
HFONT cached_marker_font{};
// The font belongs to the cache, so callers select it but never delete it. It keeps the resolution
// of the context that first asked for it until gfx_forget_marker_font is called.
HFONT marker_font(gfx_context* c) {
  HFONT& font = cached_marker_font;
  if (!font) {
    font_desc d{};
    d.colour = 0;
    d.size = 8;
    set_font_face(&d, "Arial");
    font = create_font_from_spec(c->ref_dc, &d, 0);
  }
  return font;
}

// Never returns less than 1: marker spacing is a multiple of this width, and the loops that step
// by it must advance.
int w_width(gfx_context* c, HFONT font) {
  HGDIOBJ old = SelectObject(c->ref_dc, font);
  SIZE sz{};
  GetTextExtentPoint32W(c->ref_dc, reinterpret_cast<LPCWSTR>(u"W"), 1, &sz);
  SelectObject(c->ref_dc, old);
  return std::max<int>(1, sz.cx);
}

// The caller's marker_text scope has selected the font and colour.
void marker_char_at(gfx_context* c, int series, int x, int y) {
  // Series numbers wrap round the mark table, negative ones included. The byte is widened directly
  // to one UTF-16 unit, with no UTF-8 decoding.
  const char16_t ch = char16_t(uint8_t(engine_settings.graph_marks[((series % MARKER_COUNT) + MARKER_COUNT) % MARKER_COUNT]));
  SIZE sz{};
  GetTextExtentPoint32W(c->ref_dc, reinterpret_cast<LPCWSTR>(&ch), 1, &sz);
  // Half the measured size is subtracted to centre the character on the point.
  TextOutW(c->dc, x - sz.cx / 2, y - sz.cy / 2, reinterpret_cast<LPCWSTR>(&ch), 1);
}

// Selects the marker font, colour and transparent background for the scope.
struct marker_text {
  gfx_context* c;
  HGDIOBJ old_font, old_ref_font;
  COLORREF old_colour;
  int old_mode;
  // ref_dc gets the font too, because marker_char_at measures there and draws on dc. When both are
  // the same context, it is selected only once, so that the saved old font is the real one.
  marker_text(gfx_context* ctx, COLORREF colour) : c(ctx) {
    HFONT f = marker_font(c);
    old_font = SelectObject(c->dc, f);
    old_ref_font = c->ref_dc != c->dc ? SelectObject(c->ref_dc, f) : HGDIOBJ{};
    old_colour = SetTextColor(c->dc, colour);
    old_mode = SetBkMode(c->dc, TRANSPARENT);
  }
  ~marker_text() {
    SelectObject(c->dc, old_font);
    if (c->ref_dc != c->dc) SelectObject(c->ref_dc, old_ref_font);
    SetTextColor(c->dc, old_colour);
    SetBkMode(c->dc, old_mode);
  }
};

// A negative width names a style: -1 gives pen_styles[1], dotted, and -5 wraps to solid. Otherwise
// a context with pen_style picks the style by series number, and the rest get a solid pen scaled
// for the printer.
HPEN series_pen(gfx_context* c, int series, int width, COLORREF colour, bool legend) {
  int style = PS_SOLID;
  if (width < 0) {
    style = pen_styles[(-width) % 5];
    // CreatePen draws the dashed and dotted styles only at a width of 1 or less; anything thicker
    // would come out solid.
    width = 1;
  } else if (c->pen_style) {
    style = pen_styles[((series % 5) + 5) % 5];
    width = 1;
  } else if (!(legend && c->pen_style && series == 0 && width <= 1)) {
    width = printer_scaled(c, width);
  }
  return CreatePen(style, width, colour);
}

}  // namespace

// A given colour table must have an entry for `series`, which is not wrapped there. A negative
// entry, or no table, falls back to the first 12 palette colours, where series 13 takes entry 1.
int32_t gfx_series_colour(const int32_t* colours, int series) {
  if (colours && colours[series] >= 0) return colours[series];
  return engine_settings.palette[((series % 12) + 12) % 12];
}

int16_t gfx_row_value(const gfx_rows& rows, int32_t row, int32_t index) {
  // The row must hold index + 1 values: index 4 needs 5 values, so 3 words. A row that runs past
  // the data yields GFX_MISSING.
  if (!rows_fit(rows, row, index + 1)) return GFX_MISSING;
  return reinterpret_cast<const int16_t*>(rows.items + row)[index];
}

// Must not be called while a marker_text is alive, since the font is then selected. The next
// marker makes a new one.
void gfx_forget_marker_font() {
  if (cached_marker_font) DeleteObject(cached_marker_font);
  cached_marker_font = HFONT{};
}

void gfx_line(gfx_context* c, int32_t colour, int width, int x1, int y1, int x2, int y2) {
  if (!c) return;
  int style = PS_SOLID;
  if (width < 0) {
    // Here the negated width is the Windows pen style itself, so -1 is PS_DASH, whereas series_pen
    // looks its styles up in a table and gives PS_DOT.
    style = -width;
    width = 0;
  } else {
    width = printer_scaled(c, width);
  }
  // Colour -1 means the device context's text colour. Monochrome contexts override every colour
  // with black.
  COLORREF col = colour == -1 ? GetTextColor(c->dc) : COLORREF(colour);
  if (!c->colour) col = RGB(0, 0, 0);
  shape_objects objs(c->dc, CreatePen(style, width, col), HBRUSH{});
  MoveToEx(c->dc, x1, y1, nullptr);
  LineTo(c->dc, x2, y2);
  transfer_pen(c, width);
  transfer_line(c, x1, y1, x2, y2);
}

void gfx_frame_rect(gfx_context* c, int palette_index, int width, int left, int top, int right, int bottom) {
  if (!c) return;
  const COLORREF col = c->colour ? palette_colour(palette_index) : RGB(0, 0, 0);
  shape_objects objs(c->dc, CreatePen(PS_INSIDEFRAME, width, col), HBRUSH{});
  // The hollow brush keeps Rectangle from painting over what is inside the frame.
  HGDIOBJ old = SelectObject(c->dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edges. With right 50 and width 3 it is given 52, so
  // the frame's last column is 51.
  Rectangle(c->dc, left, top, right + width - 1, bottom + width - 1);
  SelectObject(c->dc, old);
}

void gfx_fill_rect(gfx_context* c, int palette_index, int left, int top, int right, int bottom) {
  if (!c) return;
  HPEN pen;
  HBRUSH brush;
  if (c->colour) {
    const COLORREF col = palette_colour(palette_index);
    pen = CreatePen(PS_SOLID, 0, col);
    brush = CreateSolidBrush(col);
  } else {
    pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    // In monochrome, indices up to 11 get a pattern and higher ones plain white inside a black
    // outline.
    brush = palette_index <= 11 ? pattern_brush(palette_index) : CreateSolidBrush(RGB(255, 255, 255));
  }
  shape_objects objs(c->dc, pen, brush);
  Rectangle(c->dc, left, top, right, bottom);
  transfer_fill(c, left, top, right, bottom);
}

void gfx_fill_rect_color(gfx_context* c, int series, int left, int top, int right, int bottom, const int32_t* colours) {
  if (!c) return;
  transfer_fill(c, left, top, right, bottom);
  if (c->colour) {
    const COLORREF col = COLORREF(gfx_series_colour(colours, series));
    shape_objects objs(c->dc, CreatePen(PS_SOLID, 0, col), CreateSolidBrush(col));
    // Rectangle excludes its right and bottom edges, so the + 1 makes `right` and `bottom` part of
    // the bar. gfx_fill_rect passes them as they are and leaves them out.
    Rectangle(c->dc, left, top, right + 1, bottom + 1);
  } else {
    shape_objects objs(c->dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), pattern_brush(series + 1));
    Rectangle(c->dc, left, top, right + 1, bottom + 1);
  }
}

void gfx_hatch_window(HWND window, gfx_context* c) {
  if (!c) return;
  RECT r{};
  GetClientRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Diagonals 5 pixels apart, each rising by the window's height. Running to w + h covers both
  // corners: at 100 by 50, the first starts at x -50 and the last, with start 145, at x 95. The
  // pen is the one already selected.
  for (int start = 0; start < w + h; start += 5) {
    MoveToEx(c->dc, r.left + start - h, r.bottom, nullptr);
    LineTo(c->dc, r.left + start, r.bottom - h);
  }
}

// Draws one series in three steps: collect the points, draw them as lines or as a filled area,
// then set marker characters on top. A positive `gap` breaks the line at wide x distances, and a
// negative one asks for an area. Missing points are skipped, not drawn as breaks.
void gfx_series_line(const gfx_series& s) {
  gfx_context* c = s.context;
  if (!c || !s.desc || s.desc->count <= 0) return;
  const gfx_series_desc& d = *s.desc;
  if (!rows_fit(s.rows, d.x_row, d.count) || !rows_fit(s.rows, d.y_row, d.count)) return;
  // Declared before the pen and markers, so it is destroyed after them and the clip covers
  // everything drawn here.
  plot_clip clip(c, s.plot, s.clip);
  const COLORREF colour = c->colour ? COLORREF(gfx_series_colour(s.colours, s.series)) : RGB(0, 0, 0);
  HPEN pen = s.gap < 0 ? CreatePen(PS_SOLID, 1, colour) : series_pen(c, s.series, s.pen_width, colour, false);
  shape_objects objs(c->dc, pen, HBRUSH{});
  const int16_t* xs = reinterpret_cast<const int16_t*>(s.rows.items + d.x_row);
  const int16_t* ys = reinterpret_cast<const int16_t*>(s.rows.items + d.y_row);
  std::vector<POINT> pts;
  std::vector<int> xoffs;  // plot-unit x of each kept point, for the markers
  int last_x = 0;
  bool any = false;
  for (int i = 0; i < d.count; ++i) {
    if (xs[i] == GFX_MISSING || ys[i] == GFX_MISSING) continue;
    // The distance is in plot units from the last valid point. With a gap of 100, x values 0, 50
    // and 200 give one piece up to 50 and a new one from 200.
    if (s.gap > 0 && any && xs[i] - last_x > s.gap) {
      polyline(c, s.pen_width, pts);
      pts.clear();
    }
    push_merged(pts, to_device(s.plot, xs[i], ys[i]));
    last_x = xs[i];
    any = true;
  }
  // Areas are filled only in colour; a monochrome context falls through and draws just the outline
  // as a line.
  if (s.gap < 0 && c->colour && !pts.empty()) {
    // An area: closed back along the previous series, or down to the bottom.
    std::vector<POINT> poly = pts;
    if (s.gap == -1 && s.previous && rows_fit(s.rows, s.previous->x_row, s.previous->count) &&
        rows_fit(s.rows, s.previous->y_row, s.previous->count)) {
      const int16_t* px = reinterpret_cast<const int16_t*>(s.rows.items + s.previous->x_row);
      const int16_t* py = reinterpret_cast<const int16_t*>(s.rows.items + s.previous->y_row);
      // The previous series is walked backwards, so the outline runs out along this series and
      // returns along the other without crossing itself.
      for (int i = s.previous->count - 1; i >= 0; --i)
        if (px[i] != GFX_MISSING && py[i] != GFX_MISSING) push_merged(poly, to_device(s.plot, px[i], py[i]));
    } else {
      // Down from the last point, then back below the first one; Polygon closes the remaining
      // side.
      poly.push_back(POINT{poly.back().x, s.plot.bottom});
      poly.push_back(POINT{poly.front().x, s.plot.bottom});
    }
    HBRUSH fill = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(c->dc, fill);
    Polygon(c->dc, poly.data(), int(poly.size()));
    SelectObject(c->dc, old);
    DeleteObject(fill);
  } else {
    polyline(c, s.pen_width, pts);
  }
  if (s.marker_spacing) {
    marker_text mt(c, colour);
    const int w = w_width(c, marker_font(c));
    const int spacing = w * std::max(3, s.marker_spacing);
    // Each series starts one character further right, so that markers of neighbouring series do
    // not coincide. With w 8 and a spacing of 3, series 2 starts at 16 and steps by 24.
    int pos = s.series * w;
    int first = -1;
    for (int i = 0; i < d.count && first < 0; ++i)
      if (xs[i] != GFX_MISSING && ys[i] != GFX_MISSING) first = to_device(s.plot, xs[i], ys[i]).x - s.plot.left;
    // Moves the start up to the first valid point in whole steps, which keeps the stagger between
    // series. The step limit bounds the loop.
    for (int steps = 0; first >= 0 && pos < first && steps < 100000; ++steps) pos += spacing;
    for (int i = 0; i < d.count; ++i) {
      if (xs[i] == GFX_MISSING || ys[i] == GFX_MISSING) continue;
      const plot_point p = to_device(s.plot, xs[i], ys[i]);
      // Markers sit on real data points: the first point beyond `pos` gets one. `pos` moves a
      // single step per marker, so after a wide hole several points in a row may be marked.
      if (p.x - s.plot.left > pos) {
        marker_char_at(c, s.series, p.x, p.y);
        pos += spacing;
      }
    }
  }
}

void gfx_series_lines_xy(gfx_context* c, const gfx_rows& rows, const RECT& plot, const gfx_series_desc& desc,
                         int count, int32_t colour) {
  if (!c || desc.count <= 0 || !rows_fit(rows, desc.x_row, desc.count)) return;
  plot_clip clip(c, plot, true);
  const int row_words = (desc.count + 1) / 2;
  // `count` selects the rows, counted from y_row. With 5 points a row is 3 words, so for y_row 10
  // a count of 2 draws rows 16 and 19, while -3 draws only row 13, with pen width 3.
  const int first = count <= 0 ? 1 : 2, rows_drawn = count <= 0 ? 1 : count;
  const int width = count <= 0 ? -count : 0;
  shape_objects objs(c->dc, CreatePen(PS_SOLID, width, c->colour ? COLORREF(colour) : RGB(0, 0, 0)), HBRUSH{});
  const int16_t* xs = reinterpret_cast<const int16_t*>(rows.items + desc.x_row);
  for (int r = 0; r < rows_drawn; ++r) {
    const int32_t row = desc.y_row + (first + r) * row_words;
    // Later rows lie further on in the same array, so the first one that does not fit ends the
    // loop.
    if (!rows_fit(rows, row, desc.count)) break;
    const int16_t* ys = reinterpret_cast<const int16_t*>(rows.items + row);
    std::vector<POINT> pts;
    for (int i = 0; i < desc.count; ++i)
      if (xs[i] != GFX_MISSING && ys[i] != GFX_MISSING) push_merged(pts, to_device(plot, xs[i], ys[i]));
    polyline(c, width, pts);
  }
}

void gfx_fill_stacked_areas(gfx_context* c, const gfx_rows& rows, const RECT& plot, const gfx_series_desc& desc,
                            int areas, const int32_t* colours) {
  if (!c || desc.count <= 0 || !rows_fit(rows, desc.x_row, desc.count)) return;
  plot_clip clip(c, plot, true);
  const int row_words = (desc.count + 1) / 2;
  const int16_t* xs = reinterpret_cast<const int16_t*>(rows.items + desc.x_row);
  // Drawn from the last area to the first, so where areas overlap the lower-numbered one ends up
  // on top.
  for (int k = areas - 1; k >= 0; --k) {
    // Each area has a pair of neighbouring rows. With 3 words a row and y_row 10, area 0 uses rows
    // 16 and 19, and area 1 uses 22 and 25.
    const int32_t lower = desc.y_row + (2 * k + 2) * row_words, upper = desc.y_row + (2 * k + 3) * row_words;
    if (!rows_fit(rows, lower, desc.count) || !rows_fit(rows, upper, desc.count)) continue;
    const int16_t* lo = reinterpret_cast<const int16_t*>(rows.items + lower);
    const int16_t* hi = reinterpret_cast<const int16_t*>(rows.items + upper);
    std::vector<POINT> poly;
    // The outline goes forward along the lower row and back along the upper one. Each row skips
    // its own missing values, so the two sides may differ in length.
    for (int i = 0; i < desc.count; ++i)
      if (xs[i] != GFX_MISSING && lo[i] != GFX_MISSING) push_merged(poly, to_device(plot, xs[i], lo[i]));
    for (int i = desc.count - 1; i >= 0; --i)
      if (xs[i] != GFX_MISSING && hi[i] != GFX_MISSING) push_merged(poly, to_device(plot, xs[i], hi[i]));
    // Fewer than three corners enclose nothing.
    if (poly.size() < 3) continue;
    const COLORREF col = COLORREF(gfx_series_colour(colours, k));
    shape_objects objs(c->dc, CreatePen(PS_SOLID, 0, c->colour ? col : RGB(0, 0, 0)),
                       c->colour ? CreateSolidBrush(col) : pattern_brush(k + 1));
    Polygon(c->dc, poly.data(), int(poly.size()));
  }
}

namespace {

void draw_marker(gfx_context* c, COLORREF colour, int size, int type, int x, int y) {
  if (type < 0 || type > 9) return;
  // Size 7 at x 20 gives l 17 and r 24. Rectangle and Ellipse leave out the right edge, so pixels
  // 17 to 23 are covered, centred on 20.
  const int l = x - size / 2, t = y - size / 2, r = l + size, b = t + size;
  const bool filled = type == 0 || type == 2 || type == 4;
  // Types 0, 2 and 4 are filled in the marker's colour. The other closed shapes are filled with
  // whatever brush the context has selected.
  shape_objects objs(c->dc, CreatePen(PS_SOLID, 1, colour), filled ? CreateSolidBrush(colour) : HBRUSH{});
  switch (type) {
    case 0:
    case 1:
    case 2: Rectangle(c->dc, l, t, r, b); break;
    case 3:
    case 4: Ellipse(c->dc, l, t, r, b); break;
    case 5:
      MoveToEx(c->dc, l, t, nullptr), LineTo(c->dc, r, b);
      // LineTo does not draw its end point, so ending at t - 1 makes the stroke reach the corner
      // pixel at r - 1, t.
      MoveToEx(c->dc, l, b - 1, nullptr), LineTo(c->dc, r, t - 1);
      break;
    case 6: {
      // Polygon's outline passes through its vertices, hence r - 1 and b - 1 to keep within the
      // box the rectangles cover.
      POINT d[4] = {{x, t}, {r - 1, y}, {x, b - 1}, {l, y}};
      Polygon(c->dc, d, 4);
      break;
    }
    case 7: {
      POINT d[3] = {{l, t}, {r - 1, t}, {x, b - 1}};
      Polygon(c->dc, d, 3);
      break;
    }
    case 8: {
      POINT d[3] = {{x, t}, {r - 1, b - 1}, {l, b - 1}};
      Polygon(c->dc, d, 3);
      break;
    }
    case 9:
      MoveToEx(c->dc, x, t, nullptr), LineTo(c->dc, x, b);
      MoveToEx(c->dc, l, y, nullptr), LineTo(c->dc, r, y);
      break;
  }
}

// Sizes 0 and 1 both give 3 pixels, 2 gives 4, and so on. On a 300 dpi printer against a 96 dpi
// screen, 3 becomes 9.
int marker_size(gfx_context* c, int size) { return printer_scaled(c, size == 0 ? 3 : size + 2); }

}  // namespace

void gfx_marker(gfx_context* c, const gfx_rows& rows, const int32_t* colours, int series, int size, int type,
                const RECT& plot, const gfx_series_desc& desc) {
  if (!c || desc.count <= 0 || !rows_fit(rows, desc.x_row, desc.count) || !rows_fit(rows, desc.y_row, desc.count))
    return;
  const COLORREF colour = c->colour ? COLORREF(gfx_series_colour(colours, series)) : RGB(0, 0, 0);
  const int px = marker_size(c, size);
  const int16_t* xs = reinterpret_cast<const int16_t*>(rows.items + desc.x_row);
  const int16_t* ys = reinterpret_cast<const int16_t*>(rows.items + desc.y_row);
  for (int i = 0; i < desc.count; ++i) {
    // No clip is set here, so points outside the plot's range are left out one by one. The test is
    // on the point itself; a marker on the edge may still extend past it.
    if (xs[i] < 0 || xs[i] > GFX_PLOT_UNITS || ys[i] < 0 || ys[i] > GFX_PLOT_UNITS) continue;
    const plot_point p = to_device(plot, xs[i], ys[i]);
    draw_marker(c, colour, px, type, p.x, p.y);
  }
}

void gfx_marker_dotted_line(gfx_context* c, const int32_t* colours, int series, int size, int type, int x1, int y,
                            int x2, int y2) {
  if (!c) return;
  // Only horizontal lines are supported; a sloping one is reported and not drawn.
  if (y != y2) {
    report_message(10, "%s", "dotted_line");
    return;
  }
  const COLORREF colour = c->colour ? COLORREF(gfx_series_colour(colours, series)) : RGB(0, 0, 0);
  const int px = marker_size(c, size);
  // Markers are spaced by their own width, and one is drawn only if its right edge stays left of
  // x2. With size 3 from 10 to 30 they fall at 10, 16 and 22; the one at 28 would reach 30.
  for (int x = x1; x - px / 2 + px < x2; x += 2 * px) draw_marker(c, colour, px, type, x, y);
}

void gfx_legend_line(gfx_context* c, const int32_t* colours, int series, int pen_width, int x1, int y1, int x2, int y2,
                     int marker_spacing) {
  if (!c) return;
  const COLORREF colour = c->colour ? COLORREF(gfx_series_colour(colours, series)) : RGB(0, 0, 0);
  {
    // The inner block ends the pen's scope before the markers are drawn.
    shape_objects objs(c->dc, series_pen(c, series, pen_width, colour, true), HBRUSH{});
    MoveToEx(c->dc, x1, y1, nullptr);
    LineTo(c->dc, x2, y2);
    transfer_pen(c, pen_width);
    transfer_line(c, x1, y1, x2, y2);
  }
  if (!marker_spacing) return;
  marker_text mt(c, colour);
  const int w = w_width(c, marker_font(c));
  const int spacing = w * std::max(3, marker_spacing);
  int pos = series * w;
  // Positions count from x 0, not from x1, to keep the series stagger. With w 8, a spacing of 24
  // and series 1, they run 8, 32, 56, so a sample from 50 to 100 is marked at 56 and 80. Both
  // loops stop after 512 steps at most.
  for (int steps = 0; pos < x1 && steps < 512; ++steps) pos += spacing;
  for (int n = 0; pos < x2 && n < 512; ++n, pos += spacing) marker_char_at(c, series, pos, y1);
}

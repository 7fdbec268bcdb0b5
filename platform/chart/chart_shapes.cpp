// Filled shapes with shadows, patterns, gradients and transparency (see
// chart_shapes.h). Plain solid shapes are drawn with one call, as before;
// the rest draw the shape into a mask first and paint the mask's pixels in
// runs of one colour, so a printer or a metafile gets rectangles, not dots.
#include "platform/chart/chart_shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace chart {

namespace {

// Paints a shape in layers, each over the last: shadow, then gradient, pattern or solid fill, then
// outline. paint_shape draws straight to the context where pens and brushes are enough. For
// shadows, gradients and transparency, shape_mask first draws the caller's shape white on black in
// memory, and paint_mask then fills the marked pixels with colours it asks a callback for.
// pattern_bit serves both the pattern brushes and the pixel path, so the two use the same cells.
// The two small guards select a pen or brush for one scope, and put the old object back before
// deleting their own.
struct selected_pen {
  HDC dc;
  HPEN pen;
  HGDIOBJ old;
  selected_pen(HDC d, int style, int width, COLORREF c)
      : dc(d), pen(CreatePen(style, width, c)), old(SelectObject(d, pen)) {}
  ~selected_pen() {
    SelectObject(dc, old);
    DeleteObject(pen);
  }
};
// Takes ownership of the brush it is given and deletes it at the end of the scope. A null handle
// selects the stock hollow brush instead, which is never deleted here, so a null brush means
// "leave the inside alone".
struct selected_brush {
  HDC dc;
  HBRUSH brush;
  HGDIOBJ old;
  explicit selected_brush(HDC d, HBRUSH b) : dc(d), brush(b), old(SelectObject(d, b ? HGDIOBJ(b) : GetStockObject(NULL_BRUSH))) {}
  ~selected_brush() {
    SelectObject(dc, old);
    if (brush) DeleteObject(brush);
  }
};

// The 8 x 8 cells of the patterns after solid and clear: the four lines and
// two crosses, five densities, a zig-zag and the small (every other pixel)
// lines and crosses.
bool pattern_bit(int style, int x, int y) {
  switch (style) {
    case 2: return y == 7;
    case 3: return x == 7;
    case 4: return x == y;
    case 5: return x + y == 7;
    case 6: return x == 7 || y == 7;
    case 7: return x == y || x + y == 7;
    case 8: return !(x % 4 == 0 && y % 4 == 0) && !(x % 4 == 2 && y % 4 == 2);  // 80 %
    case 9: return (x + y) % 2 == 0 || (x % 4 == 1 && y % 2 == 0);          // 60 %
    case 10: return (x + y) % 2 == 0 && !(x % 4 == 0 && y % 4 == 0);        // 40 %
    case 11: return (x % 2 == 0 && y % 2 == 0) && !(x % 4 == 2 && y % 4 == 0);  // 20 %
    case 12: return x % 4 == 0 && y % 4 == 0 && (x + y) % 8 == 0;           // 10 %
    case 13: return (y % 4 == 0 && x % 4 < 2) || (y % 4 == 1 && x % 4 >= 2) || (y % 4 == 2 && x % 4 >= 2) ||
                    (y % 4 == 3 && x % 4 < 2);                              // zig-zag
    case 14: return x % 4 == 3;
    case 15: return y % 4 == 3;
    case 16: return (x + 8 - y) % 4 == 0;
    case 17: return (x + y) % 4 == 3;
    case 18: return x % 4 == 3 || y % 4 == 3;
    case 19: return (x + 8 - y) % 4 == 0 || (x + y) % 4 == 3;
    default: return false;
  }
}

// A COLORREF has red in its low byte, a 32-bit bitmap pixel has blue there, so the outer bytes
// change places: RGB(10, 20, 30) is 0x1E140A and becomes 0x0A141E.
uint32_t bgr(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Blends each channel on its own, from `a` at t = 0 to `b` at t = 1, rounding to the nearest step:
// 0 and 255 at t = 0.5 give 127.5, so 128.
COLORREF mix(COLORREF a, COLORREF b, double t) {
  const auto ch = [&](int shift) {
    const double v = double(a >> shift & 0xFF) * (1 - t) + double(b >> shift & 0xFF) * t;
    return COLORREF(std::clamp(int(std::lround(v)), 0, 255)) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

// The shape's pixels within `box`, row by row (true where it is).
std::vector<uint8_t> shape_mask(const RECT& box, const shape_call& draw) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  std::vector<uint8_t> mask;
  // An empty box, or one of more than 2^24 pixels (4096 x 4096 still passes), gives an empty mask,
  // for which paint_mask paints nothing. The product is taken in 64 bits so that a huge box cannot
  // overflow it.
  if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 24)) return mask;
  HDC mdc = CreateCompatibleDC(HDC{});
  HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(mdc, bm);
  RECT all{0, 0, w, h};
  // Whatever the shape leaves untouched must read as zero later, so the bitmap starts out black.
  FillRect(mdc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  {
    selected_pen none(mdc, PS_NULL, 1, 0);
    HGDIOBJ ob = SelectObject(mdc, GetStockObject(WHITE_BRUSH));
    // Moves the box's top left corner to the bitmap's (0, 0), so mask coordinates are relative to
    // the box.
    draw(mdc, -box.left, -box.top);
    SelectObject(mdc, ob);
  }
  // GetDIBits needs a bitmap that is not selected into a context, so the old one goes back first.
  SelectObject(mdc, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height asks for the rows top down, which lets y * w + x index the mask directly.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> bits(size_t(w) * size_t(h));
  GetDIBits(mdc, bm, 0, UINT(h), bits.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bm);
  DeleteDC(mdc);
  mask.resize(bits.size());
  // Only the three colour bytes count; the fourth is not a reliable sign that a pixel was drawn.
  for (size_t i = 0; i < bits.size(); ++i) mask[i] = (bits[i] & 0xFFFFFF) != 0;
  return mask;
}

// Paints the mask's pixels: `colour_at(x, y)` gives each pixel's colour
// before blending; `transparency` percent of what is there shows through
// (white where the context cannot be read, as on paper).
void paint_mask(HDC dc, const RECT& box, const std::vector<uint8_t>& mask, bool by_columns,
                const std::function<COLORREF(int, int)>& colour_at, int transparency) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (mask.empty()) return;
  const double t = std::clamp(transparency, 0, 100) / 100.0;
  const auto final_colour = [&](int x, int y) {
    COLORREF c = colour_at(x, y);
    if (t > 0) {
      // Reads the pixel before the run that covers it is filled, so no pixel is blended with its
      // own new colour. Black at 25 percent over white becomes 64 in each channel.
      COLORREF under = GetPixel(dc, box.left + x, box.top + y);
      if (under == CLR_INVALID) under = RGB(255, 255, 255);
      c = mix(c, under, t);
    }
    return c;
  };
  HBRUSH brush{};
  COLORREF brush_colour = CLR_INVALID;
  const auto fill = [&](int x, int y, int cx, int cy, COLORREF c) {
    // The brush is kept while the colour stays the same, so neighbouring runs and whole solid
    // shapes share one.
    if (c != brush_colour) {
      if (brush) DeleteObject(brush);
      brush = CreateSolidBrush(c);
      brush_colour = c;
    }
    RECT r{box.left + x, box.top + y, box.left + x + cx, box.top + y + cy};
    FillRect(dc, &r, brush);
  };
  const int lines = by_columns ? w : h, length = by_columns ? h : w;
  for (int a = 0; a < lines; ++a) {
    int start = -1;
    COLORREF run = 0;
    // Goes one step past the end, where `in` is false, so that a run reaching the edge is still
    // filled. Colours A A B followed by a gap give a run of two and a run of one.
    for (int b = 0; b <= length; ++b) {
      const int x = by_columns ? a : b, y = by_columns ? b : a;
      const bool in = b < length && mask[size_t(y) * size_t(w) + size_t(x)];
      const COLORREF c = in ? final_colour(x, y) : 0;
      if (start >= 0 && (!in || c != run)) {
        if (by_columns) fill(a, start, 1, b - start, run);
        else fill(start, a, b - start, 1, run);
        start = -1;
      }
      if (in && start < 0) start = b, run = c;
    }
  }
  if (brush) DeleteObject(brush);
}

}  // namespace

HBRUSH pattern_brush(int style, COLORREF fore, COLORREF back) {
  if (style < 2 || style > 19) return HBRUSH{};
  uint32_t cell[64];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) cell[y * 8 + x] = bgr(pattern_bit(style, x, y) ? fore : back);
  HBITMAP bm = CreateBitmap(8, 8, 1, 32, cell);
  HBRUSH b = CreatePatternBrush(bm);
  // The pattern brush does not depend on the bitmap once it is made; the caller owns the brush and
  // must delete it.
  DeleteObject(bm);
  return b;
}

COLORREF gradient_colour(const gradient_colours& g, double t) {
  t = std::clamp(t, 0.0, 1.0);
  if (!g.use_middle) return mix(g.start, g.end, t);
  // Keeping the middle between 1 and 99 percent keeps both divisions below away from zero. With a
  // balance of 30, t = 0.65 lies halfway between the middle and end colours.
  const double mid = std::clamp(g.balance, 1, 99) / 100.0;
  return t < mid ? mix(g.start, g.middle, t / mid) : mix(g.middle, g.end, (t - mid) / (1 - mid));
}

void paint_shape(HDC dc, const RECT& box, const shape_call& draw, COLORREF colour, const shape_format& look,
                 const outline& line) {
  const COLORREF fill_colour = look.fill.colour == default_colour ? colour : look.fill.colour;
  const bool plain = !look.shadow.visible && !look.gradient.visible && look.transparency <= 0 &&
                     look.fill.style == fill_solid;
  if (plain) {
    // One call draws fill and outline together; a hidden line becomes a null pen.
    selected_pen p(dc, line.visible ? line.style : PS_NULL, std::max(line.width, 1), line.colour);
    selected_brush b(dc, CreateSolidBrush(fill_colour));
    draw(dc, 0, 0);
    return;
  }
  if (look.shadow.visible && (look.shadow.h_size || look.shadow.v_size)) {
    // The box moves with the shape, since the mask holds only what falls inside its box.
    const RECT moved{box.left + look.shadow.h_size, box.top + look.shadow.v_size, box.right + look.shadow.h_size,
                     box.bottom + look.shadow.v_size};
    const shape_call shifted = [&](HDC d, int dx, int dy) { draw(d, dx + look.shadow.h_size, dy + look.shadow.v_size); };
    paint_mask(dc, moved, shape_mask(moved, shifted), false, [&](int, int) { return look.shadow.colour; },
               look.shadow.transparency);
  }
  if (look.gradient.visible) {
    const chart_gradient& g = look.gradient;
    const int w = box.right - box.left, h = box.bottom - box.top;
    const bool across = g.direction == 2 || g.direction == 3;
    const bool reversed = g.direction == 1 || g.direction == 3;
    // Maps the first pixel to 0 and the last to 1; the lower bound of 1 avoids dividing by zero
    // for a box one pixel wide or high.
    const double u = 1.0 / std::max(w - 1, 1), v = 1.0 / std::max(h - 1, 1);
    // The inner gradient takes the middle half along the outer one's
    // direction and runs along its own over that half (or across it all).
    const bool inner_across = g.inner.direction == 2 || g.inner.direction == 3;
    const bool inner_reversed = g.inner.direction == 1 || g.inner.direction == 3;
    const auto at = [&](int x, int y) {
      const double t = across ? x * u : y * v;
      if (g.inner.visible && t >= 0.25 && t <= 0.75) {
        double ti = inner_across ? x * u : y * v;
        // Where both gradients run along the same axis, the middle half is stretched to the full
        // range: 0.25 becomes 0, 0.4 becomes 0.3 and 0.75 becomes 1.
        if (inner_across == across) ti = (ti - 0.25) * 2;
        return gradient_colour(g.inner, inner_reversed ? 1 - ti : ti);
      }
      return gradient_colour(g, reversed ? 1 - t : t);
    };
    // Runs of one colour go along the rows unless every colour changes across.
    const bool by_columns = across && (!g.inner.visible || inner_across);
    // A gradient replaces the fill style altogether, and the larger of the two transparencies
    // applies.
    paint_mask(dc, box, shape_mask(box, draw), by_columns, at, std::max<int>(look.transparency, g.transparency));
  } else if (look.fill.style != fill_clear) {
    if (look.transparency > 0) {
      paint_mask(dc, box, shape_mask(box, draw), false,
                 [&](int x, int y) {
                   if (look.fill.style == fill_solid) return fill_colour;
                   // Pattern cells keep their place on the page.
                   const int px = ((box.left + x) % 8 + 8) % 8, py = ((box.top + y) % 8 + 8) % 8;
                   return pattern_bit(look.fill.style, px, py) ? fill_colour : look.fill.back;
                 },
                 look.transparency);
    } else {
      // No pen here, as the outline is drawn on its own below.
      selected_pen p(dc, PS_NULL, 1, 0);
      HBRUSH b = look.fill.style == fill_solid ? CreateSolidBrush(fill_colour)
                                               : pattern_brush(look.fill.style, fill_colour, look.fill.back);
      selected_brush sb(dc, b);
      draw(dc, 0, 0);
    }
  }
  // The outline comes last, over the fill, and is not blended, so it stays opaque on a transparent
  // shape. It is also drawn when the fill is clear.
  if (line.visible) {
    selected_pen p(dc, line.style, std::max(line.width, 1), line.colour);
    selected_brush hollow(dc, HBRUSH{});
    draw(dc, 0, 0);
  }
}

}  // namespace chart

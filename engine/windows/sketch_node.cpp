// Drawing, sizing and hit testing the node objects of a sketch view.
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/foundation/model_display.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/sketch_arrow.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_resources.h"
#include "platform/win32/metrics.h"

namespace {

// Full sizes in sketch units that size_sketch_object gives to objects with no stored size and no
// picture.
constexpr int32_t DEFAULT_BOX_WIDTH = 80, DEFAULT_BOX_HEIGHT = 40;
constexpr int32_t DEFAULT_DIAMETER = 40;

// Turns sketch units into device units. On the screen the scroll is in zoomed pixels and is taken
// off after scaling: 200 at zoom 150 with scroll 30 is 270. On other devices the scroll is taken
// off first and zoom plays no part: with rx 6.25 the same values give 170 * 6.25 = 1062. Lengths
// leave the scroll out.
struct mapper {
  int32_t zoom, sx, sy;
  bool device;  // a printer or a copy at printer resolution
  double rx, ry;
  int x(int32_t v) const { return device ? static_cast<int>((v - sx) * rx) : v * zoom / 100 - sx; }
  int y(int32_t v) const { return device ? static_cast<int>((v - sy) * ry) : v * zoom / 100 - sy; }
  int len(int32_t v) const { return device ? static_cast<int>(v * rx) : v * zoom / 100; }
};

// On a printer one sketch unit is one dot at 96 dpi, so 600 dpi gives a ratio of 6.25, worked out
// separately across and down. A null context is mapped like the screen, and a zoom of 0 or less
// counts as 100.
mapper mapping(const sketch_fields* sk, const gfx_context* c) {
  mapper m{sk->zoom > 0 ? sk->zoom : 100, sk->scroll_x, sk->scroll_y, c && c->device_kind != GFX_SCREEN, 1, 1};
  if (m.device) {
    int screen = 96;
    m.rx = static_cast<double>(gfx_dpi(c, 1)) / screen;
    m.ry = static_cast<double>(gfx_dpi(c, 0)) / screen;
  }
  return m;
}

// Negative values are codes for system colours. With a model, -2 is passed through unchanged.
int32_t system_colour(int32_t colour, bool has_model) {
  if (colour == -1) return static_cast<int32_t>(GetSysColor(COLOR_WINDOW));
  if (colour == -2 && !has_model) return static_cast<int32_t>(GetSysColor(COLOR_BTNFACE));
  return colour;
}

// An object of the master view takes its font and colours from the master's header, so it looks
// the same in whichever view it is shown.
const uint8_t* header_for(const sketch_fields* sk, const uint8_t* node) {
  return (node[3] & 2) && sk->master_number != 0 ? sk->master_header : sk->view->header;
}

}  // namespace

std::string sketch_node_text(const sketch_fields* sk, const uint8_t* r) {
  if (r[2] == SK_VARIABLE) {
    int32_t v = sk32(r, 4);
    if (!sk->model || !model_valid_index(sk->model, v)) return "";
    const char* name = variable_display_name(sk->model, v, NAME_QUOTES_REMOVE_MARKS);
    if (r[17] & 1) return name ? name : "";
    return std::string("<") + (name ? name : "");
  }
  if (r[2] != SK_COMMENT && !(r[17] & 4)) return "";
  // The text starts further on when the record carries a font face of its own.
  uint32_t head = (r[19] & 0x20) ? SN_HEADER_FACE : SN_HEADER;
  uint32_t len = static_cast<uint16_t>(sk16(r, 0));
  // Both values are unsigned, so a record no longer than its head must leave here, or len - head
  // would wrap to a huge length. The same difference bounds strnlen, so a text without a closing
  // zero stops at the record's end.
  if (len <= head) return "";
  std::string text(reinterpret_cast<const char*>(r + head), strnlen(reinterpret_cast<const char*>(r + head), len - head));
  // The text of a file link holds the link, a bar and the caption. Just the caption is shown, and
  // without a bar nothing is.
  if (static_cast<int8_t>(r[22]) == -3 && static_cast<int8_t>(r[23]) == -3) {
    size_t bar = text.find('|');
    return bar == std::string::npos ? std::string() : text.substr(bar + 1);
  }
  return text;
}

namespace {

// The view's font is the base, and the record's own settings are laid over it where the bits of
// r[19] say so. The fields are copied out with memcpy because they lie at byte offsets in a packed
// record.
void select_node_font(gfx_context* c, const sketch_fields* sk, const uint8_t* header, const uint8_t* r, int32_t colour) {
  font_desc base{}, over{};
  std::memcpy(&base, header + SV_FONT, sizeof base);
  int flags = 0;
  if (r[19]) {
    std::memcpy(&over, r + 32, 8);
    // One byte less than the field is copied; over was zeroed, so the face name keeps its closing
    // zero.
    if (r[19] & 0x20) std::memcpy(over.face, r + 40, sizeof over.face - 1);
    flags = r[19] & (GFX_FONT_COLOUR | GFX_FONT_SIZE | GFX_FONT_STYLE | GFX_FONT_FACE);
  }
  gfx_set_font(c, &base, flags ? &over : nullptr, flags, colour, sk->zoom, sk->fixed_font ? sk : nullptr);
}

void polygon(HDC dc, std::initializer_list<POINT> points) {
  Polygon(dc, points.begin(), static_cast<int>(points.size()));
}
void polyline(HDC dc, std::initializer_list<POINT> points) {
  Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

// Shapes 1 and 2 are two triangles meeting at the centre, lying on their side or upright. Shapes 3
// and 4 are two bars joined by a line, and shape 5 is a crossed circle. Other shapes draw nothing.
void draw_valve(HDC dc, int shape, int l, int t, int r, int b, int cx, int cy, const mapper& m, const uint8_t* n) {
  switch (shape) {
    case 1: polyline(dc, {{l, t}, {r, b}, {r, t}, {l, b}, {l, t}}); break;
    case 2: polyline(dc, {{l, t}, {r, b}, {l, b}, {r, t}, {l, t}}); break;
    case 3:
      polyline(dc, {{l, t}, {l, b}});
      polyline(dc, {{l, cy}, {r, cy}});
      polyline(dc, {{r, t}, {r, b}});
      break;
    case 4:
      polyline(dc, {{l, t}, {r, t}});
      polyline(dc, {{cx, t}, {cx, b}});
      polyline(dc, {{l, b}, {r, b}});
      break;
    case 5: {
      Ellipse(dc, l, t, r, b);
      // A point at 45 degrees on a circle lies about 0.7 of the radius out on each axis, so the
      // cross ends just inside the rim: half size 10 gives 7.
      int32_t x = sk16(n, 8), y = sk16(n, 10), dx = sk16(n, 12) * 7 / 10, dy = sk16(n, 14) * 7 / 10;
      polyline(dc, {{m.x(x - dx), m.y(y - dy)}, {m.x(x + dx), m.y(y + dy)}});
      polyline(dc, {{m.x(x + dx), m.y(y - dy)}, {m.x(x - dx), m.y(y + dy)}});
      break;
    }
    default: break;
  }
}

// Fills the disc with the brush the caller has selected, then draws three quarters of the rim and
// an arrowhead in the line colour. Shape 4 turns clockwise with the head at the left, shape 5
// counterclockwise with the head at the right; both heads point up.
void draw_loop_symbol(HDC dc, int shape, int l, int t, int r, int b, int cy, int width, int32_t colour,
                      const mapper& m, const uint8_t* n) {
  // Without a pen the disc gets no outline, which would otherwise close the quarter that the arc
  // leaves open.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, l, t, r, b);
  HPEN pen = CreatePen(PS_SOLID, width, static_cast<COLORREF>(colour));
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
  SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  sketch_head_size head = sketch_arrow_head(0);
  // The head grows with the object, to a third of its half height, but is at least as long as the
  // standard arrowhead.
  int32_t radius = std::max<int32_t>(sk16(n, 14) / 3, static_cast<int32_t>(head.length));
  int rr = m.len(radius), d = m.len(static_cast<int32_t>(radius * head.ratio));
  int mx = (l + r) / 2;
  // Arc runs from its first point to its second in this direction. Shape 4 goes from the left by
  // way of the bottom and right to the top, shape 5 from the top by way of the left and bottom to
  // the right.
  SetArcDirection(dc, AD_COUNTERCLOCKWISE);
  if (shape == 4) {
    Arc(dc, l, t, r, b, l, cy, mx, t);
    polygon(dc, {{l, cy - rr}, {l - d, cy}, {l + d, cy}});
  } else {
    Arc(dc, l, t, r, b, mx, t, r, cy);
    polygon(dc, {{r, cy - rr}, {r - d, cy}, {r + d, cy}});
  }
  // GDI objects must be out of the device context before they are deleted, so the old ones go back
  // first.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void draw_dib(HDC dc, const std::vector<uint8_t>* block, int l, int t, int w, int h) {
  sketch_dib dib;
  if (!block || !read_sketch_dib(block->data(), block->size(), &dib)) return;
  StretchDIBits(dc, l, t, w, h, 0, 0, dib.width, dib.height, dib.bits, reinterpret_cast<const BITMAPINFO*>(dib.info),
                DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

// Checks a stored bitmap before anything is drawn from it. The block is a 4-byte count, a 14-byte
// file header, the 40-byte information header, the colour table and the bits. On success out
// points into the block and owns nothing, so the block must outlive it. On failure out is left
// untouched.
bool read_sketch_dib(const uint8_t* block, size_t size, sketch_dib* out) {
  constexpr size_t FILE_HEADER = 14, INFO = 40, AT = 4 + FILE_HEADER;
  if (!block || size < AT + INFO) return false;
  auto count = static_cast<uint32_t>(sk32(block, 0));
  // The count is measured from the start of the block and includes its own four bytes. Later
  // limits use it rather than size, which may be larger.
  if (count > size || count < AT + INFO) return false;
  const uint8_t* info = block + AT;
  // Only the plain information header: the colour table follows it.
  if (sk32(info, 0) != static_cast<int32_t>(INFO)) return false;
  int32_t width = sk32(info, 4), height = sk32(info, 8);
  int bits = sk16(info, 14);
  uint32_t compression = static_cast<uint32_t>(sk32(info, 16));
  uint32_t used = static_cast<uint32_t>(sk32(info, 32));
  // A negative height marks a bitmap stored from the top row down. It is accepted, and out gets
  // the absolute value.
  if (width <= 0 || height == 0 || width > 32767 || std::abs(height) > 32767) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression != 0 && compression != 3) return false;
  // A used count of 0 means the full table for depths below 16 bits, for example 256 entries at 8
  // bits, and no table for deeper ones.
  uint64_t colours = used ? used : bits < 16 ? (1u << bits) : 0;
  if (bits < 16 && colours > (1u << bits)) return false;
  // Compression 3 stores three 4-byte colour masks after the header, hence the extra 12 bytes.
  uint64_t table = colours * 4 + (compression == 3 ? 12 : 0);
  uint64_t bits_at = AT + INFO + table;
  // The file header's offset of the bits, when it gives one, may leave a gap
  // after the colour table but never reach into it or past the block.
  const auto file_offset = static_cast<uint32_t>(sk32(block, 4 + 10));
  // The file offset counts from the file header, which starts 4 bytes into the block. With 256
  // colours the table ends at 18 + 40 + 1024 = 1082, so the smallest offset accepted is 1078.
  if (file_offset != 0) {
    if (4 + uint64_t(file_offset) < bits_at) return false;
    bits_at = 4 + uint64_t(file_offset);
  }
  // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, which take 32 bytes. The
  // 64-bit sums cannot wrap before they are compared with the count.
  uint64_t row = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  uint64_t need = bits_at + row * static_cast<uint64_t>(std::abs(height));
  if (need > count) return false;
  out->info = info;
  out->bits = block + bits_at;
  out->width = width;
  out->height = std::abs(height);
  return true;
}

int32_t sketch_line_height(output_record* record, const uint8_t* font) {
  sketch_fields* sk = sketch_of(record);
  HDC dc = CreateCompatibleDC(nullptr);
  gfx_context* c = gfx_open_window(HWND{}, dc, nullptr);
  // The height returned when no drawing context can be opened.
  int32_t h = 16;
  if (c) {
    font_desc base{};
    std::memcpy(&base, font, sizeof base);
    gfx_set_font(c, &base, nullptr, 0, 0, 100, sk);
    h = c->line_height;
    gfx_close(c);
  }
  DeleteDC(dc);
  return h;
}

// Draws one object in layers: shape, input/output content or built-in picture, text, behaviour
// graph, then stored picture. Pass 2 is the selected look that draw_sketch asks for.
// record->context must already be the context to draw on.
void draw_sketch_node(output_record* record, uint8_t* n, bool draw_shape, int pass) {
  sketch_fields* sk = sketch_of(record);
  gfx_context* c = record->context;
  if (sk->building || !c || !sk->view) return;
  if (!sketch_level_shows(n[18], sk->hidden_level)) return;
  const uint8_t* header = header_for(sk, n);
  mapper m = mapping(sk, c);
  HDC dc = c->dc;
  int32_t x = sk16(n, 8), y = sk16(n, 10), hw = sk16(n, 12), hh = sk16(n, 14);
  // The right and bottom edges come from the scaled size, not from mapping the far corner, so
  // rounding cannot make the box a pixel wider or narrower as the object moves.
  int l = m.x(x - hw), t = m.y(y - hh), r = l + m.len(2 * hw), b = t + m.len(2 * hh);
  int cx = m.x(x), cy = m.y(y);
  bool has_model = sk->model != 0;
  int32_t background = system_colour(sk32(header, SV_BACKGROUND), has_model);
  int state = 0;
  // Variables showing behaviour get their box cleared for a graph.
  int32_t graph_slot = begin_node_behaviour(record, n, RECT{l, t, r, b}, background, &state);
  // Selection overrides whatever state the behaviour display reported.
  if (pass == 2) state = 1;
  uint8_t type = n[2], shape = n[16] & 31, attr = n[19];
  int32_t line, fill, text_colour;
  if (c->colour) {
    // A line colour of -1 in the record falls back to the view's, even when the record claims its
    // own.
    line = (attr & 1) && sk32(n, 24) != -1 ? sk32(n, 24) : sk32(header, SV_LINE_COLOUR);
    fill = (attr & 4) ? sk32(n, 28) : sk32(header, SV_FILL_COLOUR);
    text_colour = (attr & 2) ? sk32(n, 32) : sk32(header, SV_FONT);
    // State 1 inverts the colours; state 4 flips a single bit of green, so white 0xFFFFFF becomes
    // 0xFFBFFF.
    int32_t mask = state == 1 ? 0xFFFFFF : state == 4 ? 0x004000 : 0;
    if (mask) {
      line ^= mask;
      text_colour ^= mask;
      background ^= mask;
      // A fill of -1 means no fill and is not a colour to be flipped. It takes the changed
      // background instead, so that the highlight shows as a filled box.
      fill = fill == -1 ? background : fill ^ mask;
    }
  } else if (state) {
    background = 0, line = text_colour = 0xFFFFFF, fill = 0;
  } else {
    background = fill = 0xFFFFFF, line = text_colour = 0;
  }
  gfx_set_brush(c, fill);
  if (draw_shape) {
    int width = static_cast<int8_t>(n[21]);
    if (width <= 0) width = 1;
    // Keeps the line about as thick on paper as on the screen: width 1 at 600 dpi becomes 6 dots.
    if (m.device) width = static_cast<int>(width * m.rx);
    // Shapes 0 and 8 have no outline, and draw_loop_symbol makes its own pen for 4 and 5.
    bool null_pen = type != SK_VALVE && (shape == 0 || shape == 4 || shape == 5 || shape == 8);
    HPEN pen = null_pen ? nullptr : CreatePen(PS_SOLID, width, static_cast<COLORREF>(line));
    HGDIOBJ old_pen = pen ? SelectObject(dc, pen) : SelectObject(dc, GetStockObject(NULL_PEN));
    if (fill != -1) SetBkColor(dc, static_cast<COLORREF>(fill));
    if (type == SK_VALVE) {
      if (pass == 2) Rectangle(dc, l, t, r, b);
      draw_valve(dc, shape, l, t, r, b, cx, cy, m, n);
    } else if (type == SK_VARIABLE || type == SK_COMMENT) {
      switch (shape) {
        case 0:
          // With the null pen Rectangle comes out one pixel short in each direction, so one is
          // added to the right and bottom edges.
          if (state) Rectangle(dc, l, t, r + 1, b + 1);
          break;
        case 2: Ellipse(dc, l, t, r, b); break;
        case 3: Rectangle(dc, l, t, r, b); break;
        case 4:
        case 5: draw_loop_symbol(dc, shape, l, t, r, b, cy, width, line, m, n); break;
        case 6: {
          // The slanted ends each take 22 percent of the height: a box 100 high has its corners at
          // 22 and 78.
          int top22 = t + (b - t) * 22 / 100, top78 = t + (b - t) * 78 / 100;
          polygon(dc, {{l, top22}, {cx, t}, {r, top22}, {r, top78}, {cx, b}, {l, top78}});
          break;
        }
        case 8:
          if (fill != -1) Rectangle(dc, l, t, r + 1, b + 1);
          break;
        case 9: polygon(dc, {{cx, t}, {r, b}, {l, b}}); break;
        case 10: polygon(dc, {{cx, b}, {r, t}, {l, t}}); break;
        case 11: polygon(dc, {{cx, t}, {r, cy}, {cx, b}, {l, cy}}); break;
        default: break;
      }
    }
    SelectObject(dc, old_pen);
    if (pen) DeleteObject(pen);
  }
  if (type == SK_COMMENT && (n[17] & 8)) draw_sketch_io_object(record, n, text_colour, pass);
  if (type == SK_COMMENT && !(n[17] & 8) && sketch_builtin_bitmap(sk32(n, 4))) {
    // Two-colour pictures take the object's colours on the view's background.
    int32_t bw = 0, bh = 0;
    sketch_builtin_size(sk32(n, 4), &bw, &bh);
    SetBkColor(dc, static_cast<COLORREF>(background));
    draw_builtin_sketch_bitmap(dc, sk32(n, 4), cx, cy, m.len(bw), m.len(bh), text_colour, fill, c->colour, pass != 1);
  }
  // Texts: valves and input/output objects have none of their own here.
  if (type != SK_VALVE && !(n[17] & 8) && type <= SK_COMMENT) {
    std::string text = sketch_node_text(sk, n);
    if (!text.empty()) {
      select_node_font(c, sk, header, n, text_colour);
      uint8_t place = n[20];
      RECT box;
      int anchor = shape;
      // Places 1 to 4 put the text below, left, above or right of the shape. The box shrinks to a
      // point on that edge, and the negative anchor tells gfx_text_box which side to use. Shape 0
      // has no edge to hang text on, so its text stays in the box.
      if (shape != 0 && place >= 1 && place <= 4) {
        static const int anchors[5] = {0, -1, -3, -2, -4};
        anchor = anchors[place];
        int ax = place == 2 ? l : place == 4 ? r : cx;
        int ay = place == 1 ? b : place == 3 ? t : cy;
        box = {ax, ay, ax, ay};
        // Text outside the shape has no filled shape behind it, so a highlighted object paints a
        // backing with the letters.
        if (state) SetBkMode(dc, OPAQUE);
      } else {
        box = {l, t, r, b};
      }
      gfx_text_box(c, &box, anchor, text.c_str(), nullptr, HWND{}, cx, true);
      // draw_sketch sets this mode once for the whole drawing, so it has to be put back for the
      // objects that follow.
      SetBkMode(dc, TRANSPARENT);
    }
  }
  if (graph_slot >= 0)
    draw_mini_behaviour_graph(nullptr, sk->model, c, sk32(n, 4), graph_slot, l, t, r, b, 0, fill);
  if (type >= SK_BITMAP && n[0]) {
    uint32_t slot = 0;
    // Pictures are kept by slot number, which the record does not hold, so the slot is found by
    // comparing addresses. Slots start at 1, and 0 means not found.
    for (uint32_t k = 1; k < sk->view->index.size(); ++k)
      if (sketch_object(sk->view, k) == n) slot = k;
    const void* picture = slot && slot < sk->view->pictures.size() ? sk->view->pictures[slot] : nullptr;
    if (type == SK_BITMAP)
      draw_dib(dc, sketch_picture_bitmap(picture), l, t, m.len(2 * hw), m.len(2 * hh));
    else
      draw_sketch_metafile(picture, c, background, RECT{l, t, l + m.len(2 * hw), t + m.len(2 * hh)});
  }
}

// Returns 0 with nothing drawn when the record cannot be locked, otherwise 1. The given context
// stands in for the record's own during the drawing, because the object routines read it from the
// record.
int draw_sketch(output_record* record, gfx_context* context) {
  sketch_fields* sk = sketch_of(record);
  if (!lock_output(record, 5000, true)) return 0;
  gfx_context* saved = record->context;
  record->context = context;
  SetBkMode(context->dc, TRANSPARENT);
  uint32_t count = sketch_count(sk->view);
  bool screen = context->device_kind == GFX_SCREEN && context->echo == 0;
  // The input objects' windows are made on the first drawing after the view.
  if (screen && sk->io_state == 1) update_sketch_io_windows(record, false);
  bool selected = false;
  // The first sweep draws unselected objects and the second the selected ones, so a selection lies
  // on top. Off the screen nothing counts as selected, and one sweep draws everything in its plain
  // look.
  for (int sweep = 0; sweep < 2; ++sweep) {
    if (sweep == 1 && (!screen || !selected)) break;
    for (uint32_t k = 1; k < count && sk->view; ++k) {
      uint8_t* r = sketch_object(sk->view, k);
      if (!r || r[2] == 0) continue;
      bool is_selected = screen && (r[3] & 1);
      if (is_selected) selected = true;
      if ((sweep == 1) != is_selected) continue;
      int pass = sweep == 1 ? 2 : 1;
      if (r[2] == SK_ARROW)
        draw_sketch_arrow(record, r, pass);
      else if (r[2] >= SK_VARIABLE)
        draw_sketch_node(record, r, true, pass);
    }
  }
  gfx_set_brush(context, -1);
  if (screen) arm_behaviour_timer(record);
  record->context = saved;
  unlock_output(record);
  return 1;
}

// Works out the full width and height in w and h, then stores half of each. A positive stored half
// width is mostly kept as the wanted size; 0 or less asks for a size from the content or the
// defaults. Shapes without a branch below, such as 0, keep the content size.
void size_sketch_object(output_record* record, uint32_t k) {
  sketch_fields* sk = sketch_of(record);
  uint8_t* r = sketch_object(sk->view, k);
  if (!r) return;
  sk->geometry_changed = 1;
  uint8_t type = r[2];
  int32_t w = 6, h = 6;
  std::string text = sketch_node_text(sk, r);
  bool bitmap_comment = type == SK_COMMENT && sk32(r, 4) > 0 && !(r[17] & 8);
  if (type == SK_VARIABLE || (type == SK_COMMENT && !bitmap_comment)) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (gfx_context* c = gfx_open_window(HWND{}, dc, nullptr)) {
      select_node_font(c, sk, header_for(sk, r), r, 0);
      w = gfx_text_width(c, text.c_str()) + 5;
      h = c->line_height + 3;
      gfx_close(c);
    }
    DeleteDC(dc);
  } else if (bitmap_comment) {
    sketch_builtin_size(sk32(r, 4), &w, &h);
  } else if (type == SK_BITMAP) {
    sketch_dib dib;
    const std::vector<uint8_t>* block =
        k < sk->view->pictures.size() ? sketch_picture_bitmap(sk->view->pictures[k]) : nullptr;
    if (block && read_sketch_dib(block->data(), block->size(), &dib)) w = dib.width, h = dib.height;
  } else if (type == SK_METAFILE || type == SK_ENH_METAFILE) {
    // The stored size is the starting point, as the metafile itself is not measured here.
    w = 2 * sk16(r, 12);
    h = 2 * sk16(r, 14);
  }
  int shape = r[16] & 31;
  int32_t hw = sk16(r, 12), hh = sk16(r, 14);
  // Bit 0x40 lets the variable's kind choose the shape: kind 8 gets shape 3, kinds 5, 17 and 22 to
  // 24 get shape 8, others 0, and bit 0x20 forces 8. A changed shape drops the stored width, so
  // the size is worked out afresh. The top three bits of the byte survive.
  if ((r[16] & 0x40) && type == SK_VARIABLE) {
    int kind = sk->model && model_valid_index(sk->model, sk32(r, 4)) ? var_kind_of(sk->model, sk32(r, 4)) : 0;
    int code = (r[16] & 0x20) ? 8 : kind == 8 ? 3 : (kind == 17 || (kind >= 22 && kind <= 24) || kind == 5) ? 8 : 0;
    if (code != shape) hw = 0;
    shape = code;
    r[16] = static_cast<uint8_t>((r[16] & 0xE0) | code);
  }
  if (hw <= 0) hw = 0;
  bool picture = bitmap_comment || type >= SK_BITMAP;
  if (type == SK_VALVE) {
    if (hw > 0) {
      w = 2 * hw, h = 2 * hh;
    } else if (shape == 1 || shape == 3) {
      w = 16, h = 12;
    } else if (shape == 5) {
      w = h = 16;
    } else {
      w = 12, h = 16;
    }
  } else if (shape == 7) {
    // the content size
  } else if (shape == 8 && hw <= 0 && !text.empty() && 3 * DEFAULT_BOX_WIDTH < 2 * (w - 5)) {
    // A long text wraps into a box.
    HDC dc = CreateCompatibleDC(nullptr);
    if (gfx_context* c = gfx_open_window(HWND{}, dc, nullptr)) {
      select_node_font(c, sk, header_for(sk, r), r, 0);
      // Takes off the margin added when the text was measured. This branch is reached for texts
      // wider than one and a half default boxes, 120 units: 121 wraps, 120 does not.
      w -= 5;
      wrap_sketch_text_size(&w, &h, c, text.c_str());
      gfx_close(c);
    }
    DeleteDC(dc);
  } else if (shape == 8 && hw <= 0 && !text.empty()) {
    // the content size
  } else if (shape == 3 || shape == 8 || shape == 9 || shape == 10) {
    if (hw > 0) {
      w = 2 * hw, h = 2 * hh;
    } else if (r[17] & 8) {
      if (sk->model && r[20] != 0) {
        w = h = 300;
      } else {
        w = 160, h = 40;
        r[17] |= 0x10;
      }
    } else if (!picture) {
      w = DEFAULT_BOX_WIDTH, h = DEFAULT_BOX_HEIGHT;
    }
  } else if (shape == 2 || shape == 4 || shape == 5 || shape == 6 || shape == 11) {
    if (hw > 0) {
      // Round shapes take both sizes from the half width: 20 by 10 becomes 40 by 40, and the
      // stored half height is overwritten.
      w = h = 2 * hw;
    } else if (picture) {
      // The diameter is the picture's diagonal plus 2, so its corners stay inside: 30 by 40 gives
      // 50 + 2 = 52.
      w = h = static_cast<int32_t>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 2;
    } else {
      w = h = DEFAULT_DIAMETER;
    }
  }
  // Halving drops an odd unit: a width of 25 is stored as 12 and drawn 24 wide.
  sk_put16(r, 12, w / 2);
  sk_put16(r, 14, h / 2);
}

// Finds the object at a point in sketch units and leaves its slot in under_cursor, or 0 when there
// is none. Types below SK_VARIABLE are passed over, as are objects on hidden levels.
int hit_test_sketch_object(sketch_fields* sk, int mode, int32_t x, int32_t y, bool include_master) {
  uint32_t count = sketch_count(sk->view);
  if (mode != 2) sk->resize_hit = 0;
  // Runs from the last slot down to 1, because later slots are drawn over earlier ones and the
  // topmost should win. A count of 0 ends the loop at once.
  for (uint32_t k = count; k-- > 1;) {
    const uint8_t* r = sketch_object(sk->view, k);
    if (!r || r[2] < SK_VARIABLE) continue;
    int32_t ox = sk16(r, 8), oy = sk16(r, 10), hw = sk16(r, 12), hh = sk16(r, 14);
    if (x < ox - hw || x > ox + hw + 3 || y < oy - hh || y > oy + hh + 3) continue;
    if (!sketch_level_shows(r[18], sk->hidden_level)) continue;
    if (!include_master && (r[3] & 2)) continue;
    // The margin right of and below an object belongs to what lies under it.
    if (x <= ox + hw && y <= oy + hh) {
      sk->under_cursor = static_cast<uint16_t>(k);
      return 1;
    }
  }
  sk->under_cursor = 0;
  return 0;
}

// Draws the animation plug-in's built-in pictures at build time: the seven
// digit strips of the Digital Counter, the eight picture sets of the
// Graphic Triple Trigger with its placeholder, and the Text page's button
// strip. Writes them as .bmp files (16 or 256 colours, as each is kept)
// into the folder given, with an .rc file naming them for the plug-in's
// resource table.
//
//   make_anim_pictures <folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Equality is exact in all three channels; index_of relies on it to find a colour again.
struct rgb {
  uint8_t r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The palette grows in the order colours are first used. Pixels start at index 0, so any pixel
// never drawn takes whichever colour came first; the drawing functions below therefore paint the
// whole background before anything else.
struct picture {
  int width, height, bits;  // bits 4 or 8
  std::vector<rgb> palette;
  std::vector<uint8_t> pixels;  // palette indices, top row first
  picture(int w, int h, int b) : width(w), height(h), bits(b), pixels(size_t(w) * size_t(h), 0) {}
  uint8_t index_of(rgb c) {
    for (size_t i = 0; i < palette.size(); ++i)
      if (palette[i] == c) return uint8_t(i);
    // The limit keeps each index within the bits of a pixel: 0 to 15 for 4 bits, which write_bmp
    // needs when it packs two pixels into a byte.
    const size_t limit = bits == 4 ? 16 : 256;
    if (palette.size() < limit) {
      palette.push_back(c);
      return uint8_t(palette.size() - 1);
    }
    // Full: the nearest colour already there.
    size_t best = 0;
    // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so the first
    // entry always replaces it.
    int best_d = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
      const int d = (palette[i].r - c.r) * (palette[i].r - c.r) + (palette[i].g - c.g) * (palette[i].g - c.g) +
                    (palette[i].b - c.b) * (palette[i].b - c.b);
      if (d < best_d) best_d = d, best = i;
    }
    return uint8_t(best);
  }
  void set(int x, int y, rgb c) {
    // Shapes may reach past the edges. Returning before index_of also keeps a clipped colour from
    // taking a palette entry.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[size_t(y) * size_t(width) + size_t(x)] = index_of(c);
  }
  void fill(int x0, int y0, int x1, int y1, rgb c) {
    // The right and bottom edges are excluded, so a width is x1 - x0 and rectangles that share an
    // edge do not overlap. An empty or reversed rectangle paints nothing.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  // A disc centred at (cx, cy) with radius r (half pixels allowed).
  void disc(double cx, double cy, double r, rgb c) {
    // The box is a pixel wider on each side because int() cuts off fractions; the test on each
    // pixel's centre then decides. For cx = 21 and r = 12.6, x runs from 7 to 34.
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
      for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) set(x, y, c);
  }
  void ring(double cx, double cy, double r, double t, rgb c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
      for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
        // The thickness t goes inward from r: a ring of radius 10 and thickness 4 covers distances
        // 6 to 10.
        const double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
        if (d <= r && d >= r - t) set(x, y, c);
      }
  }
};

// Low byte first, as the BMP format wants on any host; put32 keeps that order by writing the low
// half first.
void put16(std::string& b, uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); }
void put32(std::string& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

bool write_bmp(const std::string& path, picture& p) {
  // May add an entry, which is why the picture is not const and why this comes before the colour
  // table is written.
  p.index_of({0, 0, 0});  // every palette holds black
  const int colours = p.bits == 4 ? 16 : 256;
  // BMP rows are padded to whole groups of four bytes. A row 42 pixels wide at 8 bits needs 42
  // bytes and gets (336 + 31) / 32 * 4 = 44.
  const int stride = ((p.width * p.bits + 31) / 32) * 4;
  const uint32_t image = uint32_t(stride * p.height);
  // File header, info header and four bytes for each colour: the pixels start at byte 118 with 16
  // colours and at 1078 with 256.
  const uint32_t offset = 14 + 40 + uint32_t(colours) * 4;
  std::string b;
  b += "BM";
  put32(b, offset + image);
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, uint32_t(p.width));
  // A positive height means the bottom row is stored first, so the row loop below runs upwards.
  put32(b, uint32_t(p.height));
  put16(b, 1);
  put16(b, uint16_t(p.bits));
  put32(b, 0);
  put32(b, image);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, uint32_t(colours));
  put32(b, 0);
  for (int i = 0; i < colours; ++i) {
    // The table always has its full 16 or 256 entries, as the header says; those past the palette
    // are black. Each is stored blue, green, red and a zero.
    const rgb c = i < int(p.palette.size()) ? p.palette[size_t(i)] : rgb{0, 0, 0};
    b += char(c.b), b += char(c.g), b += char(c.r), b += char(0);
  }
  for (int y = p.height - 1; y >= 0; --y) {
    std::string row(size_t(stride), '\0');
    for (int x = 0; x < p.width; ++x) {
      const uint8_t v = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
      if (p.bits == 8) {
        row[size_t(x)] = char(v);
      } else {
        // The left pixel of a pair takes the high four bits: indices 3 and 5 give 0x35. The OR
        // relies on the row starting as zeros.
        row[size_t(x / 2)] = char(uint8_t(row[size_t(x / 2)]) | (x % 2 ? v : uint8_t(v << 4)));
      }
    }
    b += row;
  }
  // Binary mode keeps bytes that look like line ends from being translated.
  std::ofstream out(path, std::ios::binary);
  out << b;
  return bool(out);
}

// Seven-segment cells: 0-9, a blank cell and a minus sign.
void digit_strip(picture& p, rgb back, rgb lit, rgb unlit, rgb frame) {
  // The width should be a multiple of 12, as every strip in main is; a remainder would stay
  // undrawn at the right.
  const int cw = p.width / 12, ch = p.height;
  static const uint8_t segments[12] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x00, 0x40};
  for (int cell = 0; cell < 12; ++cell) {
    const int x0 = cell * cw;
    p.fill(x0, 0, x0 + cw, ch, back);
    p.fill(x0, 0, x0 + cw, 1, frame);
    p.fill(x0, ch - 1, x0 + cw, ch, frame);
    // Sizes follow the cell, with at least one pixel each. A cell of 26 by 34 gets t = 3, l = 5, r
    // = 21, top = 4, bottom = 30 and mid = 17, all but l and r the same in every cell.
    const int t = std::max(1, cw / 7);          // segment thickness
    const int l = x0 + std::max(1, cw / 5), r = x0 + cw - std::max(1, cw / 5);
    const int top = std::max(1, ch / 8), bottom = ch - std::max(1, ch / 8), mid = ch / 2;
    struct seg {
      int x0, y0, x1, y1;
    } segs[7] = {
        {l + t, top, r - t, top + t},                    // a
        {r - t, top + t, r, mid},                        // b
        {r - t, mid, r, bottom - t},                     // c
        {l + t, bottom - t, r - t, bottom},              // d
        {l, mid, l + t, bottom - t},                     // e
        {l, top + t, l + t, mid},                        // f
        {l + t, mid - t / 2, r - t, mid - t / 2 + t},    // g
    };
    // Bit s of the cell's mask belongs to segs[s]. Segments that are off are painted too, in the
    // `unlit` colour, so they stay faintly visible.
    for (int s = 0; s < 7; ++s)
      p.fill(segs[s].x0, segs[s].y0, segs[s].x1, segs[s].y1, (segments[cell] >> s) & 1 ? lit : unlit);
  }
}

const rgb white{255, 255, 255};
const rgb black{0, 0, 0};
const rgb red{230, 30, 30}, amber{250, 170, 20}, yellow{250, 230, 40}, green{40, 200, 60};
const rgb dim{70, 70, 70};

// Scales by n eighths: 8 leaves the colour as it is and 2 turns red's 230 into 57. Keep n within 0
// to 8, or a channel may no longer fit its byte.
rgb darker(rgb c, int n) { return {uint8_t(c.r * n / 8), uint8_t(c.g * n / 8), uint8_t(c.b * n / 8)}; }

// A traffic light: a dark housing on white with the lamp `lit` on.
picture traffic_light(int w, int h, int lit) {
  picture p(w, h, 8);
  p.fill(0, 0, w, h, white);
  p.fill(w / 8, 0, w - w / 8, h, {40, 40, 40});
  const rgb colours[3] = {red, amber, green};
  for (int i = 0; i < 3; ++i) {
    // Lamp centres lie at one, three and five sixths of the height: 14, 42 and 70 for a height of
    // 84.
    const double cy = h * (2 * i + 1) / 6.0;
    p.disc(w / 2.0, cy, w * 0.3, i == lit ? colours[i] : darker(colours[i], 2));
    // The highlight must follow the lamp's disc, which would otherwise cover it.
    if (i == lit) p.disc(w / 2.0 - w * 0.08, cy - w * 0.08, w * 0.07, white);
  }
  return p;
}

// A face: round, with a mouth that smiles (2), is straight (1) or frowns (0).
picture face(int s, int mood) {
  picture p(s, s, 8);
  p.fill(0, 0, s, s, white);
  const rgb colours[3] = {red, yellow, green};
  const double c = s / 2.0, r = s / 2.0 - 1;
  p.disc(c, c, r, colours[mood]);
  p.ring(c, c, r, std::max(1.0, s / 30.0), black);
  p.disc(c - r * 0.35, c - r * 0.25, r * 0.1, black);
  p.disc(c + r * 0.35, c - r * 0.25, r * 0.1, black);
  const double t = std::max(1.0, s / 25.0);
  for (int x = int(c - r * 0.45); x <= int(c + r * 0.45); ++x) {
    // Runs from about -1 at the left end of the mouth to 1 at the right, with 0 in the middle.
    const double u = (x + 0.5 - c) / (r * 0.45);
    // y grows downwards, so a positive bend lowers the middle into a smile. In a face of 79 pixels
    // the smile's middle is at row 58 with its ends near 53, and the frown's middle is at row 47.
    const double bend = mood == 2 ? 1 - u * u : mood == 0 ? u * u - 1 : 0;
    const double y = c + r * 0.35 + bend * r * 0.15 * (mood == 0 ? 1 : 1);
    for (int k = 0; k < int(t) + 1; ++k) p.set(x, int(y) + k, black);
  }
  return p;
}

// A light bulb of the colour given, on white.
picture bulb(int w, int h, rgb colour) {
  picture p(w, h, 8);
  p.fill(0, 0, w, h, white);
  const double r = w / 2.0 - 1;
  // Discs go from largest to smallest, each painted over the last. The rim has 2 eighths of the
  // colour, the level rises by one per step to the full colour at i = 2, and the smallest is the
  // white glint.
  for (int i = 8; i >= 1; --i) p.disc(w / 2.0, r + 1, r * i / 8, i == 1 ? white : darker(colour, std::min(8, 10 - i)));
  const int neck = int(r * 2) + 1;
  p.fill(w / 3, neck - int(r * 0.3), w - w / 3, neck, colour);
  // The parity of y / 3 changes every three rows, which gives the screw thread its bands.
  for (int y = neck; y < h - 2; ++y) p.fill(w / 3, y, w - w / 3, y + 1, (y / 3) % 2 ? rgb{160, 160, 160} : rgb{110, 110, 110});
  p.fill(w / 3 + w / 12, h - 2, w - w / 3 - w / 12, h, {60, 60, 60});
  return p;
}

// A square glowing from its centre.
picture glowing_square(int s, rgb colour) {
  picture p(s, s, 8);
  const double c = s / 2.0;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // The larger of the two axis distances makes the glow fall off in squares, not circles. It
      // stays below 1, so levels go from 8 at the centre down to 3 at the edge.
      const double d = std::max(std::fabs(x + 0.5 - c), std::fabs(y + 0.5 - c)) / c;
      const int level = 8 - int(d * 6);
      p.set(x, y, darker(colour, std::max(2, std::min(8, level))));
    }
  // The border is drawn after the glow, which covers every pixel.
  p.fill(0, 0, s, 1, black), p.fill(0, s - 1, s, s, black);
  p.fill(0, 0, 1, s, black), p.fill(s - 1, 0, s, s, black);
  return p;
}

// The placeholder before a set is chosen: a grey frame with a question mark.
picture placeholder() {
  picture p(50, 50, 4);
  p.fill(0, 0, 50, 50, {192, 192, 192});
  p.fill(0, 0, 50, 2, {128, 128, 128}), p.fill(0, 48, 50, 50, {128, 128, 128});
  p.fill(0, 0, 2, 50, {128, 128, 128}), p.fill(48, 0, 50, 50, {128, 128, 128});
  p.ring(25, 19, 10, 4, {0, 0, 128});
  // Wipes the lower left part of the ring, leaving the hook of the question mark. The stem comes
  // next because it overlaps the wiped area.
  p.fill(10, 19, 25, 30, {192, 192, 192});
  p.fill(23, 26, 28, 34, {0, 0, 128});
  p.fill(23, 37, 28, 42, {0, 0, 128});
  return p;
}

// The Text page's four buttons (new, delete, previous, next row), 14 pixels
// each, on the transparent grey.
picture row_buttons() {
  picture p(56, 14, 4);
  const rgb grey{128, 128, 128}, ink{0, 0, 0};
  p.fill(0, 0, 56, 14, grey);
  p.fill(6, 2, 8, 12, ink), p.fill(2, 6, 12, 8, ink);           // +
  p.fill(16, 6, 26, 8, ink);                                    // -
  // Row 4 + i is 1 + 2 * i pixels wide around x = 34, from a tip of one pixel to a base of nine.
  // The next line counts its rows upwards from 9, so its tip is at the bottom.
  for (int i = 0; i < 5; ++i) p.fill(34 - i, 4 + i, 35 + i, 5 + i, ink);  // up
  for (int i = 0; i < 5; ++i) p.fill(48 - i, 9 - i, 49 + i, 10 - i, ink); // down
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_anim_pictures <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::string rc = "# Made by make_anim_pictures: the plug-in's built-in pictures.\n";
  bool ok = true;
  // The picture is taken by value, so black added by write_bmp stays out of the caller's copy. An
  // id gives both the file's name and its line in the .rc text.
  auto emit = [&](int id, picture p) {
    const std::string name = "anim_" + std::to_string(id) + ".bmp";
    // write_bmp stands before `&& ok` so that later pictures are still written after one has
    // failed.
    ok = write_bmp(folder + "/" + name, p) && ok;
    rc += "bitmap " + std::to_string(id) + " file \"" + name + "\"\n";
  };
  // The ids and depths are relied on elsewhere: the picture tests load 402, 417 and 418 by number
  // and expect 16 colours in 418 and 256 in 402.
  struct strip {
    int id, w, h, bits;
    rgb back, lit, unlit, frame;
  } strips[] = {
      {400, 312, 34, 4, black, {255, 0, 0}, {64, 0, 0}, {128, 128, 128}},
      {401, 312, 34, 4, black, {0, 255, 0}, {0, 64, 0}, {128, 128, 128}},
      {402, 288, 30, 8, {20, 20, 60}, {120, 200, 255}, {30, 40, 90}, {90, 90, 140}},
      {416, 156, 17, 4, black, {255, 0, 0}, {64, 0, 0}, {128, 128, 128}},
      {417, 144, 15, 8, {20, 20, 60}, {120, 200, 255}, {30, 40, 90}, {90, 90, 140}},
      {418, 96, 13, 4, black, {0, 255, 0}, {0, 64, 0}, {128, 128, 128}},
      {419, 144, 15, 8, {240, 240, 220}, {20, 20, 20}, {215, 215, 195}, {160, 160, 140}},
  };
  for (const strip& s : strips) {
    picture p(s.w, s.h, s.bits);
    digit_strip(p, s.back, s.lit, s.unlit, s.frame);
    emit(s.id, p);
  }
  // Within each set the calls go from red through the middle colour to green, but the ids do not
  // rise in that order, so they cannot be replaced by a running count.
  emit(409, traffic_light(42, 84, 0)), emit(408, traffic_light(42, 84, 1)), emit(405, traffic_light(42, 84, 2));
  emit(407, traffic_light(28, 56, 0)), emit(404, traffic_light(28, 56, 1)), emit(406, traffic_light(28, 56, 2));
  emit(412, face(79, 0)), emit(411, face(79, 1)), emit(415, face(79, 2));
  emit(410, face(40, 0)), emit(414, face(40, 1)), emit(413, face(40, 2));
  emit(423, bulb(91, 120, red)), emit(421, bulb(91, 120, yellow)), emit(422, bulb(91, 120, green));
  emit(429, bulb(46, 60, red)), emit(427, bulb(46, 60, yellow)), emit(428, bulb(46, 60, green));
  emit(425, glowing_square(150, red)), emit(431, glowing_square(150, yellow)), emit(424, glowing_square(150, green));
  emit(420, glowing_square(75, red)), emit(426, glowing_square(75, yellow)), emit(430, glowing_square(75, green));
  emit(434, placeholder());
  emit(435, row_buttons());
  // The folder must already exist, since opening a stream does not create it.
  std::ofstream out(folder + "/anim_pictures.rc");
  out << rc;
  // Status 1 tells the build that a write failed, as distinct from 2 for wrong arguments.
  return ok && out ? 0 : 1;
}

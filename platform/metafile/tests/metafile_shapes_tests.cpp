// Pictures of other writers: paths, regions, world transforms and
// poly-polygons with holes draw as the picture says, in both kinds of
// metafile, and survive being recorded and written again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/metafile/wmf_document.h"
#include "platform/metafile/wmf_player.h"
#include "platform/metafile/wmf_records.h"
#include "platform/tests/gdi_canvas.h"
#include "platform/win32/metafile.h"
#include "platform/win32/gdi_rings.h"

namespace {

// Builds metafile bytes by hand, plays them onto a 40 x 40 white canvas and checks single pixels.
// The two writers gather records and add the header's totals and the end record when asked for the
// bytes; the two play helpers turn bytes into rows of letters, one per pixel, which blue_at reads.
// Hand-built shapes use a blue brush and the null pen, so a pixel tells of the fill alone. One
// test records through contexts instead and plays back the bytes written from them, and a few
// damaged pictures must be refused.
constexpr COLORREF BLUE = RGB(0, 0, 255), WHITE = RGB(255, 255, 255), RED = RGB(255, 0, 0);

// Enhanced-metafile bytes: a header for a 40 x 40 picture at 96 pixels per
// inch, the records the test adds, the end record.
class emf_writer {
 public:
  // The header has to be the first record: bytes() fills in the total at a fixed offset of 48,
  // which is left 0 here.
  emf_writer() {
    record(1, [&] {
      // The bounds include their last pixel, so 39 stands for 40 pixels; 40 * 2540 / 96 gives the
      // 1058 of the frame.
      for (int v : {0, 0, 39, 39, 0, 0, 1058, 1058}) u32(uint32_t(v));
      u32(ENHMETA_SIGNATURE), u32(0x10000), u32(0), u32(0), u16(8), u16(0), u32(0), u32(0), u32(0);
      u32(1920), u32(1080), u32(508), u32(286);
    });
  }
  void u32(uint32_t v) { out_.append(reinterpret_cast<const char*>(&v), 4); }
  void i32(int v) { u32(uint32_t(v)); }
  void u16(uint16_t v) { out_.append(reinterpret_cast<const char*>(&v), 2); }
  void f32(float v) { out_.append(reinterpret_cast<const char*>(&v), 4); }
  void record(uint32_t type, const std::function<void()>& body) {
    // An offset and not a pointer, since the body's appends may move the string's memory.
    const size_t at = out_.size();
    u32(type), u32(0);
    body();
    const uint32_t size = uint32_t(out_.size() - at);
    std::memcpy(out_.data() + at + 4, &size, 4);
  }
  // For records that are nothing but 32-bit numbers.
  void simple(uint32_t type, std::initializer_list<int> values) {
    record(type, [&] {
      for (int v : values) i32(v);
    });
  }
  // A solid blue brush selected, and the null pen, so fills show alone.
  void blue_fill() {
    // Creates the brush in slot 1, and the next record selects it.
    simple(39, {1, 0, int(BLUE), 0});
    simple(37, {1});
    // The high bit marks a stock object, so 8 isn't taken for a slot.
    simple(37, {int(0x80000000u | 8)});  // NULL_PEN
  }
  void rect_points(std::initializer_list<int> xy) {
    for (int v : xy) i32(v);
  }
  // A region block: 32 bytes of header with the rectangle count, their size in bytes and their
  // bounds, then 16 bytes for each rectangle. The record around it states the whole length, so two
  // rectangles need 32 + 2 * 16 = 64 there.
  void region(std::initializer_list<RECT> rects) {
    u32(32), u32(1), u32(uint32_t(rects.size())), u32(uint32_t(rects.size() * 16));
    i32(0), i32(0), i32(40), i32(40);
    for (const RECT& r : rects) i32(r.left), i32(r.top), i32(r.right), i32(r.bottom);
  }
  std::string bytes() {
    // Works on a copy, so the writer itself never holds an end record and asking twice gives the
    // same bytes.
    std::string b = out_;
    const size_t at = b.size();
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) b.append(reinterpret_cast<const char*>(&v), 4);
    // Taken after the end record is added, because the header's total counts it.
    const uint32_t total = uint32_t(b.size());
    (void)at;
    std::memcpy(b.data() + 48, &total, 4);
    return b;
  }

 private:
  std::string out_;
};

// Plays enhanced-metafile bytes onto a 40 x 40 white canvas at their size.
std::vector<std::string> played(const std::string& bytes) {
  HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  EXPECT_TRUE(mf);
  gdi_test::canvas c(40, 40);
  const RECT into{0, 0, 40, 40};
  // A refused picture has already failed the test above; the blank canvas is still returned, so
  // the caller can index it.
  if (mf) {
    EXPECT_TRUE(PlayEnhMetaFile(c.dc(), mf, &into));
    DeleteEnhMetaFile(mf);
  }
  return c.picture();
}

// Rows come first. Nothing checks the range, so x and y must lie from 0 to 39.
bool blue_at(const std::vector<std::string>& pic, int x, int y) { return pic[size_t(y)][size_t(x)] == 'b'; }

// A square ring: the square (10, 10)-(30, 30) with the hole (16, 16)-(24, 24).
void square_with_hole(emf_writer& w) {
  // Both rings run the same way round. The hole therefore shows only under the alternate fill
  // rule; counting windings would give 2 inside it and fill it.
  w.rect_points({10, 10, 30, 10, 30, 30, 10, 30, 16, 16, 24, 16, 24, 24, 16, 24});
}

}  // namespace

TEST(MetafileShapes, EnhancedPolyPolygonsAndPathsCutHoles) {
  struct hole_case {
    const char* what;
    std::function<void(emf_writer&)> draw;
  };
  const hole_case cases[] = {
      {"poly-polygon", [](emf_writer& w) {
         w.record(8, [&] {
           w.rect_points({10, 10, 30, 30});
           // Two polygons, eight points in all, four in each.
           w.u32(2), w.u32(8), w.u32(4), w.u32(4);
           square_with_hole(w);
         });
       }},
      {"path of two figures, filled", [](emf_writer& w) {
         // Between types 59 and 60 the drawing records build a path and paint nothing; type 62
         // then fills it.
         w.simple(59, {});
         w.simple(27, {10, 10});
         // The outer figure takes its last three corners from one record, the inner one from
         // single lines, so both ways of adding to a path are tried.
         w.record(6, [&] {
           w.rect_points({0, 0, -1, -1});
           w.u32(3);
           w.rect_points({30, 10, 30, 30, 10, 30});
         });
         // Closes the outer figure. The move after it starts a second ring in the same path, which
         // is what makes the hole possible.
         w.simple(61, {});
         w.simple(27, {16, 16});
         w.simple(54, {24, 16});
         w.simple(54, {24, 24});
         w.simple(54, {16, 24});
         w.simple(61, {});
         w.simple(60, {});
         w.simple(62, {0, 0, 40, 40});
       }},
      {"path made of rectangles, stroked and filled", [](emf_writer& w) {
         w.simple(59, {});
         // Inside a path each rectangle adds a closed figure of its own.
         w.simple(43, {10, 10, 30, 30});
         w.simple(43, {16, 16, 24, 24});
         w.simple(60, {});
         // Strokes as well as fills, but with the null pen only the fill can show.
         w.simple(63, {0, 0, 40, 40});
       }},
  };
  for (const hole_case& c : cases) {
    SCOPED_TRACE(c.what);
    emf_writer w;
    w.blue_fill();
    c.draw(w);
    const std::vector<std::string> pic = played(w.bytes());
    // Two points on different sides of the ring, then one in the hole and one outside.
    EXPECT_TRUE(blue_at(pic, 12, 12));
    EXPECT_TRUE(blue_at(pic, 27, 20));
    EXPECT_FALSE(blue_at(pic, 20, 20)) << "the hole is filled";
    EXPECT_FALSE(blue_at(pic, 5, 5));
  }
}

TEST(MetafileShapes, EnhancedPathClipsAndRegionsPaint) {
  {
    SCOPED_TRACE("a clip path: only the triangle of a full fill shows");
    emf_writer w;
    w.blue_fill();
    w.simple(59, {});
    w.record(3, [&] {
      w.rect_points({0, 0, 40, 40});
      w.u32(3);
      // The slanted side runs from (40, 0) to (0, 40), so a point is inside while x + y is below
      // 40: (5, 5) is, (35, 35) isn't.
      w.rect_points({0, 0, 40, 0, 0, 40});
    });
    w.simple(60, {});
    w.simple(67, {RGN_COPY});
    // Larger than the canvas, so a white pixel can only be the work of the clip.
    w.simple(43, {-5, -5, 45, 45});
    const std::vector<std::string> pic = played(w.bytes());
    EXPECT_TRUE(blue_at(pic, 5, 5));
    EXPECT_FALSE(blue_at(pic, 35, 35));
  }
  {
    SCOPED_TRACE("a filled region of two rectangles");
    emf_writer w;
    w.blue_fill();
    w.record(71, [&] {
      w.rect_points({0, 0, 40, 40});
      // The region's length in bytes, then the slot of the brush to fill with.
      w.u32(32 + 2 * 16), w.u32(1);
      w.region({RECT{2, 2, 10, 10}, RECT{20, 20, 30, 30}});
    });
    const std::vector<std::string> pic = played(w.bytes());
    EXPECT_TRUE(blue_at(pic, 5, 5));
    EXPECT_TRUE(blue_at(pic, 25, 25));
    EXPECT_FALSE(blue_at(pic, 15, 15));
  }
  {
    SCOPED_TRACE("a clip region narrows a fill");
    emf_writer w;
    w.blue_fill();
    w.record(75, [&] {
      // This record has no bounds in front: the length comes first, then the way to combine with
      // the clip.
      w.u32(32 + 2 * 16), w.u32(RGN_COPY);
      w.region({RECT{0, 0, 10, 40}, RECT{30, 0, 40, 40}});
    });
    // Runs across the gap between the strips, which the clip has to keep white from column 10 to
    // column 30.
    w.simple(43, {0, 0, 40, 40});
    const std::vector<std::string> pic = played(w.bytes());
    EXPECT_TRUE(blue_at(pic, 5, 20));
    EXPECT_TRUE(blue_at(pic, 35, 20));
    EXPECT_FALSE(blue_at(pic, 20, 20));
  }
  {
    SCOPED_TRACE("a region whose count runs past its record is refused");
    emf_writer w;
    w.blue_fill();
    w.record(71, [&] {
      w.rect_points({0, 0, 40, 40});
      w.u32(32 + 16), w.u32(1);
      // The count says nine rectangles, which would need 144 bytes, while a single one of 16 bytes
      // follows.
      w.u32(32), w.u32(1), w.u32(9), w.u32(16);
      w.rect_points({0, 0, 40, 40, 2, 2, 10, 10});
    });
    const std::string bytes = w.bytes();
    EXPECT_FALSE(SetEnhMetaFileBits(UINT(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data())));
  }
}

TEST(MetafileShapes, EnhancedWorldTransformsMoveScaleAndTurnShapes) {
  auto transformed = [](std::initializer_list<float> m, int mode) {
    emf_writer w;
    w.blue_fill();
    // Type 35 sets the transform; type 36 carries a mode after the six numbers. Mode 0 stands for
    // the former here.
    w.record(mode ? 36 : 35, [&] {
      for (float f : m) w.f32(f);
      if (mode) w.u32(uint32_t(mode));
    });
    w.simple(43, {0, 0, 10, 5});
    return played(w.bytes());
  };
  {
    SCOPED_TRACE("scaled twice and moved by (10, 10)");
    // x' = 2x + 10 and y' = 2y + 10 put the box on (10, 10)-(30, 20), so (28, 18) is inside and
    // (28, 22) just below it.
    const std::vector<std::string> pic = transformed({2, 0, 0, 2, 10, 10}, 0);
    EXPECT_TRUE(blue_at(pic, 12, 12));
    EXPECT_TRUE(blue_at(pic, 28, 18));
    EXPECT_FALSE(blue_at(pic, 5, 5));
    EXPECT_FALSE(blue_at(pic, 28, 22));
  }
  {
    SCOPED_TRACE("a quarter turn (x' = -y, y' = x) then moved by (20, 10)");
    // x' = 20 - y and y' = x + 10 put the box on (15, 10)-(20, 20). Moved but not turned, it would
    // start at x = 20 and miss (17, 15).
    const std::vector<std::string> pic = transformed({0, 1, -1, 0, 20, 10}, 4);
    // The 10 x 5 box stands 5 wide and 10 high left of x = 20.
    EXPECT_TRUE(blue_at(pic, 17, 15));
    EXPECT_FALSE(blue_at(pic, 12, 15));
    EXPECT_FALSE(blue_at(pic, 17, 22));
  }
  {
    SCOPED_TRACE("a transform that is not a number leaves the drawing as it is");
    // The box stays on (0, 0)-(10, 5), where (2, 2) is blue.
    const std::vector<std::string> pic = transformed({std::nanf(""), 0, 0, 1, 0, 0}, 0);
    EXPECT_TRUE(blue_at(pic, 2, 2));
  }
}

// A recorded poly-polygon keeps its hole in the enhanced metafile written
// from the recording, and the hole and a complex clip in an old-style one.
TEST(MetafileShapes, RecordedHolesAndClipRegionsSurviveWriting) {
  auto draw = [](HDC dc) {
    HBRUSH blue = CreateSolidBrush(BLUE);
    HGDIOBJ old_brush = SelectObject(dc, blue), old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT pts[8] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {16, 16}, {24, 16}, {24, 24}, {16, 24}};
    const INT counts[2] = {4, 4};
    PolyPolygon(dc, pts, counts, 2);
    // Two strips in the bottom corners with a gap between them. No single rectangle can stand for
    // this clip, so a writer that kept only its bounds would paint the gap.
    HRGN a = CreateRectRgn(0, 32, 5, 40), b = CreateRectRgn(35, 32, 40, 40);
    CombineRgn(a, a, b, RGN_OR);
    SelectClipRgn(dc, a);
    HBRUSH red = CreateSolidBrush(RED);
    RECT band{0, 32, 40, 40};
    FillRect(dc, &band, red);
    SelectClipRgn(dc, HRGN{});
    // The clip keeps its own copy of the region, so the handles can go.
    DeleteObject(a), DeleteObject(b), DeleteObject(red);
    SelectObject(dc, old_brush), SelectObject(dc, old_pen);
    DeleteObject(blue);
  };
  const RECT frame{0, 0, 40 * 2540 / 96, 40 * 2540 / 96};
  HDC mdc = CreateEnhMetaFileW(HDC{}, nullptr, &frame, nullptr);
  draw(mdc);
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  ASSERT_TRUE(mf);
  std::string bytes(GetEnhMetaFileBits(mf, 0, nullptr), '\0');
  GetEnhMetaFileBits(mf, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  // Only the bytes are left for what follows.
  DeleteEnhMetaFile(mf);
  const std::vector<std::string> pic = played(bytes);
  EXPECT_TRUE(blue_at(pic, 12, 12));
  EXPECT_FALSE(blue_at(pic, 20, 20));
  // Row 36 crosses both strips: columns 2 and 37 lie in them, column 20 in the gap.
  EXPECT_EQ(pic[36][2], 'r');
  EXPECT_EQ(pic[36][37], 'r');
  EXPECT_EQ(pic[36][20], '.') << "the clip region's gap is painted";

  // The old-style writer: one poly-polygon record.
  HDC wdc = CreateMetaFileW(nullptr);
  draw(wdc);
  HMETAFILE wmf = CloseMetaFile(wdc);
  ASSERT_TRUE(wmf);
  std::string old_bytes(GetMetaFileBitsEx(wmf, 0, nullptr), '\0');
  GetMetaFileBitsEx(wmf, UINT(old_bytes.size()), old_bytes.data());
  DeleteMetaFile(wmf);
  // The bytes' window is the area drawn on: played over the same pixels.
  metafile::wmf_document doc;
  ASSERT_TRUE(metafile::parse_wmf(reinterpret_cast<const uint8_t*>(old_bytes.data()), old_bytes.size(), doc));
  metafile::wmf_frame f;
  ASSERT_TRUE(metafile::wmf_natural_frame(doc, f));
  gdi_test::canvas c(40, 40);
  // Playing the window onto the same position and size keeps the scale at one, so drawing
  // coordinates are canvas pixels.
  ASSERT_TRUE(metafile::play_wmf_in(c.dc(), doc, f.window_x, f.window_y, f.window_cx, f.window_cy));
  EXPECT_EQ(c.at(12, 12), BLUE);
  EXPECT_EQ(c.at(20, 20), WHITE);
}

namespace {

// Old-style metafile bytes: the header, the records, the end record.
class wmf_writer {
 public:
  void record(uint16_t function, std::initializer_list<int> params) {
    // Sizes count 16-bit words, with two for the size itself and one for the function: a rectangle
    // with four parameters is 7 words long.
    put32(uint32_t(3 + params.size()));
    put16(function);
    // Cut to 16 bits, which keeps small negative numbers as they are.
    for (int p : params) put16(uint16_t(p));
  }
  // The caller gives the number of objects, which has to cover every slot the records fill.
  std::string bytes(uint16_t objects) const {
    std::string b;
    auto p16 = [&](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    p16(1), p16(9), p16(0x300);
    // 18 bytes of header, the records, and 3 words for the end record: a body of 14 bytes gives 32
    // / 2 + 3 = 19 words.
    const uint32_t words = uint32_t((18 + body_.size()) / 2 + 3);
    b.append(reinterpret_cast<const char*>(&words), 4);
    p16(objects);
    // Stated as the longest record's size, in words. The longest ones written here take 22.
    const uint32_t max = 64;
    b.append(reinterpret_cast<const char*>(&max), 4);
    p16(0);
    b += body_;
    // The end record is three words long and has function 0.
    const uint32_t end = 3;
    b.append(reinterpret_cast<const char*>(&end), 4);
    p16(0);
    return b;
  }

 private:
  void put32(uint32_t v) { body_.append(reinterpret_cast<const char*>(&v), 4); }
  void put16(uint16_t v) { body_.append(reinterpret_cast<const char*>(&v), 2); }
  std::string body_;
};

std::vector<std::string> played_wmf(const std::string& bytes) {
  metafile::wmf_document doc;
  std::string why;
  EXPECT_TRUE(metafile::parse_wmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), doc, &why)) << why;
  gdi_test::canvas c(40, 40);
  // There is no target box: unless the records set a mapping, their coordinates are canvas pixels.
  metafile::play_wmf(c.dc(), doc);
  return c.picture();
}

// Object 0 a blue brush, selected; object 1 the null pen, selected.
void wmf_blue_fill(wmf_writer& w) {
  // The colour goes in as two words, low half first. Created objects take the lowest free slot, so
  // the order of creation gives the numbers selected here.
  w.record(metafile::META_CREATEBRUSHINDIRECT, {BS_SOLID, int(BLUE & 0xFFFF), int(BLUE >> 16), 0});
  w.record(metafile::META_SELECTOBJECT, {0});
  w.record(metafile::META_CREATEPENINDIRECT, {PS_NULL, 0, 0, 0, 0});
  w.record(metafile::META_SELECTOBJECT, {1});
}

// Object 2: the region of (2, 2)-(10, 10) and (20, 2)-(30, 10) in one scan.
void wmf_region(wmf_writer& w) {
  // Behind the bounds 2, 2, 30, 10 comes the scan: four x values, rows 2 to 10, the pairs 2-10 and
  // 20-30, and the count of four again.
  w.record(metafile::META_CREATEREGION, {0, 6, 0, 0, 34, 1, 4, 2, 2, 30, 10, 4, 2, 10, 2, 10, 20, 30, 4});
}

}  // namespace

TEST(MetafileShapes, OldStylePolyPolygonsAndRegionsDraw) {
  {
    SCOPED_TRACE("a poly-polygon's inner ring is a hole");
    wmf_writer w;
    wmf_blue_fill(w);
    // The number of polygons, the points in each, then the points with x first.
    w.record(metafile::META_POLYPOLYGON, {2, 4, 4, 10, 10, 30, 10, 30, 30, 10, 30, 16, 16, 24, 16, 24, 24, 16, 24});
    const std::vector<std::string> pic = played_wmf(w.bytes(2));
    EXPECT_TRUE(blue_at(pic, 12, 12));
    EXPECT_FALSE(blue_at(pic, 20, 20));
  }
  {
    SCOPED_TRACE("a region filled with the brush");
    wmf_writer w;
    wmf_blue_fill(w);
    wmf_region(w);
    // The region's slot, then the brush's.
    w.record(metafile::META_FILLREGION, {2, 0});
    const std::vector<std::string> pic = played_wmf(w.bytes(3));
    EXPECT_TRUE(blue_at(pic, 5, 5));
    EXPECT_TRUE(blue_at(pic, 25, 5));
    EXPECT_FALSE(blue_at(pic, 15, 5));
  }
  {
    SCOPED_TRACE("a region as the clip, in the picture's units");
    wmf_writer w;
    wmf_blue_fill(w);
    wmf_region(w);
    w.record(metafile::META_SETMAPMODE, {MM_ANISOTROPIC});
    // A window of 20 over a viewport of 40 doubles everything. A clip taken in canvas pixels would
    // end at (10, 10) and leave (18, 18) white.
    w.record(metafile::META_SETWINDOWEXT, {20, 20});
    w.record(metafile::META_SETVIEWPORTEXT, {40, 40});
    w.record(metafile::META_SELECTCLIPREGION, {2});
    // Old-style parameters run backwards: bottom, right, top, left. Doubled, the box covers the
    // whole canvas, so the clip alone limits the fill.
    w.record(metafile::META_RECTANGLE, {20, 20, 0, 0});
    const std::vector<std::string> pic = played_wmf(w.bytes(3));
    // The region's (2, 2)-(10, 10) is (4, 4)-(20, 20) on the canvas.
    EXPECT_TRUE(blue_at(pic, 6, 6));
    EXPECT_TRUE(blue_at(pic, 18, 18));
    EXPECT_FALSE(blue_at(pic, 30, 30));
  }
  {
    SCOPED_TRACE("a region whose scans run past the record is refused");
    wmf_writer w;
    // The scan claims 40 x values, but the record ends right after its rows.
    w.record(metafile::META_CREATEREGION, {0, 6, 0, 0, 34, 1, 4, 2, 2, 30, 10, 40, 2, 10});
    const std::string bytes = w.bytes(1);
    metafile::wmf_document doc;
    // Parsed directly, because played_wmf expects its bytes to be accepted.
    EXPECT_FALSE(metafile::parse_wmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), doc));
  }
}

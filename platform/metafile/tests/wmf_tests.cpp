// Metafiles: a drawing recorded, written, read back and played equals the
// same drawing made directly; the placeable header; damaged metafiles are
// refused whole and damaged picture blocks draw nothing.
#include <gtest/gtest.h>

#include "platform/metafile/wmf_document.h"
#include "platform/metafile/wmf_player.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/metafile/wmf_records.h"
#include "platform/tests/gdi_canvas.h"

using namespace metafile;

namespace {

// Runs the metafile code from end to end: a drawing goes through the recorder into bytes, through
// parse_wmf into records, and through play_wmf onto a canvas. The two draw specialisations issue
// the same calls, one to a device context and one to a recorder, so their pixels can be compared
// exactly; a shape added to one has to be added to the other. The remaining tests check the
// placeable header, and feed in damaged bytes or picture blocks made from sound recorder output.
const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A 2 x 2 packed DIB at 8 bits: red, green / blue, white (top row first).
std::string small_dib(uint32_t colours_claimed = 4) {
  // The block is a 40-byte header, four 4-byte colours and two 4-byte rows. Four colours are
  // written whatever colours_claimed says, so a claim of 200 asks for 800 bytes of table where
  // just 24 bytes follow the header.
  std::string d;
  const auto add32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(char(v >> (8 * i))); };
  add32(40), add32(2), add32(2), add32(1 | 8 << 16), add32(0), add32(0), add32(0), add32(0);
  add32(colours_claimed), add32(0);
  add32(0xFF0000), add32(0x00FF00), add32(0x0000FF), add32(0xFFFFFF);
  // Pixels are indices into the colour table, and each 2-byte row is padded to 4 bytes.
  d += std::string{2, 3, 0, 0, 0, 1, 0, 0};  // bottom row first
  return d;
}

// One drawing, made through a metafile recorder or directly.
template <class Target>
void draw(Target& t);

// Wraps the HDC in a type of its own, so that draw can be specialised for it beside wmf_recorder.
struct direct {
  HDC dc;
};

template <>
void draw(direct& d) {
  HDC dc = d.dc;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  LOGBRUSH lb{BS_SOLID, RGB(0, 160, 0), 0};
  HBRUSH brush = CreateBrushIndirect(&lb);
  HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
  Rectangle(dc, 2, 2, 14, 10);
  Ellipse(dc, 16, 2, 30, 14);
  POINT tri[3] = {{2, 30}, {12, 16}, {22, 30}};
  Polygon(dc, tri, 3);
  MoveToEx(dc, 0, 31, nullptr);
  LineTo(dc, 31, 20);
  SetPixel(dc, 30, 30, RGB(255, 0, 0));
  const std::string dib = small_dib();
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(const_cast<char*>(dib.data()));
  // The pixels start after the 40-byte header and the 16-byte colour table.
  StretchDIBits(dc, 24, 22, 4, 4, 0, 0, 2, 2, dib.data() + 40 + 16, info, DIB_RGB_COLORS, SRCCOPY);
  // The old objects go back in first, because a pen or brush must not be deleted while it is
  // selected.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

template <>
void draw(wmf_recorder& r) {
  const int pen = r.create_pen(PS_SOLID, 1, RGB(0, 0, 255));
  const int brush = r.create_brush(LOGBRUSH{BS_SOLID, RGB(0, 160, 0), 0});
  r.select_object(pen);
  r.select_object(brush);
  r.rectangle(2, 2, 14, 10);
  r.ellipse(16, 2, 30, 14);
  POINT tri[3] = {{2, 30}, {12, 16}, {22, 30}};
  r.polygon(tri, 3);
  r.move_to(0, 31);
  r.line_to(31, 20);
  r.set_pixel(30, 30, RGB(255, 0, 0));
  r.stretch_dib(24, 22, 4, 4, 0, 0, 2, 2, small_dib(), SRCCOPY);
  r.delete_object(pen);
  r.delete_object(brush);
}

}  // namespace

TEST(Metafile, RecordedDrawingPlaysBackAsDrawnDirectly) {
  gdi_test::canvas expected(32, 32), actual(32, 32);
  direct d{expected.dc()};
  draw(d);
  wmf_recorder r;
  draw(r);
  for (bool placeable : {false, true}) {
    const std::string bytes = placeable ? r.placeable_bytes(0, 0, 32, 32, 96) : r.bytes();
    wmf_document doc;
    std::string why;
    ASSERT_TRUE(parse_wmf(u8(bytes), bytes.size(), doc, &why)) << why;
    EXPECT_EQ(doc.placeable, placeable);
    // One pen and one brush are created, so the table needs two slots.
    EXPECT_EQ(doc.object_count, 2);
    gdi_test::canvas out(32, 32);
    play_wmf(out.dc(), doc);
    EXPECT_EQ(out.pixels(), expected.pixels()) << (placeable ? "placeable" : "plain");
  }
  // The context comes back with its own objects.
  wmf_document doc;
  const std::string bytes = r.bytes();
  ASSERT_TRUE(parse_wmf(u8(bytes), bytes.size(), doc));
  const HGDIOBJ pen_before = GetCurrentObject(actual.dc(), OBJ_PEN);
  play_wmf(actual.dc(), doc);
  // The drawing selects a pen of its own, so an unchanged handle shows that playback undid the
  // selection.
  EXPECT_EQ(GetCurrentObject(actual.dc(), OBJ_PEN), pen_before);
}

TEST(Metafile, PlaceableHeaderCarriesKeyBoxUnitsAndChecksum) {
  wmf_recorder r;
  r.rectangle(0, 0, 10, 10);
  // The box is 1435 - (-5) = 1440 units wide and 720 high, which at 1440 units per inch gives the
  // 96 and 48 pixels checked below. The negative left edge also shows that the box is read as
  // signed.
  const std::string bytes = r.placeable_bytes(-5, 0, 1435, 720, 1440);
  const auto w16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  EXPECT_EQ(w16(0) | uint32_t(w16(2)) << 16, placeable_key);
  uint16_t sum = 0;
  // The sum covers the 20 bytes before it and is itself stored at byte 20.
  for (size_t i = 0; i < 10; ++i) sum ^= w16(2 * i);
  EXPECT_EQ(w16(20), sum);
  wmf_document doc;
  ASSERT_TRUE(parse_wmf(u8(bytes), bytes.size(), doc));
  EXPECT_EQ(doc.box_left, -5);
  EXPECT_EQ(doc.box_bottom, 720);
  EXPECT_EQ(doc.units_per_inch, 1440);
  wmf_frame frame;
  ASSERT_TRUE(wmf_natural_frame(doc, frame));
  EXPECT_EQ(frame.width, 96);   // one inch
  EXPECT_EQ(frame.height, 48);  // half an inch
  // The header's size field counts words of the whole metafile.
  const std::string plain = r.bytes();
  EXPECT_EQ(size_t(uint8_t(plain[6]) | uint8_t(plain[7]) << 8) * 2, plain.size());
}

TEST(Metafile, DamagedMetafilesAreRefusedWhole) {
  wmf_recorder r;
  POINT pts[2] = {{0, 0}, {5, 5}};
  r.polyline(pts, 2);
  r.rectangle(1, 1, 4, 4);
  const std::string good = r.bytes();
  wmf_document doc;
  ASSERT_TRUE(parse_wmf(u8(good), good.size(), doc));
  // The plain header takes 9 words. The polyline follows with its length in four bytes, its
  // function in two, and its point count at first + 6.
  const size_t first = 18;  // the first record
  struct damage { const char* what; std::function<void(std::string&)> apply; };
  // The sound polyline is 8 words long: 3 of header, the count and two points. The first case
  // claims 0x7F70 words, the third claims 100 points and so needs 201 parameter words where 5
  // exist, and the fourth leaves 9 of the record's 16 bytes.
  const damage cases[] = {
      {"record runs past the end", [&](std::string& s) { s[first] = char(0x70); s[first + 1] = 0x7F; }},
      {"record shorter than its header", [&](std::string& s) { s[first] = 2; }},
      {"point count beyond the record", [&](std::string& s) { s[first + 6] = 100; }},
      {"cut inside a record", [&](std::string& s) { s.resize(first + 9); }},
      {"bad header", [&](std::string& s) { s[2] = 7; }},
      {"cut inside the header", [&](std::string& s) { s.resize(10); }},
  };
  for (const damage& d : cases) {
    std::string bad = good;
    d.apply(bad);
    std::string why;
    // doc still holds an earlier result here, so the empty record list also shows that parse_wmf
    // resets its output.
    EXPECT_FALSE(parse_wmf(u8(bad), bad.size(), doc, &why)) << d.what;
    EXPECT_TRUE(doc.records.empty()) << d.what;
  }
}

TEST(Metafile, PictureBlocksThatDoNotFitDrawNothing) {
  for (uint32_t claimed : {4u, 200u}) {
    wmf_recorder r;
    std::string dib = small_dib(claimed);
    r.stretch_dib(0, 0, 8, 8, 0, 0, 2, 2, dib, SRCCOPY);
    const std::string bytes = r.bytes();
    wmf_document doc;
    // Both claims parse, because the parser checks this record's word count and leaves the picture
    // block to be judged when it is drawn.
    ASSERT_TRUE(parse_wmf(u8(bytes), bytes.size(), doc));
    gdi_test::canvas out(8, 8);
    play_wmf(out.dc(), doc);
    // A colour table longer than the block leaves the canvas white.
    EXPECT_EQ(out.at(0, 0), claimed == 4 ? RGB(255, 0, 0) : RGB(255, 255, 255)) << claimed;
  }
}

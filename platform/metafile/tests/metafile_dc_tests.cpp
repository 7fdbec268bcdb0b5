// Metafile contexts: what is drawn on one plays back as drawn directly,
// at its size or scaled, as an enhanced metafile or written as an old-style
// one; pictures on the clipboard belong to it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/metafile/wmf_document.h"
#include "platform/metafile/wmf_player.h"
#include "platform/tests/gdi_canvas.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/metafile.h"

namespace {

// Everything the engine's drawing uses: objects, colours, modes, mapping,
// clipping, text, fills and a copied bitmap.
void draw_scene(HDC dc) {
  // Everything is drawn off the origin, so a playback that loses the viewport shift moves the
  // shapes by (3, 2) and fails the comparison.
  SetViewportOrgEx(dc, 3, 2, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
  HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
  HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
  Rectangle(dc, 2, 2, 30, 20);
  Ellipse(dc, 34, 2, 60, 24);
  POINT tri[3] = {{2, 50}, {14, 30}, {26, 50}};
  Polygon(dc, tri, 3);
  POINT zig[4] = {{30, 30}, {40, 50}, {50, 30}, {60, 50}};
  Polyline(dc, zig, 4);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
  RECT cell{62, 2, 78, 18};
  FillRect(dc, &cell, hatch);
  // The stock object comes as a general handle and is rewrapped as the brush handle FrameRect
  // takes.
  FrameRect(dc, &cell, make_handle<HBRUSH>(handle_id(GetStockObject(BLACK_BRUSH))));
  // Gone long before playback, so a recording can't lean on the handle and must keep the brush's
  // description itself.
  DeleteObject(hatch);
  SetPixel(dc, 70, 40, RGB(255, 0, 0));
  // The clip cuts the rounded box below at its top, right and bottom, and leaves only its left
  // edge whole.
  IntersectClipRect(dc, 0, 52, 40, 60);
  RoundRect(dc, 2, 50, 60, 70, 8, 8);
  // A null region lifts the clip; otherwise the text further down would be cut away.
  SelectClipRgn(dc, HRGN{});
  LOGFONTW lf{};
  lf.lfHeight = -12;
  // Twelve bytes are the five letters and the closing zero, two bytes each.
  std::memcpy(lf.lfFaceName, u"Arial", 12);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextColor(dc, RGB(128, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 4, 72, u"Gr\u00fc\u00dfe 1,2", 10);
  // The point given is now the right end of the baseline. With an opaque background the yellow
  // text box enters the comparison too, so wrong text extents show.
  SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 0));
  TextOutW(dc, 76, 94, u"right", 5);
  SelectObject(dc, old_font);
  DeleteObject(font);
  // The one white pixel sits off centre, so a flipped or shifted copy is noticed. The canvas dies
  // with this function, so a recording must hold the copied pixels itself.
  gdi_test::canvas source(6, 6, RGB(0, 0, 0));
  SetPixel(source.dc(), 1, 1, RGB(255, 255, 255));
  BitBlt(dc, 66, 50, 6, 6, source.dc(), 0, 0, SRCCOPY);
  PatBlt(dc, 66, 60, 8, 4, PATCOPY);
  // The old objects go back first, because GDI won't properly delete a pen or brush that is still
  // selected.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

constexpr int W = 80, H = 100;

// The caller owns the handle and deletes it. EXPECT is used because ASSERT needs a function that
// returns nothing.
HENHMETAFILE record_scene(const RECT* frame = nullptr, LPCWSTR description = nullptr) {
  HDC mdc = CreateEnhMetaFileW(HDC{}, nullptr, frame, description);
  EXPECT_TRUE(mdc);
  draw_scene(mdc);
  return CloseEnhMetaFile(mdc);
}

// The frame of the whole canvas in 0.01 mm at 96 pixels per inch.
RECT canvas_frame() { return RECT{0, 0, W * 2540 / 96, H * 2540 / 96}; }

}  // namespace

TEST(MetafileContext, EnhancedPlaybackEqualsDirectDrawing) {
  gdi_test::canvas expected(W, H), actual(W, H);
  draw_scene(expected.dc());
  // The frame is cut to 2116 x 2645, which to_pixels rounds back to 80 x 100. The picture
  // therefore plays one to one, and the pixels can be compared exactly.
  const RECT frame = canvas_frame();
  HENHMETAFILE mf = record_scene(&frame);
  ASSERT_TRUE(mf);
  RECT into{0, 0, W, H};
  ASSERT_TRUE(PlayEnhMetaFile(actual.dc(), mf, &into));
  EXPECT_EQ(actual.pixels(), expected.pixels());
  // The context is as it was: mapping, objects, clip.
  POINT org{};
  GetViewportOrgEx(actual.dc(), &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_EQ(GetMapMode(actual.dc()), MM_TEXT);
  DeleteEnhMetaFile(mf);
}

TEST(MetafileContext, PlaybackScalesTheFrameOntoTheRectangle) {
  HDC mdc = CreateEnhMetaFileW(HDC{}, nullptr, nullptr, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{10, 10, 20, 20};
  FillRect(mdc, &r, red);
  DeleteObject(red);
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  ENHMETAHEADER head{};
  ASSERT_EQ(GetEnhMetaFileHeader(mf, sizeof head, &head), sizeof head);
  EXPECT_EQ(head.rclBounds.left, 10);  // without a frame, the area drawn on
  EXPECT_EQ(head.rclBounds.right, 20);
  gdi_test::canvas c(60, 60);
  // The 10 x 10 area lands on a box twice its size: its left edge 10 goes to 20 and its right edge
  // 20 to 40, so pixel 39 is red and pixel 40 still white.
  RECT into{20, 20, 40, 40};
  PlayEnhMetaFile(c.dc(), mf, &into);
  EXPECT_EQ(c.at(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(c.at(39, 39), RGB(255, 0, 0));
  EXPECT_EQ(c.at(19, 19), RGB(255, 255, 255));
  EXPECT_EQ(c.at(40, 40), RGB(255, 255, 255));
  DeleteEnhMetaFile(mf);
  EXPECT_FALSE(PlayEnhMetaFile(c.dc(), mf, &into));  // deleted
}

TEST(MetafileContext, FrameAndDescriptionAreKept) {
  // Deliberately unrelated to the size of the scene: the header must return the frame as given,
  // not as drawn.
  const RECT frame{0, 0, 5000, 2500};
  // The literal's own ending zero serves as the closing one after the two texts.
  HENHMETAFILE mf = record_scene(&frame, reinterpret_cast<LPCWSTR>(u"Trevik\0Graph\0"));
  ENHMETAHEADER head{};
  ASSERT_TRUE(GetEnhMetaFileHeader(mf, sizeof head, &head));
  EXPECT_EQ(head.rclFrame.right, 5000);
  EXPECT_EQ(head.rclFrame.bottom, 2500);
  EXPECT_EQ(head.dSignature, ENHMETA_SIGNATURE);
  std::u16string desc(GetEnhMetaFileDescriptionW(mf, 0, nullptr), u'\0');
  GetEnhMetaFileDescriptionW(mf, UINT(desc.size()), reinterpret_cast<LPWSTR>(desc.data()));
  // The length has to be given, since a string built from the bare literal would stop at the first
  // zero. It is 6 + 1 + 5 + 1 = 13, without the closing zero.
  EXPECT_EQ(desc, std::u16string(u"Trevik\0Graph\0", 13));
  HENHMETAFILE copy = CopyEnhMetaFileW(mf, nullptr);
  DeleteEnhMetaFile(mf);
  EXPECT_TRUE(GetEnhMetaFileHeader(copy, sizeof head, &head));  // the copy lives on
  DeleteEnhMetaFile(copy);
  // Only in-memory pictures.
  EXPECT_FALSE(CreateEnhMetaFileW(HDC{}, reinterpret_cast<LPCWSTR>(u"x.emf"), nullptr, nullptr));
}

TEST(MetafileContext, OldStyleBytesPlayBackAsDrawn) {
  gdi_test::canvas expected(W, H), actual(W, H), from_enhanced(W, H);
  draw_scene(expected.dc());
  HDC mdc = CreateMetaFileW(nullptr);
  draw_scene(mdc);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_TRUE(mf);
  // The first call, without a buffer, gives the size for the second.
  std::string bytes(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
  ASSERT_EQ(GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data()), bytes.size());
  DeleteMetaFile(mf);
  // Shows only that the written bytes are accepted back; the picture itself is judged from doc
  // below.
  HMETAFILE again = SetMetaFileBitsEx(UINT(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  ASSERT_TRUE(again);
  // The bytes carry their own mapping (the window over the area drawn):
  // played into that area of pixels they give the same picture.
  metafile::wmf_document doc;
  ASSERT_TRUE(metafile::parse_wmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), doc));
  metafile::wmf_frame f;
  ASSERT_TRUE(metafile::wmf_natural_frame(doc, f));
  // The window starts at the origin, as drawn_area makes it, so its own size at (0, 0) plays one
  // to one.
  ASSERT_TRUE(metafile::play_wmf_in(actual.dc(), doc, 0, 0, f.window_cx, f.window_cy));
  EXPECT_EQ(actual.pixels(), expected.pixels());
  DeleteMetaFile(again);
  // An enhanced picture's old-style form, the same way.
  const RECT frame = canvas_frame();
  HENHMETAFILE emf = record_scene(&frame);
  std::string wmf(GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, HDC{}), '\0');
  GetWinMetaFileBits(emf, UINT(wmf.size()), reinterpret_cast<BYTE*>(wmf.data()), MM_ANISOTROPIC, HDC{});
  ASSERT_TRUE(metafile::parse_wmf(reinterpret_cast<const uint8_t*>(wmf.data()), wmf.size(), doc));
  // This window comes from the frame and not from the area drawn on, so the target is the whole
  // canvas.
  ASSERT_TRUE(metafile::play_wmf_in(from_enhanced.dc(), doc, 0, 0, W, H));
  EXPECT_EQ(from_enhanced.pixels(), expected.pixels());
  DeleteEnhMetaFile(emf);
}

TEST(MetafileContext, EnhancedBytesPlayBackAsDrawnWithFrameAndDescription) {
  gdi_test::canvas expected(W, H), actual(W, H);
  draw_scene(expected.dc());
  const RECT frame = canvas_frame();
  HENHMETAFILE mf = record_scene(&frame, reinterpret_cast<LPCWSTR>(u"Trevik\0Sketch\0"));
  std::string bytes(GetEnhMetaFileBits(mf, 0, nullptr), '\0');
  // 88 bytes are the basic enhanced header, so the picture has to hold more than that.
  ASSERT_GT(bytes.size(), 88u);
  ASSERT_EQ(GetEnhMetaFileBits(mf, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())), bytes.size());
  // Deleted before the bytes go back in, so nothing below can come from the recording.
  DeleteEnhMetaFile(mf);
  HENHMETAFILE again = SetEnhMetaFileBits(UINT(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  ASSERT_TRUE(again);
  RECT into{0, 0, W, H};
  ASSERT_TRUE(PlayEnhMetaFile(actual.dc(), again, &into));
  EXPECT_EQ(actual.pixels(), expected.pixels());
  ENHMETAHEADER head{};
  ASSERT_TRUE(GetEnhMetaFileHeader(again, sizeof head, &head));
  EXPECT_EQ(head.rclFrame.right, frame.right);
  EXPECT_EQ(head.rclFrame.bottom, frame.bottom);
  std::u16string desc(GetEnhMetaFileDescriptionW(again, 0, nullptr), u'\0');
  GetEnhMetaFileDescriptionW(again, UINT(desc.size()), reinterpret_cast<LPWSTR>(desc.data()));
  EXPECT_EQ(desc, std::u16string(u"Trevik\0Sketch\0", 14));
  DeleteEnhMetaFile(again);
}

// Damaged enhanced bytes are refused whole: a byte count past the block,
// a record longer than what is left, a point count past its record, a text
// past its record, no end record.
TEST(MetafileContext, DamagedEnhancedBytesAreRefused) {
  // A small picture with one polyline and one text, the two records damaged below.
  HDC mdc = CreateEnhMetaFileW(HDC{}, nullptr, nullptr, nullptr);
  POINT zig[3] = {{1, 1}, {9, 9}, {1, 9}};
  Polyline(mdc, zig, 3);
  TextOutW(mdc, 4, 4, u"ab", 2);
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  std::string bytes(GetEnhMetaFileBits(mf, 0, nullptr), '\0');
  GetEnhMetaFileBits(mf, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(mf);
  // Copied out with memcpy, since a string's bytes can't be read directly as a uint32_t.
  auto u32_at = [&](const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto put = [](std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  // Offsets of the first records of a type.
  auto find = [&](uint32_t type) {
    // Every record starts with its type and its size in bytes. The walk begins behind the header,
    // whose size is at offset 4; 0 means not found, as only the header starts there.
    for (size_t at = u32_at(bytes, 4); at + 8 <= bytes.size(); at += u32_at(bytes, at + 4))
      if (u32_at(bytes, at) == type) return at;
    return size_t(0);
  };
  // Type 4 is a polyline and type 84 a wide-character text.
  const size_t poly = find(4), text = find(84);
  ASSERT_TRUE(poly && text);
  std::vector<std::pair<const char*, std::string>> cases;
  // Each case starts again from the good bytes, so only one thing is wrong at a time.
  std::string b = bytes;
  // Offset 48 of the header holds the picture's total byte count, here four more than there are.
  put(b, 48, uint32_t(bytes.size() + 4));
  cases.push_back({"count past the block", b});
  b = bytes;
  // The record's size field, right behind its type.
  put(b, poly + 4, 0x7FFFFFF0);
  cases.push_back({"record past the end", b});
  b = bytes;
  // The point count follows the 8 bytes of type and size and the 16 of bounds; the record holds
  // three points, not 1000.
  put(b, poly + 24, 1000);
  cases.push_back({"points past the record", b});
  b = bytes;
  // The offset of the string within its record, sent far past the record's end.
  put(b, text + 48, 4000);
  cases.push_back({"text past the record", b});
  // The end record is 20 bytes long. The total is corrected as well, so that the missing end
  // record is the only thing left to object to.
  b = bytes.substr(0, bytes.size() - 20);
  put(b, 48, uint32_t(b.size()));
  cases.push_back({"no end record", b});
  b = bytes;
  // The first record must be of type 1, the header.
  put(b, 0, 2);
  cases.push_back({"no header", b});
  for (const auto& [why, damaged] : cases) {
    SCOPED_TRACE(why);
    HENHMETAFILE got = SetEnhMetaFileBits(UINT(damaged.size()), reinterpret_cast<const BYTE*>(damaged.data()));
    EXPECT_FALSE(got);
  }
}

// Records other writers use for pictures: geometric pens, poly-polygons,
// Bezier curves, pattern stretches.
TEST(MetafileContext, EnhancedBytesOfOtherWritersDraw) {
  std::string out;
  auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  // The size goes in as 0 and is filled in after the body has run, so no body has to know its own
  // length.
  auto record = [&](uint32_t type, auto body) {
    const size_t at = out.size();
    u32(type), u32(0);
    body();
    const uint32_t size = uint32_t(out.size() - at);
    std::memcpy(out.data() + at + 4, &size, 4);
  };
  record(1, [&] {
    // The bounds include their last pixel, hence 79 and 49 for 80 x 50. The frame is the same area
    // in 0.01 mm: 80 * 2540 / 96 is 2117, rounded.
    for (int v : {0, 0, 79, 49, 0, 0, 2117, 1323}) u32(uint32_t(v));
    u32(ENHMETA_SIGNATURE), u32(0x10000), u32(0), u32(0), u16(4), u16(0), u32(0), u32(0), u32(0);
    u32(1920), u32(1080), u32(508), u32(286);
  });
  record(95, [&] {  // a geometric solid red pen, one wide, into slot 1
    u32(1), u32(0), u32(0), u32(0), u32(0), u32(0x10000), u32(1), u32(0), u32(RGB(255, 0, 0)), u32(0), u32(0);
  });
  // Type 37 selects the object in a slot, and type 39 below creates a brush in one.
  record(37, [&] { u32(1); });
  record(39, [&] { u32(2), u32(0), u32(RGB(0, 0, 255)), u32(0); });
  record(37, [&] { u32(2); });
  record(91, [&] {  // two squares
    for (int v : {0, 0, -1, -1}) u32(uint32_t(v));
    // Two polygons with eight points in all, four in each; the points follow as 16-bit pairs.
    u32(2), u32(8), u32(4), u32(4);
    for (int v : {10, 10, 20, 10, 20, 20, 10, 20, 30, 10, 40, 10, 40, 20, 30, 20}) u16(uint16_t(v));
  });
  record(85, [&] {  // a straight curve along y = 30
    for (int v : {0, 0, -1, -1}) u32(uint32_t(v));
    u32(4);
    // All four control points lie on one line, so the curve must pass through (30, 30) however
    // finely it is divided.
    for (int v : {0, 30, 20, 30, 40, 30, 60, 30}) u16(uint16_t(v));
  });
  record(77, [&] {  // the brush stretched over a box
    for (int v : {0, 0, -1, -1}) u32(uint32_t(v));
    // PATCOPY needs the brush alone, so the bitmap's offsets and sizes further on stay 0.
    u32(50), u32(10), u32(10), u32(10), u32(PATCOPY), u32(0), u32(0);
    for (int i = 0; i < 6; ++i) u32(0);
    u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  });
  // The end record: no palette, and its own size of 20 repeated in the last field.
  record(14, [&] { u32(0), u32(16), u32(20); });
  const uint32_t total = uint32_t(out.size());
  // The header went in with a total of 0, because the length is only known here.
  std::memcpy(out.data() + 48, &total, 4);
  HENHMETAFILE mf = SetEnhMetaFileBits(total, reinterpret_cast<const BYTE*>(out.data()));
  ASSERT_TRUE(mf);
  gdi_test::canvas c(80, 50);
  const RECT into{0, 0, 80, 50};
  ASSERT_TRUE(PlayEnhMetaFile(c.dc(), mf, &into));
  DeleteEnhMetaFile(mf);
  // The points cover the inside of both squares, the red outline at x = 10, the gap between the
  // squares, the curve and the brushed box.
  EXPECT_EQ(c.at(15, 15), RGB(0, 0, 255));
  EXPECT_EQ(c.at(35, 15), RGB(0, 0, 255));
  EXPECT_EQ(c.at(10, 15), RGB(255, 0, 0));
  EXPECT_EQ(c.at(25, 15), RGB(255, 255, 255));
  EXPECT_EQ(c.at(30, 30), RGB(255, 0, 0));
  EXPECT_EQ(c.at(55, 15), RGB(0, 0, 255));
  // A poly-polygon whose counts do not add up to its points is refused.
  std::string damaged = out;
  // 0x5b is 91, the poly-polygon's type, as it lies in memory with the low byte first.
  const size_t poly = damaged.find(std::string("\x5b\0\0\0", 4));
  ASSERT_NE(poly, std::string::npos);
  // The first polygon's count becomes 9, so the counts add up to 13 against the 8 points stated.
  damaged[poly + 32] = 9;
  EXPECT_FALSE(SetEnhMetaFileBits(total, reinterpret_cast<const BYTE*>(damaged.data())));
}

// A pen far wider than the picture (a damaged width) covers the picture
// and costs no more than the area drawn on.
TEST(MetafileContext, APenWiderThanThePictureCoversIt) {
  // 20 pixels give 529, which rounds back to 20 at 96 dpi.
  const RECT frame{0, 0, 20 * 2540 / 96, 20 * 2540 / 96};
  HDC mdc = CreateEnhMetaFileW(HDC{}, nullptr, &frame, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 4000000, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(mdc, pen);
  MoveToEx(mdc, 10, 10, nullptr);
  LineTo(mdc, 12, 10);
  SelectObject(mdc, old);
  DeleteObject(pen);
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  gdi_test::canvas c(20, 20);
  const RECT into{0, 0, 20, 20};
  ASSERT_TRUE(PlayEnhMetaFile(c.dc(), mf, &into));
  DeleteEnhMetaFile(mf);
  // Opposite corners are enough: the short line lies in the middle, so only the pen's width can
  // reach both.
  EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.at(19, 19), RGB(255, 0, 0));
}

TEST(MetafileContext, OldStyleCoordinatesAreClampedAndDamagedBytesRefused) {
  HDC mdc = CreateMetaFileW(nullptr);
  MoveToEx(mdc, -100000, 5, nullptr);
  LineTo(mdc, 100000, 5);
  HMETAFILE mf = CloseMetaFile(mdc);
  std::string bytes(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
  GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data());
  DeleteMetaFile(mf);
  metafile::wmf_document doc;
  ASSERT_TRUE(metafile::parse_wmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), doc));
  bool seen = false;
  for (const auto& r : doc.records)
    if (r.function == 0x0213) {  // the line's end
      // Old-style coordinates are signed 16-bit. 100000 has to stop at the largest of them; cut to
      // its low 16 bits it would turn into -31072 and the line would end on the wrong side.
      EXPECT_EQ(r.sword(1), 32767);
      seen = true;
    }
  EXPECT_TRUE(seen);
  std::string damaged = bytes;
  // The header takes 18 bytes, so this is the low half of the first record's size: 0x7F70 words,
  // far more than follow.
  damaged[18] = char(0x70);
  damaged[19] = char(0x7F);
  EXPECT_FALSE(SetMetaFileBitsEx(UINT(damaged.size()), reinterpret_cast<const BYTE*>(damaged.data())));
}

TEST(MetafileContext, AContextDeletedInsteadOfClosedIsGone) {
  for (bool enhanced : {true, false}) {
    SCOPED_TRACE(enhanced);
    HDC dc = enhanced ? CreateEnhMetaFileW(HDC{}, nullptr, nullptr, nullptr) : CreateMetaFileW(nullptr);
    ASSERT_TRUE(dc);
    Rectangle(dc, 2, 2, 30, 20);
    // Deleting must also drop the pending entry, or the Close call below would still find it.
    EXPECT_TRUE(DeleteDC(dc));
    // Cleared, so the error checked below can only come from the Close call.
    SetLastError(0);
    if (enhanced) EXPECT_FALSE(CloseEnhMetaFile(dc));
    else EXPECT_FALSE(CloseMetaFile(dc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  }
}

TEST(MetafileContext, PicturesOnTheClipboardAreFreedWithIt) {
  HENHMETAFILE emf = record_scene();
  HDC mdc = CreateMetaFileW(nullptr);
  Rectangle(mdc, 0, 0, 10, 10);
  HMETAFILE wmf = CloseMetaFile(mdc);
  // On the clipboard an old-style picture is a memory block with the handle inside, so freeing the
  // block alone would leave the metafile in the table.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
  *pict = METAFILEPICT{MM_ANISOTROPIC, 1000, 1000, wmf};
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(HWND{}));
  EmptyClipboard();
  // From here on the clipboard owns both pictures, which is why the test deletes neither.
  SetClipboardData(CF_ENHMETAFILE, emf);
  SetClipboardData(CF_METAFILEPICT, block);
  ASSERT_TRUE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(HWND{}));
  EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), emf);
  // Frees what the clipboard holds; both handles must be unknown afterwards.
  EmptyClipboard();
  CloseClipboard();
  ENHMETAHEADER head{};
  EXPECT_EQ(GetEnhMetaFileHeader(emf, sizeof head, &head), 0u);
  EXPECT_EQ(GetMetaFileBitsEx(wmf, 0, nullptr), 0u);
}

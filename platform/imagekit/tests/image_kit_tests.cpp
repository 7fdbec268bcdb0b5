// The image kit: every format from memory and from a file, by type number
// and by content, checked pixel by pixel; the type table; bitmaps made from
// images; and damaged pictures of every format, which must give no image.
#include <gtest/gtest.h>

#include <functional>

#include "platform/imagekit/image_kit.h"
#include "platform/imagekit/tests/picture_writers.h"
#include "platform/win32/gdi.h"
#include "tests/support/temp_dir.h"

using namespace picture_test;

namespace {

// Which known picture a case must show. The value selects both the expected size in expect_pixels
// and the colours in expected().
enum class look { reference, checker, jpeg_halves, wmf_square };

// One sample picture: a writer that builds its bytes, the type it must be recognised as, and how
// far its decoded colours may stray. Only the lossy or low-precision samples have a tolerance
// above 0.
struct format_case {
  const char* name;
  std::function<std::string()> write;
  int type;
  look shows;
  int tolerance;  // per channel
};

// The shared table that the format-wide tests walk through. A format added here is also put
// through the damage and byte-change tests, so it needs an extension in file_name() and a size
// change in enlarge().
const std::vector<format_case>& cases() {
  static const std::vector<format_case> all = {
      {"bmp_24", bmp_24, imagekit::type_bmp, look::reference, 0},
      {"bmp_8", bmp_8, imagekit::type_bmp, look::reference, 0},
      {"bmp_rle8", bmp_rle8, imagekit::type_bmp, look::reference, 0},
      {"bmp_rle4", bmp_rle4, imagekit::type_bmp, look::reference, 0},
      {"bmp_bitfields_16", bmp_bitfields_16, imagekit::type_bmp, look::reference, 8},
      {"bmp_32_top_down", bmp_32_top_down, imagekit::type_bmp, look::reference, 0},
      {"bmp_core_1", bmp_core_1, imagekit::type_bmp, look::checker, 0},
      {"ico_dib", ico_dib, imagekit::type_ico, look::reference, 0},
      {"ico_png", ico_png, imagekit::type_ico, look::reference, 0},
      {"tga_24", tga_24, imagekit::type_tga, look::reference, 0},
      {"tga_rle_32_top_down", tga_rle_32_top_down, imagekit::type_tga, look::reference, 0},
      {"tga_mapped", tga_mapped, imagekit::type_tga, look::reference, 0},
      {"pcx_8", pcx_8, imagekit::type_pcx, look::reference, 0},
      {"pcx_24", pcx_24, imagekit::type_pcx, look::reference, 0},
      {"ras_24", ras_24, imagekit::type_ras, look::reference, 0},
      {"ras_8_rle", ras_8_rle, imagekit::type_ras, look::reference, 0},
      {"wbmp", wbmp, imagekit::type_wbmp, look::checker, 0},
      {"png", png_rgba, imagekit::type_png, look::reference, 0},
      {"jpeg", jpeg_halves, imagekit::type_jpeg, look::jpeg_halves, 12},
      {"tiff", tiff_rgb, imagekit::type_tiff, look::reference, 0},
      {"gif", gif_interlaced, imagekit::type_gif, look::reference, 0},
      {"jp2", jp2_rgb, imagekit::type_jp2, look::reference, 0},
      {"wmf", wmf_square, imagekit::type_wmf, look::wmf_square, 0},
  };
  return all;
}

// Compares the four channels separately, alpha included, so an error in one cannot carry into the
// next. With a tolerance of 8, 0x80 against 0x78 passes and 0x80 against 0x77 does not.
bool close(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// The colour expected at (x, y), alpha included.
uint32_t expected(const format_case& c, int x, int y) {
  // The generated pictures return straight from the switch; the reference picture goes on to the
  // exceptions below, which depend on the case name because only some writers make a pixel
  // transparent.
  switch (c.shows) {
    case look::checker: return checker_white(x, y) ? 0xFFFFFFFF : 0xFF000000;
    case look::jpeg_halves: return x < 8 ? 0xFFFF0000 : 0xFF0000FF;
    // The bounds are half-open: a red square of 4 x 4 pixels, columns 5 to 8 and rows 2 to 5, on
    // opaque white.
    case look::wmf_square: return (x >= 5 && x < 9 && y >= 2 && y < 6) ? 0xFFFF0000 : 0xFFFFFFFF;
    case look::reference: break;
  }
  const std::string name = c.name;
  // This pixel must be zero in all channels, unlike the cases below, where only the alpha is
  // cleared.
  if (name == "ico_dib" && x == 0 && y == 0) return 0;
  // The mask clears the alpha and keeps the colour. These cases have no tolerance, so the decoder
  // must preserve the colour under a fully transparent pixel too.
  if ((name == "png" || name == "ico_png") && x == 3 && y == 2) return reference_colour(3, 2) & 0xFFFFFF;
  // Every pixel of the transparent index is transparent.
  if (name == "gif" && reference_index(x, y) == reference_index(3, 2)) return reference_colour(x, y) & 0xFFFFFF;
  return reference_colour(x, y);
}

// The size is asserted first because the loop indexes `img.pixels` by the expected size. A failed
// assertion leaves only this helper; the calling test goes on.
void expect_pixels(const format_case& c, const imagekit::image& img) {
  const int w = c.shows == look::jpeg_halves ? 16 : c.shows == look::wmf_square ? 20 : ref_width;
  const int h = c.shows == look::jpeg_halves ? 16 : c.shows == look::wmf_square ? 10 : ref_height;
  ASSERT_EQ(img.width, w);
  ASSERT_EQ(img.height, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // JPEG blurs the edge between its halves; probe away from it.
      if (c.shows == look::jpeg_halves && (x == 7 || x == 8)) continue;
      const uint32_t got = img.pixels[size_t(y) * size_t(w) + size_t(x)];
      // An expectation rather than an assertion, so that one run reports each wrong pixel with its
      // position and both values.
      EXPECT_TRUE(close(got, expected(c, x, y), c.tolerance))
          << c.name << " at " << x << "," << y << ": " << std::hex << got << " for " << expected(c, x, y);
    }
}

// Builds names such as "bmp_24.bmp" or "jpeg.jpg", unique because the case names differ. A type
// without an entry makes at() throw, so a new format must be added to the map.
std::string file_name(const format_case& c) {
  static const std::map<int, std::string> ext = {
      {imagekit::type_bmp, ".bmp"}, {imagekit::type_ico, ".ico"}, {imagekit::type_tga, ".tga"},
      {imagekit::type_pcx, ".pcx"}, {imagekit::type_ras, ".ras"}, {imagekit::type_wbmp, ".wbmp"},
      {imagekit::type_png, ".png"}, {imagekit::type_jpeg, ".jpg"}, {imagekit::type_tiff, ".tif"},
      {imagekit::type_gif, ".gif"}, {imagekit::type_jp2, ".jp2"}, {imagekit::type_wmf, ".wmf"}};
  return std::string(c.name) + ext.at(c.type);
}

// The pointer refers to the string's own storage, so the string must outlive the call it is passed
// to.
const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

// Each sample is decoded three ways: with its own type, with detection, and from a file with the
// type its name suggests. The same `img` receives all three, so a decode must replace whatever the
// previous one left.
TEST(ImageKit, EveryFormatDecodesFromMemoryAndFileByTypeAndByContent) {
  delvo_test::temp_dir dir;
  for (const format_case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.write();
    ASSERT_FALSE(bytes.empty());
    // This covers the formats without a signature as well, which have to be told apart by
    // plausibility alone.
    EXPECT_EQ(imagekit::type_from_content(u8(bytes), bytes.size()), c.type);
    imagekit::image img;
    ASSERT_TRUE(imagekit::decode(u8(bytes), bytes.size(), c.type, img)) << imagekit::error_text();
    expect_pixels(c, img);
    ASSERT_TRUE(imagekit::decode(u8(bytes), bytes.size(), imagekit::type_detect, img)) << imagekit::error_text();
    expect_pixels(c, img);
    // From a file, with the type its name gives (0 for names the table lacks).
    const std::string name = file_name(c);
    dir.write(name, bytes);
    // The name can mislead here: the WBMP sample ends in ".wbmp", which the name table maps to BMP
    // (1), and ".jp2" gives 0. Loading must still succeed, so the content has to decide.
    ASSERT_TRUE(imagekit::load_file(dir.file(name), imagekit::type_from_name(name), img)) << imagekit::error_text();
    expect_pixels(c, img);
  }
}

// The expected types are written as plain numbers, so renumbering the enumerators would fail here.
// The table also fixes the less obvious results: "boot.sys" counts as BMP, and an empty name or
// one without an extension gives 0.
TEST(ImageKit, TypeNumbersFollowTheEndOfTheName) {
  const struct { const char* name; int type; } table[] = {
      {"a.bmp", 1},     {"a.gif", 2},     {"photo.JPG", 3}, {"photo.jpeg", 3}, {"x.Png", 4},
      {"icon.ico", 5},  {"scan.tif", 6},  {"scan.TIFF", 6}, {"t.tga", 7},     {"p.pcx", 8},
      {"m.wmf", 10},    {"s.ras", 15},    {"boot.sys", 1},  {"picture.jp2", 0}, {"noext", 0},
      {"a.wbmp", 1},    {"", 0},
  };
  for (const auto& t : table) EXPECT_EQ(imagekit::type_from_name(std::string_view(t.name)), t.type) << t.name;
  // Covers the wide overload with a full path and mixed case; only the end of the name may matter.
  EXPECT_EQ(imagekit::type_from_name(std::wstring_view(L"C:\\Pictures\\Logo.JPEG")), 3);
  // A name that says BMP over bytes that say PNG: the bytes win.
  const std::string png = png_rgba();
  imagekit::image img;
  EXPECT_TRUE(imagekit::decode(u8(png), png.size(), imagekit::type_from_name(std::string_view("logo.bmp")), img));
}

// Reads the bitmaps back through a memory device context: first an icon flattened onto the default
// window colour, then a PNG flattened onto a chosen one.
TEST(ImageKit, BitmapsFlattenAlphaOntoTheWindowColourAndIconsGiveBitmaps) {
  const std::string ico = ico_dib();
  HBITMAP bm = imagekit::load_bitmap(u8(ico), ico.size(), imagekit::type_ico);
  ASSERT_TRUE(bm);
  EXPECT_EQ(GetObjectType(make_handle<HGDIOBJ>(handle_id(bm))), OBJ_BITMAP);
  HDC dc = CreateCompatibleDC(HDC{});
  // GetPixel reads the bitmap selected into the context. The previous object is kept because it
  // must be selected back before the bitmap can be deleted.
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOW));  // the transparent pixel
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteObject(bm);

  const std::string png = png_rgba();
  imagekit::image img;
  ASSERT_TRUE(imagekit::decode(u8(png), png.size(), imagekit::type_png, img));
  EXPECT_TRUE(img.has_alpha);
  // The background is an unlikely colour, so finding exactly it at (3, 2) shows that the fully
  // transparent pixel took the argument and not the window colour. The opaque red at (0, 0) must
  // be unaffected.
  bm = imagekit::make_bitmap(img, RGB(10, 20, 30));
  old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 3, 2), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bm);
  // The context served both bitmaps, so it is released only after the second has been selected out
  // and deleted.
  DeleteDC(dc);
}

// Follows the palette all the way: from the decoded indices, through an 8-bit bitmap made with
// `keep_palette`, to the colour table GDI reports for it.
TEST(ImageKit, EightBitPicturesKeepTheirColourTable) {
  for (const auto& write : {bmp_8, gif_interlaced, pcx_8}) {
    const std::string bytes = write();
    imagekit::image img;
    ASSERT_TRUE(imagekit::decode(u8(bytes), bytes.size(), imagekit::type_detect, img));
    ASSERT_TRUE(img.indexed());
    // Row 1, column 2 of the top-down index array. A picture read upside down or with a wrong row
    // length would normally show another index here.
    EXPECT_EQ(img.indices[size_t(1) * ref_width + 2], reference_index(2, 1));
    HBITMAP bm = imagekit::make_bitmap(img, imagekit::window_colour, true);
    ASSERT_TRUE(bm);
    HDC dc = CreateCompatibleDC(HDC{});
    HGDIOBJ old = SelectObject(dc, bm);
    RGBQUAD colours[256];
    // An assertion, because `colours` is uninitialised and entry 7 is read next: at least eight
    // entries must have been filled in.
    ASSERT_GE(GetDIBColorTable(dc, 0, 256, colours), 8u);
    EXPECT_EQ(colours[7].rgbRed, 0xFF);
    EXPECT_EQ(colours[7].rgbGreen, 0x80);
    // 0x80 is 128, so this is the colour of entry 7 seen through a pixel: index and table must
    // agree.
    EXPECT_EQ(GetPixel(dc, 0, 2), RGB(255, 128, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
}

namespace {

// Each format's dimensions made to claim more than the caps allow (or, for
// formats whose fields are too narrow for that, more than the bytes hold).
std::string enlarge(const format_case& c, std::string s) {
  const std::string name = c.name;
  const auto find = [&](const std::string& what, size_t from = 0) { return s.find(what, from); };
  // `s` is the function's own copy, so the caller's good picture stays intact. The fields are
  // overwritten in place, at offsets fixed by each format or found by searching for a marker.
  switch (c.type) {
    case imagekit::type_bmp:
      // The core header has 16-bit sizes, and 65535 breaks the side cap. The other headers get
      // 30000 x 30000: each side is within 32767, but the 900,000,000 pixels exceed the cap of
      // 67,108,864, so the area check is exercised as well.
      if (name == "bmp_core_1") put16(s, 18, 0xFFFF), put16(s, 20, 0x7FFF);
      else put32(s, 18, 30000), put32(s, 22, 30000);
      break;
    case imagekit::type_ico: {
      // The DIB header starts at 22, after the 6-byte icon header and one 16-byte entry. An icon's
      // height counts colour rows and mask rows together, so 60000 stands for 30000.
      if (name == "ico_dib") put32(s, 22 + 4, 30000), put32(s, 22 + 8, 60000);
      else {
        const size_t ihdr = find("IHDR");
        // `ihdr` is the position of the chunk's four-letter name, so the width lies 4 bytes on and
        // the height 8.
        put_be32(s, ihdr + 4, 30000);
        put_be32(s, ihdr + 8, 30000);
      }
      break;
    }
    case imagekit::type_png: {
      const size_t ihdr = find("IHDR");
      put_be32(s, ihdr + 4, 100000);
      put_be32(s, ihdr + 8, 100000);
      break;
    }
    case imagekit::type_tga: put16(s, 12, 0xFFFF), put16(s, 14, 0xFFFF); break;
    // PCX stores the last column and row, not the size: 0xFFFE with a first column of 0 means a
    // width of 65535.
    case imagekit::type_pcx: put16(s, 8, 0xFFFE), put16(s, 10, 0xFFFE); break;
    // A width of 2,147,483,647 must be refused by the side cap before it is multiplied into a row
    // length.
    case imagekit::type_ras: put_be32(s, 4, 0x7FFFFFFF), put_be32(s, 8, 3); break;
    // WBMP sizes take seven bits a byte, the top bit meaning that more follow: 81 FF 7F is 16384 +
    // 16256 + 127 = 32767. That side is just allowed, but the square of it is far over the pixel
    // cap. substr(4) drops the two header bytes and the one-byte width and height.
    case imagekit::type_wbmp: s = std::string{0, 0, char(0x81), char(0xFF), 0x7F, char(0x81), char(0xFF), 0x7F} + s.substr(4); break;
    case imagekit::type_jpeg: {
      // After the two marker bytes come a 2-byte length and a 1-byte precision, so height and
      // width start at offset 5. Both become 65535.
      const size_t sof = find("\xFF\xC0");
      s[sof + 5] = char(0xFF), s[sof + 6] = char(0xFF), s[sof + 7] = char(0xFF), s[sof + 8] = char(0xFF);
      break;
    }
    case imagekit::type_tiff: {
      // The first directory's width and length entries.
      const size_t ifd = uint8_t(s[4]) | uint8_t(s[5]) << 8 | uint8_t(s[6]) << 16 | size_t(uint8_t(s[7])) << 24;
      const size_t n = uint8_t(s[ifd]) | uint8_t(s[ifd + 1]) << 8;
      for (size_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + i * 12;
        const uint32_t tag = uint8_t(s[e]) | uint8_t(s[e + 1]) << 8;
        // Tags 256 and 257 are width and length. Each entry is rewritten as one 32-bit value (type
        // 4, count 1), whatever width it had before, and set to 40000, above the side cap.
        if (tag == 256 || tag == 257) put16(s, e + 2, 4), put32(s, e + 4, 1), put32(s, e + 8, 40000);
      }
      break;
    }
    case imagekit::type_gif: put16(s, 6, 0xFFFF), put16(s, 8, 0xFFFF); break;
    case imagekit::type_jp2: {
      // The size is stored twice, in the "ihdr" box and in the codestream's size marker. Both are
      // changed so that they still agree with each other.
      const size_t ihdr = find("ihdr");
      put_be32(s, ihdr + 4, 100000);
      put_be32(s, ihdr + 8, 100000);
      const size_t siz = find("\xFF\x51");
      put_be32(s, siz + 6, 100000);
      put_be32(s, siz + 10, 100000);
      break;
    }
    // The bounding box's right and bottom edges become 32767, and the units per inch become 1,
    // which makes the picture as large as the box can state.
    case imagekit::type_wmf: put16(s, 10, 0x7FFF), put16(s, 12, 0x7FFF), put16(s, 14, 1); break;
  }
  return s;
}

}  // namespace

// Each sample is damaged in three ways: cut in half, given a false start, and given false
// dimensions. `img` starts empty and is shared, so the checks on its pixels also show that a
// failed decode leaves nothing behind.
TEST(ImageKit, DamagedPicturesGiveNothing) {
  for (const format_case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string good = c.write();
    imagekit::image img;
    // Cut short.
    const std::string cut = good.substr(0, good.size() / 2);
    EXPECT_FALSE(imagekit::decode(u8(cut), cut.size(), c.type, img));
    EXPECT_TRUE(img.pixels.empty());
    // The one-step loader must pass the failure on as a null handle.
    EXPECT_FALSE(imagekit::load_bitmap(u8(cut), cut.size(), c.type));
    // A header that is not one.
    std::string bad = good;
    // Overwriting the first four bytes destroys the signature where there is one, and the leading
    // header fields where there is none.
    for (size_t i = 0; i < 4 && i < bad.size(); ++i) bad[i] = char(0x5A);
    EXPECT_FALSE(imagekit::decode(u8(bad), bad.size(), c.type, img));
    // Sizes that lie, beyond the caps or beyond the bytes.
    const std::string large = enlarge(c, good);
    EXPECT_FALSE(imagekit::decode(u8(large), large.size(), c.type, img));
    // Run with detection too, so that changed sizes cannot lead the kit to a different decoder
    // that accepts the bytes.
    EXPECT_FALSE(imagekit::decode(u8(large), large.size(), imagekit::type_detect, img));
    EXPECT_TRUE(img.pixels.empty());
  }
}

TEST(ImageKit, EveryPrefixAndEveryByteChangeIsReadSafely) {
  // Under the sanitizer build this is the check; here it is that nothing
  // throws or crashes, whatever the decoder makes of the bytes.
  for (const format_case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string good = c.write();
    imagekit::image img;
    // Results are ignored here: a picture missing only its last bytes may still be readable.
    // Length 0 is included.
    for (size_t n = 0; n < good.size(); ++n) imagekit::decode(u8(good), n, c.type, img);
    // Each byte is tried as 0, as 255 and with its top bit flipped. Stopping at 600 bytes limits a
    // sample to 1800 decodes while still covering the headers at its start.
    for (size_t i = 0; i < good.size() && i < 600; ++i)
      for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(good[i] ^ 0x80)}) {
        std::string bad = good;
        bad[i] = char(v);
        if (imagekit::decode(u8(bad), bad.size(), imagekit::type_detect, img)) {
          // A changed picture may decode, to other colours or another size, but the pixel count
          // must then match the stated dimensions.
          EXPECT_EQ(img.pixels.size(), size_t(img.width) * size_t(img.height));
        }
      }
  }
}

// Failures before any decoder has accepted the bytes: no such file, unrecognised text and no input
// at all. The text case must also leave a reason in error_text().
TEST(ImageKit, MissingFilesAndUnknownBytesFail) {
  imagekit::image img;
  EXPECT_FALSE(imagekit::load_file("/nonexistent/picture.png", imagekit::type_png, img));
  const std::string text = "just some text, not a picture";
  EXPECT_FALSE(imagekit::decode(u8(text), text.size(), imagekit::type_detect, img));
  EXPECT_FALSE(imagekit::error_text().empty());
  // A null pointer is acceptable input when the size is 0; it must give failure and not be read.
  EXPECT_FALSE(imagekit::decode(nullptr, 0, imagekit::type_detect, img));
}

TEST(ImageKit, FuzzFindingsGiveCappedPicturesOrNone) {
  // Inputs the fuzz target found: metafiles whose boxes asked for pictures
  // so large that drawing them took minutes.
  const std::string findings[] = {
      std::string(
        "\xd7\xcd\xc6\x9a\x00\x01\xc0\x0a\x00\xc0\x60\x00\x00\x00\x60\x00\x00\x00\x00\x00\x6f\x57\x01\x00"
        "\x09\x00\x00\x03\x34\x00\x00\x00\x02\x00\x08\x00\x00\x00\x00\x00\x05\x00\x00\x00\x0b\x02\x00\x00"
        "\x00\x00\x05\x00\x00\x00\x0c\x02\x0a\x00\x14\x00\x07\x00\x00\x00\x7c\x02\x00\x00\xff\x00\x00\x00"
        "\x00\x00\x08\x00\x00\x00\x06\xfe\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x2d\x01"
        "\x00\x00\x04\x00\x00\x00\x2d\x01\x01\x00\x07\x00\x00\x00\x1b\x04\x07\x00\x0a\x00\x02\x00\x05\x00"
        "\x03\x00\x00\x00\x00\x00",
          126),
      std::string(
        "\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\x7e\x00\x0a\x00\x01\x00\x00\x00\x00\x00\x02\x62\x01\x00"
        "\x09\x00\x00\x03\x34\x00\x00\x00\x02\x00\x08\x00\x00\x00\x00\x00\x05\x00\x00\x00\x0b\x02\x00\x00"
        "\x00\x00\x05\x00\x00\x00\x0c\x02\x0a\x00\x14\x00\x07\x00\x00\x00\xfc\x02\x00\x00\xff\x00\x00\x00"
        "\x00\x00\x08\x00\x00\x00\xfa\x02\x05\x00\x00\x00\x00\x00\x00\x00\x00\x5a\x03\x00\x00\x00\x00\x00",
          96),
  };
  // The strings above are built with explicit lengths because they contain zero bytes, which would
  // otherwise end them early.
  for (const std::string& bytes : findings) {
    imagekit::image img;
    // Either outcome passes. What matters is that a picture, if one is given, was scaled to at
    // most 2048 a side.
    if (imagekit::decode(u8(bytes), bytes.size(), imagekit::type_detect, img)) {
      EXPECT_LE(img.width, 2048);
      EXPECT_LE(img.height, 2048);
    }
  }
}

TEST(ImageKit, ColourMapsLongerThanTheDepthAllowsAreRefused) {
  // A 1-bit raster picture has two colours; a map of sixteen once overran
  // its table (an 82-byte file wrote past the heap block).
  const auto raster = [](uint32_t depth, uint32_t map_length) {
    // The eight header words are magic, width, height, depth, data length, type, map type and map
    // length. The data length is left at 0, as the decoder does not read it.
    std::string s(32, '\0');
    const uint32_t head[] = {0x59A66A95, 1, 1, depth, 0, 1, 1, map_length};
    for (size_t i = 0; i < 8; ++i) put_be32(s, 4 * i, head[i]);
    for (uint32_t i = 0; i < map_length; ++i) s.push_back(char(i));
    // A 1 x 1 picture needs one padded row of 2 bytes at either depth, so four bytes are enough
    // and only the map length decides the outcome.
    return s + std::string(4, char(0x80));
  };
  // Map bytes divided by 3 give the colours: 6 is 2 and fits one bit, 9 is 3 and 48 is 16, which
  // do not. At 8 bits, 768 is exactly 256 and 771 is one too many.
  const struct { uint32_t depth, map_length; bool ok; } table[] = {
      {1, 6, true}, {1, 48, false}, {1, 9, false}, {8, 768, true}, {8, 771, false},
  };
  for (const auto& t : table) {
    const std::string bytes = raster(t.depth, t.map_length);
    imagekit::image img;
    EXPECT_EQ(imagekit::decode(u8(bytes), bytes.size(), imagekit::type_ras, img), t.ok)
        << t.depth << " bits, " << t.map_length << " map bytes";
    if (t.ok) {
      EXPECT_EQ(img.pixels.size(), 1u);
    }
  }
}

// A run-length TGA gives at most 128 pixels a packet: a 34-byte file that
// claimed 3,072 x 20,586 pixels had them all allocated and cleared (seconds
// and a quarter of a gigabyte) before its runs were read.
TEST(ImageKit, RunLengthTgaLargerThanItsRunsIsRefusedBeforeItsPixels) {
  // Builds an 18-byte header with little-endian sizes, 32 bits per pixel and 8 alpha bits,
  // followed directly by the packets.
  const auto tga = [](int width, int height, const std::string& runs) {
    std::string s(18, '\0');
    s[2] = 10;  // run-length true colour
    s[12] = char(width & 0xFF), s[13] = char(width >> 8);
    s[14] = char(height & 0xFF), s[15] = char(height >> 8);
    s[16] = 32;
    s[17] = 8;
    return s + runs;
  };
  // The packet byte 0xFF is the run flag plus 127, meaning 128 pixels; the four bytes after it are
  // the one repeated pixel.
  const std::string run128 = std::string(1, char(0xFF)) + "\x10\x20\x30\xFF";  // 128 of one pixel
  // The first row's 63,240,192 pixels are under the cap, so the caps alone would let it through,
  // yet 16 bytes cannot hold more than 16 x 128 = 2048. The next two rows sit on either side of
  // the limit: one packet covers 128 pixels but not 129. Two packets fill 16 x 16 exactly.
  const struct {
    int width, height;
    std::string runs;
    bool refused_early;
  } table[] = {
      {3072, 20586, std::string(16, char(0x80)), true},
      {129, 1, run128, true},
      {128, 1, run128, false},
      {16, 16, run128 + run128, false},
  };
  for (const auto& t : table) {
    const std::string bytes = tga(t.width, t.height, t.runs);
    imagekit::image img;
    const bool decoded = imagekit::decode(u8(bytes), bytes.size(), imagekit::type_tga, img);
    EXPECT_EQ(decoded, !t.refused_early) << t.width << " x " << t.height;
    if (t.refused_early) {
      // The message shows which check refused the picture; running out of data later would also
      // fail, but only after the pixels had been allocated.
      EXPECT_EQ(imagekit::error_text(), "more pixels than the runs hold");
    }
  }
}

// A JPEG 2000 codestream of 82 bytes asking for 62,001 tiles: the decoder
// set up every one of them (seconds) before refusing the picture. Refused at
// once, by its size marker; the same picture with one tile is only damaged.
TEST(ImageKit, JpegTwoThousandWithTooManyTilesIsRefusedAtOnce) {
  // Only the tile side varies. 8192 x 8192 is 67,108,864 pixels, exactly the pixel cap, so a
  // refusal for too many tiles cannot be mistaken for one about size.
  const auto codestream = [](uint32_t tile_side) {
    // The size marker: its length, no capabilities, an 8192 x 8192 picture
    // in square tiles, one 8-bit component.
    std::string siz(41, '\0');
    siz[1] = 41;
    const uint32_t fields[] = {8192, 8192, 0, 0, tile_side, tile_side, 0, 0};
    // The fields follow the 2-byte length and 2-byte capabilities: picture extent, picture offset,
    // tile size, tile offset, each as a pair. These are the values tile_count() reads.
    for (size_t i = 0; i < 8; ++i) put_be32(siz, 4 + 4 * i, fields[i]);
    // One component; its precision is stored less one, so 7 means 8 bits, and both sampling steps
    // are 1.
    siz[37] = 1, siz[38] = 7, siz[39] = 1, siz[40] = 1;
    // The pieces have explicit lengths because of their zero bytes; together they make 4 + 41 + 14
    // + 7 + 16 = 82 bytes.
    return std::string("\xFF\x4F\xFF\x51", 4) + siz +
           std::string("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x05\x04\x04\x00\x00", 14) +  // coding style
           std::string("\xFF\x5C\x00\x05\x41\x40\x00", 7) +                                    // quantisation
           std::string("\xFF\x90\x00\x0A\x00\x00\x00\x00\x00\x0E\x00\x01\xFF\x93\xFF\xD9", 16);
  };
  imagekit::image img;
  // 8192 / 33 rounds up to 249 tiles a side, and 249 x 249 = 62,001 is over the limit of 4096.
  const std::string many = codestream(33);
  EXPECT_FALSE(imagekit::decode(u8(many), many.size(), imagekit::type_detect, img));
  EXPECT_EQ(imagekit::error_text(), "too many tiles");
  const std::string one = codestream(8192);
  EXPECT_FALSE(imagekit::decode(u8(one), one.size(), imagekit::type_detect, img));
  // With a single tile the picture gets past the tile check and still fails, so the reason
  // recorded must be a different one.
  EXPECT_NE(imagekit::error_text(), "too many tiles");
}

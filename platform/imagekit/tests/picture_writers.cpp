/*
 * Builds small image files in memory as byte strings, from one shared 4 x 3 table of colour
 * indices or a checker, so that pictures in different formats can be compared with the same
 * expected pixels. The BMP, ICO, TGA, PCX, RAS and WBMP writers append header fields and pixels in
 * file order with the little- and big-endian helpers. PNG, JPEG, TIFF, GIF and JPEG 2000 go
 * through their libraries, WMF through a recorder. TIFF and JPEG 2000 are written to a temporary
 * file, read back and deleted. BMP writers must call finish_bmp last, because the file size is
 * known only then.
 */
#include "platform/imagekit/tests/picture_writers.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/metafile/wmf_recorder.h"

namespace picture_test {

namespace {

// Colours are 0xAARRGGBB with full alpha. Writers that store no alpha mask or shift the top byte
// away.
const uint32_t table[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                           0xFF000000, 0xFFFFFF00, 0xFF808080, 0xFFFF8000};
// Indexed [y][x], top row first. The twelve pixels use all eight entries, and 0 to 3 occur twice,
// so making index 1 transparent affects both (1, 0) and (3, 2).
const int layout[3][4] = {{0, 1, 2, 3}, {4, 5, 6, 0}, {7, 3, 2, 1}};

// Appends the low byte first; bits above 16 are dropped by the casts, so 0x12345 is stored as 45
// 23.
void add16(std::string& s, uint32_t v) {
  s.push_back(char(v));
  s.push_back(char(v >> 8));
}
void add32(std::string& s, uint32_t v) {
  add16(s, v & 0xFFFF);
  add16(s, v >> 16);
}
// Counts the shift down from 24 to 0 so that the high byte comes first, as the RAS header needs.
void add_be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(char(v >> (8 * i)));
}
// Blue, green, red from the low byte up; alpha is left out.
void add_bgr(std::string& s, uint32_t c) {
  s.push_back(char(c));
  s.push_back(char(c >> 8));
  s.push_back(char(c >> 16));
}
// Pads relative to where the row began, not to the whole string, so the header length has no
// effect. At four pixels the 24-bit rows (12 bytes) and 16-bit rows (8 bytes) are already aligned
// and gain nothing.
void pad4(std::string& s, size_t row_start) {
  while ((s.size() - row_start) % 4) s.push_back(0);
}

// A file header and a 40-byte info header.
std::string bmp_head(int w, int h, int bpp, uint32_t compression, int colours, size_t extra_after_header) {
  std::string s = "BM";
  // Pixels begin after both headers, any extra bytes and the colour table. For eight colours this
  // is 14 + 40 + 32 = 86; for three bit masks it is 14 + 40 + 12 = 66. The caller must append
  // exactly those bytes before its pixels.
  const size_t bits_at = 14 + 40 + extra_after_header + size_t(colours) * 4;
  // The file size is left as zero here and patched by finish_bmp.
  add32(s, 0);
  add32(s, 0);
  add32(s, uint32_t(bits_at));
  add32(s, 40);
  add32(s, uint32_t(w));
  // A negative height wraps to its two's complement, so -3 becomes 0xFFFFFFFD, which marks rows
  // stored top to bottom.
  add32(s, uint32_t(h));
  add16(s, 1);
  add16(s, uint32_t(bpp));
  add32(s, compression);
  add32(s, 0);
  // Pixels per metre in both directions, about 72 per inch.
  add32(s, 2835);
  add32(s, 2835);
  add32(s, uint32_t(colours));
  add32(s, 0);
  return s;
}
// Four bytes per entry: blue, green, red and a zero, which the mask leaves in place of the alpha.
void add_table(std::string& s) {
  for (uint32_t c : table) add32(s, c & 0xFFFFFF);
}
// Writes the total length into the size field at offset 2, so nothing may be appended afterwards.
// For bmp_24 that is 54 + 36 = 90.
void finish_bmp(std::string& s) { put32(s, 2, uint32_t(s.size())); }

// Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// The process id keeps test programs running side by side apart; within one process the extension
// alone tells the files apart.
std::string temp_name(const char* ext) {
  return "/tmp/delvo-imagekit-" + std::to_string(getpid()) + ext;
}

}  // namespace

// No range check: x must be 0 to 3 and y 0 to 2.
uint32_t reference_colour(int x, int y) { return table[layout[y][x]]; }
int reference_index(int x, int y) { return layout[y][x]; }
uint32_t reference_table(int i) { return table[i]; }
bool checker_white(int x, int y) { return (x + y) % 2 == 0; }

// Overwrites in place and never grows the string, so both bytes must already exist.
void put16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v);
  s[at + 1] = char(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}
// The high byte goes to the lowest offset: i = 0 shifts by 24, i = 3 by 0.
void put_be32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * (3 - i)));
}

std::string bmp_24() {
  std::string s = bmp_head(ref_width, ref_height, 24, 0, 0, 0);
  // A positive height means the bottom row is stored first, so y counts down.
  for (int y = ref_height - 1; y >= 0; --y) {
    const size_t start = s.size();
    for (int x = 0; x < ref_width; ++x) add_bgr(s, reference_colour(x, y));
    pad4(s, start);
  }
  finish_bmp(s);
  return s;
}

std::string bmp_8() {
  std::string s = bmp_head(ref_width, ref_height, 8, 0, 8, 0);
  add_table(s);
  // A row is four one-byte indices, already a multiple of four, so no padding is needed.
  for (int y = ref_height - 1; y >= 0; --y)
    for (int x = 0; x < ref_width; ++x) s.push_back(char(reference_index(x, y)));
  finish_bmp(s);
  return s;
}

std::string bmp_rle8() {
  std::string s = bmp_head(ref_width, ref_height, 8, 1, 8, 0);
  add_table(s);
  // Bottom row as an absolute run, the middle one as two runs, the top one
  // as an absolute run of four.
  const auto absolute = [&](int y) {
    // The braces make a string of exactly these two bytes, zeros included. A 0 followed by a count
    // of 3 or more starts literal pixels; four of them end on a word boundary, so no filler byte
    // follows.
    s += std::string{0, 4};
    for (int x = 0; x < 4; ++x) s.push_back(char(reference_index(x, y)));
    // 0, 0 ends the row; 0, 1 further down ends the bitmap.
    s += std::string{0, 0};
  };
  absolute(2);
  // Four runs of length one, each a count and then an index, so the encoded-run path is read as
  // well as the literal one.
  for (int x = 0; x < 4; ++x) s += std::string{1, char(reference_index(x, 1))};
  s += std::string{0, 0};
  absolute(0);
  s += std::string{0, 1};
  finish_bmp(s);
  return s;
}

std::string bmp_rle4() {
  std::string s = bmp_head(ref_width, ref_height, 4, 2, 8, 0);
  add_table(s);
  for (int y = ref_height - 1; y >= 0; --y) {
    // An absolute run of four nibbles, padded to a word.
    s += std::string{0, 4};
    // The left pixel sits in the high nibble. The top row 0, 1, 2, 3 becomes 01 23, and two bytes
    // already fill a word.
    s.push_back(char(reference_index(0, y) << 4 | reference_index(1, y)));
    s.push_back(char(reference_index(2, y) << 4 | reference_index(3, y)));
    s += std::string{0, 0};
  }
  s += std::string{0, 1};
  finish_bmp(s);
  return s;
}

std::string bmp_bitfields_16() {
  std::string s = bmp_head(ref_width, ref_height, 16, 3, 0, 12);
  // The red, green and blue masks follow the info header because compression 3 is bit fields; they
  // are the 12 extra bytes counted in the pixel offset.
  add32(s, 0xF800);
  add32(s, 0x07E0);
  add32(s, 0x001F);
  for (int y = ref_height - 1; y >= 0; --y) {
    const size_t start = s.size();
    for (int x = 0; x < ref_width; ++x) {
      const uint32_t c = reference_colour(x, y);
      // Keeps the top 5, 6 and 5 bits of the channels. Orange 0xFFFF8000 gives 31, 32 and 0,
      // packed as 0xFC00.
      add16(s, ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
    }
    pad4(s, start);
  }
  finish_bmp(s);
  return s;
}

std::string bmp_32_top_down() {
  std::string s = bmp_head(ref_width, -ref_height, 32, 0, 0, 0);
  // Rows run downwards to match the negative height; the fourth byte of a pixel is written as
  // zero.
  for (int y = 0; y < ref_height; ++y)
    for (int x = 0; x < ref_width; ++x) add32(s, reference_colour(x, y) & 0xFFFFFF);
  finish_bmp(s);
  return s;
}

std::string bmp_core_1() {
  std::string s = "BM";
  add32(s, 0);
  add32(s, 0);
  // File header, 12-byte core header and two colour triples put the pixels at offset 32. The core
  // header has 16-bit dimensions, and its table has three bytes per entry instead of four.
  add32(s, 14 + 12 + 6);
  add32(s, 12);
  add16(s, ref_width);
  add16(s, ref_height);
  add16(s, 1);
  add16(s, 1);
  // The explicit length is needed because the text starts with zero bytes, which would otherwise
  // end it at once.
  s += std::string("\0\0\0\xFF\xFF\xFF", 6);  // black, white (RGB triples)
  for (int y = ref_height - 1; y >= 0; --y) {
    uint8_t bits = 0;
    for (int x = 0; x < ref_width; ++x)
      if (checker_white(x, y)) bits |= uint8_t(0x80 >> x);
    s.push_back(char(bits));
    // One byte of pixels plus three zeros makes the four-byte row.
    s += std::string(3, '\0');
  }
  finish_bmp(s);
  return s;
}

std::string ico_dib() {
  std::string dib;
  add32(dib, 40);
  add32(dib, ref_width);
  // An icon's bitmap header counts the colour rows and the mask rows together, so the height is
  // doubled to 6.
  add32(dib, ref_height * 2);
  add16(dib, 1);
  add16(dib, 32);
  add32(dib, 0);
  add32(dib, 0);
  add32(dib, 0);
  add32(dib, 0);
  add32(dib, 0);
  add32(dib, 0);
  for (int y = ref_height - 1; y >= 0; --y)
    for (int x = 0; x < ref_width; ++x) add32(dib, (x == 0 && y == 0) ? 0 : reference_colour(x, y));
  // A mask row of four bits is padded to four bytes, hence one 32-bit zero per row.
  for (int y = 0; y < ref_height; ++y) add32(dib, 0);  // AND mask: unused with alpha
  std::string s;
  add16(s, 0);
  add16(s, 1);
  add16(s, 1);
  s.push_back(char(ref_width));
  s.push_back(char(ref_height));
  s.push_back(0);
  s.push_back(0);
  add16(s, 1);
  add16(s, 32);
  add32(s, uint32_t(dib.size()));
  // The image data starts after the 6-byte icon header and one 16-byte directory entry.
  add32(s, 22);
  return s + dib;
}

std::string ico_png() {
  // The payload is a complete PNG file with its own header, so no bitmap header or mask is added;
  // its size goes in the directory entry.
  const std::string png = png_rgba();
  std::string s;
  add16(s, 0);
  add16(s, 1);
  add16(s, 1);
  s.push_back(char(ref_width));
  s.push_back(char(ref_height));
  s += std::string(2, '\0');
  add16(s, 1);
  add16(s, 32);
  add32(s, uint32_t(png.size()));
  add32(s, 22);
  return s + png;
}

// Writes the 18 header bytes at the offsets decode_tga reads: type at 2, map length at 5, width at
// 12, depth at 16, descriptor at 17. The identifier length is 0, so the colour map or pixels
// follow directly.
static std::string tga_head(int type, int map_type, int map_length, int depth, int descriptor) {
  std::string s;
  s.push_back(0);
  s.push_back(char(map_type));
  s.push_back(char(type));
  add16(s, 0);
  add16(s, uint32_t(map_length));
  s.push_back(char(map_type ? 24 : 0));
  add16(s, 0);
  add16(s, 0);
  add16(s, ref_width);
  add16(s, ref_height);
  s.push_back(char(depth));
  s.push_back(char(descriptor));
  return s;
}

std::string tga_24() {
  std::string s = tga_head(2, 0, 0, 24, 0);
  for (int y = ref_height - 1; y >= 0; --y)
    for (int x = 0; x < ref_width; ++x) add_bgr(s, reference_colour(x, y));
  return s;
}

std::string tga_rle_32_top_down() {
  // In the descriptor, 0x20 says the top row comes first and the low four bits give 8 alpha bits.
  std::string s = tga_head(10, 0, 0, 32, 0x28);
  for (int y = 0; y < ref_height; ++y) {
    // A raw packet of the first two pixels, then each of the others as a
    // run of one.
    s.push_back(1);
    for (int x = 0; x < 2; ++x) add32(s, reference_colour(x, y));
    for (int x = 2; x < 4; ++x) {
      // The high bit marks a run and the low seven bits hold the count less one, so 0x80 repeats
      // the next pixel once.
      s.push_back(char(0x80));
      add32(s, reference_colour(x, y));
    }
  }
  return s;
}

std::string tga_mapped() {
  std::string s = tga_head(1, 1, 8, 8, 0);
  // The map comes between header and indices, eight entries of three bytes as the header
  // announces.
  for (uint32_t c : table) add_bgr(s, c);
  for (int y = ref_height - 1; y >= 0; --y)
    for (int x = 0; x < ref_width; ++x) s.push_back(char(reference_index(x, y)));
  return s;
}

// Starts from 128 zero bytes, so just the fields that differ from zero are set.
static std::string pcx_head(int bits, int planes, int line) {
  std::string s(128, '\0');
  s[0] = 0x0A;
  s[1] = 5;
  s[2] = 1;
  s[3] = char(bits);
  // The header holds the last column and row, not the size, so a width of 4 is stored as 3.
  put16(s, 8, ref_width - 1);
  put16(s, 10, ref_height - 1);
  s[65] = char(planes);
  put16(s, 66, uint32_t(line));
  return s;
}

std::string pcx_8() {
  std::string s = pcx_head(8, 1, 4);
  for (int y = 0; y < ref_height; ++y)
    for (int x = 0; x < ref_width; ++x) {
      // Every byte as a run of one, so the run flag is read too.
      s.push_back(char(0xC1));
      s.push_back(char(reference_index(x, y)));
    }
  // The marker byte comes before the 768 palette bytes that end the file. A full 256 entries are
  // needed, so those after the eighth are black.
  s.push_back(0x0C);
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = i < 8 ? table[i] : 0;
    s.push_back(char(c >> 16));
    s.push_back(char(c >> 8));
    s.push_back(char(c));
  }
  return s;
}

std::string pcx_24() {
  std::string s = pcx_head(8, 3, 4);
  // With run-length coding a pixel byte of 0xFF would be taken for a run head, so the plain mode
  // lets the channel bytes stand as they are.
  s[2] = 0;  // plain
  for (int y = 0; y < ref_height; ++y)
    for (int p = 0; p < 3; ++p)
      for (int x = 0; x < ref_width; ++x) s.push_back(char(reference_colour(x, y) >> (16 - 8 * p)));
  return s;
}

// Eight big-endian words, 32 bytes in all. The map type is 1 just when there is a map.
static std::string ras_head(int depth, int type, int map_length) {
  std::string s;
  add_be32(s, 0x59A66A95);
  add_be32(s, ref_width);
  add_be32(s, ref_height);
  add_be32(s, uint32_t(depth));
  add_be32(s, 0);
  add_be32(s, uint32_t(type));
  add_be32(s, map_length ? 1 : 0);
  add_be32(s, uint32_t(map_length));
  return s;
}

std::string ras_24() {
  std::string s = ras_head(24, 1, 0);
  for (int y = 0; y < ref_height; ++y)
    for (int x = 0; x < ref_width; ++x) {
      // Blue first. A row is 12 bytes, an even number, so no filler is needed for 16-bit row
      // alignment.
      const uint32_t c = reference_colour(x, y);
      s.push_back(char(c));
      s.push_back(char(c >> 8));
      s.push_back(char(c >> 16));
    }
  return s;
}

std::string ras_8_rle() {
  std::string s = ras_head(8, 2, 24);
  // The map is stored by channel: eight reds, eight greens, eight blues, 24 bytes in total.
  for (int ch = 0; ch < 3; ++ch)
    for (uint32_t c : table) s.push_back(char(c >> (16 - 8 * ch)));
  for (int y = 0; y < ref_height; ++y)
    for (int x = 0; x < ref_width; ++x) {
      const int i = reference_index(x, y);
      s.push_back(char(i));
    }
  // A run: the escape with a count of 0 is a literal 0x80 byte; none here.
  return s;
}

std::string wbmp() {
  // Dimensions below 128 fit in one byte of the format's variable-length numbers, so 4 and 3 are
  // written directly.
  std::string s{0, 0, char(ref_width), char(ref_height)};
  for (int y = 0; y < ref_height; ++y) {
    uint8_t bits = 0;
    for (int x = 0; x < ref_width; ++x)
      if (checker_white(x, y)) bits |= uint8_t(0x80 >> x);
    s.push_back(char(bits));
  }
  return s;
}

std::string png_rgba() {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < ref_height; ++y)
    for (int x = 0; x < ref_width; ++x) {
      const uint32_t c = reference_colour(x, y);
      rgba.push_back(uint8_t(c >> 16));
      rgba.push_back(uint8_t(c >> 8));
      rgba.push_back(uint8_t(c));
      // Only the alpha changes at (3, 2); its green stays in the colour bytes.
      rgba.push_back(x == 3 && y == 2 ? 0 : 255);
    }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = ref_width;
  img.height = ref_height;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, the first call just works out the size; the second fills a string of that
  // size, and the resize trims it to what was written.
  png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

std::string jpeg_halves() {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = 16;
  c.image_height = 16;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(16 * 3);
  // One row serves for the whole height. The colour changes at x = 8, on the border between 8 x 8
  // blocks, which keeps both halves flat at quality 100.
  for (int x = 0; x < 16; ++x) {
    row[size_t(x) * 3] = x < 8 ? 255 : 0;
    row[size_t(x) * 3 + 1] = 0;
    row[size_t(x) * 3 + 2] = x < 8 ? 0 : 255;
  }
  while (c.next_scanline < 16) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Finishing flushes the last data and sets the final buffer and size, so both are read only
  // after this. The library allocates the buffer with malloc and leaves it to the caller to free.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
}

std::string tiff_rgb() {
  const std::string path = temp_name(".tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, ref_width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, ref_height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, ref_height);
  for (int y = 0; y < ref_height; ++y) {
    uint8_t row[ref_width * 3];
    for (int x = 0; x < ref_width; ++x) {
      const uint32_t c = reference_colour(x, y);
      row[x * 3] = uint8_t(c >> 16), row[x * 3 + 1] = uint8_t(c >> 8), row[x * 3 + 2] = uint8_t(c);
    }
    TIFFWriteScanline(t, row, uint32_t(y), 0);
  }
  // Closing writes out the strip and directory, so it must come before the file is read.
  TIFFClose(t);
  const std::string out = read_file(path);
  std::remove(path.c_str());
  return out;
}

std::string gif_interlaced() {
  std::string out;
  int error = 0;
  // The callback appends to the string passed as user data and returns the count to report
  // success.
  GifFileType* g = EGifOpen(&out, [](GifFileType* f, const GifByteType* b, int n) {
    static_cast<std::string*>(f->UserData)->append(reinterpret_cast<const char*>(b), size_t(n));
    return n;
  }, &error);
  GifColorType colours[8];
  for (int i = 0; i < 8; ++i)
    colours[i] = GifColorType{uint8_t(table[i] >> 16), uint8_t(table[i] >> 8), uint8_t(table[i])};
  ColorMapObject* map = GifMakeMapObject(8, colours);
  // Graphics control extensions belong to GIF89a, so the version is chosen before anything is
  // written.
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, ref_width, ref_height, 8, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = reference_index(3, 2);
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  // The extension applies to the image that follows, so it must precede the image descriptor.
  EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  EGifPutImageDesc(g, 0, 0, ref_width, ref_height, true, nullptr);
  // Interlaced rows go in pass order: 0, then 2 (pass 3), then 1 (pass 4).
  for (int y : {0, 2, 1}) {
    GifPixelType line[ref_width];
    for (int x = 0; x < ref_width; ++x) line[x] = GifPixelType(reference_index(x, y));
    EGifPutLine(g, line, ref_width);
  }
  // Closing sends the trailer through the callback, so out is complete only now. The screen
  // descriptor took its own copy of the map, which leaves this one to be freed.
  EGifCloseFile(g, &error);
  GifFreeMapObject(map);
  return out;
}

std::string jp2_rgb() {
  opj_image_cmptparm_t parms[3];
  std::memset(parms, 0, sizeof parms);
  for (auto& p : parms) p.dx = p.dy = 1, p.w = ref_width, p.h = ref_height, p.prec = 8, p.sgnd = 0;
  opj_image_t* img = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
  img->x0 = img->y0 = 0;
  // Creating the image sets up the components but not the image bounds, so the grid is filled in
  // by hand.
  img->x1 = ref_width;
  img->y1 = ref_height;
  for (int y = 0; y < ref_height; ++y)
    for (int x = 0; x < ref_width; ++x)
      for (int c = 0; c < 3; ++c) img->comps[c].data[y * ref_width + x] = int((reference_colour(x, y) >> (16 - 8 * c)) & 0xFF);
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  // One resolution means no wavelet reduction, which a 4 x 3 picture is too small for at the
  // default number of levels.
  params.numresolution = 1;
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;  // lossless
  params.cp_disto_alloc = 1;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
  opj_setup_encoder(codec, &params, img);
  const std::string path = temp_name(".jp2");
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  opj_start_compress(codec, img, stream);
  opj_encode(codec, stream);
  opj_end_compress(codec, stream);
  // Destroying the stream closes the file, so it has to come before read_file.
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(img);
  const std::string out = read_file(path);
  std::remove(path.c_str());
  return out;
}

std::string wmf_square() {
  metafile::wmf_recorder r;
  r.set_window_org(0, 0);
  r.set_window_ext(20, 10);
  // A Windows colour has red in its low byte, so 0x0000FF is red, not blue as in the reference
  // table.
  const LOGBRUSH b{BS_SOLID, 0x0000FF, 0};
  const int brush = r.create_brush(b);
  // The null pen draws no outline, so only the brush colour shows.
  const int pen = r.create_pen(PS_NULL, 0, 0);
  r.select_object(brush);
  r.select_object(pen);
  r.rectangle(5, 2, 10, 7);
  return r.placeable_bytes(0, 0, 20, 10, 96);
}

}  // namespace picture_test

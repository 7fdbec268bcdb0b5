// Cursor and bitmap blocks, drawn as rows of characters between bars, top row
// first:
//
//   cursor <index> hotspot <x> <y>
//   |..##..|        . transparent   # black   o white   ~ inverts the screen
//   end
//
//   bitmap <index> bits <1|4|8|16|24|32>
//   colour <char> <RRGGBB>          one line per colour, in colour-table order
//   |..##..|
//   end
//
// A cursor becomes the payload of a cursor file with one monochrome image
// (directory, entry with the hot spot, BITMAPINFOHEADER with the doubled
// height, two colours, the XOR rows and the AND rows). A bitmap becomes a
// BITMAPINFOHEADER, its colour table (1, 4 and 8 bits: the colours in order;
// 16 and 32 bits: the three bit-field masks) and the pixel rows. Rows are
// stored bottom-up, each padded to a multiple of 4 bytes.
#include <map>

#include "tools/langc/byte_writer.h"
#include "tools/langc/catalogue.h"

namespace langc {

namespace {

using grid = std::vector<std::string>;

// Sorts the body into pixel rows and other lines. A line whose first visible character is a bar is
// a row; the rest go to `others` in their order, and the caller judges them: read_cursor rejects
// them, read_bitmap reads them as colours. On return there is at least one row, and the rows share
// one nonzero width, so callers may use rows[0] unchecked.
grid read_rows(const std::vector<block_line>& body, const source_pos& head, std::vector<block_line>* others) {
  grid rows;
  for (const block_line& line : body) {
    size_t bar = line.text.find_first_not_of(" \t");
    if (line.text[bar] != '|') {
      others->push_back(line);
      continue;
    }
    // The closing bar is optional. Without it the row runs to the end of the line, so trailing
    // blanks still in the text count as pixels.
    size_t close = line.text.find('|', bar + 1);
    std::string row = line.text.substr(bar + 1, close == std::string::npos ? std::string::npos : close - bar - 1);
    if (close != std::string::npos && line.text.find_first_not_of(" \t", close + 1) != std::string::npos)
      throw compile_error(line.pos, "text after the closing bar of a row");
    if (!rows.empty() && row.size() != rows[0].size())
      throw compile_error(line.pos, "row of " + std::to_string(row.size()) + " pixels; the first row has " +
                                        std::to_string(rows[0].size()));
    if (row.empty()) throw compile_error(line.pos, "empty row");
    rows.push_back(row);
  }
  if (rows.empty()) throw compile_error(head, "no pixel rows");
  return rows;
}

// Bytes per row, rounded up to whole 32-bit words. 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8;
// 5 pixels at 24 bits fill 15 bytes and give 16.
uint32_t row_stride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

void write_info_header(byte_writer& out, uint32_t width, uint32_t height, uint32_t bits, uint32_t compression,
                       uint32_t image_bytes, uint32_t colours_used) {
  // The header's own size. The height is written positive, which tells readers that the rows run
  // bottom-up, the order write_pixels uses.
  out.u32(40);
  out.i32(static_cast<int32_t>(width));
  out.i32(static_cast<int32_t>(height));
  out.u16(1);  // planes
  out.u16(static_cast<uint16_t>(bits));
  out.u32(compression);
  out.u32(image_bytes);
  out.i32(0);  // pixels per metre, not used
  out.i32(0);
  out.u32(colours_used);
  out.u32(0);
}

// Packs rows of values (one per pixel) bottom-up.
void write_pixels(byte_writer& out, const std::vector<std::vector<uint32_t>>& values, uint32_t bits) {
  // Needs at least one row, and rows of equal width; read_rows has made sure of both.
  uint32_t width = static_cast<uint32_t>(values[0].size());
  uint32_t stride = row_stride(width, bits);
  // The test comes before the decrement, so the unsigned r takes size - 1 down to 0 and the loop
  // stops without a wrapped index being used.
  for (size_t r = values.size(); r-- > 0;) {
    std::vector<uint8_t> row(stride, 0);
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t v = values[r][x];
      if (bits < 8) {
        uint32_t bit = x * bits;
        // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 4 and pixel
        // 1 by 0; at 1 bit, pixel 10 lands in byte 1, shifted by 5. A value must fit in `bits`, or
        // it would spill into its neighbour.
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      } else {
        // Lowest byte first: 0x112233 at 24 bits is stored as 33 22 11.
        for (uint32_t b = 0; b < bits / 8; ++b) row[x * (bits / 8) + b] = static_cast<uint8_t>(v >> (8 * b));
      }
    }
    out.append(row);
  }
}

int64_t keyword_value(const std::vector<std::string>& words, size_t at, const char* key, int64_t low,
                      int64_t high, const source_pos& pos) {
  if (at >= words.size() || words[at] != key) throw compile_error(pos, std::string("expected \"") + key + "\"");
  if (at + 1 >= words.size()) throw compile_error(pos, std::string("\"") + key + "\" needs a value");
  return parse_number(words[at + 1], low, high, key, pos);
}

}  // namespace

resource_entry read_cursor(const block_line& head, const std::vector<block_line>& body, uint32_t* index) {
  std::vector<std::string> words = split_words(head.text);
  if (words.size() != 5) throw compile_error(head.pos, "usage: cursor <index> hotspot <x> <y>");
  *index = static_cast<uint32_t>(parse_number(words[1], 0, MAX_RESOURCE_INDEX, "resource index", head.pos));
  int64_t hot_x = keyword_value(words, 2, "hotspot", 0, 255, head.pos);
  // The second coordinate has no keyword of its own; the word count checked above guarantees that
  // words[4] exists.
  int64_t hot_y = parse_number(words[4], 0, 255, "hotspot y", head.pos);
  std::vector<block_line> others;
  grid rows = read_rows(body, head.pos, &others);
  if (!others.empty()) throw compile_error(others[0].pos, "a cursor holds only pixel rows");
  uint32_t width = static_cast<uint32_t>(rows[0].size());
  uint32_t height = static_cast<uint32_t>(rows.size());
  // The directory entry has one byte for each dimension, with 0 standing for 256, so nothing
  // larger can be expressed.
  if (width > 256 || height > 256) throw compile_error(head.pos, "a cursor is at most 256 x 256");
  // The hot spot counts from 0, so a cursor 32 pixels wide takes x from 0 to 31.
  if (hot_x >= width || hot_y >= height) throw compile_error(head.pos, "the hot spot lies outside the cursor");

  std::vector<std::vector<uint32_t>> xor_bits(height), and_bits(height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      char c = rows[y][x];
      uint32_t a, b;  // AND, XOR
      // The screen pixel is first ANDed, then XORed. AND 1 keeps the screen and AND 0 clears it;
      // XOR 1 then flips the result, so 1,1 inverts the screen and 0,1 gives white.
      switch (c) {
        case '.': a = 1; b = 0; break;
        case '#': a = 0; b = 0; break;
        case 'o': a = 0; b = 1; break;
        case '~': a = 1; b = 1; break;
        default:
          throw compile_error(head.pos, std::string("cursor pixel '") + c + "' in row " + std::to_string(y + 1) +
                                            " (use . # o ~)");
      }
      and_bits[y].push_back(a);
      xor_bits[y].push_back(b);
    }

  // Bytes in one of the two planes: 32 x 32 gives 4 * 32 = 128, and the header states 256 for
  // both.
  uint32_t plane = row_stride(width, 1) * height;
  byte_writer image;
  write_info_header(image, width, height * 2, 1, 0, 2 * plane, 0);
  image.u32(0x00000000);  // black
  image.u32(0x00FFFFFF);  // white
  // The XOR plane must come before the AND plane; the doubled height covers the two as one stack.
  write_pixels(image, xor_bits, 1);
  write_pixels(image, and_bits, 1);

  byte_writer out;
  out.u16(0);  // reserved
  out.u16(2);  // cursor
  out.u16(1);  // one image
  out.u8(static_cast<uint8_t>(width & 0xFF));  // 256 is written as 0
  out.u8(static_cast<uint8_t>(height & 0xFF));
  out.u8(2);
  out.u8(0);
  out.u16(static_cast<uint16_t>(hot_x));
  out.u16(static_cast<uint16_t>(hot_y));
  // The entry states the image's size, which is why the image is built in a writer of its own
  // first.
  out.u32(static_cast<uint32_t>(image.size()));
  // Offset of the image from the start of the payload: the three 16-bit directory fields, then one
  // 16-byte entry.
  out.u32(6 + 16);
  out.append(image.bytes());

  resource_entry entry;
  entry.kind = KIND_CURSOR;
  entry.pos = head.pos;
  entry.payload = std::move(out.bytes());
  entry.summary = "cursor " + std::to_string(width) + " x " + std::to_string(height) + ", hot spot " +
                  std::to_string(hot_x) + "," + std::to_string(hot_y);
  return entry;
}

resource_entry read_bitmap(const block_line& head, const std::vector<block_line>& body, uint32_t* index) {
  std::vector<std::string> words = split_words(head.text);
  if (words.size() != 4) throw compile_error(head.pos, "usage: bitmap <index> bits <1|4|8|16|24|32>");
  *index = static_cast<uint32_t>(parse_number(words[1], 0, MAX_RESOURCE_INDEX, "resource index", head.pos));
  auto bits = static_cast<uint32_t>(keyword_value(words, 2, "bits", 1, 32, head.pos));
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw compile_error(head.pos, "bits must be 1, 4, 8, 16, 24 or 32");

  std::vector<block_line> colour_lines;
  // Colour lines may stand before, between or after the rows, because pixels are looked up only
  // once the whole table is known.
  grid rows = read_rows(body, head.pos, &colour_lines);
  std::map<char, uint32_t> index_of;  // pixel character -> colour-table index
  std::vector<uint32_t> colours;      // 0xRRGGBB
  for (const block_line& line : colour_lines) {
    std::vector<std::string> c = split_words(line.text);
    if (c.size() != 3 || c[0] != "colour") throw compile_error(line.pos, "usage: colour <char> <RRGGBB>");
    if (c[1].size() != 1 || c[1][0] < 0x21 || c[1][0] > 0x7E)
      throw compile_error(line.pos, "a colour is named by one visible character other than '|'");
    if (c[2].size() != 6) throw compile_error(line.pos, "colours are six hex digits, RRGGBB");
    auto rgb = static_cast<uint32_t>(parse_number("0x" + c[2], 0, 0xFFFFFF, "colour", line.pos));
    // Only the character must be unique. Two characters with the same RGB value get separate table
    // entries.
    if (index_of.count(c[1][0])) throw compile_error(line.pos, "colour '" + c[1] + "' is defined twice");
    index_of[c[1][0]] = static_cast<uint32_t>(colours.size());
    colours.push_back(rgb);
  }
  if (colours.empty()) throw compile_error(head.pos, "a bitmap needs colour lines");
  // Keeps each table index within the pixel's bits, as write_pixels requires; 4 bits allow 16
  // colours. Deeper bitmaps store the colour itself, so their number of colours is not limited
  // here.
  if (bits <= 8 && colours.size() > (1u << bits))
    throw compile_error(head.pos, std::to_string(colours.size()) + " colours do not fit " + std::to_string(bits) +
                                      " bits");

  uint32_t width = static_cast<uint32_t>(rows[0].size());
  uint32_t height = static_cast<uint32_t>(rows.size());
  std::vector<std::vector<uint32_t>> values(height);
  for (uint32_t y = 0; y < height; ++y)
    for (char ch : rows[y]) {
      auto found = index_of.find(ch);
      if (found == index_of.end())
        throw compile_error(head.pos, std::string("pixel '") + ch + "' in row " + std::to_string(y + 1) +
                                          " has no colour line");
      uint32_t rgb = colours[found->second];
      uint32_t v = found->second;
      // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040 gives 31, 32 and 8, packed
      // as 0xFC08.
      if (bits == 16)  // 5-6-5
        v = ((rgb >> 19 & 0x1F) << 11) | ((rgb >> 10 & 0x3F) << 5) | (rgb >> 3 & 0x1F);
      else if (bits > 16)
        v = rgb;  // stored blue, green, red (and a zero byte at 32 bits)
      values[y].push_back(v);
    }

  bool bitfields = bits == 16 || bits == 32;
  // Must equal the number of table entries written below, since readers use it to find where the
  // pixels start.
  uint32_t colours_used = bits <= 8 ? static_cast<uint32_t>(colours.size()) : 0;
  byte_writer out;
  write_info_header(out, width, height, bits, bitfields ? 3 : 0, row_stride(width, bits) * height, colours_used);
  if (bits <= 8) {
    for (uint32_t rgb : colours) out.u32(rgb);  // blue, green, red, 0
  } else if (bits == 16) {
    // Red, green and blue masks, in that order; they must match the 5-6-5 packing above.
    out.u32(0xF800);
    out.u32(0x07E0);
    out.u32(0x001F);
  } else if (bits == 32) {
    out.u32(0x00FF0000);
    out.u32(0x0000FF00);
    out.u32(0x000000FF);
  }
  write_pixels(out, values, bits);

  resource_entry entry;
  entry.kind = KIND_BITMAP;
  entry.pos = head.pos;
  entry.payload = std::move(out.bytes());
  entry.summary = "bitmap " + std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(bits) +
                  " bits, " + std::to_string(colours.size()) + " colour(s)";
  return entry;
}

}  // namespace langc

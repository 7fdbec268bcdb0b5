// Raw bytes of binary files for tests: patches, cuts, the section map of a
// binary model file and its byte-swapped copy.
#include "tests/support/raw_file_writer.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace delvo_test {

namespace {

constexpr uint64_t HEADER_BYTES = 164;
// These three count 32-bit words: records start at word 44, take 16 words each and do not cross a
// page of 16384 words.
constexpr uint32_t PAGE_WORDS = 16384;
constexpr uint32_t FIRST_RECORD = 44;
constexpr uint32_t RECORD_WORDS = 16;

void need(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error("cannot walk the model file: " + what);
}

// Swapping a field twice restores it, so a field must be swapped exactly once. An offset past the
// end throws through at().
void swap2(std::string& b, uint64_t at) { std::swap(b.at(at), b.at(at + 1)); }
void swap4(std::string& b, uint64_t at) {
  std::swap(b.at(at), b.at(at + 3));
  std::swap(b.at(at + 1), b.at(at + 2));
}
void swap_words(std::string& b, uint64_t at, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) swap4(b, at + 4 * i);
}

// ---- the walk ----

struct walker {
  const std::string& b;
  uint64_t pos = 0;
  std::vector<file_section> out;

  // Records a section at the current position, moves past it and returns where it began, so calls
  // must follow the order of the file.
  uint64_t add(const std::string& name, uint64_t size, bool chunk, section_content content) {
    need(pos + size <= b.size(), name + " runs past the end");
    out.push_back({name, pos, size, chunk, content});
    uint64_t at = pos;
    pos += size;
    return at;
  }
  // The third header word gives the chunk's length in words, header included: 9 means 36 bytes, 20
  // of header and 16 of content.
  uint64_t chunk(const std::string& name, section_content content) {
    need(pos + 20 <= b.size(), name + " header runs past the end");
    return add(name, uint64_t{bytes_u32(b, pos + 8)} * 4, true, content);
  }
};

// ---- conversions of single sections (native values read from `in`) ----

uint32_t record_after(uint32_t index) {
  uint32_t next = index + RECORD_WORDS;
  // After the record at 16364 the next would start at 16380 and end at word 16395, on the
  // following page, so it moves to 16384.
  if (next / PAGE_WORDS != (next + RECORD_WORDS - 1) / PAGE_WORDS) next = (next / PAGE_WORDS + 1) * PAGE_WORDS;
  return next;
}

// Words 0 to 4 are the block header, which swap_chunk has already swapped, so the loop starts at
// word 5.
void swap_model_block(const std::string& in, std::string& out, uint64_t at) {
  uint32_t used = bytes_u32(in, at + 12);
  for (uint32_t w = 5; w < FIRST_RECORD && w < used; ++w) {
    if (w >= 40) continue;  // state bytes
    if (w == 36) {          // the 16-bit sketch-view count and its neighbour
      swap2(out, at + 144);
      swap2(out, at + 146);
      continue;
    }
    swap4(out, at + 4 * w);
  }
  for (uint32_t r = FIRST_RECORD; r + RECORD_WORDS <= used; r = record_after(r)) {
    uint64_t record = at + 4ull * r;
    // A record is 13 words, then halves at bytes 52, 56 and 58; bytes 54, 55 and 60 to 63 stay as
    // they are.
    swap_words(out, record, 13);
    for (uint64_t half : {52, 56, 58}) swap2(out, record + half);
  }
}

void swap_expression(const std::string& in, std::string& out, uint64_t at, uint32_t size) {
  if (size < 24) return;
  swap_words(out, at, 4);
  // A 16-byte head precedes nodes of 8 bytes, so a record of 40 bytes has 3 nodes.
  uint32_t nodes = (size - 16) / 8;
  std::vector<bool> seen(nodes, false);
  // Nodes are found by following links from node 0, because the code in each decides whether its
  // last field is a link. Nodes that no link reaches stay unswapped.
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    uint32_t k = pending.back();
    pending.pop_back();
    // A node met twice would be swapped back, and a ring of links would never end, so a repeat is
    // refused like an index out of range.
    need(k < nodes && !seen[k], "an expression node outside its record");
    seen[k] = true;
    uint64_t node = at + 16 + 8ull * k;
    uint16_t code = bytes_u16(in, node);
    auto sibling = static_cast<int16_t>(bytes_u16(in, node + 2));
    auto field = static_cast<int32_t>(bytes_u32(in, node + 4));
    swap2(out, node);
    swap2(out, node + 2);
    swap4(out, node + 4);
    // Links are signed distances in nodes. From node 3, a sibling of -2 wraps in unsigned
    // arithmetic to node 1; a link to before node 0 becomes a huge index, which the check above
    // refuses.
    if (sibling != 0) pending.push_back(k + static_cast<uint32_t>(sibling));
    if (code < 130 && field != 0) pending.push_back(k + static_cast<uint32_t>(field));
  }
}

// Walks the codes one by one up to a zero code or the end of the item. Operands must be stepped
// over by their exact length, or their bytes would be read as codes.
void swap_tokens(const std::string& in, std::string& out, uint64_t at, uint32_t size) {
  uint64_t end = at + size;
  for (uint64_t p = at; p < end;) {
    auto code = static_cast<uint8_t>(in.at(p));
    if (code == 0) return;
    ++p;
    switch (code) {
      case 135: case 143: case 144: case 145: case 146: case 149: case 162: case 154: case 156: case 166:
      case 147: case 148: case 159: case 160: case 161: case 163:
        need(p + 4 <= end, "a token operand past its string");
        swap4(out, p);
        p += 4;
        break;
      case 169: case 170: case 187:
        while (p < end && in.at(p) != 0) ++p;
        // Steps over the zero that ends the inline text, which would otherwise be taken for the
        // end of the tokens.
        ++p;
        break;
      case 173: case 185:
        ++p;
        break;
      default:
        break;
    }
  }
}

void swap_item(const std::string& in, std::string& out, uint64_t at, uint32_t size, section_content content) {
  switch (content) {
    case section_content::expressions:
      swap_expression(in, out, at, size);
      break;
    case section_content::tokens:
      swap_tokens(in, out, at, size);
      break;
    case section_content::sketch_items:
      // Bytes 2 and 3 are single bytes and stay put; map_model_file reads the item's code from
      // byte 2. With size 14, two words from byte 4 are swapped and the last two bytes are left.
      if (size >= 2) swap2(out, at);
      if (size > 4) swap_words(out, at + 4, (size - 4) / 4);
      break;
    case section_content::bytes:
      break;
    default:
      swap_words(out, at, size / 4);
      break;
  }
}

// Lengths, links and sizes are read from `in`, since the same fields in `out` may already be
// swapped. The header is a half, two single bytes and four words.
void swap_chunk(const std::string& in, std::string& out, const file_section& s) {
  uint64_t at = s.offset;
  swap2(out, at);
  swap_words(out, at + 4, 4);
  auto kind = static_cast<uint8_t>(in.at(at + 2));
  uint32_t length = bytes_u32(in, at + 8);
  auto word = [&](uint32_t i) { return bytes_u32(in, at + 4ull * i); };
  if (kind == 'C' || kind == 'H') {
    std::vector<uint32_t> free_items;
    swap4(out, at + 20);
    // Word 5 heads a chain of free items, each holding the next link in its first word, with 0 as
    // the end. Links must rise, which guarantees an end and lets the sweep below match them with
    // one forward cursor.
    for (uint32_t link = word(5), from = 5; link != 0; from = link, link = word(link)) {
      need(link > from && link < length, "a free-item link");
      swap4(out, at + 4ull * link);
      free_items.push_back(link);
    }
    size_t next_free = 0;
    // Here `i` is the word where an item's data starts, and its byte size is the upper half of the
    // word before.
    for (uint32_t i = 7; i < length;) {
      swap2(out, at + 4ull * i - 2);
      uint32_t size = word(i - 1) >> 16;
      if (i == length - 1) break;
      while (next_free < free_items.size() && free_items[next_free] < i) ++next_free;
      // A free item's link was swapped above and the rest of it is leftover content, so only its
      // size is swapped in this sweep.
      bool is_free = next_free < free_items.size() && free_items[next_free] == i;
      if (!is_free && size > 0) swap_item(in, out, at + 4ull * i, size, s.content);
      // The step covers the data plus the next size field, rounded up to words. An item of 10
      // bytes at word 7 ends at byte 37, the next size is at byte 38, and (10 + 5) / 4 = 3 leads
      // to word 10.
      i = size == 0 ? i + 1 : i + (size + 5) / 4;
    }
    return;
  }
  // This count includes the 5 header words; words beyond it are left unswapped.
  uint32_t used = word(3);
  if (s.content == section_content::model_block)
    swap_model_block(in, out, at);
  else if (s.content != section_content::bytes)
    swap_words(out, at + 20, used - 5);
}

void swap_section(const std::string& in, std::string& out, const file_section& s) {
  if (s.chunk) {
    swap_chunk(in, out, s);
    return;
  }
  switch (s.content) {
    case section_content::header:
      swap2(out, s.offset + 80);
      swap2(out, s.offset + 82);
      // Covers 18 words, bytes 88 to 159. Bytes before 80, 84 to 87 and the last four of the
      // header are not swapped.
      swap_words(out, s.offset + 88, (160 - 88) / 4);
      break;
    case section_content::sketch_records:
      for (uint64_t r = s.offset; r < s.offset + s.size; r += 128) {
        swap_words(out, r, 16);
        swap2(out, r + 64);
        swap2(out, r + 66);
        // These words end at byte 123. The last four bytes stay in place, among them the flag at
        // byte 125 that map_model_file tests.
        swap_words(out, r + 68, 14);
      }
      break;
    case section_content::sized:
      swap_words(out, s.offset, s.size / 4);
      break;
    case section_content::words:
      swap_words(out, s.offset, s.size / 4);
      break;
    default:
      break;
  }
}

}  // namespace

// A file that cannot be opened gives an empty string, not an exception.
std::string read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void patch_file(const std::string& path, uint64_t offset, const std::string& bytes) {
  // Opening for both reading and writing keeps the existing contents; writing alone would empty
  // the file first.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void patch_file_u32(const std::string& path, uint64_t offset, uint32_t value) {
  std::string bytes(4, '\0');
  put_bytes_u32(bytes, 0, value);
  patch_file(path, offset, bytes);
}

void patch_file_u16(const std::string& path, uint64_t offset, uint16_t value) {
  std::string bytes(2, '\0');
  put_bytes_u16(bytes, 0, value);
  patch_file(path, offset, bytes);
}

void truncate_file(const std::string& path, uint64_t size) {
  if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0) throw std::runtime_error("cannot truncate " + path);
}

uint32_t bytes_u32(const std::string& bytes, uint64_t at) {
  // The inner cast to uint8_t stops a char of 0x80 or more from being sign-extended over the
  // higher bytes. The low byte comes first, whatever the host's order.
  auto byte = [&](uint64_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + k))); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}
uint16_t bytes_u16(const std::string& bytes, uint64_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) | static_cast<uint8_t>(bytes.at(at + 1)) << 8);
}
// Overwrites in place: the string must already reach past the value, as at() throws instead of
// growing it.
void put_bytes_u32(std::string& bytes, uint64_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i));
}
void put_bytes_u16(std::string& bytes, uint64_t at, uint16_t value) {
  bytes.at(at) = static_cast<char>(value);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

// Sections carry no names in the file, so they are told apart by order alone. Words of the header
// and of the database chunk say which ones are present, and an absent one takes no bytes; moving a
// step here would mislabel everything after it.
std::vector<file_section> map_model_file(const std::string& b) {
  walker w{b, 0, {}};
  w.add("header", HEADER_BYTES, false, section_content::header);
  char kind = b.at(3);
  bool whole = kind == 'H';
  if (bytes_u32(b, 152) != 0) w.chunk("extra", section_content::words);
  uint64_t db = w.chunk("database", section_content::model_block);
  // Indices count from the start of the chunk, so its 5 header words are included.
  auto word = [&](uint32_t k) { return bytes_u32(b, db + 4ull * k); };
  w.add("variable list", 4ull * word(33), false, section_content::words);
  const struct {
    uint32_t word;
    const char* name;
    section_content content;
  } stores[] = {{13, "names", section_content::bytes},
                {14, "descriptors", section_content::words},
                {15, "units", section_content::words},
                {16, "range table", section_content::words},
                {17, "uses", section_content::words}};
  for (const auto& s : stores)
    if (word(s.word)) w.chunk(s.name, s.content);
  // Widened before adding so that the sum cannot overflow 32 bits. With words of 10 and 5 there
  // are 15 slots: 15 bytes of slot kinds and 60 bytes of values.
  uint64_t slots = uint64_t{word(5)} + word(8);
  if (word(28)) w.add("slot kinds", slots, false, section_content::bytes);
  if (whole && word(18)) {
    uint32_t count = bytes_u16(b, db + 144);
    // All view records come first as one block; the data of each view follows in the same order,
    // and a view whose first word is 0 has none.
    uint64_t records = w.add("sketch views", 128ull * count, false, section_content::sketch_records);
    for (uint32_t v = 0; v < count; ++v) {
      uint64_t record = records + 128ull * v;
      if (bytes_u32(b, record) == 0) continue;
      std::string view = "view " + std::to_string(v);
      uint32_t items = bytes_u16(b, record + 64);
      uint64_t indices = w.add(view + " indices", 4ull * items, false, section_content::words);
      uint64_t objects = w.chunk(view + " items", section_content::sketch_items);
      if (!b.at(record + 125)) continue;
      for (uint32_t k = 1; k < items; ++k) {
        // An index is a word offset into the view's item chunk, and 0 means no item. Entry 0 of
        // the list is not looked at.
        uint32_t index = bytes_u32(b, indices + 4ull * k);
        if (index == 0) continue;
        auto code = static_cast<uint8_t>(b.at(objects + 4ull * index + 2));
        std::string name = view + " item " + std::to_string(k);
        // Codes 40 to 47 are followed by a chunk, and 30 to 39 by a block whose first word is its
        // own size in bytes. Other codes add nothing, so the position stays.
        if (code >= 40 && code < 48)
          w.chunk(name, section_content::words);
        else if (code >= 30 && code < 40)
          w.add(name, bytes_u32(b, w.pos), false, section_content::sized);
      }
    }
  }
  if (whole && word(29)) {
    uint64_t record = w.add("optional record", 124, false, section_content::words);
    // The word at byte 100 counts entries of 12 bytes. The record's first 24 words then tell which
    // optional blocks follow.
    w.add("optional entries", 12ull * bytes_u32(b, record + 100), false, section_content::words);
    for (uint32_t i = 0; i < 24; ++i)
      if (bytes_u32(b, record + 4ull * i)) w.chunk("optional block " + std::to_string(i), section_content::words);
  }
  if (kind != 'A') {
    if (whole) {
      if (word(30)) w.chunk("protected", section_content::bytes);
      if (word(10)) w.chunk("equations", section_content::expressions);
      if (word(11)) w.chunk("tokens", section_content::tokens);
      if (word(12)) w.chunk("comments", section_content::bytes);
    }
    // From here the header's offsets at 88, 92 and 96 set the position of each group, so the walk
    // does not depend on where the previous section ended.
    w.pos = bytes_u32(b, 88);
    if (word(27)) w.add("values", 4 * slots, false, section_content::words);
    w.pos = bytes_u32(b, 92);
    if (word(24)) w.add("lookups", 52ull * word(9), false, section_content::words);
    if (word(25)) w.chunk("lookup points", section_content::words);
    w.pos = bytes_u32(b, 96);
    if (word(26)) w.chunk("text values", section_content::bytes);
  }
  if (uint32_t text = bytes_u32(b, 108)) {
    w.pos = text;
    // The text has no length of its own and runs to the end of the file; a header offset of 0
    // means there is none.
    w.add("text", b.size() - text, false, section_content::bytes);
  }
  return w.out;
}

// The result refers into the caller's vector, so that vector must outlive it; passing a temporary
// would leave it dangling.
const file_section& find_section(const std::vector<file_section>& sections, const std::string& name) {
  for (const auto& s : sections)
    if (s.name == name) return s;
  throw std::runtime_error("no section " + name);
}

std::string byte_swapped_model_file(const std::string& bytes) {
  std::string out = bytes;
  // The map and every decision come from the native `bytes`, while only `out` changes. Bytes that
  // no section covers are copied unchanged.
  for (const file_section& s : map_model_file(bytes)) swap_section(bytes, out, s);
  return out;
}

}  // namespace delvo_test

#include "platform/gdi/sfnt_metrics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace gdi {

namespace {

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
int16_t s16(const uint8_t* p) { return int16_t(u16(p)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
constexpr uint32_t tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint8_t(t[3]);
}

class font_file {
 public:
  // Not held up by a pipe where the file should be: only a regular file
  // is read.
  explicit font_file(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    struct stat st;
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = uint64_t(st.st_size);
  }
  ~font_file() {
    if (fd_ >= 0) ::close(fd_);
  }
  font_file(const font_file&) = delete;
  font_file& operator=(const font_file&) = delete;

  // `count` bytes at `offset`, all within the file. The tables lie in a few
  // places (the directory and the character map near the start, the metrics
  // together further on) and are read in many small pieces: each piece comes
  // from a block of the file read once, 8 KB or more, whole pages.
  bool read(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) const {
    if (offset > size_ || count > size_ - offset) return false;
    const block* from = nullptr;
    for (const block& b : blocks_)
      if (offset >= b.offset && offset + count <= b.offset + b.size) from = &b;
    if (!from) {
      constexpr uint64_t page = 4096, least = 8192;
      const uint64_t start = offset & ~(page - 1);
      const uint64_t end = std::min(size_, std::max((offset + count + page - 1) & ~(page - 1), start + least));
      // Filled by the reads, never zeroed first.
      block b{start, 0, std::make_unique_for_overwrite<uint8_t[]>(end - start)};
      while (b.size < end - start) {
        const ssize_t n = ::pread(fd_, b.bytes.get() + b.size, end - start - b.size, off_t(start + b.size));
        if (n <= 0) break;
        b.size += uint64_t(n);
      }
      // A file cut short since it was measured gives what it still has.
      if (offset + count > start + b.size) return false;
      blocks_.push_back(std::move(b));
      from = &blocks_.back();
    }
    const uint8_t* at = from->bytes.get() + (offset - from->offset);
    out.assign(at, at + count);
    return true;
  }

 private:
  struct block {
    uint64_t offset, size;
    std::unique_ptr<uint8_t[]> bytes;
  };
  int fd_;
  uint64_t size_ = 0;
  mutable std::vector<block> blocks_;
};

struct table_entry {
  uint32_t offset = 0, length = 0;
  bool present = false;
};

// A format 4 map the plain binary search reads as FreeType does: segments
// sorted and apart, the last ending at 0xFFFF, every range offset naming
// glyph indices inside the subtable.
bool format4_sound(const std::vector<uint8_t>& m) {
  if (m.size() < 16) return false;
  const uint32_t length = u16(m.data() + 2);
  const uint32_t seg2 = u16(m.data() + 6);
  if (length < 16 || length > m.size() || seg2 == 0 || seg2 % 2) return false;
  const uint32_t segs = seg2 / 2;
  if (16 + 8 * uint64_t(segs) > length) return false;
  const uint8_t* ends = m.data() + 14;
  const uint8_t* starts = ends + seg2 + 2;
  const uint8_t* offsets = starts + 2 * seg2;
  uint32_t last_end = 0;
  for (uint32_t i = 0; i < segs; ++i) {
    const uint32_t end = u16(ends + 2 * i), start = u16(starts + 2 * i), offset = u16(offsets + 2 * i);
    if (start > end || (i > 0 && start <= last_end) || offset == 0xFFFF) return false;
    if (offset) {
      const uint64_t first = uint64_t(offsets + 2 * i - m.data()) + offset;
      if (first % 2 || first + 2 * (uint64_t(end) - start + 1) > length) return false;
    }
    last_end = end;
  }
  return last_end == 0xFFFF;
}

// A format 12 map: groups sorted and apart.
bool format12_sound(const std::vector<uint8_t>& m) {
  if (m.size() < 16) return false;
  const uint64_t length = u32(m.data() + 4), groups = u32(m.data() + 12);
  if (length < 16 || length > m.size() || 16 + 12 * groups > length) return false;
  for (uint64_t i = 0; i < groups; ++i) {
    const uint8_t* g = m.data() + 16 + 12 * i;
    if (u32(g) > u32(g + 4) || (i > 0 && u32(g) <= u32(g - 8))) return false;
  }
  return true;
}

// The subtable FreeType makes the face's map: the last of the UCS-4 maps
// (3,10) and (0,4), else the last of the Unicode maps (platforms 0 and 2,
// (3,1)); 0 when there is none. FreeType passes over a subtable it finds
// unsound, so the one chosen here is taken only when it is sound by the
// stricter rules above.
bool read_character_map(const font_file& file, const table_entry& cmap, sfnt_metrics& out) {
  std::vector<uint8_t> head;
  if (!file.read(cmap.offset, 4, head)) return false;
  const uint32_t count = u16(head.data() + 2);
  std::vector<uint8_t> records;
  if (!file.read(cmap.offset + 4, 8 * uint64_t(count), records)) return false;
  auto unicode = [](uint16_t platform, uint16_t encoding) {
    return platform == 0 || platform == 2 || (platform == 3 && (encoding == 1 || encoding == 10));
  };
  int chosen = -1;
  for (int i = int(count) - 1; i >= 0 && chosen < 0; --i) {
    const uint16_t platform = u16(records.data() + 8 * i), encoding = u16(records.data() + 8 * i + 2);
    if ((platform == 3 && encoding == 10) || (platform == 0 && encoding == 4)) chosen = i;
  }
  for (int i = int(count) - 1; i >= 0 && chosen < 0; --i)
    if (unicode(u16(records.data() + 8 * i), u16(records.data() + 8 * i + 2))) chosen = i;
  if (chosen < 0) return false;
  // A variation-selector map among them would be a map FreeType may choose.
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint8_t> format;
    const uint32_t at = u32(records.data() + 8 * i + 4);
    if (at >= cmap.length || !file.read(uint64_t(cmap.offset) + at, 2, format) || u16(format.data()) == 14)
      return false;
  }
  const uint32_t at = u32(records.data() + 8 * chosen + 4);
  std::vector<uint8_t> sub;
  if (at >= cmap.length || !file.read(uint64_t(cmap.offset) + at, 8, sub)) return false;
  const int format = u16(sub.data());
  const uint64_t length = format == 4 ? u16(sub.data() + 2) : format == 12 ? u32(sub.data() + 4) : 0;
  if (!length || length > cmap.length - at) return false;
  if (!file.read(uint64_t(cmap.offset) + at, length, out.map)) return false;
  out.map_format = format;
  return format == 4 ? format4_sound(out.map) : format12_sound(out.map);
}

}  // namespace

unsigned sfnt_metrics::glyph(char32_t c) const {
  unsigned g = 0;
  if (map_format == 4) {
    if (c > 0xFFFF) return 0;
    const uint32_t seg2 = u16(map.data() + 6);
    const uint8_t* ends = map.data() + 14;
    const uint8_t* starts = ends + seg2 + 2;
    const uint8_t* deltas = starts + seg2;
    const uint8_t* offsets = deltas + seg2;
    uint32_t low = 0, high = seg2 / 2;
    while (low < high) {
      const uint32_t mid = (low + high) / 2;
      if (c > u16(ends + 2 * mid)) {
        low = mid + 1;
      } else if (c < u16(starts + 2 * mid)) {
        high = mid;
      } else {
        const int delta = s16(deltas + 2 * mid);
        const uint32_t offset = u16(offsets + 2 * mid);
        if (offset) {
          g = u16(offsets + 2 * mid + offset + 2 * (c - u16(starts + 2 * mid)));
          if (g) g = unsigned(int(g) + delta) & 0xFFFF;
        } else {
          g = unsigned(int(c) + delta) & 0xFFFF;
        }
        break;
      }
    }
  } else if (map_format == 12) {
    uint64_t low = 0, high = u32(map.data() + 12);
    while (low < high) {
      const uint64_t mid = (low + high) / 2;
      const uint8_t* group = map.data() + 16 + 12 * mid;
      if (c > u32(group + 4)) {
        low = mid + 1;
      } else if (c < u32(group)) {
        high = mid;
      } else {
        const uint64_t first = u32(group + 8), step = c - u32(group);
        g = first + step > 0xFFFFFFFFu ? 0 : unsigned(first + step);
        break;
      }
    }
  }
  return g < unsigned(glyph_count) ? g : 0;
}

bool sfnt_metrics::advance(unsigned glyph, int* units) const {
  if (glyph >= unsigned(glyph_count) || advances.empty()) return false;
  *units = glyph < advances.size() ? advances[glyph] : advances.back();
  return true;
}

bool read_sfnt_metrics(const std::string& path, sfnt_metrics& out) {
  out = sfnt_metrics{};
  font_file file(path);
  std::vector<uint8_t> b;
  if (!file.read(0, 12, b)) return false;
  // TrueType outlines in a single face; collections, CFF outlines and
  // variable fonts are FreeType's.
  if (u32(b.data()) != 0x00010000 && u32(b.data()) != tag("true")) return false;
  const uint32_t count = u16(b.data() + 4);
  if (!file.read(12, 16 * uint64_t(count), b)) return false;
  table_entry head, maxp, hhea, hmtx, os2, post, cmap, glyf, loca;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = b.data() + 16 * i;
    table_entry e{u32(r + 8), u32(r + 12), true};
    switch (u32(r)) {
      case tag("head"): head = e; break;
      case tag("maxp"): maxp = e; break;
      case tag("hhea"): hhea = e; break;
      case tag("hmtx"): hmtx = e; break;
      case tag("OS/2"): os2 = e; break;
      case tag("post"): post = e; break;
      case tag("cmap"): cmap = e; break;
      case tag("glyf"): glyf = e; break;
      case tag("loca"): loca = e; break;
      case tag("fvar"): return false;
      default: break;
    }
  }
  if (!glyf.present || !loca.present || !cmap.present) return false;
  if (!head.present || head.length < 54 || !file.read(head.offset, 54, b) || u32(b.data() + 12) != 0x5F0F3CF5)
    return false;
  out.units_per_em = u16(b.data() + 18);
  if (out.units_per_em < 16 || out.units_per_em > 16384) return false;
  if (!maxp.present || maxp.length < 6 || !file.read(maxp.offset, 6, b)) return false;
  out.glyph_count = u16(b.data() + 4);
  if (!hhea.present || hhea.length < 36 || !file.read(hhea.offset, 36, b)) return false;
  out.ascender = s16(b.data() + 4);
  out.descender = s16(b.data() + 6);
  out.line_gap = s16(b.data() + 8);
  out.max_advance = u16(b.data() + 10);
  const uint32_t long_metrics = u16(b.data() + 34);
  if (!long_metrics || !hmtx.present || hmtx.length < 4 * uint64_t(long_metrics) ||
      !file.read(hmtx.offset, 4 * uint64_t(long_metrics), b))
    return false;
  out.advances.resize(long_metrics);
  for (uint32_t i = 0; i < long_metrics; ++i) out.advances[i] = u16(b.data() + 4 * i);
  // OS/2 long enough for the fields of its version.
  if (!os2.present || os2.length < 2 || !file.read(os2.offset, 2, b)) return false;
  const uint16_t version = u16(b.data());
  const uint32_t os2_size = version == 0 ? 78 : version == 1 ? 86 : version <= 4 ? 96 : 100;
  if (os2.length < os2_size || !file.read(os2.offset, 78, b)) return false;
  out.avg_char_width = s16(b.data() + 2);
  out.strikeout_position = s16(b.data() + 28);
  out.win_ascent = u16(b.data() + 74);
  out.win_descent = u16(b.data() + 76);
  if (!post.present || post.length < 32 || !file.read(post.offset, 32, b)) return false;
  out.underline_position = s16(b.data() + 8);
  out.underline_thickness = s16(b.data() + 10);
  return read_character_map(file, cmap, out);
}

}  // namespace gdi

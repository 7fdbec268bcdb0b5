// Reading metafile bytes into records (see wmf_document.h).
#include "platform/metafile/wmf_document.h"

#include <cstdlib>

#include "platform/metafile/wmf_records.h"

namespace metafile {

namespace {

// Turns raw metafile bytes into a wmf_document and works out a picture's size from one. parse_wmf
// reads the headers and then walks the records; a record is kept after its length fits the bytes
// left, its parameters reach fixed_words, and its own counts pass counts_fit. That order matters,
// because counts_fit takes its counts from words that fixed_words has shown to be there. Values
// are little-endian and put together byte by byte, so the input needs no alignment.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16; }

// Gives back false so that a caller can set the reason and return in one statement; why may be
// null.
bool refuse(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// The fewest parameter words each function needs; the records that carry
// counts are checked against them separately.
size_t fixed_words(uint16_t f) {
  // A function that is not listed needs no words, so records the player does not know pass through
  // instead of failing the whole file.
  switch (f) {
    case META_SAVEDC: case META_REALIZEPALETTE: return 0;
    case META_SETBKMODE: case META_SETMAPMODE: case META_SETROP2: case META_SETPOLYFILLMODE:
    case META_SETSTRETCHBLTMODE: case META_RESTOREDC: case META_SELECTOBJECT: case META_SETTEXTALIGN:
    case META_DELETEOBJECT: case META_SELECTPALETTE: case META_INVERTREGION: case META_PAINTREGION:
    case META_SELECTCLIPREGION: return 1;
    case META_FILLREGION: case META_OFFSETCLIPRGN: return 2;
    case META_FRAMEREGION: case META_SCALEWINDOWEXT: case META_SCALEVIEWPORTEXT: return 4;
    case META_CREATEREGION: return 11;
    case META_SETBKCOLOR: case META_SETTEXTCOLOR: case META_SETWINDOWORG: case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG: case META_SETVIEWPORTEXT: case META_OFFSETWINDOWORG: case META_OFFSETVIEWPORTORG:
    case META_LINETO: case META_MOVETO: return 2;
    case META_CREATEPENINDIRECT: return 5;
    case META_CREATEBRUSHINDIRECT: return 4;
    case META_CREATEFONTINDIRECT: return 9;
    // One word is enough to read the leading count; counts_fit then checks what that count asks
    // for.
    case META_POLYGON: case META_POLYLINE: case META_POLYPOLYGON: case META_TEXTOUT: return 1;
    case META_EXCLUDECLIPRECT: case META_INTERSECTCLIPRECT: case META_ELLIPSE: case META_RECTANGLE: return 4;
    case META_SETPIXEL: return 4;
    case META_ROUNDRECT: return 6;
    case META_PATBLT: return 6;
    case META_ARC: case META_PIE: case META_CHORD: return 8;
    case META_EXTTEXTOUT: return 4;
    case META_DIBBITBLT: return 8;
    case META_DIBSTRETCHBLT: return 10;
    case META_STRETCHDIB: return 11;
    case META_SETDIBTODEV: return 9;
    default: return 0;
  }
}

// Records whose counts say how many more words they need.
bool counts_fit(const wmf_record& r) {
  const size_t n = r.params.size();
  switch (r.function) {
    case META_POLYGON:
    case META_POLYLINE:
      // Each point takes two words: 3 points need 1 + 6 = 7.
      return 1 + size_t(r.word(0)) * 2 <= n;
    case META_POLYPOLYGON: {
      const size_t polys = r.word(0);
      // The list of ring sizes has to fit before it is added up below.
      if (1 + polys > n) return false;
      size_t points = 0;
      for (size_t i = 0; i < polys; ++i) points += r.word(1 + i);
      return 1 + polys + points * 2 <= n;
    }
    case META_TEXTOUT:
      // Text is padded to whole words and followed by y and x: 5 characters need 1 + 3 + 2 = 6
      // words.
      return 1 + (size_t(r.word(0)) + 1) / 2 + 2 <= n;
    case META_CREATEREGION: {
      // Each scan: its count of edge words, top, bottom, the edges, the count again.
      size_t at = 11;
      for (size_t k = 0; k < r.word(5); ++k) {
        if (at + 4 > n) return false;
        // A scan with one pair of edges has a count of 2 and takes 6 words. Checking after each
        // step keeps the next count inside the record.
        at += 4 + size_t(r.word(at));
        if (at > n) return false;
      }
      return true;
    }
    case META_EXTTEXTOUT: {
      const size_t count = r.word(2), options = r.word(3);
      // Either of these option bits means that a four-word rectangle stands before the text.
      const size_t rect = (options & 0x0006) ? 4 : 0;
      return 4 + rect + (count + 1) / 2 <= n;
    }
    default:
      return true;
  }
}

}  // namespace

std::string wmf_record::bytes_from(size_t i) const {
  // The result has an even length, so text with an odd count brings a pad byte that the caller
  // must cut off. An index past the end gives an empty string.
  std::string out;
  for (size_t k = i; k < params.size(); ++k) {
    out.push_back(char(params[k] & 0xFF));
    out.push_back(char(params[k] >> 8));
  }
  return out;
}

// Reads 20 bytes from header, so the caller must have at least that many.
uint16_t placeable_checksum(const uint8_t* header) {
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= le16(header + 2 * i);
  return sum;
}

bool parse_wmf(const uint8_t* data, size_t size, wmf_document& out, std::string* why) {
  // Cleared first, so a document used twice keeps nothing from the earlier parse.
  out = wmf_document{};
  if (!data) return refuse(why, "no bytes");
  size_t at = 0;
  if (size >= 22 && le32(data) == placeable_key) {
    out.placeable = true;
    out.box_left = int16_t(le16(data + 6));
    out.box_top = int16_t(le16(data + 8));
    out.box_right = int16_t(le16(data + 10));
    out.box_bottom = int16_t(le16(data + 12));
    out.units_per_inch = le16(data + 14);
    at = 22;
  }
  // at is 0 or 22 here and does not exceed size, so the subtraction cannot wrap. The loop below
  // keeps the same rule.
  if (size - at < 18) return refuse(why, "truncated metafile header");
  const uint8_t* h = data + at;
  const uint16_t type = le16(h), header_words = le16(h + 2), version = le16(h + 4);
  if ((type != 1 && type != 2) || header_words != 9 || (version != 0x100 && version != 0x300))
    return refuse(why, "bad metafile header");
  out.object_count = le16(h + 10);
  at += 18;
  for (;;) {
    if (size - at < 6) {
      // Some writers leave out the end record; the records read so far stand.
      if (size == at) return true;
      return refuse(why, "truncated record");
    }
    const uint32_t words = le32(data + at);
    const uint16_t function = le16(data + at + 4);
    // A length below 3 would make words - 3 wrap to a huge count. The doubling is done in 64 bits
    // because 0x80000001 words would come out as 2 bytes in 32 bits.
    if (words < 3 || uint64_t(words) * 2 > size - at) return refuse(why, "record runs past the end");
    // Bytes after the end record are not looked at.
    if (function == META_EOF) return true;
    wmf_record r;
    r.function = function;
    r.params.resize(words - 3);
    for (size_t i = 0; i < r.params.size(); ++i) r.params[i] = le16(data + at + 6 + 2 * i);
    if (r.params.size() < fixed_words(function) || !counts_fit(r)) return refuse(why, "record too short");
    out.records.push_back(std::move(r));
    at += size_t(words) * 2;
  }
}

bool wmf_natural_frame(const wmf_document& doc, wmf_frame& frame) {
  frame = wmf_frame{};
  if (doc.placeable) {
    const int cx = doc.box_right - doc.box_left, cy = doc.box_bottom - doc.box_top;
    // A zero here would divide by zero below, so 1440 units per inch stands in.
    const int inch = doc.units_per_inch ? doc.units_per_inch : 1440;
    // The window keeps the sign of its extents, so a mirrored picture stays mirrored, while the
    // pixel size uses absolute values.
    frame.window_x = doc.box_left, frame.window_y = doc.box_top;
    frame.window_cx = cx, frame.window_cy = cy;
    // Adding half the divisor rounds to the nearest pixel: 1000 units at 1440 per inch give 96720
    // / 1440 = 67.
    frame.width = int((int64_t(std::abs(cx)) * 96 + inch / 2) / inch);
    frame.height = int((int64_t(std::abs(cy)) * 96 + inch / 2) / inch);
    return frame.width > 0 && frame.height > 0;
  }
  bool org = false;
  for (const wmf_record& r : doc.records) {
    // The first origin counts, and just if it comes before the first extent, which ends the
    // search.
    if (r.function == META_SETWINDOWORG && !org) {
      frame.window_y = r.sword(0), frame.window_x = r.sword(1);
      org = true;
    } else if (r.function == META_SETWINDOWEXT) {
      frame.window_cy = r.sword(0), frame.window_cx = r.sword(1);
      // Without a placeable box, one logical unit is taken as one pixel. A zero extent returns
      // false and later extents are not tried.
      frame.width = std::abs(frame.window_cx), frame.height = std::abs(frame.window_cy);
      return frame.width > 0 && frame.height > 0;
    }
  }
  return false;
}

}  // namespace metafile

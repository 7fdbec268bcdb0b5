// An item's stored pictures (see afx_ole_picture.h).
#include "platform/framework/afx_ole_picture.h"

#include <cstdio>

#include "platform/gdi/packed_dib.h"
#include "platform/win32/clipboard.h"

namespace afx_ole {

namespace {

// Turns an item's pictures into streams of its storage and back, and draws them.
// parse_presentation and presentation_bytes mirror each other for a single stream, while
// find_presentation and store_presentation walk the storage's entries to choose the stream for an
// aspect, passing over sub-storages and other names. draw_packed_dib works from the picture's data
// alone and needs no storage.
constexpr char16_t PREFIX[] = u"\u0002OlePres";

// Each byte is widened before the shift, since a top byte of 0x80 or more would not fit a signed
// int. The bytes 28 00 00 00 give 40.
DWORD le32(const uint8_t* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

void put32(std::vector<uint8_t>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool is_presentation_name(const std::u16string& name) {
  // The prefix is 8 characters, the control character and "OlePres", which leaves 3 for the
  // number. Those last three are not checked to be digits.
  return name.size() == 11 && name.compare(0, 8, PREFIX) == 0;
}

std::u16string presentation_name(unsigned index) {
  char digits[8];
  // The remainder keeps the number at three digits, the length is_presentation_name expects: 7
  // gives "007", and 1000 comes round to "000".
  std::snprintf(digits, sizeof digits, "%03u", index % 1000);
  std::u16string name = PREFIX;
  for (const char* d = digits; *d; ++d) name += char16_t(*d);
  return name;
}

bool parse_presentation(const std::vector<uint8_t>& bytes, presentation& out) {
  if (bytes.size() < presentation_header_size) return false;
  const uint8_t* p = bytes.data();
  const DWORD size = le32(p + 16);
  // Subtracting is sound because the length was checked above, whereas adding the header to a huge
  // size could wrap. A 100-byte stream may claim 80 bytes at most; bytes beyond the claimed size
  // are ignored.
  if (size > bytes.size() - presentation_header_size) return false;
  out.format = le32(p);
  out.aspect = le32(p + 4);
  out.extent = SIZE{LONG(le32(p + 8)), LONG(le32(p + 12))};
  out.data.assign(p + presentation_header_size, p + presentation_header_size + size);
  return true;
}

std::vector<uint8_t> presentation_bytes(const presentation& p) {
  std::vector<uint8_t> out;
  out.reserve(presentation_header_size + p.data.size());
  put32(out, p.format);
  put32(out, p.aspect);
  // A negative extent survives the trip through DWORD, since parse_presentation casts it back to
  // LONG.
  put32(out, DWORD(p.extent.cx));
  put32(out, DWORD(p.extent.cy));
  put32(out, DWORD(p.data.size()));
  out.insert(out.end(), p.data.begin(), p.data.end());
  return out;
}

// An unreadable stream is skipped rather than ending the search. With pictures of aspects 4 and 1,
// asking for 2 gives the one of aspect 1; with only aspect 4 stored, it gives that. In both cases
// `exact` is false.
bool find_presentation(compound_storage& storage, DWORD aspect, presentation& out, bool* exact) {
  std::vector<compound_entry> entries;
  if (storage.entries(entries) != compound_result::ok) return false;
  bool have_content = false, have_any = false;
  presentation content, any;
  for (const compound_entry& e : entries) {
    if (e.storage || !is_presentation_name(e.name)) continue;
    compound_stream s;
    presentation p;
    if (storage.open_stream(e.name, s) != compound_result::ok || !parse_presentation(s.bytes(), p)) continue;
    if (p.aspect == aspect) {
      out = std::move(p);
      if (exact) *exact = true;
      return true;
    }
    if (p.aspect == 1 && !have_content) {  // DVASPECT_CONTENT
      // Copied, not moved, because the same picture may also become `any` below.
      content = p;
      have_content = true;
    }
    if (!have_any) {
      any = std::move(p);
      have_any = true;
    }
  }
  if (exact) *exact = false;
  if (have_content) out = std::move(content);
  else if (have_any) out = std::move(any);
  return have_content || have_any;
}

bool store_presentation(compound_storage& storage, const presentation& p) {
  std::vector<compound_entry> entries;
  if (storage.entries(entries) != compound_result::ok) return false;
  std::u16string name;
  unsigned used = 0;
  for (const compound_entry& e : entries) {
    if (e.storage || !is_presentation_name(e.name)) continue;
    ++used;
    compound_stream s;
    presentation old;
    // The first match is kept, as in find_presentation, so the stream replaced is the one a search
    // would return.
    if (name.empty() && storage.open_stream(e.name, s) == compound_result::ok && parse_presentation(s.bytes(), old) &&
        old.aspect == p.aspect)
      name = e.name;
  }
  if (name.empty()) {
    // The first free number.
    for (unsigned i = 0; i <= used; ++i) {
      compound_stream probe;
      // Trying one more number than there are streams finds a gap while numbers last: with 000 and
      // 002 taken, `used` is 2 and 001 is chosen. A result other than not_found counts as taken,
      // so a damaged stream is not overwritten.
      if (storage.open_stream(presentation_name(i), probe) == compound_result::not_found) {
        name = presentation_name(i);
        break;
      }
    }
  }
  compound_stream s;
  if (name.empty() || storage.create_stream(name, s, true) != compound_result::ok) return false;
  const std::vector<uint8_t> bytes = presentation_bytes(p);
  return s.write(bytes.data(), bytes.size()) == compound_result::ok;
}

bool draw_packed_dib(HDC dc, const RECT& bounds, const std::vector<BYTE>& dib) {
  gdi::packed_dib picture;
  if (!gdi::read_packed_dib(dib.data(), dib.size(), false, picture)) return false;
  // The pixels come top row first as 0x00RRGGBB: a top-down 32-bit DIB,
  // opaque (a picture's fourth byte is not alpha).
  for (uint32_t& px : picture.pixels) px |= 0xFF000000u;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.format.width;
  // A negative height marks the rows as top-down: a picture 2 wide and 3 high gives 2 and -3. Rows
  // of 32-bit pixels need no padding, so the vector can be passed as it is.
  info.bmiHeader.biHeight = -picture.format.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return StretchDIBits(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, 0, 0,
                       picture.format.width, picture.format.height, picture.pixels.data(), &info, DIB_RGB_COLORS,
                       SRCCOPY) != 0;
}

}  // namespace afx_ole

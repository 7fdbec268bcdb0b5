#pragma once
// An item's stored pictures, as its storage keeps them: one stream per draw
// aspect, named "\2OlePres000", "\2OlePres001", ..., each a 20-byte header
// (format, aspect, extent cx and cy in HIMETRIC, data size; 32-bit
// little-endian) and the data. Only CF_DIB data (a packed DIB) is drawn.
// Whatever else the storage holds (a server's own data) is never read here.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/compound/compound_file.h"
#include "platform/win32/gdi.h"

namespace afx_ole {

struct presentation {
  DWORD format = 0;
  DWORD aspect = 0;
  SIZE extent{0, 0};
  std::vector<BYTE> data;
};

constexpr size_t presentation_header_size = 20;

bool is_presentation_name(const std::u16string& name);
std::u16string presentation_name(unsigned index);
// The stream's bytes as a presentation; false when short or when its data
// size claims more than the stream holds.
bool parse_presentation(const std::vector<uint8_t>& bytes, presentation& out);
std::vector<uint8_t> presentation_bytes(const presentation& p);

// The presentation of `aspect` in `storage`, else the content one, else the
// first readable one. `exact` (may be null) tells whether the aspect matched.
bool find_presentation(compound_storage& storage, DWORD aspect, presentation& out, bool* exact = nullptr);
// Writes `p` in place of the storage's presentation of the same aspect, or
// as a new stream.
bool store_presentation(compound_storage& storage, const presentation& p);

// Draws a packed DIB stretched into `bounds`; false when it is not one.
bool draw_packed_dib(HDC dc, const RECT& bounds, const std::vector<BYTE>& dib);

}  // namespace afx_ole

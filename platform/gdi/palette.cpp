// Palettes: the device is true colour, so palettes are accepted, kept and
// change nothing; their entries are kept for GetPaletteEntries.
#include "platform/win32/palette.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/stock.h"
#include "platform/win32/error.h"

using namespace gdi;

namespace {

// The entries by palette id, beside the object table: a new palette's
// entries replace those a deleted one of the same id left.
struct entry_store {
  std::mutex lock;
  std::map<uint32_t, std::vector<PALETTEENTRY>> by_id;
};
entry_store& store() {
  static entry_store* kept = new entry_store;  // lives as long as the handles
  return *kept;
}

HPALETTE publish(std::vector<PALETTEENTRY> entries) {
  const uint32_t id = insert(std::make_unique<palette>());
  if (!id) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return HPALETTE{};
  }
  entry_store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  s.by_id[id] = std::move(entries);
  return make_handle<HPALETTE>(id);
}

PALETTEENTRY entry(int red, int green, int blue) { return PALETTEENTRY{BYTE(red), BYTE(green), BYTE(blue), 0}; }

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HPALETTE{};
  }
  return publish(std::vector<PALETTEENTRY>(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries));
}

// 256 entries: black, the 6 x 6 x 6 colour cube (steps of 51), a ramp of 38
// greys between the cube's and white.
HPALETTE CreateHalftonePalette(HDC) {
  std::vector<PALETTEENTRY> entries;
  entries.push_back(entry(0, 0, 0));
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) entries.push_back(entry(r * 51, g * 51, b * 51));
  for (int i = 1; entries.size() < 255; ++i) entries.push_back(entry(i * 255 / 39, i * 255 / 39, i * 255 / 39));
  entries.push_back(entry(255, 255, 255));
  return publish(std::move(entries));
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!get<palette>(handle_id(h))) return 0;
  entry_store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  const auto found = s.by_id.find(handle_id(h));
  if (found == s.by_id.end()) return 0;
  const std::vector<PALETTEENTRY>& kept = found->second;
  if (!entries) return UINT(kept.size());
  UINT copied = 0;
  for (UINT i = start; i < kept.size() && copied < count; ++i) entries[copied++] = kept[i];
  return copied;
}

HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL) {
  if (!get_dc(h) || !get<palette>(handle_id(pal))) return HPALETTE{};
  return make_handle<HPALETTE>(stock_object(DEFAULT_PALETTE));
}

UINT RealizePalette(HDC h) { return get_dc(h) ? 0 : GDI_ERROR; }

// Palettes: the device is true colour, so palettes are accepted, kept and
// change nothing.
#include "platform/gdi/dc.h"
#include "platform/gdi/stock.h"
#include "platform/win32/error.h"

using namespace gdi;

namespace {

HPALETTE publish() {
  const uint32_t id = insert(std::make_unique<palette>());
  if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<HPALETTE>(id);
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HPALETTE{};
  }
  return publish();
}

HPALETTE CreateHalftonePalette(HDC) { return publish(); }

HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL) {
  if (!get_dc(h) || !get<palette>(handle_id(pal))) return HPALETTE{};
  return make_handle<HPALETTE>(stock_object(DEFAULT_PALETTE));
}

UINT RealizePalette(HDC h) { return get_dc(h) ? 0 : GDI_ERROR; }

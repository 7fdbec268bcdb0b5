// Recording contexts: made, asked for their list, and their capabilities.
#include "platform/gdi/recording.h"
#include "platform/gdi/stock.h"
#include "platform/win32/error.h"

namespace gdi {

HDC create_recording_dc(const recording_device& device) {
  auto d = std::make_unique<dc>();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  d->set_surface(s);
  cairo_surface_destroy(s);
  // The clip is the whole page (or far out for metafiles), so clip boxes
  // answer as on the device; the 1x1 surface bounds the drawing itself.
  d->surface_clip = device.printer ? RECT{0, 0, device.page.cx, device.page.cy} : RECT{0, 0, 32767, 32767};
  // The recorder starts with no attribute recorded and clip_known false. Selecting the stock
  // objects below therefore changes only the context's state, and the list stays empty until
  // something is drawn.
  d->rec = std::make_unique<recorder>();
  d->rec->device = device;
  d->rec->list->dpi_x = device.dpi_x;
  d->rec->list->dpi_y = device.dpi_y;
  select_into(d->st, stock_object(BLACK_PEN));
  select_into(d->st, stock_object(WHITE_BRUSH));
  select_into(d->st, stock_object(SYSTEM_FONT));
  // insert takes the context over, so d must not be used after this. An id of 0 means it was not
  // stored.
  const uint32_t id = insert(std::move(d));
  if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<HDC>(id);
}

std::shared_ptr<metafile::display_list> recording_of(HDC h, bool restart) {
  dc* d = get_dc(h);
  if (!d || !d->rec) return nullptr;
  // Holding a shared pointer here keeps the finished list alive when the recorder that owned it is
  // replaced below.
  std::shared_ptr<metafile::display_list> list = d->rec->list;
  if (restart) {
    // Copied by value because the next assignment destroys the recorder this device lives in.
    const recording_device device = d->rec->device;
    // A fresh recorder has empty optionals, so pen, brush, font, colours and clip all count as
    // changed at the next drawing. Its new list has to be given the resolution again.
    d->rec = std::make_unique<recorder>();
    d->rec->device = device;
    d->rec->list->dpi_x = device.dpi_x;
    d->rec->list->dpi_y = device.dpi_y;
  }
  return list;
}

int recording_caps(const recorder& r, int index) {
  const recording_device& dv = r.device;
  if (!dv.printer) {
    switch (index) {
      case TECHNOLOGY: return DT_METAFILE;
      case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
      case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
      // Pixels to millimetres at 96 per inch: 25.4 / 96 is 254 / 960, and adding 480 rounds to the
      // nearest. 1920 pixels give 488160 / 960 = 508.
      case HORZSIZE: return (GetSystemMetrics(SM_CXSCREEN) * 254 + 480) / 960;
      case VERTSIZE: return (GetSystemMetrics(SM_CYSCREEN) * 254 + 480) / 960;
      case BITSPIXEL: return 32;
      case PLANES: return 1;
      case NUMCOLORS: return -1;
      case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
      case LOGPIXELSX: return dv.dpi_x;
      case LOGPIXELSY: return dv.dpi_y;
      default: return 0;
    }
  }
  // Resolution and size in millimetres describe the printable area; only the PHYSICAL indexes
  // below speak of the whole paper.
  const LONG pw = dv.printable.right - dv.printable.left, ph = dv.printable.bottom - dv.printable.top;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return int(pw);
    case VERTRES: return int(ph);
    // The same rounding with the printer's own resolution, which must not be zero. 4800 pixels at
    // 600 dpi give (1219200 + 3000) / 6000 = 203. The product is widened to 64 bits so that large
    // pages do not overflow.
    case HORZSIZE: return int((int64_t(pw) * 254 + dv.dpi_x * 5) / (dv.dpi_x * 10));
    case VERTSIZE: return int((int64_t(ph) * 254 + dv.dpi_y * 5) / (dv.dpi_y * 10));
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX: return dv.dpi_x;
    case LOGPIXELSY: return dv.dpi_y;
    case PHYSICALWIDTH: return int(dv.page.cx);
    case PHYSICALHEIGHT: return int(dv.page.cy);
    case PHYSICALOFFSETX: return int(dv.printable.left);
    case PHYSICALOFFSETY: return int(dv.printable.top);
    default: return 0;
  }
}

}  // namespace gdi

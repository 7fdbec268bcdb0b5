// Making and deleting contexts, saved states, device capabilities and the
// simple attributes.
#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/recording.h"
#include "platform/gdi/stock.h"
#include "platform/metafile/metafile_dc.h"
#include "platform/printing/printer_dc.h"
#include "platform/gdi/surface_dc.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"

using namespace gdi;

namespace {

// Gives a fresh context its stock pen, brush and font. The creators call it before publish, so the
// handle never refers to a context that lacks them.
void default_objects(dc& d) {
  select_into(d.st, stock_object(BLACK_PEN));
  select_into(d.st, stock_object(WHITE_BRUSH));
  select_into(d.st, stock_object(SYSTEM_FONT));
}

// Last step of creation: ownership moves into the handle table. A zero id means the insertion
// failed; the error is set and the returned handle is built from that zero.
HDC publish(std::unique_ptr<dc> d) {
  const uint32_t id = insert(std::move(d));
  if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<HDC>(id);
}

}  // namespace

// Wraps a caller's ARGB32 image surface. The window_surface mark set here makes DeleteDC refuse
// the handle, so it has to be ended with release_surface_dc.
HDC create_surface_dc(cairo_surface_t* surface, POINT origin, RECT clip) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HDC{};
  }
  auto d = std::make_unique<dc>();
  d->window_surface = true;
  d->set_surface(surface);
  d->origin = origin;
  d->surface_clip = clip;
  default_objects(*d);
  return publish(std::move(d));
}

// Intersects the new rectangle with the present clip, so repeated calls can narrow the clip but
// not widen it. A clip of 0 to 100 given 50 to 200 becomes 50 to 100.
void set_surface_dc_clip(HDC h, RECT clip) {
  dc* d = get_dc(h);
  if (!d || !d->window_surface) return;
  RECT& c = d->surface_clip;
  c.left = std::max(c.left, clip.left);
  c.top = std::max(c.top, clip.top);
  c.right = std::min(c.right, clip.right);
  c.bottom = std::min(c.bottom, clip.bottom);
  // Rectangles that do not meet would leave a negative extent. With 0 to 10 and 20 to 30, left is
  // 20 and right is 10, so right is raised to 20 and the clip is empty.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
}

void cut_surface_dc(HDC h, RECT area) {
  dc* d = get_dc(h);
  if (!d || !d->window_surface || area.right <= area.left || area.bottom <= area.top) return;
  // The region is made at the first cut, from the clip rectangle as it stands then. Later cuts are
  // subtracted from the same region and add up.
  if (!d->surface_region) d->surface_region = region_value(d->surface_clip);
  region_value cut(area);
  pixman_region32_subtract(d->surface_region->get(), d->surface_region->get(), cut.get());
}

// Counterpart of create_surface_dc. Handles of another kind are ignored without an error.
void release_surface_dc(HDC h) {
  dc* d = get_dc(h);
  if (d && d->window_surface) erase(handle_id(h));
}

// The other context is checked for validity but nothing is copied from it; a null handle is
// accepted.
HDC CreateCompatibleDC(HDC other) {
  if (other && !get_dc(other)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return HDC{};
  }
  auto d = std::make_unique<dc>();
  d->memory = true;
  const uint32_t bm_id = stock_bitmap();
  bitmap* bm = get<bitmap>(bm_id);
  d->bitmap = bm_id;
  d->set_surface(bm->surface);
  // The clip covers one pixel, to go with the stock bitmap selected above.
  d->surface_clip = RECT{0, 0, 1, 1};
  default_objects(*d);
  return publish(std::move(d));
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* init) {
  // The display: a context that measures and reports the screen; it draws
  // into a 1x1 surface of its own. Any other device is a printer.
  static const char16_t display[] = u"DISPLAY";
  // Without a driver name the device decides: null for both means the display, a device alone
  // means a printer.
  bool is_display = driver != nullptr || device == nullptr;
  // Stops at the first mismatch. A shorter name such as "DISP" fails at its own terminator, so
  // nothing behind it is read.
  for (int i = 0; driver && display[i] && is_display; ++i) {
    char16_t c = driver[i];
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    if (c != display[i]) is_display = false;
  }
  // Index 7 follows the seven matched letters, which is why it may be read here. "DISPLAY1" has a
  // character there and goes to the printer path.
  if (driver && is_display && driver[7] != 0) is_display = false;
  if (!is_display) return plat_create_printer_dc(driver, device, port, init);
  // Measuring and asking about the device need no pixels: the surface is
  // made when something first draws.
  auto d = std::make_unique<dc>();
  d->own_pixel = true;
  d->surface_clip = RECT{0, 0, 1, 1};
  default_objects(*d);
  return publish(std::move(d));
}

BOOL DeleteDC(HDC h) {
  dc* d = get_dc(h);
  if (!d || d->window_surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The printer or metafile side is told first, while the context is still in the table and d->rec
  // can be read.
  if (d->rec && d->rec->device.printer) plat_forget_printer_dc(h);
  else if (d->rec) plat_forget_metafile_dc(h);
  return erase(handle_id(h)) ? TRUE : FALSE;
}

// Returns the new depth, 1 for the first save, which RestoreDC accepts as a level. The saved copy
// names the same objects as the current state, so they are retained once more on its behalf.
int SaveDC(HDC h) {
  dc* d = get_dc(h);
  if (!d) return 0;
  d->saved.push_back(d->st);
  retain_selection(d->st);
  return int(d->saved.size());
}

BOOL RestoreDC(HDC h, int which) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  const int n = int(d->saved.size());
  // Negative values count back from the newest state: with three saved, -1 gives level 3 and -3
  // gives level 1. Zero stays zero and is refused by the next test.
  const int level = which < 0 ? n + 1 + which : which;
  if (level < 1 || level > n) return FALSE;
  // States above `level` are dropped, `level` itself becomes current.
  for (int i = n - 1; i >= level; --i) release_selection(d->saved[size_t(i)]);
  // The outgoing state gives up its hold before it is overwritten. The restored one brings along
  // the hold taken in SaveDC, so it is not retained again.
  release_selection(d->st);
  d->st = std::move(d->saved[size_t(level - 1)]);
  // The restored level leaves the stack too: going back to level 2 of three keeps one state, and
  // the next SaveDC returns 2.
  d->saved.resize(size_t(level - 1));
  return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
  dc* d = get_dc(h);
  if (!d) return 0;
  // A recording context answers for the device it records for, not for the screen.
  if (d->rec) return recording_caps(*d->rec, index);
  const bool mono = d->mono();
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // Millimetres at 96 pixels per inch.
    case HORZSIZE: return (GetSystemMetrics(SM_CXSCREEN) * 254 + 480) / 960;
    // An inch is 25.4 mm, hence 254/960 mm per pixel; adding 480 rounds to nearest. 1080 pixels
    // give 274800 / 960, which is 286.
    case VERTSIZE: return (GetSystemMetrics(SM_CYSCREEN) * 254 + 480) / 960;
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return mono ? 2 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

// Makes an internal setter, which returns the previous value, and the public getter. `bad` is the
// result for an invalid handle. The setters do not check values; the public wrappers below do that
// where it is needed.
#define DELVO_DC_ATTRIBUTE(type, set_name, get_name, field, bad)  \
  static type set_name(HDC h, type value) {                        \
    dc* d = get_dc(h);                                             \
    if (!d) return bad;                                            \
    type old = d->st.field;                                        \
    d->st.field = value;                                           \
    return old;                                                    \
  }                                                                \
  type get_name(HDC h) {                                           \
    dc* d = get_dc(h);                                             \
    return d ? d->st.field : bad;                                  \
  }

DELVO_DC_ATTRIBUTE(COLORREF, SetTextColor_, GetTextColor, text, CLR_INVALID)
DELVO_DC_ATTRIBUTE(COLORREF, SetBkColor_, GetBkColor, bk, CLR_INVALID)
DELVO_DC_ATTRIBUTE(int, SetBkMode_, GetBkMode, bk_mode, 0)
DELVO_DC_ATTRIBUTE(int, SetROP2_, GetROP2, rop2, 0)
DELVO_DC_ATTRIBUTE(int, SetPolyFillMode_, GetPolyFillMode, fill_mode, 0)
DELVO_DC_ATTRIBUTE(int, SetStretchBltMode_, GetStretchBltMode, stretch_mode, 0)
DELVO_DC_ATTRIBUTE(UINT, SetTextAlign_, GetTextAlign, text_align, GDI_ERROR)
DELVO_DC_ATTRIBUTE(int, SetArcDirection_, GetArcDirection, arc_direction, 0)
#undef DELVO_DC_ATTRIBUTE

COLORREF SetTextColor(HDC h, COLORREF c) { return SetTextColor_(h, c & 0xFFFFFF); }
// Dropping the top byte keeps a stored colour from being equal to CLR_INVALID, the failure result.
COLORREF SetBkColor(HDC h, COLORREF c) { return SetBkColor_(h, c & 0xFFFFFF); }
// An unknown mode leaves the state alone and returns 0, the same result as for an invalid handle.
int SetBkMode(HDC h, int mode) { return mode == TRANSPARENT || mode == OPAQUE ? SetBkMode_(h, mode) : 0; }
int SetROP2(HDC h, int mode) { return mode >= R2_BLACK && mode <= R2_WHITE ? SetROP2_(h, mode) : 0; }
int SetPolyFillMode(HDC h, int mode) { return mode == ALTERNATE || mode == WINDING ? SetPolyFillMode_(h, mode) : 0; }
int SetStretchBltMode(HDC h, int mode) { return mode >= BLACKONWHITE && mode <= HALFTONE ? SetStretchBltMode_(h, mode) : 0; }
UINT SetTextAlign(HDC h, UINT align) { return SetTextAlign_(h, align); }
int SetArcDirection(HDC h, int dir) {
  return dir == AD_CLOCKWISE || dir == AD_COUNTERCLOCKWISE ? SetArcDirection_(h, dir) : 0;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  if (old) *old = d->st.brush_org;
  d->st.brush_org = POINT{x, y};
  return TRUE;
}

// Unlike the setter, where the old origin is optional, a null pointer is a failure here.
BOOL GetBrushOrgEx(HDC h, LPPOINT org) {
  dc* d = get_dc(h);
  if (!d || !org) return FALSE;
  *org = d->st.brush_org;
  return TRUE;
}

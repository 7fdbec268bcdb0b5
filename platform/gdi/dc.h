#pragma once
// A device context: a target surface seen through an origin and a clip,
// the current drawing state, and a stack of saved states (SaveDC/RestoreDC).
// Contexts on window surfaces come from surface_dc.h, memory contexts from
// CreateCompatibleDC; both draw through the same code.
#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/region_value.h"

namespace gdi {

struct recorder;  // recording.h

struct dc_state {
  uint32_t pen = 0, brush = 0, font = 0;
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fill_mode = ALTERNATE;
  int stretch_mode = BLACKONWHITE;
  UINT text_align = TA_LEFT | TA_TOP;
  int arc_direction = AD_COUNTERCLOCKWISE;
  POINT brush_org{0, 0};
  POINT position{0, 0};
  int map_mode = MM_TEXT;
  POINT window_org{0, 0}, viewport_org{0, 0};
  SIZE window_ext{1, 1}, viewport_ext{1, 1};
  std::optional<region_value> clip;  // device coordinates
};

struct dc : object {
  static constexpr gdi::kind object_kind = gdi::kind::dc;
  dc();
  ~dc() override;
  cairo_surface_t* surface = nullptr;  // one reference held
  POINT origin{0, 0};                  // surface pixel of device (0, 0)
  RECT surface_clip{0, 0, 0, 0};       // surface pixels
  // Window contexts: the parts of surface_clip that other windows cover
  // (clipped children and siblings) are left out; surface pixels.
  std::optional<region_value> surface_region;
  bool memory = false;
  bool window_surface = false;  // made by create_surface_dc
  bool own_pixel = false;       // the display's context: a 1x1 surface of its own, made when drawn on
  uint32_t bitmap = 0;          // memory contexts: the selected bitmap
  dc_state st;
  std::vector<dc_state> saved;
  std::unique_ptr<recorder> rec;  // metafile and printer contexts
  // Sets the surface the context draws on (memory contexts: the bitmap's).
  void set_surface(cairo_surface_t* s);
  // The surface, made first when it waits for the first drawing (the stock
  // bitmap's, the display context's own); null when there is none.
  cairo_surface_t* pixels();
  bool mono() const;
};

dc* get_dc(HDC h);

// ---- Mapping between logical and device coordinates ----
POINT to_device(const dc_state& st, LONG x, LONG y);
POINT to_logical(const dc_state& st, LONG x, LONG y);
// A logical length along x (pen widths): at least one device pixel.
int width_to_device(const dc_state& st, int w);
// A logical rectangle to a normalized device one.
RECT rect_to_device(const dc_state& st, const RECT& rc);
// A logical height (font heights) in device pixels, keeping the sign.
int height_to_device(const dc_state& st, int h);
int height_to_logical(const dc_state& st, int h);
int width_to_logical(const dc_state& st, int w);

// ---- Selection of objects into a state ----
// Selects `id` into the slot of its kind and keeps selection counts; the
// previous id, or 0 when `id` is not a selectable object.
uint32_t select_into(dc_state& st, uint32_t id);
void release_selection(dc_state& st);
void retain_selection(dc_state& st);

}  // namespace gdi

#pragma once
// Recording contexts: a context with a recorder keeps every drawing call in
// a display list (metafile/display_list.h), in its own device pixels, besides
// drawing it. The drawing calls tell the recorder after they have resolved
// their coordinates; the recorder first writes whatever attribute changed
// since its last record.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/metafile/display_list.h"

namespace gdi {

// The device a recording context stands for: the screen (metafiles) or a
// printer's page.
struct recording_device {
  int dpi_x = 96, dpi_y = 96;
  bool printer = false;
  SIZE page{0, 0};               // printers: the paper in pixels
  RECT printable{0, 0, 0, 0};    // printers: the printable area on it
  // Printers: the faces the printer offers of its own, which font
  // enumeration on the context lists as device faces beside the system's.
  std::vector<std::u16string> device_faces;
};

struct recorder {
  recording_device device;
  std::shared_ptr<metafile::display_list> list = std::make_shared<metafile::display_list>();
  // The attributes as last recorded.
  std::optional<metafile::dl_record> pen, brush, font;
  std::optional<COLORREF> text, bk;
  std::optional<int> bk_mode, rop2, fill_mode;
  std::optional<UINT> align;
  bool clip_known = false, clip_on = false;
  RECT clip{0, 0, 0, 0};
  std::vector<RECT> clip_rects;
};

// A new recording context (its drawing lands on a 1x1 surface; what counts
// is the list). Printers: raster operations other than copying are recorded
// as copies, and noted, as a printer cannot read back what it printed.
HDC create_recording_dc(const recording_device& device);
// The list a recording context has recorded so far (null for other
// contexts); with `restart` the context starts a new, empty list with the
// attributes recorded again before the next drawing (a printer's next page).
std::shared_ptr<metafile::display_list> recording_of(HDC h, bool restart = false);
// Device capabilities of a recording context (GetDeviceCaps).
int recording_caps(const recorder& r, int index);

// Each takes device coordinates.
void record_line(dc& d, POINT a, POINT b);
void record_points(dc& d, metafile::dl_op op, const std::vector<POINT>& pts);
// Rings of `counts` points each, filled as one shape.
void record_rings(dc& d, const std::vector<POINT>& pts, const std::vector<int>& counts);
void record_shape(dc& d, metafile::dl_op op, const RECT& box, int corner_w = 0, int corner_h = 0);
// `covered`: the text's cell (for the area drawn on).
void record_text(dc& d, POINT ref, UINT options, const RECT* box, const char16_t* text, UINT count, const int* dx,
                 const RECT& covered);
void record_brush_rect(dc& d, metafile::dl_op op, const RECT& box, uint32_t brush_id);
// A region filled with a brush (fill_rect per rectangle) or inverted
// (`brush_id` 0: a DSTINVERT block transfer per rectangle).
void record_region(dc& d, const region_value& area, uint32_t brush_id);
void record_pixel(dc& d, POINT p, COLORREF colour);
// A block transfer: `pixels` (width x height, ARGB) for a source, null for a
// pattern operation.
void record_blit(dc& d, const RECT& dest, DWORD rop, const uint32_t* pixels, int width, int height);

}  // namespace gdi

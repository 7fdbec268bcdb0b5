#pragma once
// The sketch output: an output record of kind 43 whose tail holds the view
// shown (a working copy of its records), the zoom and scroll state and the
// surface window. The field layouts of the stored and working records are
// read through the offsets below.
#include <cstdint>
#include <vector>

#include "engine/foundation/model_db.h"
#include "engine/windows/output_record.h"

// ---- the view header (128 bytes) ----
constexpr uint32_t SV_BACKGROUND = 8;
constexpr uint32_t SV_LINE_COLOUR = 12;
constexpr uint32_t SV_ARROW_COLOUR = 16;
constexpr uint32_t SV_FILL_COLOUR = 20;
constexpr uint32_t SV_FONT = 24;
constexpr uint32_t SV_COUNT = 64;
constexpr uint32_t SV_CAPACITY = 66;
constexpr uint32_t SV_DELAY_COLOUR = 68;
constexpr uint32_t SV_NAME = 72;
constexpr uint32_t SV_NAME_BYTES = 52;
constexpr uint32_t SV_FLAGS = 124;
constexpr uint32_t SV_ZOOM = 126;

// ---- node records ----
constexpr uint8_t SK_ARROW = 1;
constexpr uint8_t SK_VARIABLE = 10;
constexpr uint8_t SK_VALVE = 11;
constexpr uint8_t SK_COMMENT = 12;
constexpr uint8_t SK_BITMAP = 30;
constexpr uint8_t SK_METAFILE = 31;
constexpr uint8_t SK_ENH_METAFILE = 32;
constexpr uint32_t SN_HEADER = 40;       // working node header without its own face
constexpr uint32_t SN_HEADER_FACE = 72;  // with it

// Working arrow records: the stored first 16 bytes, then the geometry, the
// points, the attribute block and the label text.
constexpr uint32_t SA_BASE_X = 16;  // float
constexpr uint32_t SA_BASE_Y = 20;  // float
constexpr uint32_t SA_ARC_LEFT = 24;
constexpr uint32_t SA_ARC_TOP = 28;
constexpr uint32_t SA_ARC_WIDTH = 32;
constexpr uint32_t SA_ARC_HEIGHT = 36;
constexpr uint32_t SA_START_X = 40;
constexpr uint32_t SA_START_Y = 44;
constexpr uint32_t SA_DIRECTION = 48;
constexpr uint32_t SA_TIP_X = 52;  // 16-bit
constexpr uint32_t SA_TIP_Y = 54;
constexpr uint32_t SA_POINTS = 56;

// The working copy of one view.
struct sketch_working_view {
  uint8_t header[128] = {};
  std::vector<uint32_t> index;  // entry i: word offset of record i in `store`; 0 none
  handle_block store = 0;
  std::vector<void*> pictures;  // per object: its decoded picture, or null
};

struct sketch_fields {
  void* behaviour_block;
  model_db model;
  sketch_working_view* view;  // the current view's working copy (master records first)
  uint8_t master_header[128];
  int32_t master_number;      // master view number + 1; 0 none; -1 the current view is the master
  uint16_t under_cursor;
  uint16_t focused;
  uint8_t resize_hit;
  uint8_t tool;
  int32_t click_x, click_y;
  int32_t extent[4];  // min x, min y, max x, max y
  int32_t scroll_x, scroll_y;
  int32_t view_index;
  int32_t h_first, h_last, v_first, v_last;
  HWND* io_windows;
  int32_t zoom;
  uint8_t drawing_allowed;
  uint8_t hidden_level;
  uint8_t building;
  uint8_t fit;
  uint8_t no_scroll_bars;
  uint8_t stay_hidden;
  uint8_t io_state;
  uint8_t behaviour_on;
  uint8_t fixed_font;
  uint8_t geometry_changed;
  HWND surface;
  int32_t pending_rect[4];  // x, y, width, height; width and height -1 when none
  uint32_t io_window_count;  // entries of io_windows (by object number)
};

inline sketch_fields* sketch_of(output_record* record) { return static_cast<sketch_fields*>(output_tail(record)); }

// The record of object `n` in the working copy, or null (no such object,
// or its entry lies outside the store).
uint8_t* sketch_object(const sketch_working_view* view, uint32_t n);
inline uint32_t sketch_count(const sketch_working_view* view) {
  return view ? static_cast<uint32_t>(view->header[SV_COUNT] | view->header[SV_COUNT + 1] << 8) : 0;
}

inline int16_t sk16(const uint8_t* p, uint32_t at) { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }
inline int32_t sk32(const uint8_t* p, uint32_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
                              static_cast<uint32_t>(p[at + 2]) << 16 | static_cast<uint32_t>(p[at + 3]) << 24);
}
inline void sk_put16(uint8_t* p, uint32_t at, int32_t v) {
  p[at] = static_cast<uint8_t>(v);
  p[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void sk_put32(uint8_t* p, uint32_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Sketch units to surface pixels and back (screen contexts).
inline int32_t sketch_to_device(int32_t v, int32_t zoom, int32_t scroll) { return v * zoom / 100 - scroll; }
inline int32_t device_to_sketch(int32_t v, int32_t zoom, int32_t scroll) { return (v + scroll) * 100 / zoom; }

// Whether an object with hidden byte `h` shows at hidden level `level`.
bool sketch_level_shows(uint8_t h, uint8_t level);

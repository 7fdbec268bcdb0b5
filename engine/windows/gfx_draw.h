#pragma once
// The drawing primitives of the engine's contexts: lines, framed and filled
// rectangles, data series in plot units (0 at the plot rectangle's left or
// top edge, 10000 at its right or bottom edge, -32768 missing), markers and
// legend lines. Coordinates are device pixels; colours COLORREF values.
#include <cstddef>
#include <cstdint>

#include "engine/windows/gfx_context.h"

constexpr int16_t GFX_MISSING = -32768;
constexpr int GFX_PLOT_UNITS = 10000;

// A row pair in an item block: word index of the x row, of the y row, a
// spare word and the number of points. Rows hold two 16-bit values a word.
struct gfx_series_desc {
  int32_t x_row, y_row, spare, count;
};

// The rows of a series: the item block (its length in words is checked
// before any row is read) and where to draw.
struct gfx_rows {
  const uint32_t* items = nullptr;
  size_t words = 0;
};

struct gfx_series {
  gfx_context* context = nullptr;
  gfx_rows rows;
  const int32_t* colours = nullptr;  // or null: the default series colours
  int32_t series = 0;
  int32_t pen_width = 1;  // negative: pen style code
  RECT plot{0, 0, 0, 0};
  const gfx_series_desc* desc = nullptr;
  const gfx_series_desc* previous = nullptr;  // gap mode -1 closes along it
  int16_t gap = 0;  // > 0 largest x step, -1 area to the previous series, -2 area to the bottom
  bool clip = false;
  int32_t marker_spacing = 0;
};

// Deletes the cached marker font; the next marker makes it again.
void gfx_forget_marker_font();

void gfx_line(gfx_context* c, int32_t colour, int width, int x1, int y1, int x2, int y2);
void gfx_frame_rect(gfx_context* c, int palette_index, int width, int left, int top, int right, int bottom);
void gfx_fill_rect(gfx_context* c, int palette_index, int left, int top, int right, int bottom);
void gfx_fill_rect_color(gfx_context* c, int series, int left, int top, int right, int bottom, const int32_t* colours);
void gfx_hatch_window(HWND window, gfx_context* c);

void gfx_series_line(const gfx_series& s);
void gfx_series_lines_xy(gfx_context* c, const gfx_rows& rows, const RECT& plot, const gfx_series_desc& desc,
                         int count, int32_t colour);
void gfx_fill_stacked_areas(gfx_context* c, const gfx_rows& rows, const RECT& plot, const gfx_series_desc& desc,
                            int areas, const int32_t* colours);
void gfx_marker(gfx_context* c, const gfx_rows& rows, const int32_t* colours, int series, int size, int type,
                const RECT& plot, const gfx_series_desc& desc);
void gfx_marker_dotted_line(gfx_context* c, const int32_t* colours, int series, int size, int type, int x1, int y,
                            int x2, int y2);
void gfx_legend_line(gfx_context* c, const int32_t* colours, int series, int pen_width, int x1, int y1, int x2, int y2,
                     int marker_spacing);

// The colour of series `series`: the list's entry, else the default series
// colour (palette entry series modulo 12).
int32_t gfx_series_colour(const int32_t* colours, int series);
// The value at `index` of the row starting at word `row`, or GFX_MISSING
// when the row does not lie within the block.
int16_t gfx_row_value(const gfx_rows& rows, int32_t row, int32_t index);

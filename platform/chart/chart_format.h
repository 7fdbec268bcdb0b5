#pragma once
// The formatting blocks a series carries beside its points: fills, pens with
// colours, gradients, shadows, point markers, and how marks (the labels at
// the points) look. Each block is reachable by number as well (chart_object),
// with the same numbers wherever a block sits:
//   fill     1 style (0 solid, 1 clear, 2-19 the patterns), 2 colour, 3 back colour
//   pen      1 colour, 2 width, 3 style, 4 visible
//   shadow   1 colour, 2 horizontal size, 3 vertical size, 4 visible, 5 transparency
//   gradient 1 start colour, 2 end colour, 3 middle colour, 4 visible,
//            5 direction (0 top to bottom, 1 bottom to top, 2 left to right,
//            3 right to left), 201 balance (percent where the middle colour
//            sits), 202 use the middle colour, 203 transparency, 204 angle
//            (kept), 206 the inner gradient (1-5, 201 and 202 as above):
//            when visible it paints the middle half of the shape along the
//            direction, the outer gradient the rest
// Colours are RGB values; default_colour leaves a colour to the series.
#include <cstdint>
#include <string>

#include "platform/chart/chart_object.h"
#include "platform/win32/visual_types.h"

namespace chart {

// The colour that leaves the choice to the chart.
constexpr COLORREF default_colour = 0x20000000;

enum fill_style : int32_t { fill_solid = 0, fill_clear = 1 };

struct chart_fill {
  int32_t style = fill_solid;
  COLORREF colour = default_colour;
  COLORREF back = 0xFFFFFF;
  void bind_to(chart_object& o);
};

struct chart_pen {
  int32_t style = 0;  // PS_SOLID ...
  int32_t width = 1;
  bool visible = true;
  COLORREF colour = default_colour;
  // The numbers of pens bound before colours were (style and width swapped
  // on some objects) are bound by their owners.
  void bind_to(chart_object& o);
};

struct chart_shadow {
  bool visible = false;
  COLORREF colour = 0x808080;
  int32_t h_size = 3, v_size = 3;
  int32_t transparency = 0;
  void bind_to(chart_object& o);
};

// The colours of a gradient along its direction.
struct gradient_colours {
  bool visible = false;
  COLORREF start = 0xFFFFFF, end = 0xFFFF, middle = 0x808080;
  int32_t direction = 0;
  int32_t balance = 50;
  int32_t use_middle = 0;
};

struct chart_gradient : gradient_colours {
  int32_t transparency = 0;
  int32_t angle = 0;
  gradient_colours inner;  // 206
  void bind_to(chart_object& o);
};

// Everything that decides how one filled shape looks.
struct shape_format {
  chart_fill fill;
  chart_gradient gradient;
  chart_shadow shadow;
  int32_t transparency = 0;  // percent
};

// A point marker (the pointer of line, point and bubble series):
//   1 style (0 rectangle ... 12 hexagon), 2 width, 3 visible, 4 height,
//   5 transparency, 6 fill, 7 border pen, 9 shadow, 10 gradient.
struct chart_marker {
  bool visible = false;
  int32_t style = 0;
  int32_t width = 4, height = 4;  // half sizes in pixels
  shape_format look;
  chart_pen border;
  void bind_to(chart_object& o);
};

// How the marks of a series look (its marks object, 30):
//   1 visible, 2 style, 3 arrow length (0: none), 4 arrow head (0 none,
//   1 line, 2 solid), 5 draw every n-th point, 6 the arrow's pen, 7 text in
//   the series colour, 8 the box (1 colour, 2 transparent, 3 transparency,
//   4 frame visible, 5 frame colour), 9 the font (1 face, 2 height in
//   pixels, 3 bold, 4 italic, 5 colour), 11 shadow, 12 the symbol: a square
//   in the point's colour before the text (1 visible, 2 transparent: only
//   its frame, 3 transparency, 6 fill, 7 frame pen), 13 the margins
//   between the box and its text (1 units: 0 percent of the font's height,
//   1 percent of the text's width or height, 2 pixels; 2 left, 3 right,
//   4 top, 5 bottom).
struct marks_symbol {
  bool visible = false;
  bool transparent = false;
  int32_t transparency = 0;
  chart_fill fill;
  chart_pen frame{0, 1, true, 0};
};

struct marks_format {
  int32_t arrow_length = 8;
  int32_t arrow_head = 0;
  int32_t draw_every = 1;
  chart_pen arrow_pen{0, 1, false};  // the callout line (hidden unless asked for)
  bool font_series_colour = false;
  COLORREF box_colour = 0xE1FFFF;
  bool box_transparent = false;
  int32_t box_transparency = 0;
  bool frame_visible = true;
  COLORREF frame_colour = 0;
  std::u16string font_face = u"Arial";
  int32_t font_height = 11;
  bool font_bold = false, font_italic = false;
  COLORREF font_colour = 0;
  chart_shadow shadow;
  marks_symbol symbol;
  int32_t margin_units = 0;
  int32_t margin_left = 20, margin_right = 20, margin_top = 5, margin_bottom = 5;
  void bind_to(chart_object& o);
};

// Numbers shown in a picture format: "#,##0.###" (grouping, at least one
// digit, up to three decimals), "0.00", "##0.## %" (the value times 100
// with its sign). A printf format with one floating conversion is taken as
// it is; an empty or unusable format gives "%g".
std::u16string format_number(const std::u16string& format, double v);

}  // namespace chart

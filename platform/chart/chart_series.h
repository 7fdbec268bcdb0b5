#pragma once
// One series of the chart: its class, title, colours, points and the kind
// objects the graphs set (line, area, fast line, bar, pie, radar, Gantt,
// high-low), each reachable by its number as well as by its typed member.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/chart/chart_format.h"
#include "platform/chart/chart_object.h"
#include "platform/win32/visual_types.h"

namespace chart {

// Series classes; sensitivity bands are drawn as high-low series.
enum series_class : int32_t {
  class_line = 0, class_bar = 1, class_horiz_bar = 2, class_area = 3, class_point = 4, class_pie = 5,
  class_fast_line = 6, class_shape = 7, class_gantt = 8, class_bubble = 9, class_polar = 12, class_point3d = 19,
  class_radar = 20, class_bar3d = 23, class_image_bar = 24, class_donut = 25, class_box = 27, class_horiz_box = 28,
  class_high_low = 32, class_horiz_line = 37, class_bands = 1000,
};
bool known_class(int32_t c);

// The engine's missing value: such a point is a null point.
constexpr double missing_value = -1.298074e33;
bool is_missing(double v);

// What a series does with null points: a gap, a line across them, or the
// point drawn at 0 (a null point has no value of its own).
enum null_handling : int32_t { nulls_dont_paint = 0, nulls_skip = 1, nulls_ignore = 2 };
enum stacking : int32_t { stack_none = 0, stack_overlap = 1, stack_stacked = 2, stack_100 = 3 };
// Shapes of bars: the bar's base is where it stands, its end where its value is.
enum bar_shape_style : int32_t {
  bar_rectangle = 0, bar_pyramid = 1, bar_inv_pyramid = 2, bar_cylinder = 3, bar_ellipse = 4, bar_arrow = 5,
  bar_rect_gradient = 6, bar_cone = 7, bar_bevel = 8, bar_slant_cube = 9, bar_diamond = 10, bar_inv_arrow = 11,
  bar_inv_cone = 12, bar_custom = 13, bar_round_rectangle = 14,
};

struct chart_point {
  double x = 0, y = 0, low = 0, radius = 0, end = 0;
  std::u16string label;
  COLORREF colour = default_colour;
};

class CChartSeries : public chart_object {
 public:
  explicit CChartSeries(int32_t cls);

  int32_t cls;
  std::u16string title;
  // The owner's name for a series it builds (it builds it again under the
  // same key); empty for a series a user added. Saved with the chart.
  std::u16string key;
  COLORREF colour = default_colour;
  // Each point in the next colour of the palette (a new pie's own choice);
  // else the series' colour.
  bool colour_each = false;
  std::vector<chart_point> points;
  bool marks_visible = false;
  int32_t marks_style = 0;  // 0 value, 1 percent, 2 label, 3 label and percent, 4 label and value
  int32_t vertical_axis = 0;  // 0 left, 1 right
  bool in_legend = true;
  // 41: drawn at all (the editor's "Visible").
  bool active = true;
  chart_pen pen;
  chart_pen line_pen;
  bool line_property_73 = true;
  int32_t area_stacking = 0;     // area object: 0 none, 1 on the areas before it, 2 the same as percentages
  bool area_use_origin = false;  // unstacked areas reach down to the origin instead of the axis' minimum
  double area_origin = 0;
  bool area_lines = true;        // the area's outline
  chart_pen fast_pen;
  int32_t bar_width = 70;        // percent of the space a bar may take
  bool bar_property_28 = true;
  bool bar_border = true;
  int32_t bar_stacking = stack_none;
  bool bar_use_origin = true;    // bars stand on the origin (else on the axis' minimum)
  double bar_origin = 0;
  int32_t bar_style = bar_rectangle;  // 26: the shape of the bars
  bool bar_dark_sides = true;    // 27: 3-D sides and tops drawn darker
  int32_t bar_depth = 100;       // 29: percent of the chart's 3-D depth this series takes
  bool pie_circled = true;       // pie object 50: round, else the pie fills the plot as an ellipse
  int32_t pie_rotation = 0;      // 51: degrees anticlockwise where the first slice starts
  bool pie_3d = false;           // 52: drawn tilted with an edge even when the chart is flat
  int32_t pie_total_angle = 360;   // 53: degrees the slices share between them
  int32_t pie_explode_biggest = 0;  // 54: percent of the radius the biggest slice stands out
  bool radar_circle = false;
  int32_t gantt_height = 10;     // pixels
  chart_pen high_pen, low_pen;
  // A high-low series' name for its low line (97/7): the legend gives the
  // low line an entry of its own under it.
  std::u16string low_title;
  int32_t band_brush_high = 1, band_brush_low = 1;
  int32_t null_mode = nulls_ignore;
  chart_marker marker;           // shown by default on point series only
  // The fill, gradient, shadow and transparency of the series' shapes
  // (areas, bars, slices, Gantt bars, bands), reached through each kind's
  // object: line 13 (gradient 301), area 2, bars 4 and 12, pie 14
  // (gradient 302), Gantt 11, high-low 97; transparency 45 on the series.
  shape_format body;
  bool stairs = false, stairs_inverted = false;  // 74 and 75 of the line, fast-line and area objects
  int32_t cursor = 3;            // 39: the mouse cursor over the series' points (3 the chart's own)
  std::u16string value_format = u"#,##0.###", percent_format = u"##0.## %";  // 43, 44
  marks_format marks;
  int32_t x_order = 0, y_order = 0;  // 0 unsorted

  // Value lists: 0 X, 1 Y (high, start), 2 low (end, radius) by class.
  int value_list_count() const;
  std::u16string value_list_name(int list) const;
  double value(int list, int index) const;
  int count() const { return int(points.size()); }
  // The series' colour after the chart's choice (set by the chart).
  COLORREF shown_colour = RGB(255, 0, 0);
};

}  // namespace chart

// Series (see chart_series.h): the numbers of the kind objects bound to
// their typed members.
#include "platform/chart/chart_series.h"

#include <cmath>

namespace chart {

// Connects a series' numbered properties to its typed members and reads its points as numbered
// value lists. The constructor makes the connections, going through nested objects by id, and sets
// a few defaults that depend on the class. Some members are bound under several ids, so one
// setting can be reached by more than one path. The value list methods share one numbering, in
// which the class decides what list 2 means.
bool known_class(int32_t c) {
  switch (c) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 12: case 19: case 20:
    case 23: case 24: case 25: case 27: case 28: case 32: case 37: case 1000:
      return true;
    default:
      return false;
  }
}

// The wide tolerance still recognises a marker that lost digits on the way, for instance through a
// float. A NaN fails the comparison and so does not count as missing.
bool is_missing(double v) { return std::fabs(v - missing_value) <= 1e27; }

CChartSeries::CChartSeries(int32_t c) : cls(c) {
  object(30).bind(1, &marks_visible);
  object(30).bind(2, &marks_style);
  bind(42, &vertical_axis);
  bind(38, &in_legend);
  bind(41, &active);
  object(97).bind(7, &low_title);
  pen.bind_to(object(206));
  line_pen.bind_to(object(13).object(4));
  object(13).bind(73, &line_property_73);
  object(2).bind(22, &area_stacking);
  object(2).bind(23, &area_use_origin);
  object(2).bind(24, &area_origin);
  object(2).object(21).bind(4, &area_lines);
  object(10).object(1).bind(2, &fast_pen.width);
  // Objects 4 and 12 are bound to the same members, so there is one set of bar settings, not one
  // for each id.
  for (int bar : {4, 12}) {
    object(bar).bind(25, &bar_width);
    object(bar).bind(28, &bar_property_28);
    object(bar).bind(20, &bar_stacking);
    object(bar).bind(21, &bar_use_origin);
    object(bar).bind(22, &bar_origin);
    object(bar).object(23).bind(4, &bar_border);
    object(bar).bind(26, &bar_style);
    object(bar).bind(27, &bar_dark_sides);
    object(bar).bind(29, &bar_depth);
  }
  object(14).bind(50, &pie_circled);
  object(14).bind(51, &pie_rotation);
  object(14).bind(52, &pie_3d);
  object(14).bind(53, &pie_total_angle);
  object(14).bind(54, &pie_explode_biggest);
  // Only a pie starts with a colour for each point.
  colour_each = c == class_pie;
  object(71).object(40).bind(1, &radar_circle);
  object(11).object(1).bind(4, &gantt_height);
  object(97).object(2).bind(2, &band_brush_high);
  object(97).object(5).bind(2, &band_brush_low);
  high_pen.bind_to(object(97).object(3));
  low_pen.bind_to(object(97).object(6));
  bind(60, &null_mode);
  marker.visible = c == class_point;
  marker.bind_to(object(13).object(8));
  // The shapes' looks, one set reached through each kind's object.
  for (int kind : {13, 2, 4, 12, 14, 11, 97}) {
    body.fill.bind_to(object(kind).object(6));
    body.shadow.bind_to(object(kind).object(9));
    object(kind).bind(45, &body.transparency);
  }
  // The same transparency is also bound on the series itself, beside the kinds' objects above.
  bind(45, &body.transparency);
  body.gradient.bind_to(object(13).object(301));
  // The gradient's id differs by parent: 301 under object 13, but 302 under object 14.
  body.gradient.bind_to(object(14).object(302));
  for (int kind : {13, 10, 2}) {
    object(kind).bind(74, &stairs);
    object(kind).bind(75, &stairs_inverted);
  }
  bind(39, &cursor);
  bind(43, &value_format);
  bind(44, &percent_format);
  marks.bind_to(object(30));
}

// Lists are numbered from 0, so a count of 3 means that list 2 is in use beside X and Y.
int CChartSeries::value_list_count() const {
  switch (cls) {
    case class_high_low: case class_bands: case class_bubble: case class_gantt: return 3;
    default: return 2;
  }
}

std::u16string CChartSeries::value_list_name(int list) const {
  switch (list) {
    case 0: return cls == class_gantt ? u"Start" : u"X";
    case 1: return cls == class_high_low || cls == class_bands ? u"High" : cls == class_pie ? u"Pie" : u"Y";
    // The name falls back to "Low" even for classes with two lists, so check value_list_count
    // before asking for list 2.
    case 2: return cls == class_gantt ? u"End" : cls == class_bubble ? u"Radius" : u"Low";
    default: return u"";
  }
}

double CChartSeries::value(int list, int index) const {
  // A bad index gives 0, as does an unknown list below, so the result alone cannot be told from a
  // real zero.
  if (index < 0 || index >= count()) return 0;
  const chart_point& p = points[size_t(index)];
  switch (list) {
    case 0: return p.x;
    case 1: return p.y;
    // This choice must agree with value_list_name: list 2 of a bubble series is named "Radius" and
    // reads p.radius.
    case 2: return cls == class_gantt ? p.end : cls == class_bubble ? p.radius : p.low;
    default: return 0;
  }
}

}  // namespace chart

// How the graph sets up its chart: the set-up that follows a change of
// graph type, the set-up of each series a loader makes, and the colours.
#include <algorithm>

#include "ui/graphs/graph_obj.h"

int GraphSeriesKindOf(int graph_type) {
  switch (graph_type) {
    case GRAPH_LINE: return chart::class_line;
    case GRAPH_VERTICAL_BAR: case GRAPH_STACKED_VERT_BAR: case GRAPH_STACKED_VERT_SUBSCRIPT_BAR:
      return chart::class_bar;
    case GRAPH_PIE: return chart::class_pie;
    case GRAPH_RADAR: return chart::class_radar;
    case GRAPH_POINT: return chart::class_point;
    case GRAPH_HORIZ_BAR: case GRAPH_STACKED_HORIZ_BAR: case GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR:
      return chart::class_horiz_bar;
    case GRAPH_AREA: case GRAPH_STACKED_AREA: return chart::class_area;
    case GRAPH_GANTT: return chart::class_gantt;
    case GRAPH_SENSITIVITY: return chart::class_high_low;
    default: return -1;
  }
}

int SeriesTextClass(int kind) {
  switch (kind) {
    case 0: case 3: case 4: case 6: case 9: case 19: case 37: return 1;
    case 1: case 2: case 23: case 24: case 27: case 28: return 2;
    case 5: case 12: case 20: case 25: return 3;
    case 8: return 4;
    case 32: return 5;
    default: return 0;
  }
}

COLORREF CGraphObj::SeriesColourAt(int position) const {
  return settings.arrSeriesColours[std::clamp(position, 0, GRAPH_SERIES_COLOURS - 1)];
}

void CGraphObj::ApplySeriesColour(int series) {
  if (settings.bDefaultColours) return;
  settings.pChart->Chart().Series(series).colour = SeriesColourAt(series);
}

void CGraphObj::ApplyTypeSetup() {
  chart::CChartCtrl& c = settings.pChart->Chart();
  auto& footer = c.Title(chart::title_footer).lines;
  switch (settings.nType) {
    case GRAPH_VERTICAL_BAR: case GRAPH_HORIZ_BAR: case GRAPH_STACKED_VERT_BAR: case GRAPH_STACKED_HORIZ_BAR:
    case GRAPH_STACKED_VERT_SUBSCRIPT_BAR: case GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR:
      if (settings.bAutoAxisTitles) c.Axis(chart::axis_bottom).title.clear();
      c.legend_style = 1;
      c.legend_position = chart::legend_bottom;
      footer.clear();
      break;
    case GRAPH_PIE: case GRAPH_RADAR:
      c.legend_position = chart::legend_bottom;
      footer.clear();
      break;
    case GRAPH_GANTT:
      c.legend_position = chart::legend_bottom;
      c.legend_style = 1;
      footer.push_back(settings.strTimeBase.str());
      c.AddSeries(chart::class_gantt);
      break;
    default:
      c.legend_position = chart::legend_bottom;
      c.legend_style = 1;
      break;
  }
}

// A new series of `kind`, set up the way the loader that makes it wants:
// data labels, the axis side and the kind's own settings. Loaders put the
// settings that must hold on every load (template series included) again
// themselves.
int CGraphObj::AddSetUpSeries(int kind, BOOL right_axis, int row) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  const int index = c.AddSeries(kind);
  chart::CChartSeries& s = c.Series(index);
  s.marks_style = settings.nDataLabelStyle;
  s.marks_visible = settings.bShowDataLabels != 0;
  switch (kind) {
    case chart::class_line: case chart::class_point: case chart::class_area: case chart::class_fast_line:
      if (row >= 0 && row < settings.arrSeries.GetSize()) s.pen.style = settings.arrSeries[row]->nLineStyle;
      if (right_axis) s.vertical_axis = 1;
      break;
    case chart::class_bar: case chart::class_horiz_bar:
      s.bar_width = 100;
      s.bar_property_28 = false;
      s.bar_border = settings.bBarBorders != 0;
      if (right_axis) s.vertical_axis = 1;
      break;
    case chart::class_pie:
      s.object(14).put(9, false);
      break;
    case chart::class_gantt: case chart::class_high_low:
      if (right_axis) s.vertical_axis = 1;
      break;
    default: break;
  }
  return index;
}

// What every load puts on a line-family series, whoever made it.
void CGraphObj::ApplyLineDetails(int series, int row) {
  chart::CChartSeries& s = settings.pChart->Chart().Series(series);
  // The live list may name a row removed since the run began.
  const PROP_GRAPH_ROW* r = row >= 0 && row < settings.arrSeries.GetSize() ? settings.arrSeries[row] : nullptr;
  const int width = r && r->nLineWidth ? r->nLineWidth : settings.nDefaultLineWidth;
  switch (s.cls) {
    case chart::class_line:
      s.line_pen.width = width;
      if (r) s.line_pen.style = r->nLineStyle, s.pen.style = r->nLineStyle;
      s.line_property_73 = false;
      break;
    case chart::class_area:
      if (settings.nType == GRAPH_STACKED_AREA || settings.nType == GRAPH_SENSITIVITY) {
        s.area_stacking = 1;
        s.area_lines = settings.bBarBorders != 0;
      }
      break;
    case chart::class_fast_line:
      s.fast_pen.width = width;
      break;
    default: break;
  }
}

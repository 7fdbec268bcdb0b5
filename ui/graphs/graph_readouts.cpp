// The texts around a graph's series (axis titles, the "Showing values at"
// read-outs, the title from its template), automatic scaling, units, the
// legend texts of series, and the expansion of subscripted names.
#include <cstdlib>

#include "common/delvo_utilities.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/graphs/graph_obj.h"
#include "ui/graphs/subscript_expansion.h"

// The units are the first item that engine operation 12 returns for a request of kind 1. An empty
// name, a refused request and an empty answer all give an empty string, so callers need no test of
// their own.
CString CGraphObj::GetVariableUnits(const CString& name) {
  if (name.IsEmpty()) return CString();
  CTrevikVarAttrib request(0, name, 1);
  if (ControlServices().EngineOperation(12, &request) != 0 && request.arrItems.GetSize() > 0)
    return request.arrItems[0];
  return CString();
}

// With automatic titles off, nothing is touched and the user's own titles stay. Otherwise the
// footer is cleared too, because the "Showing values at" line belongs to the bar, pie and radar
// types and would be left over after a change of type.
void CGraphObj::ShowAxisTitles(const CString& left, const CString& right) {
  if (!settings.bAutoAxisTitles) return;
  chart::CChartCtrl& c = settings.pChart->Chart();
  CString bottom;
  // A time base "Time" measured in "Month" gives "Time (Month)".
  bottom.Format(u"%s (%s)", settings.strTimeBase.GetString(), GetVariableUnits(settings.strTimeBase).GetString());
  c.Axis(chart::axis_bottom).title = bottom.str();
  c.legend_style = 1;
  c.Title(chart::title_footer).lines.clear();
  c.Axis(chart::axis_left).title = left.str();
  c.Axis(chart::axis_right).title = right.str();
}

namespace {

// The value text may have brackets of its own: "Showing values at Time = Final Time (100.00)
// (Month)".
CString value_footer(const CString& time_base, const CString& value_text, const CString& units) {
  CString text;
  text.Format(u"Showing values at %s = %s (%s)", time_base.GetString(), value_text.GetString(), units.GetString());
  return text;
}

}  // namespace

// The two unit texts are not used, as a pie or radar has no axes to title. strValueText is set by
// GetValuesAtTime while the series load, so this must run after the loaders.
void CGraphObj::ShowValueFooter(const CString&, const CString&) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  auto& footer = c.Title(chart::title_footer).lines;
  footer.clear();
  footer.push_back(
      value_footer(settings.strTimeBase, settings.strValueText, GetVariableUnits(settings.strTimeBase)).str());
  if (c.SeriesCount() == 1 && settings.arrSeries.GetSize() > 0) SetSeriesTitle(0, settings.arrSeries[0]->strYParameter, 0);
}

// Unlike ShowValueFooter, this leaves even the footer alone when automatic titles are off. It too
// depends on the value text left by the loaders.
void CGraphObj::ShowBarTitles(const CString& left, const CString& right) {
  if (!settings.bAutoAxisTitles) return;
  chart::CChartCtrl& c = settings.pChart->Chart();
  auto& footer = c.Title(chart::title_footer).lines;
  footer.clear();
  footer.push_back(
      value_footer(settings.strTimeBase, settings.strValueText, GetVariableUnits(settings.strTimeBase)).str());
  c.Axis(chart::axis_left).title = left.str();
  c.Axis(chart::axis_right).title = right.str();
}

// The live counterpart of LoadPieRadarSeries: all variables share series 0, and each is one point
// of it, known by its label.
void CGraphObj::ShowPieValues(float value, float time, const CString& label) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  const bool pie = settings.nType == GRAPH_PIE;
  if (c.SeriesCount() == 0) {
    const int s = c.AddSeries(pie ? chart::class_pie : chart::class_radar);
    if (pie) c.Series(s).object(14).put(9, false);
    c.legend_style = 2;
    c.legend_property_14 = 0;
    c.legend_position = chart::legend_bottom;
    c.Series(0).marks_style = settings.nDataLabelStyle;
    c.Series(0).marks_visible = settings.bShowDataLabels != 0;
  }
  chart::CChartSeries& s = c.Series(0);
  // The label is matched without regard to case. A point that is found only gets a new value, so
  // slices keep their order and colour from step to step.
  int found = -1;
  for (int i = 0; i < s.count() && found < 0; ++i)
    if (label.CompareNoCase(s.points[size_t(i)].label.c_str()) == 0) found = i;
  if (found < 0) {
    if (pie)
      c.AddPie(0, value, label.str());
    else
      c.AddXY(0, s.count(), value, label.str());
  } else {
    s.points[size_t(found)].y = value;
  }
  auto& footer = c.Title(chart::title_footer).lines;
  footer.clear();
  CString text;
  text.Format(u"Showing values at %s = %.3f", settings.strTimeBase.GetString(), double(time));
  footer.push_back(text.str());
  settings.fDisplayTime = fCursorTime;
  settings.pChart->Touch();
}

// In the live bar graph each variable is a series of its own holding a single bar, which is
// cleared and added again at every step.
void CGraphObj::ShowBarValues(float value, float time, const CString& text, int n) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  const int type = settings.nType;
  int index = FindSeriesIndex(text, n);
  // Only the bar types make a new series. Any other type falls back on the last one in the chart,
  // and an empty chart gives -1 and ends the call.
  if (index < 0) {
    if (type == GRAPH_VERTICAL_BAR || type == GRAPH_STACKED_VERT_BAR || type == GRAPH_STACKED_VERT_SUBSCRIPT_BAR)
      index = c.AddSeries(chart::class_bar);
    else if (type == GRAPH_HORIZ_BAR || type == GRAPH_STACKED_HORIZ_BAR || type == GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR)
      index = c.AddSeries(chart::class_horiz_bar);
    else
      index = c.SeriesCount() - 1;
    if (index < 0) return;
    chart::CChartSeries& s = c.Series(index);
    s.marks_style = settings.nDataLabelStyle;
    s.marks_visible = settings.bShowDataLabels != 0;
    SetSeriesTitle(index, text, n);
    if (type == GRAPH_VERTICAL_BAR || type == GRAPH_HORIZ_BAR) {
      s.bar_width = 100;
      s.bar_property_28 = false;
    }
  }
  chart::CChartSeries& s = c.Series(index);
  const bool stacked = type == GRAPH_STACKED_VERT_BAR || type == GRAPH_STACKED_HORIZ_BAR ||
                       type == GRAPH_STACKED_VERT_SUBSCRIPT_BAR || type == GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR;
  // Set on each call and not only for new series, so a series that was already in the chart is
  // stacked as well.
  if (stacked) s.bar_stacking = chart::stack_stacked;
  c.Clear(index);
  c.AddXY(index, 0, value, u"");
  auto& footer = c.Title(chart::title_footer).lines;
  footer.clear();
  CString line;
  line.Format(u"Showing values at %s = %.3f", settings.strTimeBase.GetString(), double(time));
  footer.push_back(line.str());
  settings.fDisplayTime = fCursorTime;
}

// An empty template means the title is not managed here and stays as it is.
void CGraphObj::ApplyTitleTemplate() {
  if (settings.strTitleTemplate.IsEmpty()) return;
  CString source = settings.strTitleTemplate, out;
  ProcessControlText(&out, &source, FALSE, nullptr);
  SetGraphTitle(out);
}

// RebuildChart calls this before loading, so the limits follow the new data and not a range fixed
// earlier.
void CGraphObj::ApplyAutoScale() {
  if (!settings.bAutoScale) return;
  chart::CChartCtrl* c = ChartOrNull();
  if (!c) return;
  for (int axis : {chart::axis_bottom, chart::axis_top, chart::axis_left, chart::axis_right}) {
    c->Axis(axis).automatic_max = true;
    c->Axis(axis).automatic_min = true;
  }
}

// The row's own template wins and the graph's is the fallback. A row outside the list, such as -1,
// gets the graph's.
CString CGraphObj::RowTemplate(int row) const {
  CString pattern;
  if (row >= 0 && row < settings.arrSeries.GetSize()) pattern = settings.arrSeries[row]->strCustomTitle;
  if (pattern.IsEmpty()) pattern = settings.strCustomSeriesTitle;
  return pattern;
}

void CGraphObj::OnGetSeriesText(int kind, int index, std::u16string& text) {
  // Entries of single points (a pie's slices) keep their own labels: the
  // index of such an entry names no series.
  if (kind == 1) return;
  chart::CChartCtrl* c = ChartOrNull();
  if (!c || index < 0 || index >= c->SeriesCount()) return;
  chart::CChartSeries& s = c->Series(index);
  CString title(s.title.c_str());
  int row = -1;
  // A title such as "2 - Sales, base, LHS" names row 2 and continues with "Sales, base, LHS". The
  // search starts at 1 so that something stands before the dash.
  const int dash = title.Find(u" - ", 1);
  if (dash > 0) {
    const std::string head = title.Left(dash).ToUtf8();
    char* end = nullptr;
    const long n = std::strtol(head.c_str(), &end, 10);
    // The end pointer tells a real row 0 from text without digits. A number past the last row is
    // not taken as a prefix, and the title stays whole.
    if (end != head.c_str() && n >= 0 && n < settings.arrSeries.GetSize()) {
      row = int(n);
      title = title.Mid(dash + 3);
    }
  }
  const int cls = SeriesTextClass(s.cls);
  // A series class without a text class leaves the caller's text unchanged.
  if (cls == 0) return;
  CString pattern = row >= 0 ? settings.arrSeries[row]->strCustomTitle : CString();
  if (pattern.IsEmpty()) pattern = settings.strCustomSeriesTitle;
  CString out;
  ExpandGraphSeriesText(title, &out, pattern, cls);
  text = out.str();
  s.object(1000).put(0, text);  // the x-value list's name
  s.object(1001).put(0, c->Axis(chart::axis_left).title);
}

// Fills names with the elements of a subscripted variable. A name without a bracket, with nothing
// before it, or already naming an element is passed through as the only entry. Both lists are
// added to, not cleared.
void CGraphObj::ExpandSubscriptList(const CString& name, CStringArray& names, CStringArray* labels) {
  CString copy = name;
  const int bracket = FindCharOutsideQuotes(&copy, 0, u'[');
  const CString base = bracket >= 0 ? name.Left(bracket) : CString();
  if (bracket < 0 || base.IsEmpty() || HasSubscriptElement(base, name)) {
    names.Add(name);
    if (labels) labels->Add(name);
    return;
  }
  CTrevikVarAttrib request(0, base, 10);
  ControlServices().EngineOperation(12, &request);
  const int type = settings.nType;
  for (INT_PTR i = 0; i < request.arrItems.GetSize(); ++i) {
    names.Add(base + request.arrItems[i]);
    if (!labels) continue;
    // These types label a point with the full name, "Sales[east]"; the others use only the
    // subscript part, "[east]", which the item brings with its brackets.
    if (type == GRAPH_PIE || type == GRAPH_RADAR || type == GRAPH_STACKED_VERT_SUBSCRIPT_BAR ||
        type == GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR)
      labels->Add(base + request.arrItems[i]);
    else if (type >= 0 && type <= GRAPH_SENSITIVITY)
      labels->Add(request.arrItems[i]);
  }
}

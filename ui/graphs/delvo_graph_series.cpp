// The chart graph's series: the rebuild, the expansion of a row's
// variables, the runs it covers, and one builder per series kind, with the
// row's formatting records put onto the chart's series.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/graph_obj.h"
#include "ui/graphs/subscript_expansion.h"

namespace {

// The scan starts at 0 whatever `from` is, because the quotes before `from` decide whether a later
// bracket is inside a name; `from` just limits which bracket may be returned. In "a[b"[c], with
// its quotes, the first bracket is passed over and the answer is 5. Without a match it is -1.
int BracketOutsideQuotes(const CString& text, int from) {
  bool quoted = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == u'"') quoted = !quoted;
    if (!quoted && text[i] == u'[' && i >= from) return i;
  }
  return -1;
}

// A text read as "%f"; `fallback` when it holds no number.
float ReadFloat(const CString& text, float fallback) {
  float v = 0;
  // Text after the number does not matter: "2 days" reads as 2.
  return std::sscanf(text.ToUtf8().c_str(), "%f", &v) == 1 ? v : fallback;
}

// Reading past the end gives -1.0, which covers an X or low variable with fewer points than the Y
// variable that sets the loop's length. `i` must not be negative.
double Value(const CTrevikData& d, int i) { return i < d.nPoints ? d.GetValue(i) : -1.0; }

// ---- the formatting records on a series

void ApplyPen(chart::chart_pen& pen, const PROP_GRAPH_PEN_BORDER_SETTINGS& p) {
  // A hidden pen leaves the chart's style, width and colour as they were, and a default colour
  // leaves the colour alone even when the pen shows. The shadow, gradient, marker and fast line
  // records below follow the same pattern of setting details just when visible and the visible
  // flag in either case.
  if (p.bVisible) {
    pen.style = p.nStyle;
    pen.width = p.nWidth;
    if (!p.bDefaultColour) pen.colour = p.clrColour;
  }
  pen.visible = p.bVisible != 0;
}

void ApplyPattern(chart::chart_fill& fill, const PROP_GRAPH_PATTERN_SETTINGS& b) {
  fill.style = b.nStyle;
  if (!b.bDefaultColour) fill.colour = b.clrColour;
  // The background colour has no default flag, so it is set in every case.
  fill.back = b.clrBackColour;
}

void ApplyShadow(chart::chart_shadow& shadow, const PROP_GRAPH_SHADOW_SETTINGS& s) {
  if (s.bVisible) {
    if (!s.bDefaultColour) shadow.colour = s.clrColour;
    shadow.h_size = s.nHorizSize;
    shadow.v_size = s.nVertSize;
    shadow.transparency = s.nTransparency;
  }
  shadow.visible = s.bVisible != 0;
}

void ApplyGradient(chart::chart_gradient& g, const PROP_GRAPH_GRADIENT_SETTINGS& r) {
  if (r.bVisible) {
    g.start = r.clrMain1;
    // The second colour is the end of the gradient and the third its middle, so the fields do not
    // run in order of position.
    g.end = r.clrMain2;
    g.middle = r.clrMain3;
    g.direction = r.nMainValue1;
  }
  g.visible = r.bVisible != 0;
}

void ApplyGeneral(chart::CChartSeries& s, const PROP_GRAPH_SERIES_GENERAL& g) {
  s.in_legend = g.bShowInLegend != 0;
  s.cursor = g.nCursor;
  // Just the value 1 picks axis 1. The value 2, for which Gantt() labels both axes, falls to 0
  // here.
  s.vertical_axis = g.nVertAxis == 1 ? 1 : 0;
  s.value_format = g.strValueFormat.str();
  s.percent_format = g.strPercentFormat.str();
  s.x_order = g.nSort;
}

// The marks' style, callout, symbol, margins, box, frame, text and shadow.
void ApplyMarks(chart::CChartSeries& s, const PROP_GRAPH_MARKS& m) {
  chart::marks_format& f = s.marks;
  // Hidden marks keep their style, interval and font colour mode, but the callouts, margins, box
  // and text below are still set.
  if (m.style.bVisible) {
    s.marks_style = m.style.nStyle;
    f.draw_every = m.style.nDrawEvery;
    f.font_series_colour = m.style.bFontSeriesColour != 0;
  }
  f.arrow_length = m.arrows.nLength;
  f.arrow_head = m.arrows.nArrowHead;
  ApplyPen(f.arrow_pen, m.arrows.pen);
  if (m.symbol.bVisible) {
    f.symbol.transparent = m.symbol.bTransparent != 0;
    f.symbol.transparency = m.symbol.nTransparency;
    ApplyPattern(f.symbol.fill, m.symbol.brush);
    ApplyPen(f.symbol.frame, m.symbol.border.penFrame);
  }
  f.symbol.visible = m.symbol.bVisible != 0;
  f.margin_units = m.margins.nUnits;
  f.margin_left = m.margins.nLeft, f.margin_right = m.margins.nRight;
  f.margin_top = m.margins.nTop, f.margin_bottom = m.margins.nBottom;
  if (!m.box.bDefaultColour) f.box_colour = m.box.clrColour;
  f.box_transparent = m.box.bTransparent != 0;
  f.box_transparency = m.box.nTransparency;
  if (m.border.penFrame.bVisible && !m.border.penFrame.bDefaultColour) f.frame_colour = m.border.penFrame.clrColour;
  f.frame_visible = m.border.penFrame.bVisible != 0;
  const LOGFONTW& font = m.text.font;
  if (font.lfFaceName[0]) f.font_face = font.lfFaceName;
  // A LOGFONT height may be negative, which means character height instead of cell height; the
  // chart gets the magnitude. Zero, like an empty face name, keeps the chart's own value.
  if (font.lfHeight) f.font_height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  f.font_bold = font.lfWeight >= FW_BOLD;
  f.font_italic = font.lfItalic != 0;
  f.font_colour = m.text.clrFont;
  ApplyShadow(f.shadow, m.shadow);
  s.marks_visible = m.style.bVisible != 0;
}

void ApplyMarker(chart::CChartSeries& s, const PROP_GRAPH_SERIES_POINT& p) {
  if (p.bVisible) {
    s.marker.style = p.nStyle;
    s.marker.width = p.nWidth;
    s.marker.height = p.nHeight;
  }
  s.marker.visible = p.bVisible != 0;
}

void ApplyLine(chart::CChartSeries& s, const PROP_GRAPH_SERIES_LINE_FORMAT& l) {
  if (!l.bUseDefaultFill) s.colour = l.clrColour;
  ApplyPen(s.line_pen, l.penBorder);
  ApplyPen(s.pen, l.penOutline);
  ApplyPattern(s.body.fill, l.brush);
  ApplyShadow(s.body.shadow, l.shadow);
  ApplyGradient(s.body.gradient, l.gradient);
  s.body.transparency = l.nTransparency;
  s.null_mode = l.nTreatNulls;
  s.stairs = l.bStairs != 0;
  s.stairs_inverted = l.bInverted != 0;
  s.colour_each = l.bColourEachPoint != 0;
}

void ApplyArea(chart::CChartSeries& s, const PROP_GRAPH_FORMAT_AREA& a) {
  if (!a.bDefaultColour) s.colour = a.clrColour;
  ApplyPattern(s.body.fill, a.brush);
  ApplyPen(s.line_pen, a.penAreaLines);
  s.area_lines = a.penAreaLines.bVisible != 0;
  s.body.transparency = a.nTransparency;
  s.null_mode = a.nTreatNulls;
  s.area_stacking = a.nMultipleAreas;
  s.area_use_origin = a.bUseOrigin != 0;
  s.area_origin = a.nOrigin;
  s.stairs = a.bStairs != 0;
  s.stairs_inverted = a.bInverted != 0;
}

void ApplyFastLine(chart::CChartSeries& s, const PROP_GRAPH_FORMAT_FAST_LINE& f) {
  if (f.bVisible) {
    s.fast_pen.style = f.nStyle;
    s.fast_pen.width = f.nWidth;
    if (!f.bDefaultColour) s.colour = f.clrColour;
  }
  s.fast_pen.visible = f.bVisible != 0;
  s.stairs = f.bStairs != 0;
  s.stairs_inverted = f.bInverted != 0;
  s.null_mode = f.nTreatNulls;
}

void ApplyBar(chart::CChartSeries& s, const PROP_GRAPH_SERIES_BAR_FORMAT& b, const PROP_GRAPH_SERIES_STACK& k) {
  s.bar_style = b.nStyle;
  // The record's percentage is taken off the full width: 30 gives a bar of 70. The clamp keeps a
  // value of 100 from giving width 0 (it becomes 1) and a negative one from going over 100.
  s.bar_width = std::clamp(100 - b.nBarWidthPercent, 1, 100);
  s.bar_dark_sides = b.bDarkBar3DSides != 0;
  s.bar_depth = b.nBarDepthPercent;
  if (!b.bDefaultColour) s.colour = b.clrColour;
  ApplyPattern(s.body.fill, b.brush);
  ApplyGradient(s.body.gradient, b.gradient);
  ApplyShadow(s.body.shadow, b.shadow);
  s.body.transparency = b.nTransparency;
  ApplyPen(s.pen, b.penBorder);
  s.bar_border = b.penBorder.bVisible != 0;
  s.bar_stacking = k.nStack;
  s.bar_use_origin = k.bUseOrigin != 0;
  s.bar_origin = k.dOrigin;
}

void ApplyGantt(chart::CChartSeries& s, const PROP_GRAPH_SERIES_GANTT_FORMAT& g) {
  if (!g.bDefaultColour) s.colour = g.clrColour;
  s.colour_each = g.bColourEach != 0;
  s.body.transparency = g.nTransparency;
  // Zero or less keeps the height the series has. AdjustGanttBars runs after this and may replace
  // either.
  if (g.nHeight > 0) s.gantt_height = g.nHeight;
  ApplyPen(s.line_pen, g.penConnectingLines);
}

void ApplyHighLow(chart::CChartSeries& s, const PROP_GRAPH_FORMAT_HIGH_LOW& h) {
  s.body.transparency = h.nTransparency;
  ApplyPattern(s.body.fill, h.brushHigh);
  ApplyPen(s.line_pen, h.penLines);
  ApplyPen(s.high_pen, h.penHigh);
  ApplyPen(s.low_pen, h.penLow);
  if (!h.bDefaultColour) s.colour = h.clrColour;
}

void ApplyPie(chart::CChartCtrl& ch, chart::CChartSeries& s, const PROP_GRAPH_SERIES_PIE_FORMAT& p,
              const PROP_GRAPH_FORMAT_CIRCLED& c) {
  ApplyPen(s.pen, p.penBorder);
  ApplyGradient(s.body.gradient, p.gradient);
  // The per-slice colouring is set together with the colour, so a pie with the default colour
  // keeps the series' own setting for both.
  if (!p.bDefaultColour) {
    s.colour = p.clrColour;
    s.colour_each = p.bColourEachSlice != 0;
  }
  // The palette belongs to the chart and not to the series, so the last pie built decides it.
  ch.SetPalette(p.nPalette);
  s.pie_circled = c.bCircled != 0;
  s.pie_rotation = c.nRotation;
  s.pie_3d = c.b3D != 0;
  s.pie_total_angle = p.nTotalAngle;
  s.pie_explode_biggest = p.nExplodeBiggest;
}

}  // namespace

// Builds the series of one row pair by pair.
struct delvo_series_builder {
  // A builder lives for one pass of RebuildChart's row loop. It refers to the control, chart and
  // row without owning them, and `position` is the row's index, which goes into the series titles.
  CDelvoGraph& g;
  chart::CChartCtrl& ch;
  int position;
  PROP_GRAPH_ROW& row;
  bool subscripted = false;
  // RebuildChart fills these from the row's texts before the first pair is built; the defaults
  // leave X values unchanged.
  float multiplier = 1, offset = 0;

  control_services& S() { return ControlServices(); }

  // A multiplier of 0 counts as no multiplier, since it would put every point at one X. With
  // offset 5, the value 10 becomes 25 for a multiplier of 2 and 15 for a multiplier of 0.
  double X(double v) const { return multiplier != 0 ? multiplier * v + offset : v + offset; }

  CString Title(const CString& variable, const CString& run) {
    CString v = variable;
    // A bar title loses its subscript, so the elements of one variable in one run share a series.
    // In row 0, sales[north] and sales[south] for run Base both give "DelvoSeries_0, sales, Base",
    // and Series() then finds the same series for both.
    if (row.nSeriesType == GRAPH_SERIES_BAR) {
      const int at = BracketOutsideQuotes(v, 0);
      if (at >= 0) v = v.Left(at);
    }
    CString title;
    // The prefix is what IsDelvoSeriesTitle looks for, so a change here must be matched there or
    // RebuildChart will no longer give these series a key.
    title.Format(u"DelvoSeries_%d, %s, %s", position, v.GetString(), run.GetString());
    return title;
  }

  int Series(const CString& title, int cls) {
    // Finds a series by title without regard to case, or adds one. A series found this way is
    // returned with its points and its own class; `cls` matters just for a new one, so callers
    // append to what is there.
    for (int i = 0; i < ch.SeriesCount(); ++i)
      if (CString(ch.Series(i).title.c_str()).CompareNoCase(title) == 0) return i;
    const int at = ch.AddSeries(cls);
    ch.Series(at).title = title.str();
    return at;
  }

  CTrevikData Fetch(const CString& run, const CString& variable, const CString& base) {
    CTrevikData d(-1, RunFileName(run), variable, base, 0, 0);
    // The request object is filled in place and the call's result is not looked at. Callers go by
    // nPoints and treat a negative count as none.
    FetchTrevikData(&d);
    return d;
  }

  std::vector<std::u16string> Labels(const CString& run, int count) {
    // The list has `count` entries in every case, so callers index it without a check. Entries
    // stay empty when the row has no label text or when fewer texts come back than there are
    // points.
    std::vector<std::u16string> labels(static_cast<size_t>(std::max(count, 0)));
    if (row.strCustomXLabels.IsEmpty() || count <= 0) return labels;
    CStringArray texts;
    BuildTimeSeriesTexts(&texts, run, count, row.strCustomXLabels);
    for (int i = 0; i < count && i < texts.GetSize(); ++i) labels[static_cast<size_t>(i)] = texts[i].str();
    return labels;
  }

  void SequenceColour(chart::CChartSeries& s, BOOL use, int sequence) {
    // `use` is the format record's default-colour flag. The sequence wraps round the row's
    // colours, and the second modulo keeps the index in range for a negative sequence too: -1
    // picks the last colour.
    if (use) s.colour = row.arrColourSequence[((sequence % GRAPH_ROW_COLOURS) + GRAPH_ROW_COLOURS) % GRAPH_ROW_COLOURS];
  }

  float FinalTime() {
    // Stays 0 when the model call writes no value.
    float t = 0;
    GetModelValue(u"FINAL TIME", &t);
    return t;
  }

  // Builds one variable of one run as a curve: its values against the X variable's, point by
  // point, then the row's formats, then the bounds. RebuildChart sends the kinds without a builder
  // of their own here.
  void LineFamily(const CString& run, const CString& y, const CString& x, int sequence) {
    const CString title = Title(y, run);
    const int index = Series(title, row.nSeriesType);
    chart::CChartSeries& s = ch.Series(index);
    // The sort orders are cleared before points go in. ApplyGeneral sets the row's X order
    // afterwards, when the points are complete.
    s.x_order = s.y_order = 0;
    const CTrevikData yd = Fetch(run, y, g.settings.strTimeBase);
    const CTrevikData xd = Fetch(run, x, g.settings.strTimeBase);
    const int n = std::max(yd.nPoints, 0);
    const std::vector<std::u16string> labels = Labels(run, n);
    auto add = [&](double xv, double yv, const std::u16string& label) {
      if (row.nSeriesType == GRAPH_SERIES_BUBBLE) {
        double radius = row.point.nWidth;
        if (row.point.bRandom) {
          // Here the marker's width and height serve as the two limits of a random radius, in
          // either order. With 4 and 10, a draw of half of 32767 gives about 7.
          const double lo = std::min(row.point.nWidth, row.point.nHeight), hi = std::max(row.point.nWidth, row.point.nHeight);
          radius = lo + std::rand() / 32767.0 * (hi - lo);
        }
        ch.AddBubble(index, xv, yv, radius, label);
      } else {
        ch.AddXY(index, xv, yv, label);
      }
    };
    for (int i = 0; i < n; ++i) add(X(Value(xd, i)), yd.GetValue(i), labels[static_cast<size_t>(i)]);
    // A variable with a single value would be one dot. Repeating the value and label at FINAL TIME
    // makes it a level line across the run; the time goes through X() like the other X values.
    if (n == 1) add(X(FinalTime()), yd.GetValue(0), labels[0]);
    switch (row.nSeriesType) {
      case GRAPH_SERIES_LINE:
        ApplyLine(s, row.line);
        ApplyMarker(s, row.point);
        break;
      case GRAPH_SERIES_AREA:
        ApplyArea(s, row.area);
        ApplyMarker(s, row.point);
        break;
      case GRAPH_SERIES_FAST_LINE: ApplyFastLine(s, row.fastLine); break;
      default: ApplyMarker(s, row.point); break;
    }
    if (row.nSeriesType != GRAPH_SERIES_FAST_LINE) s.colour_each = row.point.bColourEach != 0;
    ApplyGeneral(s, row.general);
    ApplyMarks(s, row.marks);
    // The sequence colour comes after the formats so that it replaces the colour they left.
    // Bounds() has to follow it, because it copies the finished colour for the parts of the band
    // that use the default.
    SequenceColour(s, row.line.bUseDefaultFill, sequence);
    Bounds(index, run, y);
  }

  void Bar(const CString& run, const CString& y, const CString& x, int sequence) {
    const CString title = Title(y, run);
    const int index = Series(title, row.nSeriesType);
    chart::CChartSeries& s = ch.Series(index);
    s.x_order = s.y_order = 0;
    const bool horizontal = row.nSeriesType == GRAPH_SERIES_HORIZ_BAR;
    auto add = [&](double xv, double yv, const std::u16string& label) {
      // A horizontal bar has its length along X, so the two values change places.
      if (horizontal) ch.AddXY(index, yv, xv, label);
      else ch.AddXY(index, xv, yv, label);
    };
    const CTrevikData yd = Fetch(run, y, g.settings.strTimeBase);
    // In mode 1 a call adds one bar, the value at the display time; otherwise it adds one bar for
    // each point of the run. No bar is added when there is no value at that time.
    if (row.nSeriesMode == 1) {
      const float when = g.ResolveDisplayTime(run, x);
      float value = 0;
      if (yd.GetValueAtTime(when, &value) == 1) {
        // The bar goes after those already in the series. With sales[north] and sales[south]
        // sharing one series, the first stands at 0 and the second at 1.
        const double at = s.count();
        CString pair;
        pair.Format(u"%s, %s", y.GetString(), run.GetString());
        CString pattern = row.strCustomXLabels;
        // Without a label text of its own, a row with subscripts uses the subscript pattern, since
        // its bars differ by element; other rows use "variable, run".
        if (pattern.IsEmpty()) pattern = subscripted ? CString(u"@subsc@") : pair;
        CString label;
        ExpandGraphSeriesText(pair, &label, pattern, 2);
        add(at, value, label.str());
        // Labels are added to the axis one by one, which is why RebuildChart empties the list
        // first.
        if (!horizontal) ch.Axis(chart::axis_bottom).labels.push_back({at, label.str()});
      }
    } else {
      const CTrevikData xd = Fetch(run, x, g.settings.strTimeBase);
      const int n = std::max(yd.nPoints, 0);
      const std::vector<std::u16string> labels = Labels(run, n);
      for (int i = 0; i < n; ++i) add(X(Value(xd, i)), yd.GetValue(i), labels[static_cast<size_t>(i)]);
    }
    ApplyBar(s, row.bar, row.stack);
    ApplyGeneral(s, row.general);
    ApplyMarks(s, row.marks);
    s.colour_each = row.bar.bColourEach != 0;
    // The colour from the sequence is put on last, over the one ApplyBar may have set.
    SequenceColour(s, row.bar.bDefaultColour, sequence);
  }

  void Pie(const CString& run, const CString& y, const CString& x) {
    int index = -1;
    // Slices of several variables, runs and pie rows gather in one pie: the first pie series found
    // is used again and a new one is added just when there is none. The formats are applied on
    // every call, so the last one holds.
    for (int i = 0; i < ch.SeriesCount() && index < 0; ++i)
      if (ch.Series(i).cls == chart::class_pie) index = i;
    if (index < 0) {
      index = ch.AddSeries(chart::class_pie);
      CString title;
      // The number is the series' index and not the row's position, as the pie may serve several
      // rows. The prefix still marks it as one this control builds.
      title.Format(u"DelvoSeries_%d", index);
      ch.Series(index).title = title.str();
    }
    const CTrevikData yd = Fetch(run, y, g.settings.strTimeBase);
    if (row.nSeriesMode == 1) {
      float value = 0;
      if (yd.GetValueAtTime(g.ResolveDisplayTime(run, x), &value) == 1) ch.AddPie(index, value);
    } else {
      for (int i = 0; i < yd.nPoints; ++i) ch.AddPie(index, Value(yd, i));
    }
    chart::CChartSeries& s = ch.Series(index);
    ApplyPie(ch, s, row.pie, row.circled);
    ApplyGeneral(s, row.general);
    ApplyMarks(s, row.marks);
  }

  void Gantt(const CString& run, const CString& y, const CString& x, int sequence) {
    // Once set by one row, the flag stays on for the rest of the rebuild and affects the bars of
    // the other rows too.
    if (row.gantt.bAutoHeight) g.bAdjustGanttBars = 1;
    const CTrevikData yd = Fetch(run, y, g.settings.strTimeBase);
    const CTrevikData xd = Fetch(run, x, g.settings.strTimeBase);
    // Start and end of a bar are read from the X variable at the same index as the value, so the
    // counts must match. The test comes before the series is made, so a refused pair leaves no
    // empty series behind.
    if (yd.nPoints != xd.nPoints) {
      S().MessageBox(u"Invalid parameters : Number of points in X axis must match number of points to plot!", u"",
                     MB_OK);
      return;
    }
    const CString title = Title(y, run);
    const int index = Series(title, chart::class_gantt);
    chart::CChartSeries& s = ch.Series(index);
    CString label;
    ExpandGraphSeriesText(title, &label, row.strCustomTitle, 4);
    label.Replace(u"\n", u"\r");
    auto& left = ch.Axis(chart::axis_left).labels;
    auto& right = ch.Axis(chart::axis_right).labels;
    double at = 0;
    switch (row.general.nVertAxis) {
      case 0:
        // The bar's line on the axis is the number of labels already there: the third left-axis
        // entry gets 2. When both axes are labelled, the left one's count sets the position for
        // both.
        at = static_cast<double>(left.size());
        left.push_back({at, label.str()});
        break;
      case 1:
        at = static_cast<double>(right.size());
        right.push_back({at, label.str()});
        break;
      case 2:
        at = static_cast<double>(left.size());
        left.push_back({at, label.str()});
        right.push_back({at, label.str()});
        break;
      default: break;
    }
    const int n = yd.nPoints;
    bool open = false;
    double start = 0;
    auto na = [](double v) { return chart::is_missing(v); };
    // Bars cover the stretches where the value is above zero, and a bar ends at the point before
    // the value drops. With X equal to time, the values 0, 1, 1, 0 at times 0 to 3 give bars 0 to
    // 0, 1 to 2 and 3 to 3. The empty first and last bars make the series reach both ends of the
    // data.
    for (int i = 0; i < n; ++i) {
      const double t = yd.GetTime(i), v = yd.GetValue(i);
      // A missing time or value neither opens nor closes a bar, so one that is open runs on across
      // the gap.
      if (na(t) || na(v)) continue;
      const bool on = v > 0;
      if (on && !open) {
        open = true;
        start = X(Value(xd, i));
      } else if (!on && open) {
        open = false;
        // The index i - 1 is valid because a bar can be open only if an earlier point opened it.
        ch.AddGantt(index, start, X(Value(xd, i - 1)), at, title.str());
      }
      if (i == 0 && !on) ch.AddGantt(index, X(Value(xd, 0)), X(Value(xd, 0)), at, title.str());
    }
    if (n > 0) {
      const double last = X(Value(xd, n - 1));
      // A bar still open at the end runs to the last X; otherwise an empty bar marks that end.
      if (open) ch.AddGantt(index, start, last, at, title.str());
      else ch.AddGantt(index, last, last, at, title.str());
    }
    ApplyGantt(s, row.gantt);
    ApplyGeneral(s, row.general);
    ApplyMarks(s, row.marks);
    SequenceColour(s, row.gantt.bDefaultColour, sequence);
    // Comes after ApplyGantt, whose fixed height it replaces when automatic height is on.
    AdjustGanttBars();
  }

  void AdjustGanttBars() {
    if (!g.bAdjustGanttBars) return;
    // The axes are laid out first because the height is worked out from their pixel positions, and
    // labels have just been added.
    ch.PrepareAxes();
    const chart::CChartAxis& left = ch.Axis(chart::axis_left);
    const int n = static_cast<int>(std::max(left.labels.size(), ch.Axis(chart::axis_right).labels.size()));
    // A bar takes half of its share of the axis. With 300 pixels and 5 labels, 300 / 6 is 50 and
    // the height 25. The added 1 also keeps the divisor above zero, and the absolute value below
    // allows for an axis whose end pixel is less than its start.
    const int height = ((left.end_pixel - left.start_pixel) / (n + 1)) / 2;
    // Every Gantt series gets the new height, as those built earlier were sized for fewer labels.
    for (int i = 0; i < ch.SeriesCount(); ++i)
      if (ch.Series(i).cls == chart::class_gantt) ch.Series(i).gantt_height = std::max(std::abs(height), 1);
  }

  void HighLow(const CString& run, const CString& high, const CString& low, const CString& x, int sequence) {
    const CString title = Title(high, run);
    const int index = Series(title, chart::class_high_low);
    chart::CChartSeries& s = ch.Series(index);
    s.x_order = s.y_order = 0;
    // Its low line is named as its high line is (the legend and the editor
    // show both), from a title of the same form.
    s.low_title = Title(low, run).str();
    const CTrevikData hd = Fetch(run, high, g.settings.strTimeBase);
    const CTrevikData ld = Fetch(run, low, g.settings.strTimeBase);
    const CTrevikData xd = Fetch(run, x, g.settings.strTimeBase);
    // The high variable sets the number of points; where X or low has fewer, Value() supplies -1.
    const int n = std::max(hd.nPoints, 0);
    const std::vector<std::u16string> labels = Labels(run, n);
    for (int i = 0; i < n; ++i)
      ch.AddHighLow(index, X(Value(xd, i)), hd.GetValue(i), Value(ld, i), labels[static_cast<size_t>(i)]);
    // As in LineFamily, a single value is repeated at FINAL TIME so that the band has a width.
    if (n == 1) ch.AddHighLow(index, X(FinalTime()), hd.GetValue(0), Value(ld, 0), labels[0]);
    ApplyHighLow(s, row.highLow);
    ApplyMarks(s, row.marks);
    ApplyGeneral(s, row.general);
    SequenceColour(s, row.highLow.bDefaultColour, sequence);
  }

  void Bounds(int series_index, const CString& run, const CString& variable) {
    if (!row.bShowBounds) return;
    // Title and colour are copied before Series() may add to the chart. The colour must be the
    // final one, so callers finish formatting the curve first.
    const std::u16string series_title = ch.Series(series_index).title;
    const COLORREF own = ch.Series(series_index).colour;
    // Built on the curve's title, so it keeps the prefix by which a rebuild recognises the series.
    const CString title = CString(series_title.c_str()) + u", Bounds";
    const int index = Series(title, chart::class_high_low);
    const COLORREF fill = row.bDefaultBoundsFill ? own : row.clrBoundsFill;
    const COLORREF upper_colour = row.bDefaultUpperColour ? own : row.clrUpperBound;
    const COLORREF lower_colour = row.bDefaultLowerColour ? own : row.clrLowerBound;
    CString upper = row.strUpperBoundPercent, lower = row.strLowerBoundPercent;
    // When the curve is one element of a subscripted variable, the bounds take that element's
    // subscript in place of their own: for sales[north], a bound of limit[region] becomes
    // limit[north]. Bounds without a bracket stay as they are.
    const int at = BracketOutsideQuotes(variable, 1);
    if (at >= 0) {
      for (CString* bound : {&upper, &lower}) {
        const int b = BracketOutsideQuotes(*bound, 1);
        if (b >= 0) *bound = bound->Left(b) + variable.Mid(at);
      }
    }
    struct source {
      int type;
      double value = 0;
      CTrevikData data{-1, CString(), CString(), CString(), 0, 0};
    };
    auto read = [&](int type, const CString& text, const char16_t* warning) {
      source s{type};
      // Type 2 names a variable to fetch; for the other types the text is a number.
      if (type == 2) {
        s.data = Fetch(run, text, g.settings.strTimeBase);
      } else {
        char* end = nullptr;
        const std::string t = text.ToUtf8();
        s.value = std::strtod(t.c_str(), &end);
        // Text with no number at its start brings a warning and counts as 0, and the band is still
        // drawn.
        if (t.empty() || end == t.c_str()) {
          S().MessageBox(warning, u"", MB_OK);
          s.value = 0;
        }
      }
      return s;
    };
    const source up = read(row.nUpperBoundType, upper, u"Warning. Non-numeric value specified for upper bound!");
    const source down = read(row.nLowerBoundType, lower, u"Warning. Non-numeric value specified for lower bound!");
    const chart::CChartSeries& base = ch.Series(series_index);
    const int n = base.count();
    auto bound = [&](const source& s, double y, int i, bool is_upper) {
      switch (s.type) {
        // Type 0 is a plain factor and type 1 a distance from the curve. For y = 100, a factor of
        // 1.1 gives 110, while a distance of 5 gives 105 above and 95 below. A bound variable is
        // used just when it has as many points as the curve; otherwise the bound lies on the
        // curve.
        case 0: return y * s.value;
        case 1: return is_upper ? y + s.value : y - s.value;
        default: return s.data.nPoints == n ? static_cast<double>(s.data.GetValue(i)) : y;
      }
    };
    std::vector<std::pair<double, double>> xy;
    // The points are read back from the chart, so they already include the X scaling and any point
    // added at FINAL TIME.
    for (int i = 0; i < n; ++i) xy.push_back({base.value(0, i), base.value(1, i)});
    for (int i = 0; i < n; ++i) {
      const double y = xy[static_cast<size_t>(i)].second;
      ch.AddHighLow(index, xy[static_cast<size_t>(i)].first, bound(up, y, i, true), bound(down, y, i, false), u"",
                    fill);
    }
    chart::CChartSeries& s = ch.Series(index);
    s.body.transparency = row.nBoundsTransparency;
    s.high_pen.colour = upper_colour;
    s.high_pen.style = row.nUpperBoundStyle;
    s.high_pen.width = row.nUpperLineWidth;
    s.low_pen.colour = lower_colour;
    s.low_pen.style = row.nLowerBoundStyle;
    s.low_pen.width = row.nLowerLineWidth;
    s.body.fill.colour = row.clrBoundsFill;
    s.body.fill.style = row.nBoundsBrushStyle;
    s.pen.visible = false;
  }

  // Draws nested confidence bands for one variable: at each time of the run the values of the
  // sensitivity runs are sorted, the limits of each band are picked from them, and each band
  // becomes a high-low series.
  void Sensitivity(const CString& run, const CString& y) {
    const CTrevikData time = Fetch(run, u"TIME", u"Time");
    std::vector<float> levels;
    for (int i = 0; i < GRAPH_ROW_BANDS; ++i)
      if (row.arrBandPercent[i] > 0) levels.push_back(static_cast<float>(row.arrBandPercent[i]));
    std::sort(levels.begin(), levels.end());
    for (size_t i = 1; i < levels.size(); ++i)
      if (levels[i] == levels[i - 1]) return;
    const int n = static_cast<int>(levels.size());
    if (n == 0) return;
    std::vector<float> percentiles;
    for (float p : levels) {
      // A level is a share centred on the median: 50 gives the percentiles 25 and 75, and 95 gives
      // 2.5 and 97.5. Sorted together they are 2.5, 25, 75, 97.5, so the pairs lie mirrored about
      // the middle of the list.
      percentiles.push_back(50 - p / 2);
      percentiles.push_back(50 + p / 2);
    }
    std::sort(percentiles.begin(), percentiles.end());
    std::vector<CString> suffixes;
    for (float p : levels) {
      CString s;
      s.Format(u" Bound = %.2f", static_cast<double>(p));
      // Inserting at the front puts the widest level first, the order in which the bands are added
      // below.
      suffixes.insert(suffixes.begin(), s);
    }
    const int points = std::max(time.nPoints, 0);
    std::vector<std::vector<double>> at(static_cast<size_t>(points));
    for (int t = 0; t < points; ++t) {
      std::vector<float> values;
      if (CGraphObj::s_sensitivityAtTime) {
        // Called without a buffer first to learn the count, then again with room for that many
        // values.
        const int count = CGraphObj::s_sensitivityAtTime(run, y, u"Time", time.GetValue(t), nullptr, 0);
        if (count > 0) {
          values.resize(static_cast<size_t>(count));
          CGraphObj::s_sensitivityAtTime(run, y, u"Time", time.GetValue(t), values.data(), count);
        }
      }
      std::sort(values.begin(), values.end());
      for (float q : percentiles) {
        if (values.empty()) {
          // A time without values still gets one entry for each percentile, because the drawing
          // loop indexes the list without a check.
          at[static_cast<size_t>(t)].push_back(0);
          continue;
        }
        // Takes the sorted value at or below the percentile, with no interpolation. With 101
        // values, 2.5 picks index 2 and 97.5 picks index 97.
        const size_t k = static_cast<size_t>(std::floor(q / 100.0 * (static_cast<double>(values.size()) - 1)));
        at[static_cast<size_t>(t)].push_back(values[std::min(k, values.size() - 1)]);
      }
    }
    CStringArray texts;
    if (!g.settings.strCustomXTitle.IsEmpty()) BuildTimeSeriesTexts(&texts, run, points, g.settings.strCustomXTitle);
    for (int l = 0; l < n; ++l) {
      // Added directly and not through Series(), since each band needs a series of its own.
      const int index = ch.AddSeries(chart::class_high_low);
      chart::CChartSeries& s = ch.Series(index);
      s.title = (Title(y, run) + u"," + suffixes[static_cast<size_t>(l)]).str();
      ApplyHighLow(s, row.highLow);
      ApplyMarks(s, row.marks);
      // The widest band is added first and takes the last of the n colours; the narrowest comes
      // last with colour 0.
      s.colour = row.arrBandColours[n - 1 - l];
      for (int t = 0; t < points; ++t) {
        const auto& v = at[static_cast<size_t>(t)];
        // Pairs the limits from the outside in. With two levels, band 0 uses entries 3 and 0 (97.5
        // and 2.5) and band 1 uses entries 2 and 1 (75 and 25).
        ch.AddHighLow(index, X(time.GetValue(t)), v[static_cast<size_t>(2 * n - 1 - l)], v[static_cast<size_t>(l)],
                      t < texts.GetSize() ? texts[t].str() : std::u16string());
      }
    }
  }
};

float CDelvoGraph::ResolveDisplayTime(const CString& run, const CString& variable) {
  CTrevikData d(-1, RunFileName(run), variable, u"Time", 0, 0);
  FetchTrevikData(&d);
  // -1 is the answer when the variable has no points, and in mode 1 when SPECIAL TIME has no
  // value.
  float t = -1.0f;
  if (d.nPoints > 0) {
    switch (settings.nDisplayTimeMode) {
      case 0: t = d.GetTime(0); break;
      case 1: {
        float special = 0;
        if (ControlServices().GetValueByName(u"SPECIAL TIME", &special) == 1) t = special;
        break;
      }
      case 3: t = settings.fDisplayTime; break;
      // Modes other than 0, 1 and 3 show the last point.
      default: t = d.GetTime(d.nPoints - 1); break;
    }
  }
  // The result is also left in the settings, where RebuildChart hands it to ProcessControlText for
  // the texts of later rows.
  settings.fDisplayTime = t;
  return t;
}

namespace {

// The row's Y (or X, or low) text as a list of variables: subscripts
// expanded into every element combination the row asks for.
int ExpandVariableList(const PROP_GRAPH_ROW& row, bool want_x, bool want_low, CStringArray* out) {
  CString text;
  // A row that shows the workbench variable asks the engine for its Y text and still uses its own
  // X text. `want_x` is tested first, so it wins over `want_low`.
  if (!row.bShowWorkbenchVariable) {
    text = want_x ? row.strXParameter : want_low ? row.strYParameter2 : row.strYParameter;
    ExpandAtReferences(&text);
  } else {
    text = want_x ? row.strXParameter : ControlServices().GetEngineInfo(13);
  }
  CTrevikVarAttrib request(-1, text, 10);
  SplitSubscripts(&request);
  if (row.nSubscriptExpansion == 0 || row.nSubscriptExpansion == 1)
    ExpandSubscriptCombinations(request, row.nSubscriptExpansion == 0 ? 9 : 10);
  else request.arrItems.RemoveAll();
  // With nothing to expand, or an expansion setting other than 0 and 1, the text itself is the one
  // entry. The list is therefore never empty, and callers may read its first element.
  if (request.arrItems.IsEmpty()) {
    out->Add(text);
    return 1;
  }
  const int bracket = BracketOutsideQuotes(text, 0);
  const CString base = bracket >= 0 ? text.Left(bracket) : text;
  // The items replace everything from the bracket on, so they bring their own brackets: the base
  // sales and the item [north] make sales[north].
  for (INT_PTR i = 0; i < request.arrItems.GetSize(); ++i) out->Add(base + request.arrItems[i]);
  return static_cast<int>(request.arrItems.GetSize());
}

}  // namespace

void CDelvoGraph::RebuildChart(int) {
  chart::CChartCtrl* ch = Chart();
  if (!ch) return;
  // The graph's own series: those it keyed when it built them (under a
  // title the chart editor changed too) and, in a state saved before
  // series had keys, those of its titles.
  for (int i = ch->SeriesCount() - 1; i >= 0; --i)
    if (!ch->Series(i).key.empty() || IsDelvoSeriesTitle(ch->Series(i).title)) ch->RemoveSeries(i);
  // Cleared so that automatic height lasts only while some row asks for it; Gantt() sets it again.
  bAdjustGanttBars = 0;
  // Repainting is off while series come and go, and goes back on in the last line. A return added
  // in between would leave the chart without repaints.
  settings.pChart->SetAutoRepaint(FALSE);
  // Bar() and Gantt() append labels, and Gantt() takes its position from their number, so old
  // labels would shift the new bars.
  for (int axis : {chart::axis_left, chart::axis_right, chart::axis_bottom}) ch->Axis(axis).labels.clear();
  control_services& s = ControlServices();
  for (INT_PTR k = 0; k < settings.arrSeries.GetSize(); ++k) {
    PROP_GRAPH_ROW& row = *settings.arrSeries[k];
    const int kind = row.nSeriesType;
    switch (kind) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 32: case 1000: break;
      // A row of another kind is skipped but keeps its index, so the positions in the other rows'
      // titles do not move.
      default: continue;
    }
    delvo_series_builder b{*this, *ch, static_cast<int>(k), row};
    CStringArray ys, xs, lows;
    ExpandVariableList(row, false, false, &ys);
    if (kind == GRAPH_SERIES_HIGH_LOW) {
      ExpandVariableList(row, false, true, &lows);
      // One low variable serves every high variable. Any other difference in number drops this row
      // and goes on with the next.
      if (lows.GetSize() == 1)
        while (lows.GetSize() < ys.GetSize()) lows.Add(lows[0]);
      if (lows.GetSize() != ys.GetSize()) {
        s.MessageBox(u"Error : Number of low/high parameter combinations not equal. Cannot display graph.", u"",
                     MB_OK);
        continue;
      }
    }
    // Looked up in the row's own text, before expansion; Bar() uses it to choose its default
    // label.
    b.subscripted = BracketOutsideQuotes(row.strYParameter, 1) >= 0;
    ExpandVariableList(row, true, false, &xs);
    // One X variable, such as a time, is shared by all the Y variables; after this the two lists
    // are indexed together.
    if (xs.GetSize() == 1)
      while (xs.GetSize() < ys.GetSize()) xs.Add(xs[0]);
    if (xs.GetSize() != ys.GetSize()) {
      s.MessageBox(u"The number of X values does not match the number of Y values. Aborting!", u"", MB_OK);
      continue;
    }
    // Both texts may hold macros, so they are expanded before they are read as numbers. Text that
    // yields no number falls back to 1 and 0, which leaves X as it is.
    CString multiplier, offset, in = row.strXMultiplier;
    ProcessControlText(&multiplier, &in, FALSE, &settings.fDisplayTime);
    in = row.strXOffset;
    ProcessControlText(&offset, &in, FALSE, &settings.fDisplayTime);
    b.multiplier = ReadFloat(multiplier, 1);
    b.offset = ReadFloat(offset, 0);
    CStringArray runs;
    switch (row.nGraphRuns) {
      case 0: GetRunList(&runs); break;
      case 1: {
        CStringArray all;
        GetRunList(&all);
        // An index outside the run list gives an empty run name, so the row still goes through the
        // loop once.
        runs.Add(row.nRunToShow >= 0 && row.nRunToShow < all.GetSize() ? all[row.nRunToShow] : CString());
        break;
      }
      case 2: runs.Add(row.strRunName); break;
      default: {
        char16_t active[260] = {};
        s.EngineOperation(7, active);
        runs.Add(CString(active));
        break;
      }
    }
    const int nr = static_cast<int>(runs.GetSize()), nv = static_cast<int>(ys.GetSize());
    // Counts the pairs of this row in the order they are drawn, so the colours follow the plot
    // order and start over with the next row.
    int sequence = 0;
    auto visit = [&](int r, int v) {
      const CString& run = runs[r];
      switch (kind) {
        case GRAPH_SERIES_BAR: case GRAPH_SERIES_HORIZ_BAR: b.Bar(run, ys[v], xs[v], sequence); break;
        case GRAPH_SERIES_PIE: b.Pie(run, ys[v], xs[v]); break;
        case GRAPH_SERIES_GANTT: b.Gantt(run, ys[v], xs[v], sequence); break;
        case GRAPH_SERIES_HIGH_LOW: b.HighLow(run, ys[v], lows[v], xs[v], sequence); break;
        case GRAPH_SERIES_BANDS: b.Sensitivity(run, ys[v]); break;
        default: b.LineFamily(run, ys[v], xs[v], sequence); break;
      }
      ++sequence;
    };
    // Orders 0 and 1 go run by run, the others variable by variable; 1 and 3 turn both loops
    // round. With two runs and two variables, order 0 draws r0v0, r0v1, r1v0, r1v1, and order 3
    // draws r1v1, r0v1, r1v0, r0v0.
    const bool backwards = row.nPlotOrder == 1 || row.nPlotOrder == 3;
    const bool runs_outer = row.nPlotOrder == 0 || row.nPlotOrder == 1;
    const int outer = runs_outer ? nr : nv, inner = runs_outer ? nv : nr;
    for (int o = 0; o < outer; ++o)
      for (int i = 0; i < inner; ++i) {
        const int oo = backwards ? outer - 1 - o : o, ii = backwards ? inner - 1 - i : i;
        if (runs_outer) visit(oo, ii);
        else visit(ii, oo);
      }
  }
  // Each series just built keeps its title (row position, variable, run)
  // as its key, and what the chart editor changed on the series of that
  // key comes back.
  for (int i = 0; i < ch->SeriesCount(); ++i) {
    chart::CChartSeries& series = ch->Series(i);
    if (series.key.empty() && IsDelvoSeriesTitle(series.title)) series.key = series.title;
  }
  // Has to follow both the keys, by which the edits are matched, and the row formats, which would
  // otherwise overwrite them.
  ch->ApplySeriesEdits();
  ApplyTitleTexts();
  if (GetSafeHwnd() && settings.pChart->HasWindow())
    ::RedrawWindow(settings.pChart->GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  // Turned on again after the explicit redraw above, which has already shown the finished chart.
  settings.pChart->SetAutoRepaint(TRUE);
}

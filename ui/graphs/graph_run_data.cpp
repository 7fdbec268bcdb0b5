// Filling the graph's chart from run data: the full rebuild from the rows
// and the loaded runs, one loader per family of graph types, and the live
// update that appends the newest step while a run goes on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"
#include "ui/graphs/graph_obj.h"
#include "ui/graphs/subscript_expansion.h"

namespace {

// A missing value is the exact CONTROL_NA constant, not the result of arithmetic, so plain
// equality is enough.
bool is_na(float v) { return v == CONTROL_NA; }

// The buffer is zeroed and has room for 256 characters and the terminator, so an operation that
// writes nothing gives an empty string.
CString engine_text(int operation) {
  char16_t buffer[257] = {};
  ControlServices().EngineOperation(operation, buffer);
  return CString(buffer);
}

// The variable and run of a graph variable bound to one run file
// ("file.qdf,variable"): false for an ordinary name.
bool split_run_file(const CString& text, CString* run, CString* variable) {
  // For "base.qdf,Sales" the match is at 4, so the run is "base" and the variable starts at 9,
  // past the five characters of ".qdf,". When there is no match the outputs are left untouched.
  const int at = text.Find(u".qdf");
  if (at < 0) return false;
  *run = text.Left(at);
  *variable = text.Mid(at + 5);
  return true;
}

// The values of a variable across the simulations of a sensitivity run at
// one time (the count alone with no array).
int SensitivityAtTime(const CString& file, const CString& variable, const CString& time_variable, float time,
                      float* values, int capacity) {
  // With no function installed the count is 0, which LoadSensitivityBands takes as no values at
  // that time.
  if (!CGraphObj::s_sensitivityAtTime) return 0;
  return CGraphObj::s_sensitivityAtTime(file, variable, time_variable, time, values, capacity);
}

}  // namespace

// Shared by all graphs. Callers ask twice: first with a null array for the count, then with an
// array of that size.
std::function<int(const CString&, const CString&, const CString&, float, float*, int)> CGraphObj::s_sensitivityAtTime;

// A factor of 0 means no conversion, not a multiplication by zero. With an offset of 1990, t = 5
// gives 2000 for a factor of 2 and 1995 for a factor of 0.
double CGraphObj::XOf(float t) const {
  if (settings.fXAxisConvert != 0) return double(t) * settings.fXAxisConvert + settings.fXAxisOffset;
  return double(t) + settings.fXAxisOffset;
}

// --- the series list

void CGraphObj::BuildSeriesList(CDelvoStringArray& variables, CDelvoStringArray& titles, CArray<int, int>& right_axis,
                                CArray<int, int>& rows) {
  // The four lists run in parallel, so one index means the same series in each. A name that
  // AddUnique refuses must therefore add nothing to the other three.
  auto add = [&](const CString& name, const PROP_GRAPH_ROW* row, int index) {
    if (variables.AddUnique(name) < 0) return;
    titles.Add(row->strCustomTitle);
    right_axis.Add(row->bRightAxis);
    rows.Add(index);
  };
  // These cases take the names as typed. For a pie or radar the subscripts are expanded later,
  // when LoadPieRadarSeries asks GetValuesAtTime for all the elements.
  const bool plain = LiveHost() || settings.nType == GRAPH_PIE || settings.nType == GRAPH_RADAR;
  CString previous_base;
  for (INT_PTR i = 0; i < settings.arrSeries.GetSize(); ++i) {
    const PROP_GRAPH_ROW* row = settings.arrSeries[i];
    if (plain) {
      add(row->strYParameter, row, int(i));
      continue;
    }
    CString text = row->strYParameter;
    ExpandAtReferences(&text);
    const int bracket = FindCharOutsideQuotes(&text, 0, u'[');
    // A bracket at position 0 has no variable before it and counts as no base, the same as no
    // bracket.
    const CString base = bracket > 0 ? text.Left(bracket) : CString();
    if (base.IsEmpty()) {
      add(row->strYParameter, row, int(i));
    } else if (HasSubscriptElement(base, text)) {
      // The mapping is done only when the row just before had the same base, spelled alike. A row
      // without a subscript in between breaks the chain, since previous_base is then empty.
      if (base == previous_base) MapSubscriptsInText(&text, TRUE);
      add(text, row, int(i));
    } else {
      CTrevikVarAttrib request(0, base, 10);
      // The ranges named in the brackets, each becoming its elements.
      CString inside = text.Mid(bracket + 1);
      // "Sales[east,west]" leaves "east,west", which is split into two subscripts. The last
      // closing bracket is the one that counts, and a missing one takes the text to its end.
      const int close = inside.ReverseFind(u']');
      if (close >= 0) inside = inside.Left(close);
      SplitString(inside, u',', &request.arrSubscripts);
      ExpandSubscriptCombinations(request, 10);
      for (INT_PTR k = 0; k < request.arrItems.GetSize(); ++k) {
        CString name = base + request.arrItems[k];
        name.MakeLower();
        add(name, row, int(i));
      }
    }
    previous_base = base;
  }
}

// --- the rebuild

void CGraphObj::RebuildChart() {
  // Without a chart window there is nothing to fill, and the call changes nothing. Past this point
  // repainting is off, and each path has to reach the SetAutoRepaint(TRUE) near the end.
  if (!settings.pChart || !settings.pChart->HasWindow()) return;
  SetAutoRepaint(FALSE);
  ApplyAutoScale();
  ApplyTitleTemplate();
  // In this mode the rows are replaced by a single one, for the variable that engine operation 13
  // names. Its title is set after the template's and so takes its place.
  if (settings.bShowWorkbenchVariable) {
    settings.pChart->Chart().RemoveAllSeries();
    ClearSeries();
    const CString name = engine_text(13);
    SetGraphTitle(name);
    settings.arrSeries.Add(new PROP_GRAPH_ROW(name, 0, settings.nDefaultLineWidth));
  }
  // Whatever is thrown in here ends in the empty handlers below, so repainting is switched on
  // again however far the loading got.
  try {
    if (!GetSafeHwnd() || !settings.pChart->HasWindow()) throw chart::chart_error("no window");
    chart::CChartCtrl& c = settings.pChart->Chart();
    RemoveUnboundSeries();
    CDelvoStringArray variables, titles;
    CArray<int, int> right_axis, rows;
    // On a live host the points are not reloaded from runs. The series are only pruned to the
    // listed variables, and the throw serves as a jump past the loaders to the common end.
    if (LiveHost()) {
      BuildSeriesList(variables, titles, right_axis, rows);
      PruneSeriesForRuns(variables);
      c.Repaint();
      throw chart::chart_error("live host");  // on to the redraw
    }
    // The set-up runs only after a change of type, so a template's look survives ordinary
    // rebuilds. The new type is noted first, so the next rebuild does not repeat it.
    if (settings.nType != nLoadedType) {
      nLoadedType = settings.nType;
      RemoveUnboundSeries();
      ApplyTypeSetup();
    }
    using loader_t = void (CGraphObj::*)(const CString&, const CString&, const CString&, BOOL, BOOL, int*, int);
    // The default serves line, point and area graphs. The two stacked subscript types keep it as
    // well but never use it, since they go to LoadSubscriptBarSeries below.
    loader_t loader = &CGraphObj::LoadLineSeries;
    switch (settings.nType) {
      case GRAPH_VERTICAL_BAR: case GRAPH_STACKED_VERT_BAR: case GRAPH_HORIZ_BAR: case GRAPH_STACKED_HORIZ_BAR:
        loader = &CGraphObj::LoadBarSeries;
        break;
      case GRAPH_PIE: case GRAPH_RADAR: loader = &CGraphObj::LoadPieRadarSeries; break;
      case GRAPH_GANTT: loader = &CGraphObj::LoadGanttSeries; break;
      case GRAPH_SENSITIVITY: loader = &CGraphObj::LoadSensitivityBands; break;
      default: break;
    }
    CStringArray runs;
    GetRunList(&runs);
    if (ControlServices().CommandProc(104, 131, nullptr) == 2)
      for (INT_PTR r = 0; r < runs.GetSize(); ++r) {
        CTrevikData touch(-1, runs[r], settings.strTimeBase, u"time", 0, 0);
        FetchTrevikData(&touch);
      }
    BuildSeriesList(variables, titles, right_axis, rows);
    // This loader walks the rows and expands their subscripts itself, so it does not depend on the
    // variables list.
    if (settings.nType == GRAPH_STACKED_VERT_SUBSCRIPT_BAR || settings.nType == GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR) {
      LoadSubscriptBarSeries(runs);
    } else if (runs.GetSize() > 0 && variables.GetSize() > 0) {
      const INT_PTR count = variables.GetSize();
      // Carries the last chosen run from one variable to the next. A row whose run number is
      // outside the list gets that run, or an empty name if none was chosen before.
      CString previous_run;
      for (INT_PTR step = 0; step < count; ++step) {
        // With three variables the reversed order is 2, 1, 0. Title, side and row are looked up by
        // n, so they stay with their variable.
        const INT_PTR n = settings.bReverseSeries ? count - 1 - step : step;
        const CString v = variables[n];
        const int row = rows[n];
        const BOOL right = right_axis[n];
        int counter = 0;
        // Exceptions are caught for each series by itself, so one that cannot be loaded does not
        // keep the others from the chart.
        auto load = [&](const CString& variable, const CString& run) {
          try {
            (this->*loader)(variable, run, FormatSeriesTitle(variable, run, right), FALSE, right, &counter, row);
          } catch (const chart::chart_error&) {
          } catch (const CException&) {
          }
        };
        CString run, variable;
        // A variable bound to a run file is loaded once, from that run, whatever runs the row asks
        // for.
        if (split_run_file(v, &run, &variable)) {
          load(variable, run);
          continue;
        }
        const PROP_GRAPH_ROW* r = settings.arrSeries.GetAt(row);
        // 1 takes a run by its number in the list, 2 by its name, and 3 takes the run that engine
        // operation 7 names, the same one the live update uses. Any other value means all the
        // listed runs.
        if (r->nGraphRuns == 1) {
          const int k = r->nRunToShow;
          if (k >= 0 && k < runs.GetSize()) previous_run = runs[k];
          load(v, previous_run);
        } else if (r->nGraphRuns == 2) {
          load(v, r->strRunName);
        } else if (r->nGraphRuns == 3) {
          load(v, engine_text(7));
        } else {
          // A pie or radar has a single shared series, so it shows only the first run, as other
          // types do when bShowOneRun is set. Reversing the runs then has no effect.
          const bool first_only = settings.bShowOneRun || settings.nType == GRAPH_PIE || settings.nType == GRAPH_RADAR;
          const INT_PTR rc = first_only ? 1 : runs.GetSize();
          for (INT_PTR s = 0; s < rc; ++s) {
            const INT_PTR k = first_only ? 0 : settings.bReverseRuns ? rc - 1 - s : s;
            previous_run = runs[k];
            load(v, runs[k]);
          }
        }
      }
    }
    // Axis titles: the last variable on each side, before both are found.
    CString left, right;
    // With A and B on the left, C on the right and then D on the left, the result is B and C: the
    // loop stops at C and never sees D.
    for (INT_PTR i = 0; i < variables.GetSize(); ++i) {
      (right_axis[i] == 1 ? right : left) = variables[i];
      if (!left.IsEmpty() && !right.IsEmpty()) break;
    }
    // From here on the two strings hold units and not names, so it is the units that appear on the
    // axes.
    left = GetVariableUnits(left);
    right = GetVariableUnits(right);
    switch (settings.nType) {
      case GRAPH_PIE: case GRAPH_RADAR: ShowValueFooter(left, right); break;
      case GRAPH_VERTICAL_BAR: case GRAPH_HORIZ_BAR: case GRAPH_STACKED_VERT_BAR: case GRAPH_STACKED_HORIZ_BAR:
      case GRAPH_STACKED_VERT_SUBSCRIPT_BAR: case GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR:
        ShowBarTitles(left, right);
        break;
      case GRAPH_SENSITIVITY: break;
      default: ShowAxisTitles(left, right); break;
    }
    PruneSeries(variables, runs);
    c.Repaint();
  } catch (const chart::chart_error&) {
  } catch (const CException&) {
  }
  // Drawing is allowed again before the new chart is painted: painted
  // while the chart's window ignored it, the display kept the old chart.
  SetAutoRepaint(TRUE);
  if (HWND h = settings.pChart->GetSafeHwnd()) ::RedrawWindow(h, nullptr, HRGN{}, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// --- loaders

void CGraphObj::LoadLineSeries(const CString& variable, const CString& run, const CString& text, BOOL no_final_point,
                               BOOL right_axis, int*, int row) {
  // Fills one series from a run. A series already carrying this title is cleared and filled again
  // in place; only a title not found makes a new one.
  chart::CChartCtrl& c = settings.pChart->Chart();
  int s = FindSeriesIndex(text, row);
  if (s < 0) {
    // A sensitivity graph, or a type with no series kind, makes no series here and takes the last
    // one. In an empty chart that is -1, and the call ends.
    const int kind = GraphSeriesKindOf(settings.nType);
    if (kind >= 0 && settings.nType != GRAPH_SENSITIVITY)
      s = AddSetUpSeries(kind, right_axis, row);
    else
      s = c.SeriesCount() - 1;
  }
  if (s < 0) return;
  ApplyLineDetails(s, row);
  c.Clear(s);
  SetSeriesTitle(s, text, row);
  // The points are pairs of time base and variable, so GetTime gives the x value whatever the time
  // base is. An empty time base means "Time".
  CTrevikData data(-1, RunFileName(run), variable, settings.strTimeBase.IsEmpty() ? CString(u"Time") : settings.strTimeBase,
                   0, 0);
  FetchTrevikData(&data);
  const int n = data.nPoints;
  CStringArray labels;
  if (!settings.strCustomXTitle.IsEmpty()) BuildTimeSeriesTexts(&labels, RunFileName(run), n, settings.strCustomXTitle);
  // One place more than n, for the closing point that may be added below. The max keeps a negative
  // count from turning into a huge size.
  c.Series(s).points.reserve(size_t(std::max(n, 0)) + 1);
  for (int i = 0; i < n; ++i)
    c.AddXY(s, XOf(data.GetTime(i)), data.GetValue(i), i < labels.GetSize() ? labels[i].str() : std::u16string());
  // A variable with a single stored value would be one dot. When command 103, 7 answers 1 for it,
  // a second point with the same value at the end of the run makes it a level line. The live
  // update passes TRUE for no_final_point, since its run has not ended.
  if (n == 1 && !no_final_point &&
      ControlServices().CommandProc(103, 7, const_cast<char16_t*>(variable.GetString())) == 1) {
    CTrevikData final_time(-1, RunFileName(run), u"FINAL TIME", u"Time", 0, 0);
    FetchTrevikData(&final_time);
    // FINAL TIME may itself be stored as one value or as a series; the last value is the one that
    // counts.
    const float f = final_time.nPoints >= 2 ? final_time.GetValue(final_time.nPoints - 1) : final_time.GetValue(0);
    c.AddXY(s, XOf(f), data.GetValue(0), u"");
  }
  ApplySeriesColour(s);
}

void CGraphObj::LoadBarSeries(const CString& variable, const CString& run, const CString& text, BOOL,
                              BOOL right_axis, int*, int row) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  const int type = settings.nType;
  const bool horizontal = type == GRAPH_HORIZ_BAR || type == GRAPH_STACKED_HORIZ_BAR;
  // An existing series keeps its place and is filled again. With an empty run it is only titled
  // and stacked, and its bars are left as they are.
  int s = FindSeriesIndex(text, row);
  if (s < 0) s = AddSetUpSeries(horizontal ? chart::class_horiz_bar : chart::class_bar, right_axis, row);
  SetSeriesTitle(s, text, row);
  if (!run.IsEmpty()) {
    CArray<float, float> values;
    CStringArray labels;
    // TRUE asks for the variable exactly as named, so at most one value comes back. With none, the
    // series is still cleared and shows no bar.
    const int m = GetValuesAtTime(RunFileName(run), variable, values, labels, TRUE);
    c.Clear(s);
    // Set before the loop because each bar is added with the colour read back from the series.
    if (!settings.bDefaultColours) c.Series(s).colour = SeriesColourAt(s);
    const CString pattern = RowTemplate(row);
    for (int k = 0; k < m && k < values.GetSize(); ++k) {
      CString label;
      ExpandGraphSeriesText(k < labels.GetSize() ? labels[k] : variable, &label, pattern, 2);
      const COLORREF colour = c.Series(s).colour;
      // In a horizontal chart the value runs along x and the position of the bar along y, so the
      // two arguments change places.
      if (horizontal)
        c.AddXY(s, values[k], k, label.str(), colour);
      else
        c.AddXY(s, k, values[k], label.str(), colour);
    }
  }
  if (type == GRAPH_STACKED_VERT_BAR || type == GRAPH_STACKED_HORIZ_BAR) c.Series(s).bar_stacking = chart::stack_stacked;
}

void CGraphObj::LoadPieRadarSeries(const CString& variable, const CString& run, const CString& text, BOOL, BOOL,
                                   int* counter, int row) {
  // All the variables of a pie or radar share series 0, which is made on the first call. Each
  // later call adds its slices to it.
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
  if (!pie) s.radar_circle = settings.bRadarOption != 0;
  // The index of a point that already has this text as its label, or -1. When there is one, its
  // value is replaced below and no slice is added.
  int remembered = -1;
  for (int i = 0; i < s.count() && remembered < 0; ++i)
    if (text.CompareNoCase(s.points[size_t(i)].label.c_str()) == 0) remembered = i;
  if (run.IsEmpty()) return;
  CArray<float, float> values;
  CStringArray labels;
  const int m = GetValuesAtTime(RunFileName(run), variable, values, labels, FALSE);
  if (settings.arrSeries.GetSize() > 0 && settings.arrSeries[0]->strYParameter.CompareNoCase(variable) == 0) {
    c.Clear(0);
    // Clearing has removed the point found above, so the index must go too or the new values would
    // have no point to go to.
    remembered = -1;
  }
  // The row's own template; none for a row the graph does not have.
  CString pattern;
  if (row >= 0 && row < settings.arrSeries.GetSize()) pattern = settings.arrSeries[row]->strCustomTitle;
  if (pattern.IsEmpty()) pattern = settings.strCustomSeriesTitle;
  for (int k = 0; k < m && k < values.GetSize(); ++k) {
    CString point_text;
    // The run is joined to the name after a comma before the template is applied. LoadGraphFile
    // relies on that last comma when it cuts a label back to the variable.
    ExpandGraphSeriesText((k < labels.GetSize() ? labels[k] : variable) + u", " + run, &point_text, pattern, 3);
    const float value = values[k];
    // The counter moves on before a zero slice is skipped, so the colours of the rest do not
    // shift: values 5, 0 and 3 take colours 0 and 2.
    const int count = counter ? (*counter)++ : k;
    if (pie && value == 0) continue;
    if (remembered < 0) {
      const COLORREF colour = settings.bDefaultColours ? chart::default_colour : SeriesColourAt(count);
      if (pie)
        c.AddPie(0, value, point_text.str(), colour);
      else
        c.AddXY(0, s.count(), value, point_text.str(), colour);
    } else if (remembered < s.count()) {
      s.points[size_t(remembered)].y = value;
    }
  }
  s.colour_each = true;
}

void CGraphObj::LoadGanttSeries(const CString& variable, const CString& run, const CString& text, BOOL,
                                BOOL right_axis, int*, int row) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  int s = FindSeriesIndex(text, row);
  if (s < 0) {
    if (settings.nType != GRAPH_GANTT) return;
    s = AddSetUpSeries(chart::class_gantt, right_axis, row);
  }
  // The series index is also the height at which its bars lie, so each series gets a line of its
  // own.
  const double p = s;
  c.Clear(s);
  // A pie takes its colours by slice, but here the whole series has one, chosen by its index.
  if (!settings.bDefaultColours) c.Series(s).colour = SeriesColourAt(s);
  SetSeriesTitle(s, text, row);
  CString label;
  ExpandGraphSeriesText(variable, &label, RowTemplate(row), 4);
  CTrevikData data(-1, RunFileName(run), variable, settings.strTimeBase.IsEmpty() ? CString(u"Time") : settings.strTimeBase,
                   0, 0);
  FetchTrevikData(&data);
  const int n = data.nPoints;
  c.Series(s).colour_each = false;
  c.Series(s).gantt_height = 20;
  if (n <= 0) return;
  const double first = XOf(data.GetTime(0)), last = XOf(data.GetTime(n - 1));
  // These two bars have no length. They make the series reach from the first to the last time even
  // when the variable is never above 0.
  c.AddGantt(s, first, first, p, label.str());
  c.AddGantt(s, last, last, p, label.str());
  int open = -1;
  // Each stretch of positive values becomes one bar. With times 0 to 5 and values 0, 1, 1, 0, 2,
  // 2, a bar runs from 1 to 2, and the one opened at 4 is closed after the loop at 5.
  for (int i = 0; i < n; ++i) {
    const float t = data.GetTime(i), v = data.GetValue(i);
    // A missing time or value neither opens nor closes a bar.
    if (is_na(t) || is_na(v)) continue;
    if (open < 0) {
      if (v > 0) open = i;
    } else if (v == 0) {
      // The bar ends at the point before the zero. open is at most i - 1 here, so that index is
      // valid.
      c.AddGantt(s, XOf(data.GetTime(open)), XOf(data.GetTime(i - 1)), p, label.str());
      open = -1;
    }
  }
  if (open >= 0) c.AddGantt(s, XOf(data.GetTime(open)), last, p, label.str());
}

void CGraphObj::LoadSensitivityBands(const CString& variable, const CString& run, const CString& text, BOOL,
                                     BOOL right_axis, int*, int) {
  // The chart is emptied first, so it holds the bands of one variable at a time. The returns below
  // for unusable percentages or a run without times leave it empty.
  chart::CChartCtrl& c = settings.pChart->Chart();
  c.RemoveAllSeries();
  CTrevikData times(-1, RunFileName(run), u"TIME", u"Time", 0, 0);
  FetchTrevikData(&times);
  const int n = times.nPoints;
  // A percentage of 0 marks an unused entry. Two equal ones would make a band without width, so
  // that case draws nothing.
  std::vector<float> percent;
  for (float p : settings.arrBandPercent)
    if (p > 0) percent.push_back(p);
  std::sort(percent.begin(), percent.end());
  for (size_t i = 1; i < percent.size(); ++i)
    if (percent[i] == percent[i - 1]) return;
  const int k = int(percent.size());
  if (k == 0 || n <= 0) return;
  std::vector<CString> legend;
  for (float p : percent) {
    CString label;
    label.Format(u" Bound = %.2f", double(p));
    // Inserted at the front, so the widest bound comes first: 50 and 95 give the texts for 95.00
    // and then 50.00. The bands are made from the top down and take them in that order.
    legend.insert(legend.begin(), label);
  }
  std::vector<float> q;
  // Each bound is centred on the median: 50 and 95 give the percentiles 25, 75, 2.5 and 97.5,
  // sorted to 2.5, 25, 75, 97.5.
  for (float p : percent) q.push_back(50 - p / 2), q.push_back(50 + p / 2);
  std::sort(q.begin(), q.end());
  // The colours mirror around the middle band. With two bounds, entry 2 is the inner colour and
  // entries 1 and 3 share the outer one. Entry 0 is never used, because a band lies between
  // percentile j and the one below it.
  std::vector<COLORREF> colour(size_t(2 * k));
  for (int d = 0; d < k; ++d) colour[size_t(k + d)] = settings.arrBandColours[d];
  for (int d = 0; d + 1 < k; ++d) colour[size_t(k - 1 - d)] = settings.arrBandColours[d + 1];
  // B[j][e]: percentile j of the sensitivity runs at time point e.
  std::vector<std::vector<double>> band(size_t(2 * k), std::vector<double>(size_t(n), 0.0));
  // Each time point asks for the count first and then for the values. A time without any keeps the
  // zeros that the table was filled with.
  for (int e = 0; e < n; ++e) {
    const int m = SensitivityAtTime(RunFileName(run), variable, u"time", times.GetValue(e), nullptr, 0);
    if (m <= 0) continue;
    std::vector<float> values(static_cast<size_t>(m));
    SensitivityAtTime(RunFileName(run), variable, u"time", times.GetValue(e), values.data(), m);
    std::sort(values.begin(), values.end());
    for (int j = 0; j < 2 * k; ++j) {
      // The rank is rounded down, with no interpolation: for 200 values, 97.5 gives 0.975 * 199 =
      // 194.025 and so index 194. The clamp keeps the index within the values.
      const int at = std::clamp(int(std::floor(q[size_t(j)] / 100.0 * (m - 1))), 0, m - 1);
      band[size_t(j)][size_t(e)] = values[size_t(at)];
    }
  }
  CStringArray labels;
  if (!settings.strCustomXTitle.IsEmpty()) BuildTimeSeriesTexts(&labels, RunFileName(run), n, settings.strCustomXTitle);
  int made = 0, titled = 0;
  // 2k percentiles enclose 2k - 1 bands, made from the top down. With k = 2 these are j = 3, 2 and
  // 1: the first two carry the legend texts for 95 and 50, and the last is the lower half of the
  // 95 band and stays out of the legend.
  for (int j = 2 * k - 1; j >= 1; --j, ++made) {
    const int s = AddSetUpSeries(chart::class_high_low, right_axis, -1);
    chart::CChartSeries& series = c.Series(s);
    series.band_brush_high = series.band_brush_low = 0;
    series.high_pen.visible = series.low_pen.visible = settings.bShowBandLines != 0;
    series.colour = colour[size_t(j)];
    if (made < k) {
      ++titled;
      SetSeriesTitle(s, text + u"," + (titled - 1 < int(legend.size()) ? legend[size_t(titled - 1)] : CString()), 5);
    } else {
      series.in_legend = false;
    }
    // The high edge is percentile j and the low edge percentile j - 1, so neighbouring bands meet
    // without a gap.
    for (int e = 0; e < n; ++e)
      c.AddHighLow(s, XOf(times.GetValue(e)), band[size_t(j)][size_t(e)], band[size_t(j - 1)][size_t(e)],
                   e < labels.GetSize() ? labels[e].str() : std::u16string());
  }
}

void CGraphObj::LoadSubscriptBarSeries(const CStringArray& runs) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  const bool vertical = settings.nType == GRAPH_STACKED_VERT_SUBSCRIPT_BAR;
  // Makes one series for each pair of run and row, with the elements of the row's variable as its
  // bars.
  for (INT_PTR r = 0; r < runs.GetSize(); ++r) {
    for (INT_PTR i = 0; i < settings.arrSeries.GetSize(); ++i) {
      const CString variable = settings.arrSeries[i]->strYParameter;
      CString copy = variable;
      // A row without a subscript has no elements to lay out and is passed over. The search starts
      // at 1, so a leading bracket does not count.
      if (FindCharOutsideQuotes(&copy, 1, u'[') <= 0) continue;
      CStringArray elements, labels;
      ExpandSubscriptList(variable, elements, &labels);
      const int s = c.AddSeries(vertical ? chart::class_bar : chart::class_horiz_bar);
      chart::CChartSeries& series = c.Series(s);
      series.bar_width = 100;
      series.bar_property_28 = false;
      series.bar_stacking = chart::stack_stacked;
      series.marks_style = settings.nDataLabelStyle;
      series.marks_visible = settings.bShowDataLabels != 0;
      CString title;
      title.Format(u"%s, %s", variable.GetString(), RunFileName(runs[r]).GetString());
      SetSeriesTitle(s, title, -1);
      for (INT_PTR j = 0; j < elements.GetSize(); ++j) {
        CArray<float, float> values;
        CStringArray labels2;
        // An element without data is left out, but the others keep their places because the
        // position is j and not a count of the bars added.
        if (GetValuesAtTime(RunFileName(runs[r]), elements[j], values, labels2, TRUE) <= 0) continue;
        CString label = labels2.GetSize() ? labels2[0] : elements[j];
        // The series title already names the variable, so the bar shows only the subscript:
        // "Sales[east]" becomes "[east]".
        const int bracket = label.Find(u'[');
        if (bracket >= 0) label = label.Mid(bracket);
        const COLORREF colour = series.colour;
        if (vertical)
          c.AddXY(s, double(j), values[0], label.str(), colour);
        else
          c.AddXY(s, values[0], double(j), label.str(), colour);
      }
    }
  }
}

// Adds one value for each name, with labels in the same order, and returns how many. It also
// changes the settings: fDisplayTime is pulled into the run's range, and strValueText gets the
// text that the footers show afterwards.
int CGraphObj::GetValuesAtTime(const CString& file, const CString& variable, CArray<float, float>& values,
                               CStringArray& labels, BOOL single) {
  CStringArray names;
  if (single) {
    names.Add(variable);
    labels.Add(variable);
  } else {
    ExpandSubscriptList(variable, names, &labels);
  }
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CTrevikData data(-1, file, names[i], u"Time", 0, 0);
    FetchTrevikData(&data);
    const int n = data.nPoints;
    // One name without data makes the whole result 0, although earlier values may already be in
    // the array. Callers take their limit from the returned count and so use none of them.
    if (n <= 0) return 0;
    float value = data.GetValue(n - 1);
    // In a run from 0 to 100, a display time of 120 becomes 100. The change stays in the settings
    // and is made in every display mode, not only in mode 3, which reads it.
    if (data.GetTime(0) > settings.fDisplayTime)
      settings.fDisplayTime = data.GetTime(0);
    else if (data.GetTime(n - 1) < settings.fDisplayTime)
      settings.fDisplayTime = data.GetTime(n - 1);
    float shown = 0;
    switch (settings.nDisplayTimeMode) {
      case 0:
        shown = data.GetTime(0);
        settings.strValueText.Format(u"Initial Time (%.2f)", double(shown));
        break;
      case 1:
        ControlServices().GetValueByName(u"SPECIAL TIME", &shown);
        settings.strValueText.Format(u"Special Time (%.2f)", double(shown));
        break;
      case 3:
        shown = settings.fDisplayTime;
        settings.strValueText.Format(u"%.3f", double(shown));
        break;
      default:
        shown = data.GetTime(n - 1);
        settings.strValueText.Format(u"Final Time (%.2f)", double(shown));
        break;
    }
    // The value is held from one stored point to the next: with times 0, 1 and 2, a time of 1.5
    // gives the value at 1. The last time itself falls in no interval and keeps the last value,
    // set before the switch.
    for (int j = 0; j + 1 < n; ++j)
      if (data.GetTime(j) <= shown && shown < data.GetTime(j + 1)) {
        value = data.GetValue(j);
        break;
      }
    values.Add(value);
  }
  return int(values.GetSize());
}

// --- the live update

void CGraphObj::ResetLiveSeriesList() {
  // A fresh object empties the lists, which matters because BuildSeriesList only adds to them.
  runList = GRAPH_RUN_LIST();
  runList.strLiveRun = engine_text(7);
  BuildSeriesList(runList.arrLiveVariables, runList.arrLiveTitles, runList.arrLiveRightAxis, runList.arrLiveRows);
}

// Runs once for each simulation step. The first step sets up the list of live series, then each
// variable gets its newest value, and the cursor moves on when all are done.
void CGraphObj::LiveUpdate() {
  chart::CChartCtrl* c = ChartOrNull();
  if (!c) return;
  float time = 0, initial = 0, final_time = 0, step = 0;
  GetValueWithReferences(u"time", &time);
  GetModelValue(u"INITIAL TIME", &initial);
  GetModelValue(u"FINAL TIME", &final_time);
  GetModelValue(u"TIME STEP", &step);
  if (time == initial) ResetLiveSeriesList();
  const bool live = LiveHost();
  // Nothing is drawn without a live host or a run name, or when the list is empty, which it is
  // until the first step of a run has been seen.
  if (!(live || !runList.strLiveRun.IsEmpty()) || runList.arrLiveVariables.GetSize() == 0) return;
  // A time before the cursor means the simulation has started over, so the cursor goes back to the
  // start.
  if (!is_na(fCursorTime) && time < fCursorTime) fCursorTime = initial;
  const INT_PTR count = runList.arrLiveVariables.GetSize();
  const int type = settings.nType;
  const bool engine_types = type == GRAPH_LINE || type == GRAPH_POINT || type == GRAPH_AREA ||
                            type == GRAPH_STACKED_AREA || type == GRAPH_GANTT || type == GRAPH_SENSITIVITY;
  for (INT_PTR step_i = 0; step_i < count; ++step_i) {
    const INT_PTR i = settings.bReverseSeries ? count - 1 - step_i : step_i;
    const CString v = runList.arrLiveVariables[i];
    const int n = runList.arrLiveRows[i];
    // Starts as missing, so a variable for which no value is delivered is treated below as having
    // none.
    float value = CONTROL_NA;
    GetValueWithReferences(v, &value);
    // Makes the series if its title is not in the chart, or empties it if it is. Bar, pie and
    // radar types have no kind here, so for them nothing is ever made.
    auto find_or_make = [&]() {
      int s = FindSeriesIndex(v, n);
      const int kind = type == GRAPH_LINE ? chart::class_line
                       : type == GRAPH_POINT ? chart::class_point
                       : (type == GRAPH_AREA || type == GRAPH_STACKED_AREA || type == GRAPH_SENSITIVITY) ? chart::class_area
                       : type == GRAPH_GANTT ? chart::class_gantt
                                             : -1;
      if (s < 0 && kind >= 0) {
        s = c->AddSeries(kind);
        c->Series(s).marks_style = settings.nDataLabelStyle;
        c->Series(s).marks_visible = settings.bShowDataLabels != 0;
        ApplyLineDetails(s, n);
        SetSeriesTitle(s, v, n);
      } else if (s >= 0) {
        c->Clear(s);
      }
    };
    // On a live host the points are not added here: AddSeriesToEngineGraph is called for the
    // variable, and the continue skips this graph's own drawing.
    if (live) {
      if (!is_na(value)) {
        if (initial == fCursorTime) find_or_make();
        if ((is_na(fCursorTime) && time > initial) || (engine_types && initial <= fCursorTime && fCursorTime < time))
          AddSeriesToEngineGraph(v);
      } else {
        if (time == final_time) find_or_make();
        AddSeriesToEngineGraph(v);
      }
      continue;
    }
    // A missing value leaves the series without a point for this step; the others go on.
    if (is_na(value)) continue;
    CString text;
    // The title is also what the series is found by at the next step, so it must come out the same
    // each time. On the right axis "Sales" of run "base" is "Sales, base, RHS"; a pie or radar has
    // no sides and leaves that part out.
    if (type == GRAPH_PIE || type == GRAPH_RADAR)
      text.Format(u"%s, %s", v.GetString(), runList.strLiveRun.GetString());
    else
      text.Format(runList.arrLiveRightAxis[i] ? u"%s, %s, RHS" : u"%s, %s, LHS", v.GetString(),
                  runList.strLiveRun.GetString());
    try {
      switch (type) {
        case GRAPH_LINE: case GRAPH_POINT: case GRAPH_AREA: case GRAPH_STACKED_AREA: case GRAPH_SENSITIVITY:
          LiveAppendLineSeries(value, initial, time, text, v, runList.strLiveRun, runList.arrLiveRightAxis[i], n);
          break;
        case GRAPH_PIE: case GRAPH_RADAR: ShowPieValues(value, time, text); break;
        // A Gantt graph does not grow during the run. Its bars come from LoadGanttSeries at a
        // rebuild.
        case GRAPH_GANTT: break;
        default: ShowBarValues(value, time, text, n); break;
      }
    } catch (const chart::chart_error&) {
      // One series that could not be drawn leaves the others to go on.
    }
  }
  // Moved only after the loop, because all the series of this step compare against the time of the
  // step before.
  fCursorTime = time;
  if (HWND h = settings.pChart->GetSafeHwnd()) ::RedrawWindow(h, nullptr, HRGN{}, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Adds one point to a line, point or area series, making the series first if its title is not in
// the chart. Any other type makes none and returns.
void CGraphObj::LiveAppendLineSeries(float value, float initial_time, float time, const CString& text,
                                     const CString& variable, const CString& run, BOOL right_axis, int row) {
  chart::CChartCtrl& c = settings.pChart->Chart();
  int s = FindSeriesIndex(text, row);
  if (s < 0) {
    const int type = settings.nType;
    const int kind = type == GRAPH_LINE    ? chart::class_line
                     : type == GRAPH_POINT ? chart::class_point
                     : (type == GRAPH_AREA || type == GRAPH_STACKED_AREA || type == GRAPH_SENSITIVITY) ? chart::class_area
                                                                                                 : -1;
    if (kind < 0) return;
    s = c.AddSeries(kind);
    c.Series(s).marks_style = settings.nDataLabelStyle;
    c.Series(s).marks_visible = settings.bShowDataLabels != 0;
    if (type == GRAPH_LINE) {
      ApplyLineDetails(s, row);
      if (!settings.bDefaultColours) c.Series(s).colour = SeriesColourAt(s);
    }
    if (type == GRAPH_STACKED_AREA || type == GRAPH_SENSITIVITY) c.Series(s).area_stacking = 1;
    SetSeriesTitle(s, text, row);
  }
  // With no cursor, nothing of this run has been drawn yet, so the points stored so far are loaded
  // in one go. The series made above already has its title, and LoadLineSeries finds it by that.
  if (is_na(fCursorTime)) {
    int counter = 0;
    LoadLineSeries(variable, run, text, TRUE, right_axis, &counter, row);
    return;
  }
  if (initial_time == fCursorTime || initial_time == time) {
    c.Clear(s);
    if (HWND h = settings.pChart->GetSafeHwnd()) ::RedrawWindow(h, nullptr, HRGN{}, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  float shown = value;
  // Only the drawn value is raised to 0, and only in a stacked area graph with the option set; the
  // run's data is not changed.
  if (settings.nType == GRAPH_STACKED_AREA && settings.bClipStackedNegatives && shown < 0) shown = 0;
  c.AddXY(s, XOf(time), shown, u"", c.Series(s).shown_colour);
  if (!settings.bDefaultColours) c.Series(s).colour = SeriesColourAt(s);
}

// A negative row is an error and throws, while a row past the end is ignored. A valid one is
// stored in the settings, and the rebuild brings it to the chart.
void CGraphObj::SetSeriesLineStyle(int row, int style) {
  if (row < 0) AfxThrowInvalidArgException();
  if (settings.arrSeries.GetSize() == 0 || row > settings.arrSeries.GetSize() - 1) return;
  settings.arrSeries[row]->nLineStyle = style;
  RebuildChart();
}

// Gives the names as the loaders would use them, with subscripts expanded and repeats dropped. The
// other three lists are needed only to call BuildSeriesList, and Copy replaces whatever the
// caller's array held.
void CGraphObj::ListTableVariables(CStringArray& names) {
  CDelvoStringArray variables, titles;
  CArray<int, int> right_axis, rows;
  BuildSeriesList(variables, titles, right_axis, rows);
  names.Copy(variables);
}

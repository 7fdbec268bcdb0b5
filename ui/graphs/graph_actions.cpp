// The graph's numbered actions, which graph commands of buttons and screen
// command lists carry out, and the script verbs that become such commands.
#include <cstdio>
#include <cstdlib>

#include "platform/chart/chart_editors.h"
#include "platform/chart/chart_preview.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/design_state.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/graphs/graph_dialogs.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/graph_obj.h"

namespace {

// Conversions go through UTF-8 so that the C parsers can read the text. The two number helpers
// stop at the first character that does not fit and give 0 when nothing does: "5,12" reads as 5
// and "abc" as 0.
std::string narrow(const CString& text) { return text.ToUtf8(); }
double number(const CString& text) { return std::atof(narrow(text).c_str()); }
int integer(const CString& text) { return std::atoi(narrow(text).c_str()); }

// The position in the table is the style number, so the order of the names matters: "Dot" gives 2.
// Case is ignored, and an unknown or empty name gives 0, the same as "Solid".
int pen_style(const CString& name) {
  static const char16_t* const names[] = {u"Solid", u"Dash",        u"Dot",        u"DashDot",
                                          u"DashDotDot", u"Clear", u"InsideFrame", u"SmallDots"};
  for (int i = 0; i < 8; ++i)
    if (name.CompareNoCase(names[i]) == 0) return i;
  return 0;
}

// "min,max" read as "%f,%f": a missing minimum stays 0, a missing maximum 100.
void read_scale(const CString& text, double* low, double* high) {
  float a = 0, b = 100;
  // Scanning stops at the first mismatch, so the presets survive for whatever was not read: "5"
  // gives 5 and 100. Text after the second number is ignored, so "10,20,7" gives 10 and 20.
  std::sscanf(narrow(text).c_str(), "%f,%f", &a, &b);
  *low = a, *high = b;
}

// While LiveHost() holds, series changes on these graph types go by name to
// AddSeriesToEngineGraph; in other cases the callers use RebuildChart.
bool engine_graph_type(int type) {
  return type == GRAPH_LINE || type == GRAPH_POINT || type == GRAPH_AREA || type == GRAPH_STACKED_AREA ||
         type == GRAPH_GANTT || type == GRAPH_SENSITIVITY;
}

}  // namespace

// Hook that shows the property sheet. Action 10 tests it first, so while it is empty that action
// only records the selected variable.
std::function<void(CControl*, int)> CGraphObj::s_showPropertySheet;

// Adds one series row and returns 1, or returns 0 for a name that nothing recognises. A trailing
// ",0" or ",1" is cut off and becomes the row's second constructor argument: "Pop,1" is stored as
// "Pop" with 1.
int CGraphObj::AddVariable(const CString& whole, const CString& title_template) {
  CString text = whole;
  int right = 0;
  const int length = text.GetLength();
  if (length > 0 && (text[length - 1] == u'0' || text[length - 1] == u'1')) {
    // The last comma outside quotes, after the first character.
    int comma = -1;
    for (int at = FindCharOutsideQuotes(&text, 0, u','); at >= 0; at = FindCharOutsideQuotes(&text, at + 1, u','))
      comma = at;
    // With no separating comma the text stays whole and right stays 0, so a name such as "Level1"
    // passes the digit test above without losing anything.
    if (comma > 0) {
      std::sscanf(narrow(text.Mid(comma + 1)).c_str(), "%d", &right);
      text = text.Left(comma);
    }
  }
  // Only an answer of exactly 1 counts as known. The cast is there because the command takes a
  // non-const pointer.
  auto known = [](const CString& name) {
    return ControlServices().CommandProc(103, 2, const_cast<char16_t*>(name.GetString())) == 1;
  };
  // Cuts the name at its first bracket outside quotes, so "Stock[a]" gives "Stock"; a name without
  // one comes back unchanged. The search takes a non-const pointer, hence the copy.
  auto base_of = [](const CString& name) {
    CString copy = name;
    const int bracket = FindCharOutsideQuotes(&copy, 0, u'[');
    return bracket >= 0 ? name.Left(bracket) : name;
  };
  bool accepted = known(text);
  if (!accepted) {
    // A name may carry a data file in front. Adding 5 skips ".qdf" and the one separator after it,
    // so only the variable part is checked, while the row below still stores the whole text.
    const int qdf = text.Find(u".qdf");
    if (qdf >= 0) {
      const CString part = text.Mid(qdf + 5);
      accepted = known(part) || HasSubscriptElement(base_of(part), part);
    } else {
      // Without a file in front, a known base name is enough to accept a subscripted one; the
      // element check is reached only when the base is not known.
      accepted = known(base_of(text)) || HasSubscriptElement(base_of(text), text);
    }
  }
  // Rejection comes before the row is allocated, so a refused name leaves the settings and the
  // chart untouched.
  if (!accepted) return 0;
  // The array holds a raw pointer, so from here the row belongs to settings.arrSeries, and whoever
  // takes it out must delete it, as RemoveVariable does.
  auto* row = new PROP_GRAPH_ROW(text, right, settings.nDefaultLineWidth);
  row->strCustomTitle = title_template;
  settings.arrSeries.Add(row);
  if (LiveHost() && engine_graph_type(settings.nType))
    AddSeriesToEngineGraph(text);
  else
    RebuildChart();
  return 1;
}

// Compares the whole stored text without regard to case, so a row added with a data file in front
// is found only by that full name. Only the first match goes; a duplicate stays until the next
// call. Returns 0 when nothing matched.
int CGraphObj::RemoveVariable(const CString& name) {
  for (INT_PTR i = 0; i < settings.arrSeries.GetSize(); ++i) {
    if (settings.arrSeries[i]->strYParameter.CompareNoCase(name) != 0) continue;
    // The row is deleted while the array still gives access to it, since RemoveAt drops only the
    // pointer. The return below ends the loop, so the shifted indexes are not used again.
    delete settings.arrSeries[i];
    settings.arrSeries.RemoveAt(i);
    if (LiveHost() && engine_graph_type(settings.nType))
      AddSeriesToEngineGraph(name);
    else
      RebuildChart();
    return 1;
  }
  return 0;
}

// Carries out one numbered action. The result is -1 for a number outside 0 to 55 and otherwise 1,
// even if a dialog was cancelled, a name was refused or the chart threw. The meaning of argument
// depends on the action; extra is read only by actions 7 and 54.
int CGraphObj::ExecuteGraphAction(const CString& argument, const COMMAND& command, CWnd*, const CString&,
                                  const CString& extra) {
  const int action = command.nSubType;
  if (action < 0 || action > 55) return -1;
  // May be null, so each case that uses c tests it first.
  chart::CChartCtrl* c = ChartOrNull();
  // Everything past this point talks to the chart: a graph without one
  // does nothing for those actions.
  auto axis = [&](int id) -> chart::CChartAxis& { return settings.pChart->Chart().Axis(id); };
  // Fixes one end of an axis and leaves the other end as it was. bAutoScale is cleared before the
  // axis is touched, so it stays 0 even if the chart then throws.
  auto set_min = [&](int id) {
    try {
      settings.bAutoScale = 0;
      axis(id).automatic_min = false;
      axis(id).minimum = number(argument);
    } catch (const chart::chart_error&) {
    }
  };
  auto set_max = [&](int id) {
    try {
      settings.bAutoScale = 0;
      axis(id).automatic_max = false;
      axis(id).maximum = number(argument);
    } catch (const chart::chart_error&) {
    }
  };
  // Fixes both ends from one text, unlike set_min and set_max, which take one number each. An
  // argument with no readable numbers gives the presets of read_scale, 0 to 100.
  auto set_scale = [&](int id) {
    try {
      settings.bAutoScale = 0;
      double low = 0, high = 100;
      read_scale(argument, &low, &high);
      axis(id).automatic_min = axis(id).automatic_max = false;
      axis(id).minimum = low;
      axis(id).maximum = high;
    } catch (const chart::chart_error&) {
    }
  };
  // Changes only the two flags of the axis; settings.bAutoScale keeps its value. There is no
  // handler here, so a chart_error goes to the one around the switch.
  auto set_auto = [&](int id) { axis(id).automatic_min = axis(id).automatic_max = true; };
  // Takes the value ready made because cases 43 to 45, reached by the verbs that end in
  // IncrementAuto, pass -1 instead of a number read from the argument.
  auto set_increment = [&](int id, double value) {
    settings.bAutoScale = 0;
    axis(id).increment = value;
  };
  auto reload_or_engine = [&](const CString& variable) {
    if (LiveHost() && engine_graph_type(settings.nType))
      AddSeriesToEngineGraph(variable);
    else
      RebuildChart();
  };
  try {
  switch (action) {
    case 0:
      if (c) c->ExportDialog(GetSafeHwnd());
      break;
    case 1: LoadGraphFile(argument, 1); break;
    case 2:
      // Replaces everything with a single series: the chart's own series and the settings rows are
      // separate lists, so both are emptied. The argument is stored as it stands, without the name
      // check or suffix handling of AddVariable.
      if (c) c->RemoveAllSeries();
      ClearSeries();
      settings.arrSeries.Add(new PROP_GRAPH_ROW(argument, 0, settings.nDefaultLineWidth));
      reload_or_engine(argument);
      break;
    case 3: if (c) c->current_page = 0; break;
    case 4: if (c) c->current_page = c->PageCount(); break;
    case 5: if (c) c->NextPage(); break;
    case 6: if (c) c->PreviousPage(); break;
    case 7:
      SetAutoRepaint(FALSE);
      // Here extra is the title template of the new row. The result is dropped, so a refused name
      // is not reported to the caller.
      AddVariable(argument, extra);
      SetAutoRepaint(TRUE);
      break;
    case 8:
      SetAutoRepaint(FALSE);
      RemoveVariable(argument);
      SetAutoRepaint(TRUE);
      break;
    case 9:
      if (c) {
        chart::CChartPreviewer previewer;
        previewer.SetChartLink(c->Link());
        CWnd* main = ControlServices().MainWindow();
        previewer.ShowModal(main ? main->GetSafeHwnd() : GetSafeHwnd());
      }
      break;
    case 10:
      // In design mode no variable is selected. The field is set before the hook runs, so the
      // sheet can read it from the graph.
      settings.strSelectedVariable = IsDesignMode() ? CString() : argument;
      if (s_showPropertySheet) s_showPropertySheet(this, CTL_GRAPH);
      break;
    case 11:
      // A temporary graph is saved under the name it was loaded from, any other under the default
      // template name. strFilename is overwritten with whichever was used.
      settings.strFilename = IsTemporary() ? settings.strLoadedFilename : DefaultTemplateName();
      SaveTemplateAs(settings.strFilename);
      break;
    case 12:
      try {
        chart::CChartEditor editor;
        editor.SetChartLink(settings.pChart->Chart().Link());
        editor.show_chart_group = false;
        // The run-time rights in the settings decide what the editor lets the user do, so they
        // must be copied before ShowModal. The screen is saved only if the editor reports a
        // change.
        editor.allow_add = settings.bRTAdd != 0;
        editor.allow_delete = settings.bRTDelete != 0;
        editor.allow_change = settings.bRTChange != 0;
        editor.allow_clone = settings.bRTClone != 0;
        editor.ShowModal(GetSafeHwnd());
        if (editor.changed) SaveScreenForPlayer();
      } catch (const chart::chart_error&) {
      }
      break;
    case 13: {
      // The argument is the comma list that GRAPH_TABLE_SETTINGS::Parse reads. The dialog keeps a
      // pointer to this graph, which holds because it is modal and ends within this case.
      CGraphTableDlg table(this, argument, nullptr);
      table.DoModal();
      break;
    }
    case 14:
      settings.strTimeBase = argument;
      RebuildChart();
      break;
    case 15:
      settings.fDisplayTime = float(number(argument));
      settings.nDisplayTimeMode = 3;
      RebuildChart();
      break;
    case 16:
      RemoveUnboundSeries();
      if (LiveHost() && engine_graph_type(settings.nType)) {
        // The engine call takes one series at a time, so the remaining rows are sent one by one,
        // where the other branch needs a single rebuild.
        for (INT_PTR i = 0; i < settings.arrSeries.GetSize(); ++i)
          AddSeriesToEngineGraph(settings.arrSeries[i]->strYParameter);
      } else {
        RebuildChart();
      }
      break;
    case 17: set_min(chart::axis_bottom); break;
    case 18: set_max(chart::axis_bottom); break;
    case 19: set_min(chart::axis_left); break;
    case 20: set_max(chart::axis_left); break;
    case 21: set_auto(chart::axis_bottom); break;
    case 22: set_auto(chart::axis_left); break;
    case 23: if (c) c->points_per_page = integer(argument); break;
    case 24: {
      CGraphDataLabels dialog(this, nullptr);
      // The dialog works on its own copies, so leaving here on anything but OK changes neither the
      // settings nor the chart.
      if (dialog.DoModal() != IDOK) break;
      settings.bShowDataLabels = dialog.bShow;
      settings.nDataLabelStyle = dialog.nStyle;
      if (c)
        for (int i = 0; i < c->SeriesCount(); ++i) {
          // The choice is applied to the series already in the chart as well as to the settings,
          // so no rebuild is needed to show it.
          c->Series(i).marks_style = settings.nDataLabelStyle;
          c->Series(i).marks_visible = settings.bShowDataLabels != 0;
        }
      break;
    }
    case 25: if (c) c->CopyToClipboard(); break;
    case 26: ResetGraph(); break;
    case 27: set_min(chart::axis_right); break;
    case 28: set_max(chart::axis_right); break;
    case 29: SaveTemplateAs(CString()); break;
    case 30:
      SetAutoRepaint(FALSE);
      ClearSeries();
      RemoveUnboundSeries();
      SetAutoRepaint(TRUE);
      break;
    case 31:
      SetAutoRepaint(FALSE);
      SetGraphTitle(argument);
      SetAutoRepaint(TRUE);
      break;
    case 32: settings.strCustomXTitle = argument; break;
    case 33: settings.strCustomYTitle = argument; break;
    case 34: settings.strCustomSeriesTitle = argument; break;
    // Applies to rows created later, by AddVariable or action 2; rows already in arrSeries keep
    // the width they were made with.
    case 35: settings.nDefaultLineWidth = integer(argument); break;
    case 36: SetGraphTypeByName(argument); break;
    case 37: {
      // The index is the value given to legend_position, so "Bottom" gives 3. An unknown name
      // leaves the legend where it is.
      static const char16_t* const places[] = {u"Left", u"Right", u"Top", u"Bottom"};
      for (int i = 0; i < 4; ++i)
        if (argument.CompareNoCase(places[i]) == 0 && c) c->legend_position = i;
      break;
    }
    case 38: set_auto(chart::axis_right); break;
    case 39: set_scale(chart::axis_bottom); break;
    case 40: set_increment(chart::axis_bottom, number(argument)); break;
    case 41: set_increment(chart::axis_left, number(argument)); break;
    case 42: set_increment(chart::axis_right, number(argument)); break;
    case 43: set_increment(chart::axis_bottom, -1.0); break;
    case 44: set_increment(chart::axis_left, -1.0); break;
    case 45: set_increment(chart::axis_right, -1.0); break;
    case 46: case 47: case 48: {
      const int id = action == 46 ? chart::axis_left : action == 47 ? chart::axis_right : chart::axis_bottom;
      axis(id).title = argument.str();
      // The flag covers the whole graph, not one axis, so setting any single title by hand turns
      // automatic titles off for all three.
      settings.bAutoAxisTitles = 0;
      break;
    }
    case 49: {
      int value = 0;
      // Unreadable text leaves the setting alone, where integer() would have turned it into 0. The
      // form sent by SetShowOneRun, such as "1, 12", reads as 1.
      if (std::sscanf(narrow(argument).c_str(), "%d", &value) == 1) settings.bShowOneRun = value;
      break;
    }
    case 50: if (c) c->Title(chart::title_footer).lines.clear(); break;
    case 51: {
      CString source = argument, out;
      // Macros are expanded once, now, so the footer keeps the resulting text. Lines pile up until
      // action 50 clears them.
      ProcessControlText(&out, &source, FALSE, nullptr);
      if (c) c->Title(chart::title_footer).lines.push_back(out.str());
      break;
    }
    case 52: axis(chart::axis_left).label_format = argument.str(); break;
    case 53: axis(chart::axis_right).label_format = argument.str(); break;
    // The argument selects the series by number and extra names the pen, with an unknown pen name
    // falling back to style 0.
    case 54: SetSeriesLineStyle(integer(argument), pen_style(extra)); break;
    case 55: set_scale(chart::axis_left); break;
    default: break;
  }
  } catch (const chart::chart_error&) {
    // A graph without a chart (or a chart that refused) leaves the action
    // where it stopped.
  }
  // Runs after every accepted action, also after a caught chart_error, so the cases need not do it
  // themselves.
  if (settings.pChart) settings.pChart->Touch();
  return 1;
}

// Turns a script verb into a graph command. The container carries the verb in pData, up to two
// text values in pName and pList (null counts as empty) and a number in nCode. Verbs are looked up
// without regard to case, first in verbs, then in inert; anything else goes to CControl.
int CGraphObj::SetControlProperty(GENERALCONTAINER* container) {
  if (!container || !container->pData) return CControl::SetControlProperty(container);
  const CString verb = *static_cast<CString*>(container->pData);
  const CString first = container->pName ? *static_cast<CString*>(container->pName) : CString();
  const CString second = container->pList ? *static_cast<CString*>(container->pList) : CString();
  const int id = int(container->nCode);
  struct verb_row {
    const char16_t* name;
    int action;
    int form;  // 0 "%s,%d" (first), 1 "%d", 2 "%s,%s,%d", 3 "%s, %d"
    bool extra_second;
  };
  static const verb_row verbs[] = {
      {u"AddParameter", 7, 0, true},          {u"SetTitle", 31, 0, false},
      {u"SetCustomSeriesTitle", 34, 0, false}, {u"RemoveAll", 30, 1, false},
      {u"SetCustomXTitle", 32, 0, false},     {u"SetCustomYTitle", 33, 0, false},
      {u"SetLineWidth", 35, 0, false},        {u"SetGraphType", 36, 0, false},
      {u"SetLegendPosition", 37, 0, false},   {u"SetXScale", 39, 2, false},
      {u"SetLHYScale", 55, 2, false},         {u"SetRHYScale", 27, 0, false},
      {u"SetXScaleAuto", 21, 1, false},       {u"SetLHYScaleAuto", 22, 1, false},
      {u"SetRHYScaleAuto", 38, 1, false},     {u"SetXAxisIncrementAuto", 43, 1, false},
      {u"SetLHYAxisIncrementAuto", 44, 1, false}, {u"SetRHYAxisIncrementAuto", 45, 1, false},
      {u"SetXAxisIncrement", 40, 0, false},   {u"SetRHLAxisIncrement", 41, 0, false},
      {u"SetRHYAxisIncrement", 42, 0, false}, {u"SetLYAxisLabel", 46, 0, false},
      {u"SetRYAxisLabel", 47, 0, false},      {u"SetXAxisLabel", 48, 0, false},
      {u"SetShowOneRun", 49, 3, false},       {u"AddFooter", 51, 0, false},
      {u"ClearFooter", 50, 1, false},         {u"SetLHYAxisNumberFormat", 52, 0, false},
      {u"SetRHYAxisNumberFormat", 53, 0, false}, {u"SetSeriesLinePen", 54, 0, true},
      {u"Table", 13, 0, false},
  };
  // These verbs are accepted and do nothing: they return 1, which also keeps them from reaching
  // CControl::SetControlProperty.
  static const char16_t* const inert[] = {
      u"Export",     u"Load",         u"OnlyShowParam", u"PageFirst",     u"PageLast",       u"PageNext",
      u"PagePrevious", u"Print",      u"Properties",    u"Save",          u"Settings",       u"SetTimeBase",
      u"SetTimeInterval", u"SetLHYMin", u"SetLHYMax",   u"SetXAxisAuto",  u"SetYAxisAuto",   u"SetMaxPointsPerPage",
      u"graph_editlabels,", u"CopyToClipboard", u"ResetAll", u"SetRHYMin", u"SetRhyMax",     u"SaveAs",
      u"RemoveParameter"};
  CWnd* view = CControlView::GetMainView();
  // Goes through ExecuteGraphCommand with the main view instead of calling ExecuteGraphAction on
  // this object, so the text must carry the number from nCode.
  auto send = [&](int action, const CString& text, const CString& extra) {
    COMMAND command;
    command.Type = 1;
    command.nSubType = action;
    command.strCmd = text;
    ExecuteGraphCommand(command, view, FALSE, extra);
  };
  for (const auto& row : verbs) {
    if (verb.CompareNoCase(row.name) != 0) continue;
    CString text;
    // Each form puts id last. SetXScale with "0" and "50" and an id of 12 sends "0,50,12" as
    // action 39, where set_scale reads the first two numbers.
    switch (row.form) {
      case 1: text.Format(u"%d", id); break;
      case 2: text.Format(u"%s,%s,%d", first.GetString(), second.GetString(), id); break;
      case 3: text.Format(u"%s, %d", first.GetString(), id); break;
      default: text.Format(u"%s,%d", first.GetString(), id); break;
    }
    send(row.action, text, row.extra_second ? second : CString());
    // SetRHYScale is the one verb that needs two commands: action 27 has already set the minimum
    // from the first value, and 28 now sets the maximum from the second. The other two scale verbs
    // send both ends in one text.
    if (row.action == 27) {
      text.Format(u"%s,%d", second.GetString(), id);
      send(28, text, CString());
    }
    return 1;
  }
  for (const char16_t* name : inert)
    if (verb.CompareNoCase(name) == 0) return 1;
  return CControl::SetControlProperty(container);
}

// Hands a command to whichever graph class the control is. A null control or one of another class
// gives 0. The CDelvoGraph call gets only the argument and the command, so extra has no effect
// there.
int RouteGraphCommand(CControl* control, const CString& argument, const COMMAND& command, BOOL,
                      const CString& extra) {
  if (auto* chart_graph = dynamic_cast<CDelvoGraph*>(control)) return chart_graph->ExecuteGraphAction(argument, command);
  auto* graph = dynamic_cast<CGraphObj*>(control);
  if (!graph) return 0;
  return graph->ExecuteGraphAction(argument, command, CControlView::GetMainView(), CString(), extra);
}

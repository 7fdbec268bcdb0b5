/*
 * Keeps a graph control's settings and its embedded chart component in step, from window creation
 * through design and run mode to copying, resetting and user actions. The settings own a chart
 * wrapper from construction, but the chart's window is made only in RegisterInGroup, and Chart()
 * answers null until then. Titles and axis captions exist twice, as raw texts in the settings and
 * as the texts on the chart: the push and pull methods carry them across, and ApplyTitleTexts
 * shows their expanded form in run mode. A stored template is applied before the chart is rebuilt.
 */
#include "ui/graphs/delvo_graph.h"

#include "platform/chart/chart_editors.h"
#include "platform/chart/chart_preview.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/core/delvo_resources.h"
#include "ui/graphs/graph_obj.h"
#include "ui/graphs/subscript_expansion.h"

IMPLEMENT_SERIAL(CDelvoGraph, CControl, VERSIONABLE_SCHEMA | 20)

namespace {

// The prefix is 12 characters long. IsDelvoSeriesTitle and OnLegendText use that length as a plain
// number, so they must change along with it.
constexpr char16_t kSeriesPrefix[] = u"DelvoSeries_";

// The position of the first "[" outside double quotes at or after `from`.
int BracketOutsideQuotes(const CString& text, int from = 0) {
  // Quotes are counted from the start of the text even when from is larger, so that the quoted
  // state is right on arrival. In A"["[1] the bracket at 2 is skipped and 4 is returned. An
  // unclosed quote hides every bracket after it.
  bool quoted = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == u'"') quoted = !quoted;
    if (!quoted && text[i] == u'[' && i >= from) return i;
  }
  return -1;
}

}  // namespace

// The length test comes first, so a shorter title is refused before the prefix is compared; case
// is ignored.
bool IsDelvoSeriesTitle(const std::u16string& title) {
  return title.size() >= 12 && CString(title.substr(0, 12).c_str()).CompareNoCase(kSeriesPrefix) == 0;
}

CDelvoGraph::CDelvoGraph() { InitGraphDefaults(); }

CDelvoGraph::CDelvoGraph(CPoint point) {
  InitGraphDefaults();
  nLeft = point.x;
  nTop = point.y;
  nWidth = 250;
  nHeight = 200;
}

CDelvoGraph::~CDelvoGraph() { DeleteChart(); }

// The pointer is cleared after the delete because ResetGraph goes on to InitGraphDefaults, which
// deletes pChart again; on null that does nothing.
void CDelvoGraph::DeleteChart() {
  pTemplateData.reset();
  delete settings.pChart;
  settings.pChart = nullptr;
}

void CDelvoGraph::InitGraphDefaults() {
  GRAPH_SETTINGS& s = settings;
  s.bRTAdd = s.bRTChange = s.bRTClone = s.bRTDelete = 0;
  s.bShowOneRun = 0;
  s.bChartOption1 = 1;
  s.bChartOption2 = 0;
  s.bShowDataLabels = 0;
  s.nDataLabelStyle = 0;
  s.nDefaultLineWidth = 1;
  s.nType = 0;
  s.fDisplayTime = 0.0f;
  s.fXAxisConvert = 1.0f;
  s.fXAxisOffset = 0.0f;
  // Any wrapper already held is replaced, so pChart must be null or an owned pointer when this
  // runs. The new wrapper has no chart window until RegisterInGroup.
  delete s.pChart;
  s.pChart = new CTChartWrapper;
  s.strFilename.Empty();
  s.strLoadedFilename.Empty();
  s.strTimeBase = u"Time";
  s.strCustomSeriesTitle.Empty();
  s.strCustomXTitle.Empty();
  s.strCustomYTitle.Empty();
  s.fStoredValue1 = s.fStoredValue2 = 0.0f;
  s.bAutoAxisTitles = 1;
  s.nDisplayTimeMode = 2;
  s.bAutoScale = 1;
  s.bReverseRuns = s.bReverseSeries = s.bRadarOption = s.bClipStackedNegatives = 0;
  // The colour and percentage tables are copied from a default-constructed settings object, so
  // their defaults are kept in that type and not here.
  const GRAPH_SETTINGS fresh;
  for (int i = 0; i < GRAPH_SERIES_COLOURS; ++i) s.arrSeriesColours[i] = fresh.arrSeriesColours[i];
  for (int i = 0; i < GRAPH_BANDS; ++i) {
    s.arrBandColours[i] = fresh.arrSeriesColours[i];
    s.arrBandPercent[i] = fresh.arrBandPercent[i];
  }
  s.bDefaultColours = 1;
  s.bShowWorkbenchVariable = s.bShowBandLines = s.bBarBorders = 0;
  s.strSelectedVariable.Empty();
  s.strTitleTemplate.Empty();
  s.strAxisCaptionLeft.Empty();
  s.strAxisCaptionRight.Empty();
  s.strAxisCaptionTop.Empty();
  s.strAxisCaptionBottom.Empty();
  s.strAxisCaptionDepthRight.Empty();
  s.strAxisCaptionDepthTop.Empty();
  for (BOOL& p : bTitleTextPending) p = 0;
  for (BOOL& p : bAxisCaptionPending) p = 0;
  for (int32_t& r : nReservedInts) r = 0;
  pTemplateData.reset();
  // The base's property block points into this object's own settings, so the pointer is valid only
  // as long as this control lives.
  m_prop.pTypeData = &settings;
  bHosted = 0;
}

// Turns both a missing chart and a component error into null, so callers test one pointer instead
// of catching. The result is borrowed: DeleteChart and InitGraphDefaults destroy the object behind
// it.
chart::CChartCtrl* CDelvoGraph::Chart() {
  if (!settings.pChart || !settings.pChart->HasWindow()) return nullptr;
  try {
    return &settings.pChart->Chart();
  } catch (const chart::chart_error&) {
    return nullptr;
  }
}

void CDelvoGraph::StoreTemplateData(const std::vector<BYTE>& bytes) {
  pTemplateData = std::make_unique<std::vector<BYTE>>(bytes);
}

// ---------------------------------------------------------------- window

BOOL CDelvoGraph::CreateControlWindow(CWnd* parent, const char16_t* cls) {
  m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
  // Only a base result of exactly 1 counts as success; any other value becomes FALSE.
  return CControl::CreateControlWindow(parent, cls) == 1 ? TRUE : FALSE;
}

// Makes the chart inside this control's window, hooks up its events, gives it its template or a
// default heading, and then fills it. It can be called again: an existing chart window is reused,
// and ResetGraph relies on it to make a new one. Without a window it stops after the base call,
// and a chart error ends the set-up quietly.
void CDelvoGraph::RegisterInGroup() {
  CControl::RegisterInGroup();
  if (!settings.pChart || !GetSafeHwnd()) return;
  try {
    if (!settings.pChart->HasWindow() &&
        !settings.pChart->Create(this, kChartId, WS_CHILD | WS_VISIBLE, CRect(0, 0, nWidth, nHeight)))
      return;
    chart::CChartCtrl& ch = settings.pChart->Chart();
    ch.put(45, true);
    ch.object(15).put(10, int32_t{1});
    // Clicks on the chart are handed to the base window procedure as if made on the control
    // itself, with coordinates passed on as the chart reports them. The handlers capture this, so
    // the chart must not outlive the control; the destructor deletes it.
    ch.on_mouse_down = [this](int button, int shift, int x, int y) {
      const WPARAM keys = shift == 1 ? MK_SHIFT : 0;
      const LPARAM at = MAKELPARAM(x, y);
      if (button == 1) CControl::WindowProc(WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
      if (button == 2) CControl::WindowProc(WM_RBUTTONDOWN, keys | MK_RBUTTON, at);
    };
    ch.on_legend_text = [this](int kind, int series, std::u16string& text) { OnLegendText(kind, series, text); };
    // The template goes in before RebuildChart, since loading it replaces the chart's state. Only
    // a graph with no stored template gets the heading from the resources.
    if (pTemplateData) {
      ApplyTemplate();
    } else {
      settings.pChart->ClearTitle(chart::title_header);
      settings.pChart->AddTitleLine(chart::title_header, DelvoResourceString(61529));
    }
    RebuildChart(0);
    // Windows passes mouse input over a disabled child to its parent, so the control gets the
    // clicks until SetDesignMode(FALSE) enables the chart.
    if (settings.pChart->HasWindow()) ::EnableWindow(settings.pChart->GetSafeHwnd(), FALSE);
  } catch (const chart::chart_error&) {
  }
}

void CDelvoGraph::ApplyTemplate() {
  if (!pTemplateData || !settings.pChart) return;
  try {
    // The order matters: the two flags are set after the import, because the template carries its
    // own values for them. If the import throws, the flags are not set either.
    settings.pChart->ImportTemplate(*pTemplateData);
    settings.pChart->SetOptionFlag(1, settings.bChartOption1);
    settings.pChart->SetOptionFlag(2, settings.bChartOption2);
  } catch (const chart::chart_error&) {
  }
}

// Replaces the stored bytes with the chart's present state. Without a chart window, or when the
// export fails, the earlier bytes stay.
void CDelvoGraph::CaptureTemplateData() {
  if (!settings.pChart || !settings.pChart->HasWindow()) return;
  try {
    StoreTemplateData(settings.pChart->ExportTemplate());
  } catch (const chart::chart_error&) {
  }
}

LRESULT CDelvoGraph::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    // The base handles the size first; then the chart's window and the component's own size are
    // both set to the new client area.
    const LRESULT r = CControl::WindowProc(message, wparam, lparam);
    if (chart::CChartCtrl* ch = Chart()) {
      ::MoveWindow(ch->GetSafeHwnd(), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      ch->SetSize(LOWORD(lparam), HIWORD(lparam));
    }
    return r;
  }
  return CControl::WindowProc(message, wparam, lparam);
}

// Texts are exchanged before the base changes mode. Entering design puts the stored raw texts back
// over the expanded ones; leaving it stores the designer's edits before the rebuild shows expanded
// texts. The chart takes mouse input itself only outside design mode. The rebuild waits until the
// base has switched, because ApplyTitleTexts asks IsDesignMode.
void CDelvoGraph::SetDesignMode(BOOL design) {
  if (settings.pChart && settings.pChart->HasWindow()) {
    if (design) {
      PushTitleTexts();
      ::EnableWindow(settings.pChart->GetSafeHwnd(), FALSE);
    } else {
      PullTitleTexts();
      ::EnableWindow(settings.pChart->GetSafeHwnd(), TRUE);
    }
  }
  CControl::SetDesignMode(design);
  if (!design && settings.pChart && settings.pChart->HasWindow()) RebuildChart(0);
}

void CDelvoGraph::ApplyStyles(BOOL quiet) {
  PullTitleTexts();
  CControl::ApplyStyles(quiet);
  RebuildChart(0);
}

int CDelvoGraph::UpdateOthers(int code) {
  // The graph is rebuilt before the base passes the code on; other codes leave the chart alone.
  if (code == 100 || code == 102) RebuildChart(0);
  return CControl::UpdateOthers(code);
}

// ---------------------------------------------------------------- titles

CStringArray& CDelvoGraph::TitleList(int title) {
  // Returns a reference into the settings, so callers edit the stored lines directly. Any number
  // outside 0 to 3 reaches the legend title.
  switch (title) {
    case 0: return settings.arrTitleText;
    case 1: return settings.arrSubTitleText;
    case 2: return settings.arrSubFooterText;
    case 3: return settings.arrFooterText;
    default: return settings.arrLegendTitleText;
  }
}

CString& CDelvoGraph::AxisCaption(int axis) {
  switch (axis) {
    case 0: return settings.strAxisCaptionLeft;
    case 1: return settings.strAxisCaptionRight;
    case 2: return settings.strAxisCaptionTop;
    case 3: return settings.strAxisCaptionBottom;
    case 4: return settings.strAxisCaptionDepthRight;
    default: return settings.strAxisCaptionDepthTop;
  }
}

void CDelvoGraph::ExchangeTitleLines(int title, CStringArray& lines, BOOL set) {
  chart::CChartCtrl* ch = Chart();
  if (!ch) return;
  auto& shown = ch->Title(title).lines;
  // A pending text is newer in the settings than on the chart, so even a read (set FALSE) writes
  // it to the chart instead. Otherwise the read would overwrite it with the old lines.
  if (set || bTitleTextPending[title]) {
    // A title without stored lines is the chart's own (a template's, or
    // the new graph's heading), as the run-mode texts take it: nothing
    // stored replaces it.
    if (!lines.IsEmpty()) {
      shown.clear();
      for (INT_PTR i = 0; i < lines.GetSize(); ++i) shown.push_back(lines[i].str());
    }
  } else {
    lines.RemoveAll();
    for (const auto& l : shown) lines.Add(CString(l.c_str()));
  }
  // The flag is cleared only once a chart was there to exchange with; the early return above keeps
  // it for the next call.
  bTitleTextPending[title] = 0;
}

void CDelvoGraph::ExchangeAxisCaption(int axis, CString& caption, BOOL set) {
  chart::CChartCtrl* ch = Chart();
  if (!ch) return;
  if (set || bAxisCaptionPending[axis]) {
    // Unlike a title without lines, an empty caption is written too and blanks the axis title.
    ch->Axis(axis).title = caption.str();
  } else {
    caption = CString(ch->Axis(axis).title.c_str());
  }
  bAxisCaptionPending[axis] = 0;
}

void CDelvoGraph::PushTitleTexts() {
  for (int t = 0; t < kTitleSlots; ++t) ExchangeTitleLines(t, TitleList(t), TRUE);
  for (int a = 0; a < kAxisSlots; ++a) ExchangeAxisCaption(a, AxisCaption(a), TRUE);
  if (settings.pChart) settings.pChart->Touch();
}

void CDelvoGraph::PullTitleTexts() {
  for (int t = 0; t < kTitleSlots; ++t) ExchangeTitleLines(t, TitleList(t), FALSE);
  for (int a = 0; a < kAxisSlots; ++a) ExchangeAxisCaption(a, AxisCaption(a), FALSE);
}

// The run-mode texts: macros expanded with the graph's time. In design
// mode the chart keeps the raw texts the designer edits.
void CDelvoGraph::ApplyTitleTexts() {
  chart::CChartCtrl* ch = Chart();
  if (!ch) return;
  // Expanded texts go only to the chart and the settings keep the raw ones, so a later call can
  // expand them again with a new time.
  if (!IsDesignMode()) {
    try {
      for (int t = 0; t < 4; ++t) {
        // A title without stored lines keeps the chart's own (a template's,
        // or the new graph's heading).
        CStringArray& lines = TitleList(t);
        if (lines.IsEmpty()) continue;
        auto& shown = ch->Title(t).lines;
        shown.clear();
        for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
          // The expansion works on a copy, so the stored line keeps its macros.
          CString in = lines[i], out;
          ProcessControlText(&out, &in, FALSE, &settings.fDisplayTime);
          shown.push_back(out.str());
        }
      }
      for (int a = 0; a < kAxisSlots; ++a) {
        CString in = AxisCaption(a), out;
        ProcessControlText(&out, &in, FALSE, &settings.fDisplayTime);
        ch->Axis(a).title = out.str();
      }
    } catch (...) {
    }
  }
  // Reached in both modes, and also after a failed expansion, so that repainting is switched back
  // on. pChart cannot be null here, since Chart() returned a chart.
  settings.pChart->SetAutoRepaint(TRUE);
}

// ---------------------------------------------------------------- legend

int CDelvoGraph::OnLegendText(int kind, int index, std::u16string& text) {
  // Works out the legend text for one entry and writes it to text. Titles without the series
  // prefix, unknown kinds and bad indexes leave text untouched.
  if (kind < 0 || kind > 2) return kind - 1;
  chart::CChartCtrl* ch = Chart();
  if (!ch || index < 0 || index >= ch->SeriesCount()) return kind - 1;
  const chart::CChartSeries& series = ch->Series(index);
  // Kind 2, the low line of a high-low series, is named from its own title
  // as a series entry is.
  const std::u16string& own = kind == 2 ? series.low_title : series.title;
  if (kind == 2) kind = 0;
  if (!IsDelvoSeriesTitle(own)) return kind - 1;
  const CString title(own.c_str());
  const int comma = title.Find(u',');
  PROP_GRAPH_ROW* row = nullptr;
  CString shown = title;
  // The title is the prefix, a row number, a comma and a name. For "DelvoSeries_3,Power" the comma
  // is at 13, the number is "3", the row is arrSeries[3] and the name shown is "Power". A comma at
  // 12 means no number. If the number is missing, not all digits or past the last row, row stays
  // null and the whole title is used.
  if (comma > 12) {
    const CString number = title.Mid(12, comma - 12);
    bool digits = !number.IsEmpty();
    for (int i = 0; i < number.GetLength(); ++i) digits = digits && number[i] >= u'0' && number[i] <= u'9';
    const int position = digits ? std::atoi(number.ToUtf8().c_str()) : -1;
    if (position >= 0 && position < settings.arrSeries.GetSize()) {
      row = settings.arrSeries[position];
      shown = title.Mid(comma + 1);
      shown.Trim();
    }
  }
  // The bounds entry of a row that shows bounds keeps the chart's own text.
  if (row && row->bShowBounds && title.GetLength() >= 6 && title.Right(6).CompareNoCase(u"Bounds") == 0)
    return kind - 1;
  int graph_kind = kind;
  switch (series.cls) {
    case 0: case 3: case 4: case 6: case 8: case 9: case 19: case 37:
      graph_kind = 1;
      if (row) {
        // The suffix joins the name before expansion: axis 0 turns "Power" into "Power, LHS".
        // Values outside 0 to 3 add nothing, which also keeps the table index in range.
        static const char16_t* const kAxes[] = {u", LHS", u", RHS", u", BOTH", u", CUSTOM"};
        const int axis = row->general.nVertAxis;
        if (axis >= 0 && axis < 4) shown += kAxes[axis];
      }
      break;
    case 32: graph_kind = 1; break;
    case 1: case 2: case 23: case 24: case 27: case 28: graph_kind = 2; break;
    case 5: case 12: case 20: case 25: graph_kind = 3; break;
    default: break;
  }
  // The row's own title pattern wins; an empty one falls back to the graph-wide pattern, which may
  // be empty as well.
  CString pattern = row ? row->strCustomTitle : CString();
  if (pattern.IsEmpty()) pattern = settings.strCustomSeriesTitle;
  CString out;
  ExpandGraphSeriesText(shown, &out, pattern, graph_kind);
  // A legend entry is kept to one line, so line breaks in the expanded text become blanks.
  out.Replace(u"\n", u" ");
  out.Replace(u"\r", u" ");
  text = out.str();
  return kind - 1;
}

// ---------------------------------------------------------------- copies

void CDelvoGraph::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  // A target of another class gets only the base properties.
  if (auto* t = dynamic_cast<CDelvoGraph*>(target)) {
    GRAPH_SETTINGS& to = t->settings;
    to.CopyForClone(settings);
    // The target's old rows are freed and each source row is cloned, so the two graphs never share
    // a row and each can delete its own.
    DeleteGraphRows(to.arrSeries);
    for (INT_PTR i = 0; i < settings.arrSeries.GetSize(); ++i) to.arrSeries.Add(settings.arrSeries[i]->Clone());
    to.bChartOption1 = settings.bChartOption1;
    to.bChartOption2 = settings.bChartOption2;
    for (int k = 0; k < kTitleSlots; ++k) t->TitleList(k).Copy(TitleList(k));
    for (int a = 0; a < kAxisSlots; ++a) t->AxisCaption(a) = AxisCaption(a);
    to.strTitleTemplate = settings.strTitleTemplate;
    // The source's template is captured only when none is stored, and the source keeps those
    // bytes. If there is still none, for want of a chart window, the target's template data is
    // left unchanged.
    if (!pTemplateData) CaptureTemplateData();
    if (pTemplateData) t->StoreTemplateData(*pTemplateData);
  }
  CControl::CopyProperties(target, offset, dx, dy);
}

int CDelvoGraph::ResetGraph() {
  // Any answer but OK returns 0 with nothing changed. After OK the order is fixed: the old chart
  // goes, the defaults bring a new wrapper, and RegisterInGroup makes its window.
  if (ControlServices().MessageBox(u"Are you sure you want to reset this graph?", u"", MB_OKCANCEL) != IDOK) return 0;
  DeleteChart();
  InitGraphDefaults();
  RegisterInGroup();
  return 1;
}

// ---------------------------------------------------------------- values table

void CDelvoGraph::ListTableVariables(CStringArray& names, CStringArray* titles, CArray<int, int>* right_axis,
                                     CArray<int, int>* positions) {
  const int host = ControlServices().GetAppType();
  const bool as_written = host == 3 || host == 9 || settings.nType == 2 || settings.nType == 3;
  // Adds a name and its details together, or nothing when the name is already listed in any case,
  // so the optional arrays stay parallel to names. If row 0 is "X" and row 1 is "x", only the
  // first is kept, with position 0.
  auto offer = [&](const CString& name, const PROP_GRAPH_ROW* row, int position) {
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
      if (names[i].CompareNoCase(name) == 0) return;
    names.Add(name);
    if (titles) titles->Add(row->strCustomTitle);
    if (right_axis) right_axis->Add(row->bRightAxis);
    if (positions) positions->Add(position);
  };
  for (INT_PTR k = 0; k < settings.arrSeries.GetSize(); ++k) {
    const PROP_GRAPH_ROW* row = settings.arrSeries[k];
    const int position = static_cast<int>(k);
    if (as_written) {
      offer(row->strYParameter, row, position);
      continue;
    }
    CString text = row->strYParameter;
    ExpandAtReferences(&text);
    const int bracket = BracketOutsideQuotes(text);
    const CString base = bracket >= 0 ? text.Left(bracket) : text;
    // With no name before the bracket there is nothing to attach subscripts to, so the parameter
    // is offered as it was written.
    if (base.IsEmpty()) {
      offer(row->strYParameter, row, position);
    } else if (HasSubscriptElement(base, text)) {
      offer(text, row, position);
    } else {
      // The base with these subscripts is not one known element, so the combinations are worked
      // out. If none come back, the text itself is offered, so the row is still listed.
      CTrevikVarAttrib request(-1, text, 10);
      SplitSubscripts(&request);
      ExpandSubscriptCombinations(request, 10);
      if (request.arrItems.IsEmpty()) {
        offer(text, row, position);
      } else {
        for (INT_PTR i = 0; i < request.arrItems.GetSize(); ++i) {
          // With base "Flow" and the items "[1]" and "[2]", the names offered are "flow[1]" and
          // "flow[2]", both with this row's position.
          CString name = base + request.arrItems[i];
          name.MakeLower();
          offer(name, row, position);
        }
      }
    }
  }
}

// ---------------------------------------------------------------- actions

int CDelvoGraph::ShowPrintPreview() {
  chart::CChartCtrl* ch = Chart();
  if (!ch) return 0;
  chart::CChartPreviewer previewer;
  previewer.SetChartLink(ch->Link());
  CWnd* main = ControlServices().MainWindow();
  try {
    // The preview belongs to the main window when there is one, otherwise to this control.
    previewer.ShowModal(main ? main->GetSafeHwnd() : GetSafeHwnd());
  } catch (const chart::chart_error&) {
    return 0;
  }
  return 1;
}

int CDelvoGraph::ShowExportDialog() {
  chart::CChartCtrl* ch = Chart();
  if (!ch) return 0;
  try {
    // An export the chart cannot write (or draw) leaves the graph as it was.
    ch->ExportDialog(GetSafeHwnd());
  } catch (const chart::chart_error&) {
    return 0;
  }
  return 1;
}

// Carries out one graph command by its number. Cases that break, the page moves among them, share
// the repaint at the end; cases that open a dialog or finish the work themselves return directly.
// The chart may be null, so each use is tested.
int CDelvoGraph::ExecuteGraphAction(const CString& argument, const COMMAND& command) {
  const int action = command.nSubType;
  chart::CChartCtrl* ch = Chart();
  switch (action) {
    case 0: ShowExportDialog(); return 1;
    case 3:
      // Pages count from 1, so the last page is PageCount() itself.
      if (ch) ch->current_page = 1;
      break;
    case 4:
      if (ch) ch->current_page = ch->PageCount();
      break;
    case 5:
      if (ch) ch->NextPage();
      break;
    case 6:
      if (ch) ch->PreviousPage();
      break;
    case 9: ShowPrintPreview(); return 1;
    case 10:
      // The Graph command's chooser offers the chart graph first: its
      // "Properties" opens the sheet as the plain graph's does.
      if (CGraphObj::s_showPropertySheet) CGraphObj::s_showPropertySheet(this, CTL_DELVOGRAPH);
      return 1;
    case 12:
      // "Settings": the chart editor, as the plain graph opens it, with
      // what the graph's run-time options allow a user to do to its series.
      if (ch) {
        chart::CChartEditor editor;
        editor.SetChart(ch);
        editor.allow_add = settings.bRTAdd != 0;
        editor.allow_delete = settings.bRTDelete != 0;
        editor.allow_change = settings.bRTChange != 0;
        editor.allow_clone = settings.bRTClone != 0;
        editor.show_chart_group = false;
        try {
          editor.ShowModal(GetSafeHwnd());
        } catch (const chart::chart_error&) {
        }
        const int host = ControlServices().GetAppType();
        // Only these three hosts save the screen after a change. The conditions are tested from
        // left to right, so the host is asked its question only when there is a change to save and
        // a save function is set.
        const bool player = host == 5 || host == 10 || host == 12;
        // The player keeps the change in the screen file, unless the project
        // came from a package.
        if (editor.changed && player && CGraphObj::s_saveScreen && ControlServices().CommandProc(104, 131, nullptr) != 1)
          CGraphObj::s_saveScreen(GetDocument());
      }
      return 1;
    case 13:
      if (GraphValuesTable) GraphValuesTable(this, argument);
      return 1;
    case 25:
      if (ch) ch->CopyToClipboard();
      return 1;
    case 26: ResetGraph(); return 1;
    case 30:
    case 31: return -1;
    case 38: return 1;
    default:
      // Numbers from 0 to 29 without a case of their own do nothing and answer 1; negative and
      // higher ones answer -1, apart from 38 above.
      if (action < 0 || action > 29) return -1;
      return 1;
  }
  if (ch) ch->Repaint();
  return 1;
}

// The values table opens for a chart graph as for a plain graph: both
// answer the table's questions (graph_table_source).
std::function<void(CDelvoGraph*, const CString&)> CDelvoGraph::GraphValuesTable = [](CDelvoGraph* graph,
                                                                                     const CString& argument) {
  // This is only the default action. The member is a std::function that can be replaced or
  // emptied, which is why case 13 tests it before calling.
  CGraphTableDlg table(graph, argument, nullptr);
  table.DoModal();
};

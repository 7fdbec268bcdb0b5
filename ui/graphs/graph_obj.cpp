// The graph control itself: defaults, its chart window and template, the
// names of its series, pruning, copies, XML and its answers to CControl.
#include "ui/graphs/graph_obj.h"

#include <cwchar>

#include "common/general_container.h"
#include "platform/files/paths.h"
#include "platform/framework/afx_doc.h"
#include "platform/win32/files.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/run_data.h"
#include "ui/core/delvo_resources.h"

// Ties one graph control to its chart component: builds the chart window, fills it from template
// bytes or a template file, and hands later updates to RebuildChart or LiveUpdate.
// InitGraphDefaults makes a wrapper without a window; RegisterInGroup then creates the window,
// loads the template and rebuilds the series, so code running earlier must cope with ChartOrNull
// giving null. Series are tied to graph rows only through their titles, such as "0 - Sales, Base,
// LHS", which FormatSeriesTitle and SetSeriesTitle write and FindSeriesIndex and PruneSeries read
// back. A change to that format must be made in all four. Most chart_error exceptions end here,
// leaving the graph usable without the failed step.
IMPLEMENT_SERIAL(CGraphObj, CControl, VERSIONABLE_SCHEMA | 20)

std::function<BOOL(CControlDocument*)> CGraphObj::s_saveScreen;

namespace {

// The leading integer of a text as "%d" reads it; false without digits.
bool leading_int(const CString& text, int* value) {
  const std::string s = text.ToUtf8();
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // strtol leaves the end pointer at the start when it finds no digits, which tells "abc" apart
  // from a real 0.
  if (end == s.c_str()) return false;
  *value = int(v);
  return true;
}

bool starts_with(const CString& text, const char16_t* prefix) {
  const std::u16string& s = text.str();
  const std::u16string p(prefix);
  return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

}  // namespace

CGraphObj::CGraphObj() : fCursorTime(CONTROL_NA) { ResetDefaults(); }

// The delegated constructor sets the defaults first, so the position and size must be assigned
// after it; rectDesign starts out as the same rectangle.
CGraphObj::CGraphObj(CPoint point) : CGraphObj() {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 250;
  nHeight = 200;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
}

// The graph owns the wrapper that settings.pChart points to.
CGraphObj::~CGraphObj() {
  pTemplateData.reset();
  delete settings.pChart;
  settings.pChart = nullptr;
}

// Puts the style back to a plain visible child, so a border the user chose is dropped here.
// ResetGraph calls InitGraphDefaults instead and keeps the style.
void CGraphObj::ResetDefaults() {
  CControl::ResetDefaults();
  InitGraphDefaults();
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
}

// Leaves a new wrapper that has no window yet. On a graph already on screen, RegisterInGroup must
// follow, as in ResetGraph, or no chart is displayed.
void CGraphObj::InitGraphDefaults() {
  delete settings.pChart;
  settings.pChart = nullptr;
  settings.SetDefaults();
  settings.pChart = new CTChartWrapper;
  pTemplateData.reset();
  fCursorTime = CONTROL_NA;
  nLoadedType = settings.nType;
  bLegacySeriesTitles = 0;
  runList = GRAPH_RUN_LIST();
  // Points at the member itself, so edits made through m_prop reach this graph directly and the
  // pointer is valid only as long as the graph is.
  m_prop.pTypeData = &settings;
}

bool CGraphObj::LiveHost() {
  const int app = ControlServices().GetAppType();
  return app == 3 || app == 9;
}

bool CGraphObj::PlayerHost() {
  const int app = ControlServices().GetAppType();
  return app == 5 || app == 10 || app == 12;
}

// Null covers both a missing wrapper and a wrapper whose window has not been created.
chart::CChartCtrl* CGraphObj::ChartOrNull() {
  return settings.pChart && settings.pChart->HasWindow() ? &settings.pChart->Chart() : nullptr;
}

// --- the chart window

BOOL CGraphObj::CreateControlWindow(CWnd* parent, const char16_t*) {
  // The border is the user's choice ("Border" in the sheet), kept with the
  // screen.
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE | (m_prop.dwStyle & WS_BORDER);
  // Any base result other than 1 is reported as 0. The chart itself is not made here but in
  // RegisterInGroup.
  return CControl::CreateControlWindow(parent, nullptr) == 1 ? 1 : 0;
}

void CGraphObj::RegisterInGroup() {
  CControl::RegisterInGroup();
  CreateChartWindow();
}

// Does nothing without the graph's own window, which is the chart's parent. Repainting is off
// while the template and the series go in, so the half-built chart is not drawn.
void CGraphObj::CreateChartWindow() {
  if (!GetSafeHwnd() || !settings.pChart) return;
  try {
    CRect client;
    GetClientRect(&client);
    if (!settings.pChart->Create(this, GRAPH_CHART_ID, m_prop.dwStyle, CRect(0, 0, client.Width(), client.Height())))
      return;
    WireChartEvents();
    SetAutoRepaint(FALSE);
    settings.pChart->SetOptionFlag(1, TRUE);
    // With neither a file name nor stored bytes there is no look to load, so the chart gets only a
    // default title from the resources.
    if (settings.strFilename.IsEmpty() && !pTemplateData) {
      settings.pChart->ClearTitle(chart::title_header);
      settings.pChart->AddTitleLine(chart::title_header, DelvoResourceString(61529));
    } else {
      // CopyProperties puts "Clone:" before the source's file name. A temporary graph goes back to
      // the name it was loaded with; a permanent one without stored bytes copies the file under
      // its own default name, so that later saves do not touch the source's file. With stored
      // bytes the file is not needed and the name is left alone.
      if (starts_with(settings.strFilename, u"Clone:")) {
        if (IsTemporary()) {
          settings.strFilename = settings.strLoadedFilename;
        } else if (!pTemplateData) {
          const CString source = GetGraphsFolder() + settings.strFilename.Mid(6);
          settings.strFilename = DefaultTemplateName();
          // An existing file of the new name is kept.
          ::CopyFileW(source, GetGraphsFolder() + settings.strFilename, TRUE);
        }
      }
      LoadTemplate();
    }
    // Must follow the template, which brings its own series and look; the rebuild then matches
    // them to the current rows and runs.
    RebuildChart();
    // SetDesignMode can only enable or disable a chart window that exists, so the current mode is
    // applied here to the new one.
    if (HWND h = settings.pChart->GetSafeHwnd()) ::EnableWindow(h, IsDesignMode() ? FALSE : TRUE);
  } catch (const chart::chart_error&) {
  }
  // Placed after the try block so that drawing is switched on again even when the chart threw.
  SetAutoRepaint(TRUE);
}

// The chart window covers the graph's client area and receives the mouse first; these handlers
// pass the clicks on. They capture this graph, which owns the wrapper.
void CGraphObj::WireChartEvents() {
  chart::CChartCtrl& c = settings.pChart->Chart();
  c.on_mouse_down = [this](int button, int shift, int x, int y) {
    if (button != 1 && button != 2) return;
    const WPARAM keys = shift == 1 ? MK_SHIFT : 0;
    // Sent as a normal message, so a press runs through the graph's own handling as if the chart
    // were not there. Shift is passed on only when it is the sole modifier.
    SendMessage(button == 1 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys, MAKELPARAM(x, y));
  };
  c.on_mouse_up = [this](int button, int, int x, int y) {
    if (button != 1 && button != 2) return;
    // A release goes straight to the default procedure and so bypasses the graph's WindowProc.
    DefWindowProc(button == 1 ? WM_LBUTTONUP : WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  };
  c.on_legend_text = [this](int kind, int series, std::u16string& text) { OnGetSeriesText(kind, series, text); };
}

void CGraphObj::SetAutoRepaint(BOOL on) {
  if (!settings.pChart) return;
  // The window takes drawing again before the chart asks for its repaint,
  // which it would otherwise drop.
  HWND h = settings.pChart->GetSafeHwnd();
  if (h && on) ::SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  settings.pChart->SetAutoRepaint(on);
  // Turning off runs in the opposite order: the chart is told first, then its window stops
  // drawing.
  if (h && !on) ::SendMessageW(h, WM_SETREDRAW, FALSE, 0);
}

LRESULT CGraphObj::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Arrives as a posted message so that the question appears after the save that posted it has
  // returned.
  if (message == WM_GRAPH_OFFER_DELETION) {
    OfferTemplateFileDeletion();
    return 0;
  }
  // The chart always fills the client area; the base class still gets the message afterwards.
  if (message == WM_SIZE && settings.pChart && settings.pChart->HasWindow())
    ::SetWindowPos(settings.pChart->GetSafeHwnd(), nullptr, 0, 0, LOWORD(lparam), HIWORD(lparam),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  return CControl::WindowProc(message, wparam, lparam);
}

void CGraphObj::SetDesignMode(BOOL design) {
  // Windows gives mouse input over a disabled child to its parent, so in design mode clicks reach
  // the graph and not the chart.
  if (settings.pChart && settings.pChart->HasWindow()) ::EnableWindow(settings.pChart->GetSafeHwnd(), !design);
  CControl::SetDesignMode(design);
}

void CGraphObj::SetGraphTitle(const CString& text) {
  try {
    settings.pChart->ClearTitle(chart::title_header);
    settings.pChart->AddTitleLine(chart::title_header, text);
  } catch (const chart::chart_error&) {
  }
}

CString CGraphObj::GetControlText() {
  try {
    return CString(u"GRAPH: ") + settings.pChart->TitleLine(chart::title_header, 0);
  } catch (const chart::chart_error&) {
    return u"No Title";
  }
}

// --- templates

CString CGraphObj::GetGraphsFolder() {
  CString folder;
  ControlServices().CommandProc(104, 20, &folder);
  // No separator is added, so the project folder must come back with its trailing backslash:
  // "C:\Proj\" gives "C:\Proj\Graphs\".
  return folder + u"Graphs\\";
}

CString CGraphObj::DefaultTemplateName() {
  CString title;
  if (auto* doc = dynamic_cast<CDocument*>(GetDocument())) title = doc->GetTitle();
  // The extension is matched in any case: a screen titled "Model.QNN" and control 7 give
  // "Model_GPH7.TEE". The ID keeps graphs on one screen apart.
  if (title.GetLength() >= 4 && title.Right(4).CompareNoCase(u".qnn") == 0) title = title.Left(title.GetLength() - 4);
  CString name;
  name.Format(u"%s_GPH%d.TEE", title.GetString(), nControlID);
  return name;
}

void CGraphObj::LoadTemplate() {
  try {
    // Stored bytes win over the file. The two option flags are set again after the import, from
    // the values kept in settings.
    if (pTemplateData) {
      settings.pChart->ImportTemplate(*pTemplateData);
      settings.pChart->SetOptionFlag(1, settings.bChartOption1);
      settings.pChart->SetOptionFlag(2, settings.bChartOption2);
    } else {
      settings.pChart->LoadTemplateFile(GetGraphsFolder() + settings.strFilename);
    }
    if (bLegacySeriesTitles) {
      chart::CChartCtrl& c = settings.pChart->Chart();
      for (int i = 0; i < c.SeriesCount(); ++i) SetSeriesTitle(i, CString(c.Series(i).title.c_str()), -1);
    }
  } catch (const chart::chart_error&) {
  }
}

void CGraphObj::SaveTemplateAs(const CString& name) {
  try {
    if (name.IsEmpty()) {
      const CString folder = GetGraphsFolder();
      ::CreateDirectoryW(folder, nullptr);
      const CString chosen = settings.pChart->AskTemplatePath(this);
      if (chosen.IsEmpty()) return;
      // Takes the last separator of either kind; without one the result is -1 and Mid(0) keeps the
      // whole text.
      const int slash = std::max(chosen.ReverseFind(u'\\'), chosen.ReverseFind(u'/'));
      settings.strFilename = chosen.Mid(slash + 1);
      settings.pChart->SaveTemplateFile(chosen);
      return;
    }
    ::CreateDirectoryW(GetGraphsFolder(), nullptr);
    settings.pChart->SaveTemplateFile(GetGraphsFolder() + settings.strFilename);
  } catch (const chart::chart_error&) {
  }
}

void CGraphObj::FreeTemplateData() { pTemplateData.reset(); }

void CGraphObj::StoreTemplateData(const std::vector<BYTE>& bytes) {
  pTemplateData = std::make_unique<std::vector<BYTE>>(bytes);
}

// The old bytes are freed before the export, so if ExportTemplate throws, the graph is left with
// none. The exception goes to the caller.
void CGraphObj::CaptureTemplateData() {
  FreeTemplateData();
  StoreTemplateData(settings.pChart->ExportTemplate());
}

void CGraphObj::OfferTemplateFileDeletion() {
  if (strObsoleteTemplateFile.IsEmpty()) return;
  const CString path = strObsoleteTemplateFile;
  // Cleared before the question, because a message box keeps dispatching messages and a second
  // posted offer would otherwise ask again.
  strObsoleteTemplateFile.Empty();
  if (ControlServices().MessageBox(u"Graph files are now saved within the .QNN file. Do you want to delete the "
                                   u"associated .TEE file from disc as it is no longer needed?",
                                   CString(), MB_YESNO) == IDYES)
    ::DeleteFileW(path);
}

int CGraphObj::ResetGraph() {
  if (ControlServices().MessageBox(u"Are you sure you want to reset this graph?", CString(), MB_OKCANCEL) == IDCANCEL)
    return 0;
  // This deletes the wrapper along with its chart, so RegisterInGroup has to create the window
  // anew.
  InitGraphDefaults();
  RegisterInGroup();
  return 1;
}

int CGraphObj::SetGraphTypeByName(const CString& name) {
  const int type = GraphTypeFromName(name);
  // An unknown name leaves the type as it was. A known one only changes the setting; the chart is
  // not rebuilt here.
  if (type < 0) return 0;
  settings.nType = type;
  return 1;
}

void CGraphObj::AddSeriesToEngineGraph(const CString& variable) {
  // Only these types are announced to the engine; for the others the call does nothing.
  switch (settings.nType) {
    case GRAPH_LINE: case GRAPH_POINT: case GRAPH_AREA: case GRAPH_STACKED_AREA: case GRAPH_GANTT:
    case GRAPH_SENSITIVITY: {
      DELVOGRAPHSERIESREQUEST request;
      request.nControlID = nControlID;
      request.strVariable = variable;
      ControlServices().EngineOperation(4, &request);
      break;
    }
    default: break;
  }
}

void CGraphObj::SaveScreenForPlayer() {
  // Other hosts never save from here, and neither does a player whose library has not filled in
  // s_saveScreen.
  if (!PlayerHost() || !s_saveScreen) return;
  // A project opened from a package has no screen file of its own to
  // write: the change lives until the screen closes.
  if (ControlServices().CommandProc(104, 131, nullptr) == 1) return;
  s_saveScreen(GetDocument());
}

// --- series names

CString CGraphObj::FormatSeriesTitle(const CString& variable, const CString& run, BOOL right_axis) const {
  CString text;
  const int type = settings.nType;
  // Pie, radar and the types numbered after sensitivity carry no axis side: "Sales, Base" against
  // "Sales, Base, RHS" for a line on the right axis.
  if (type == GRAPH_PIE || type == GRAPH_RADAR || type > GRAPH_SENSITIVITY)
    text.Format(u"%s, %s", variable.GetString(), run.GetString());
  else
    text.Format(right_axis ? u"%s, %s, RHS" : u"%s, %s, LHS", variable.GetString(), run.GetString());
  return text;
}

// Looks for the full title, row number included: text "Sales, Base, LHS" with n 2 finds "2 -
// Sales, Base, LHS" in any case. The first match wins; -1 also means there is no chart window.
int CGraphObj::FindSeriesIndex(const CString& text, int n) {
  chart::CChartCtrl* c = ChartOrNull();
  if (!c) return -1;
  CString wanted;
  wanted.Format(u"%d - %s", n, text.GetString());
  for (int i = 0; i < c->SeriesCount(); ++i)
    if (wanted.CompareNoCase(c->Series(i).title.c_str()) == 0) return i;
  return -1;
}

// An n of -1 sets the text as it is, without a row prefix. The index must be that of an existing
// series.
void CGraphObj::SetSeriesTitle(int series, const CString& text, int n) {
  CString title;
  if (n == -1)
    title = text;
  else
    title.Format(u"%d - %s", n, text.GetString());
  settings.pChart->Chart().Series(series).title = title.str();
}

int CGraphObj::RemoveUnboundSeries() {
  chart::CChartCtrl* c = ChartOrNull();
  if (!c) return 1;
  // Runs backwards because each removal shifts the series after it. Titles that begin with exactly
  // "Series" stay.
  for (int i = c->SeriesCount() - 1; i >= 0; --i)
    if (c->Series(i).title.compare(0, 6, u"Series") != 0) c->RemoveSeries(i);
  return 1;
}

// Removes chart series whose variable or run is no longer wanted. Sensitivity graphs are left
// alone. Removal is first only marked in go, so that indices stay stable while titles are
// examined.
void CGraphObj::PruneSeries(const CStringArray& variables, const CStringArray& runs) {
  chart::CChartCtrl* c = ChartOrNull();
  if (!c || settings.nType == GRAPH_SENSITIVITY) return;
  const int type = settings.nType;
  std::vector<bool> go(size_t(c->SeriesCount()), false);
  bool any_run_file = false;
  // One variable naming a .qdf file is enough to keep every series, outside the live hosts.
  for (INT_PTR v = 0; v < variables.GetSize(); ++v) any_run_file |= variables[v].Find(u".qdf") >= 0;
  for (int i = 0; i < c->SeriesCount(); ++i) {
    CString title(c->Series(i).title.c_str());
    // Live titles are compared as bare variable names, without row number, run or side.
    if (LiveHost()) {
      bool known = false;
      for (INT_PTR v = 0; v < variables.GetSize(); ++v) known |= title.CompareNoCase(variables[v]) == 0;
      go[size_t(i)] = !known;
      continue;
    }
    bool keep = false;
    const int dash = title.Find(u" - ", 1);
    int n = 0;
    // Splits off the row number: "0 - Sales, Base, LHS" has its dash at 1, giving row 0 and
    // "Sales, Base, LHS". A number equal to the row count is stripped too, but has no row to look
    // up.
    if (dash > 0 && leading_int(title.Left(dash), &n) && n >= 0 && n <= settings.arrSeries.GetSize()) {
      title = title.Mid(dash + 3);
      if (n < settings.arrSeries.GetSize()) {
        const int runs_kind = settings.arrSeries[n]->nGraphRuns;
        // Rows with these two run settings keep their series whatever the run list holds.
        keep |= runs_kind == 2 || runs_kind == 3;
      }
    }
    keep |= any_run_file;
    CString bare = title;
    // The axis side is cut for the comparison, since the names made below are only "variable,
    // run"; "Sales, Base, LHS" becomes "Sales, Base".
    if (bare.GetLength() >= 5 &&
        (bare.Right(5).CompareNoCase(u", LHS") == 0 || bare.Right(5).CompareNoCase(u", RHS") == 0))
      bare = bare.Left(bare.GetLength() - 5);
    for (INT_PTR v = 0; v < variables.GetSize() && !keep; ++v)
      for (INT_PTR r = 0; r < runs.GetSize() && !keep; ++r) {
        // When a single run is shown, only the first run in the list counts as wanted.
        if (settings.bShowOneRun && r > 0) break;
        CString made;
        made.Format(u"%s, %s", variables[v].GetString(), runs[r].GetString());
        keep = bare.CompareNoCase(made) == 0;
      }
    if (type == GRAPH_PIE || type == GRAPH_RADAR || type == GRAPH_STACKED_VERT_SUBSCRIPT_BAR ||
        type == GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR)
      keep = true;
    if (keep) continue;
    // For a subscripted title such as "Sales[North], Base, LHS" the name before the bracket,
    // "Sales", goes to the host, and the series is removed only if the answer is 1.
    const int bracket = FindCharOutsideQuotes(&title, 1, u'[');
    if (bracket > 0) {
      const CString base = title.Left(bracket);
      go[size_t(i)] = ControlServices().CommandProc(103, 2, const_cast<char16_t*>(base.GetString())) == 1;
    } else {
      // A title without a comma cannot be of the "variable, run" form, so such a series is kept.
      go[size_t(i)] = title.Find(u',', 1) > 0;
    }
  }
  // Removes from the end so that the marks still fit the remaining indices.
  for (int i = int(go.size()) - 1; i >= 0; --i)
    if (go[size_t(i)] && i < c->SeriesCount()) c->RemoveSeries(i);
}

void CGraphObj::PruneSeriesForRuns(const CStringArray& variables) {
  CStringArray runs;
  GetRunList(&runs);
  PruneSeries(variables, runs);
}

// Deletes the graph's rows in settings; the series in the chart are not touched.
void CGraphObj::ClearSeries() { DeleteGraphRows(settings.arrSeries); }

// --- CControl answers

void CGraphObj::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CGraphObj*>(target)) {
    t->settings.CopyForClone(settings);
    // The prefix makes CreateChartWindow give the copy a template file of its own. It is added
    // once, so a copy of a copy does not carry it twice.
    if (!starts_with(t->settings.strFilename, u"Clone:")) t->settings.strFilename = u"Clone:" + t->settings.strFilename;
    DeleteGraphRows(t->settings.arrSeries);
    for (INT_PTR i = 0; i < settings.arrSeries.GetSize(); ++i) t->settings.arrSeries.Add(settings.arrSeries[i]->Clone());
    // Captures the look now on screen, including changes not yet saved. The bytes stay with this
    // source graph too, and the target gets its own copy below.
    if (!pTemplateData && settings.pChart && settings.pChart->HasWindow()) {
      try {
        CaptureTemplateData();
      } catch (const chart::chart_error&) {
      }
    }
    t->pTemplateData.reset();
    if (pTemplateData) t->StoreTemplateData(*pTemplateData);
  }
  CControl::CopyProperties(target, offset, dx, dy);
}

// Writes plain settings only: neither the rows nor the template bytes are included. It also closes
// the control element, which is not opened in this function.
void CGraphObj::WriteXml(std::ostream& out) {
  using namespace control_xml;
  CControl::WriteXml(out);
  write_tag(out, "<GraphObj>", 6);
  write_int(out, "bRTAdd", settings.bRTAdd, 8);
  write_int(out, "bRTChange", settings.bRTChange, 8);
  write_int(out, "bRTClone", settings.bRTClone, 8);
  write_int(out, "bRTDelete", settings.bRTDelete, 8);
  write_int(out, "bShowOneRun", settings.bShowOneRun, 8);
  write_float(out, "fDisplayTime", settings.fDisplayTime, 8);
  write_float(out, "fXAxisConvert", settings.fXAxisConvert, 8);
  write_float(out, "fXAxisOffset", settings.fXAxisOffset, 8);
  write_int(out, "nDefaultLineWidth", settings.nDefaultLineWidth, 8);
  write_int(out, "nType", settings.nType, 8);
  write_text(out, "strFilename", settings.strFilename, 8);
  write_text(out, "strTimeBase", settings.strTimeBase, 8);
  write_tag(out, "</GraphObj>", 6);
  write_tag(out, "</control>", 4);
}

void CGraphObj::ApplyStyles(BOOL quiet) {
  CControl::ApplyStyles(quiet);
  RebuildChart();
  // Saved last, once the chart reflects the new styles.
  SaveScreenForPlayer();
}

int CGraphObj::UpdateOthers(int code) {
  const int status = ControlServices().EngineOperation(14, nullptr);
  // Live hosts append values whatever the engine's status is. Elsewhere, status 1 updates only
  // graphs with bWIPT set and leaves the others as they are; any other status rebuilds from the
  // run data.
  if (LiveHost()) {
    LiveUpdate();
  } else if (status == 1) {
    if (m_prop.bWIPT) LiveUpdate();
  } else {
    RebuildChart();
  }
  return CControl::UpdateOthers(code);
}

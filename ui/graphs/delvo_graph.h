#pragma once
// CDelvoGraph: the chart graph (control type 21), a graph drawn entirely by
// the chart component. Each series row names variables, the runs to take
// them from and the chart series kind that shows them; the control reads
// every variable of every run through the run-data requests and lays the
// values into series it names itself ("DelvoSeries_..."), leaving series
// that a designer or a template added alone. Everything else about the
// chart's look is the component's own saved state, kept in the screen file
// as the template bytes.
#include <functional>
#include <memory>
#include <vector>

#include "common/graph_settings.h"
#include "ui/controls/control.h"
#include "ui/graphs/chart_wrapper.h"
#include "ui/graphs/graph_dialogs.h"

class CDelvoGraph : public CControl, public graph_table_source {
  DECLARE_SERIAL(CDelvoGraph)

 public:
  static constexpr UINT kChartId = 124;
  // Title slots: 0 to 5 the axis captions (left, right, top, bottom, depth
  // right, depth top), 6 to 10 the titles (graph title, sub title,
  // subfooter, footer, legend title).
  static constexpr int kAxisSlots = 6;
  static constexpr int kTitleSlots = 5;

  CDelvoGraph();
  // A chart graph inserted at `point`: 250 x 200.
  explicit CDelvoGraph(CPoint point);
  ~CDelvoGraph() override;

  // Defaults of every setting this control uses (rows and title lines
  // stay), a new chart wrapper, no template.
  void InitGraphDefaults();
  // A graph command's action: 1 carried out or accepted, -1 not supported.
  int ExecuteGraphAction(const CString& argument, const COMMAND& command);
  // Removes this control's series and builds every row's anew.
  void RebuildChart(int flag);
  // Asks first; 1 when reset, 0 when cancelled.
  int ResetGraph();
  int ShowPrintPreview();
  int ShowExportDialog();
  // The values table's lists: the names (each once), and for each name its
  // row's custom title, right-axis flag and position.
  void ListTableVariables(CStringArray& names, CStringArray* titles, CArray<int, int>* right_axis,
                          CArray<int, int>* positions);
  void ListTableVariables(CStringArray& names) override { ListTableVariables(names, nullptr, nullptr, nullptr); }
  GRAPH_SETTINGS& TableSettings() override { return settings; }
  // The time single-point rows show (stored in fDisplayTime).
  float ResolveDisplayTime(const CString& run, const CString& variable);
  // The legend text of series `index` (kind 0 series, 1 point entries):
  // the answer is kind - 1; `text` may be replaced.
  int OnLegendText(int kind, int index, std::u16string& text);
  // Title exchange with the chart: set 1 pushes the stored texts as they
  // stand (a title with no stored lines keeps the chart's own), 0 pulls
  // the chart's texts back (unless one is pending).
  void PushTitleTexts();
  void PullTitleTexts();
  // The chart, or null without a window.
  chart::CChartCtrl* Chart();
  // The template bytes kept for the chart (null when none).
  const std::vector<BYTE>* TemplateData() const { return pTemplateData.get(); }
  void StoreTemplateData(const std::vector<BYTE>& bytes);

  // --- CControl
  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"DelvoGraph"; }
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_DELVOGRAPH; }
  void SetDesignMode(BOOL design) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // Opens the values table for a graph (command "Table"); filled where the
  // dialog lives.
  static std::function<void(CDelvoGraph*, const CString&)> GraphValuesTable;

  BOOL bAdjustGanttBars = 0;
  GRAPH_SETTINGS settings;
  BOOL bTitleTextPending[kTitleSlots] = {};
  BOOL bAxisCaptionPending[kAxisSlots] = {};
  int32_t nReservedInts[4] = {};

 private:
  friend struct delvo_series_builder;
  void ApplyTemplate();
  void CaptureTemplateData();
  void ApplyTitleTexts();
  void ExchangeTitleLines(int title, CStringArray& lines, BOOL set);
  void ExchangeAxisCaption(int axis, CString& caption, BOOL set);
  CStringArray& TitleList(int title);
  CString& AxisCaption(int axis);
  void DeleteChart();

  std::unique_ptr<std::vector<BYTE>> pTemplateData;
};

// Whether `title` (compared without regard to case in its first 12
// characters) names a series this control builds.
bool IsDelvoSeriesTitle(const std::u16string& title);

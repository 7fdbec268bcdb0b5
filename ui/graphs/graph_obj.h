#pragma once
// CGraphObj: the graph control (type 6). It shows model results in a chart
// of the platform's chart component, hosted as a child window: one chart
// series per plotted variable and run, built from the graph's rows (one
// PROP_GRAPH_ROW per graph variable) and the engine's run data, with the
// chart's own look kept as template bytes in the screen file. The settings
// block (GRAPH_SETTINGS) is what the property editor edits in place.
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "common/delvo_utilities.h"
#include "common/graph_settings.h"
#include "ui/controls/control.h"
#include "ui/graphs/chart_wrapper.h"
#include "ui/graphs/graph_dialogs.h"

class CControlDocument;

// The live-update list: the run being simulated and what is plotted.
struct GRAPH_RUN_LIST {
  CString strLiveRun;
  CDelvoStringArray arrLiveVariables;
  CDelvoStringArray arrLiveTitles;
  CArray<int, int> arrLiveRows;
  CArray<int, int> arrLiveRightAxis;
};

// Posted to the graph by its own save: the question about the separate
// template file is asked once the save is over.
constexpr UINT WM_GRAPH_OFFER_DELETION = WM_USER + 71;

// The chart window's child ID inside the graph's window.
constexpr UINT GRAPH_CHART_ID = 123;

class CGraphObj : public CControl, public graph_table_source {
  DECLARE_SERIAL(CGraphObj)

 public:
  CGraphObj();
  // A new graph placed at `point`: 250 x 200.
  explicit CGraphObj(CPoint point);
  ~CGraphObj() override;

  // --- CControl
  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"DelvoGraph"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  CString GetControlText() override;
  int GetControlType() override { return CTL_GRAPH; }
  void SetDesignMode(BOOL design) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The values table's questions: the plotted variables and the settings.
  void ListTableVariables(CStringArray& names) override;
  GRAPH_SETTINGS& TableSettings() override { return settings; }

  // Replaces the chart's title by one line.
  virtual void SetGraphTitle(const CString& text);

  // --- the object (graph_obj.cpp)
  void SetAutoRepaint(BOOL on);
  void ClearSeries();
  // The project folder followed by "Graphs\".
  CString GetGraphsFolder();
  CString FormatSeriesTitle(const CString& variable, const CString& run, BOOL right_axis) const;
  int FindSeriesIndex(const CString& text, int n);
  void SetSeriesTitle(int series, const CString& text, int n);
  int RemoveUnboundSeries();
  void PruneSeries(const CStringArray& variables, const CStringArray& runs);
  void PruneSeriesForRuns(const CStringArray& variables);
  void LoadTemplate();
  void SaveTemplateAs(const CString& name);
  // "%s_GPH%d.TEE" from the screen's title (less ".qnn") and the ID.
  CString DefaultTemplateName();
  void StoreTemplateData(const std::vector<BYTE>& bytes);
  void CaptureTemplateData();
  void FreeTemplateData();
  const std::vector<BYTE>* TemplateData() const { return pTemplateData.get(); }
  int ResetGraph();
  int SetGraphTypeByName(const CString& name);
  void AddSeriesToEngineGraph(const CString& variable);
  // A separate template file that the screen file now holds: asks once,
  // outside any save, whether to delete it (see graph_obj.cpp).
  void OfferTemplateFileDeletion();

  // --- commands and verbs (graph_actions.cpp)
  int ExecuteGraphAction(const CString& argument, const COMMAND& command, CWnd* view, const CString& text,
                         const CString& extra);
  int AddVariable(const CString& text, const CString& title_template);
  int RemoveVariable(const CString& name);

  // --- read-outs (graph_readouts.cpp)
  void ShowAxisTitles(const CString& left, const CString& right);
  void ShowValueFooter(const CString& left, const CString& right);
  void ShowPieValues(float value, float time, const CString& label);
  void ShowBarValues(float value, float time, const CString& text, int n);
  void ShowBarTitles(const CString& left, const CString& right);
  void ApplyTitleTemplate();
  void ApplyAutoScale();
  CString GetVariableUnits(const CString& name);
  void OnGetSeriesText(int kind, int index, std::u16string& text);
  void ExpandSubscriptList(const CString& name, CStringArray& names, CStringArray* labels);

  // --- run data (graph_run_data.cpp)
  void RebuildChart();
  void BuildSeriesList(CDelvoStringArray& variables, CDelvoStringArray& titles, CArray<int, int>& right_axis,
                       CArray<int, int>& rows);
  void LoadLineSeries(const CString& variable, const CString& run, const CString& text, BOOL no_final_point,
                      BOOL right_axis, int* counter, int row);
  void LoadBarSeries(const CString& variable, const CString& run, const CString& text, BOOL no_final_point,
                     BOOL right_axis, int* counter, int row);
  void LoadPieRadarSeries(const CString& variable, const CString& run, const CString& text, BOOL no_final_point,
                          BOOL right_axis, int* counter, int row);
  void LoadGanttSeries(const CString& variable, const CString& run, const CString& text, BOOL no_final_point,
                       BOOL right_axis, int* counter, int row);
  void LoadSensitivityBands(const CString& variable, const CString& run, const CString& text,
                            BOOL no_final_point, BOOL right_axis, int* counter, int row);
  void LoadSubscriptBarSeries(const CStringArray& runs);
  int GetValuesAtTime(const CString& run_file, const CString& variable, CArray<float, float>& values,
                      CStringArray& labels, BOOL single);
  void LiveUpdate();
  void ResetLiveSeriesList();
  void LiveAppendLineSeries(float value, float initial_time, float time, const CString& text,
                            const CString& variable, const CString& run, BOOL right_axis, int row);
  void SetSeriesLineStyle(int row, int style);

  // --- stored form and template loading (graph_obj_serialize.cpp)
  void LoadGraphFile(const CString& name, BYTE show_dialog);

  // --- chart set-ups (graph_setup.cpp)
  void ApplyTypeSetup();
  // A new series of the graph type's kind set up as a loader makes it;
  // its index.
  int AddSetUpSeries(int series_kind, BOOL right_axis, int row);
  void ApplyLineDetails(int series, int row);
  void ApplySeriesColour(int series);
  COLORREF SeriesColourAt(int position) const;

  // The chart, or null without a window.
  chart::CChartCtrl* ChartOrNull();

  BOOL bLegacySeriesTitles = 0;
  GRAPH_SETTINGS settings;
  int bTitleTextPending[5] = {};
  int bAxisCaptionPending[6] = {};
  int nReservedInts[4] = {};
  int nLoadedType = 0;
  float fCursorTime;
  std::unique_ptr<std::vector<BYTE>> pTemplateData;
  GRAPH_RUN_LIST runList;
  // A template file in the Graphs folder that the screen file now holds
  // (set while saving; the question about it is asked afterwards).
  CString strObsoleteTemplateFile;

  // Saving the screen document from a graph (the runtime player saves after
  // the chart editor or the properties change the graph): filled by the
  // library with the screen document's save; null saves nothing.
  static std::function<BOOL(CControlDocument*)> s_saveScreen;
  // Opens the property editor on a control of a kind (the screen view's);
  // null does nothing.
  static std::function<void(CControl*, int)> s_showPropertySheet;
  // The values of a variable across the simulations of a sensitivity run
  // at one time (run file, variable, time variable, time, array or null,
  // capacity): their number. Null until the engine binding offers it.
  static std::function<int(const CString&, const CString&, const CString&, float, float*, int)> s_sensitivityAtTime;

 private:
  // The host kind's group: 3 and 9 feed graphs step by step.
  static bool LiveHost();
  static bool PlayerHost();
  void InitGraphDefaults();
  void CreateChartWindow();
  void WireChartEvents();
  // Saves the screen after the player changed the graph (never from a
  // package).
  void SaveScreenForPlayer();
  // The pie/radar/bar template of a row (its own, else the graph's).
  CString RowTemplate(int row) const;
  // The x position of a time.
  double XOf(float t) const;
};

// The graph commands' handler behind the controls' GraphCommand seam: the
// graph control's action, or 0 for a control that is not one of ours.
int RouteGraphCommand(CControl* control, const CString& argument, const COMMAND& command, BOOL temporary,
                      const CString& extra);

// The graph type's series kind (line 0, bar 1, ...); -1 for none.
int GraphSeriesKindOf(int graph_type);
// The text class of a chart series kind for title templates (1 to 5); 0
// for kinds without one.
int SeriesTextClass(int series_kind);

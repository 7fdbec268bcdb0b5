#pragma once
// The settings block of both graph controls (the graph and the chart
// graph), which the property editor edits in place: it compiles this same
// layout, so field order and widths are fixed.
#include "common/delvo_utilities.h"
#include "common/graph_records.h"

class CTChartWrapper;

constexpr int GRAPH_SERIES_COLOURS = 16;
constexpr int GRAPH_BANDS = 8;

// Graph types (nType).
enum GraphType {
  GRAPH_LINE = 0,
  GRAPH_VERTICAL_BAR = 1,
  GRAPH_PIE = 2,
  GRAPH_RADAR = 3,
  GRAPH_POINT = 4,
  GRAPH_HORIZ_BAR = 5,
  GRAPH_STACKED_VERT_BAR = 6,
  GRAPH_STACKED_HORIZ_BAR = 7,
  GRAPH_AREA = 8,
  GRAPH_STACKED_AREA = 9,
  GRAPH_STACKED_VERT_SUBSCRIPT_BAR = 10,
  GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR = 11,
  GRAPH_GANTT = 12,
  GRAPH_SENSITIVITY = 13,
};
constexpr int GRAPH_TYPE_COUNT = 14;

// The type's name as scripts and the property editor give it; null outside
// 0 to 13.
const char16_t* GraphTypeName(int type);
// The type of a name (compared without regard to case), or -1.
int GraphTypeFromName(const CString& name);

struct GRAPH_SETTINGS {
  GRAPH_SETTINGS() = default;
  // The rows are owned: the block is never copied whole.
  GRAPH_SETTINGS(const GRAPH_SETTINGS&) = delete;
  GRAPH_SETTINGS& operator=(const GRAPH_SETTINGS&) = delete;
  // Deletes the rows; the chart wrapper is its control's to delete.
  ~GRAPH_SETTINGS() { DeleteGraphRows(arrSeries); }

  // Every field its default but the series title template, the value text
  // and the title and caption lines from arrTitleText on; deletes the rows.
  // The chart wrapper is left to the caller.
  void SetDefaults();
  // Copies the fields a cloned graph takes: all but the rows, the chart,
  // the two chart options, the value text, the selected variable and the
  // title and caption lines.
  void CopyForClone(const GRAPH_SETTINGS& other);

  BOOL bRTAdd = 0;
  BOOL bRTChange = 0;
  BOOL bRTClone = 0;
  BOOL bRTDelete = 0;
  BOOL bShowOneRun = 0;
  BOOL bChartOption1 = 1;
  BOOL bChartOption2 = 0;
  BOOL bShowDataLabels = 0;
  int nDataLabelStyle = 0;
  int nDefaultLineWidth = 1;
  int nType = GRAPH_LINE;
  float fDisplayTime = 0.0f;
  float fXAxisConvert = 1.0f;
  float fXAxisOffset = 0.0f;
  CGraphRowArray arrSeries;
  CTChartWrapper* pChart = nullptr;
  CString strFilename;
  CString strLoadedFilename;
  CString strTimeBase = u"Time";
  CString strCustomSeriesTitle;
  CString strCustomXTitle;
  CString strCustomYTitle;
  float fStoredValue1 = 0.0f;
  float fStoredValue2 = 0.0f;
  BOOL bAutoAxisTitles = 1;
  int nDisplayTimeMode = 2;  // 0 initial, 1 special, 2 final time, 3 fDisplayTime
  CString strValueText;
  BOOL bAutoScale = 1;
  BOOL bReverseRuns = 0;
  BOOL bReverseSeries = 0;
  BOOL bRadarOption = 0;
  BOOL bClipStackedNegatives = 0;
  COLORREF arrSeriesColours[GRAPH_SERIES_COLOURS] = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080,
                                                     0xFF00FF, 0x808000, 0x800000, 0x000080, 0x00FF00, 0x008080,
                                                     0x800080, 0xFFFF00, 0x000000, 0xC0DCC0};
  COLORREF arrBandColours[GRAPH_BANDS] = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000,
                                          0xFFFFFF, 0x808080, 0xFF00FF, 0x808000};
  float arrBandPercent[GRAPH_BANDS] = {50, 75, 95, 0, 0, 0, 0, 0};
  BOOL bDefaultColours = 1;
  BOOL bShowWorkbenchVariable = 0;
  BOOL bShowBandLines = 0;
  BOOL bBarBorders = 0;
  CString strSelectedVariable;
  CString strTitleTemplate;
  CStringArray arrTitleText;
  CStringArray arrSubTitleText;
  CStringArray arrSubFooterText;
  CStringArray arrFooterText;
  CStringArray arrLegendTitleText;
  CString strAxisCaptionLeft;
  CString strAxisCaptionRight;
  CString strAxisCaptionTop;
  CString strAxisCaptionBottom;
  CString strAxisCaptionDepthRight;
  CString strAxisCaptionDepthTop;
};

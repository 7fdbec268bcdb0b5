/*
 * Turns graph type codes into names and back, and resets or copies the settings of a graph. Both
 * name lookups share one table indexed by type code. The settings block owns its rows and cannot
 * be assigned whole, so the two methods go field by field: SetDefaults takes its values from a
 * freshly built block, CopyForClone from another graph. A field added to the block therefore needs
 * its place in both lists, or has to be left out of one on purpose.
 */
#include "common/graph_settings.h"

namespace {

// The order has to match the GraphType values, as the index is the code: entry 5, "Horiz. Bar",
// belongs to GRAPH_HORIZ_BAR. One name too few would still compile and leave a null last entry for
// the lookups.
const char16_t* const kTypeNames[GRAPH_TYPE_COUNT] = {
    u"Line",      u"Vertical Bar",     u"Pie",  u"Radar",        u"Point",
    u"Horiz. Bar", u"Stack. Vert. Bar", u"Stack. Horiz. Bar", u"Area", u"Stacked Area",
    u"Stack. V. Subsc. Bar", u"Stack. H. Subsc. Bar", u"Gantt", u"Sensitivity"};

}  // namespace

const char16_t* GraphTypeName(int type) { return type >= 0 && type < GRAPH_TYPE_COUNT ? kTypeNames[type] : nullptr; }

int GraphTypeFromName(const CString& name) {
  for (int i = 0; i < GRAPH_TYPE_COUNT; ++i)
    if (name.CompareNoCase(kTypeNames[i]) == 0) return i;
  return -1;
}

void GRAPH_SETTINGS::SetDefaults() {
  // The fields that keep their values across a reset.
  const CString series_title = strCustomSeriesTitle, value_text = strValueText;
  CStringArray lines[5];
  // Pointers to the members themselves, in the same index order as lines, so that one loop saves
  // the five lists and another restores them.
  CStringArray* own[5] = {&arrTitleText, &arrSubTitleText, &arrSubFooterText, &arrFooterText, &arrLegendTitleText};
  for (int i = 0; i < 5; ++i) lines[i].Copy(*own[i]);
  const CString captions[6] = {strAxisCaptionLeft,   strAxisCaptionRight,      strAxisCaptionTop,
                               strAxisCaptionBottom, strAxisCaptionDepthRight, strAxisCaptionDepthTop};
  CTChartWrapper* chart = pChart;

  // Pointers to these rows held elsewhere must not be used after this.
  DeleteGraphRows(arrSeries);
  // fresh supplies the member initialisers of the header, which keeps the defaults in one place.
  // It has no rows of its own for its destructor to delete when the function ends.
  GRAPH_SETTINGS fresh;
  bRTAdd = fresh.bRTAdd, bRTChange = fresh.bRTChange, bRTClone = fresh.bRTClone, bRTDelete = fresh.bRTDelete;
  bShowOneRun = fresh.bShowOneRun, bChartOption1 = fresh.bChartOption1, bChartOption2 = fresh.bChartOption2;
  bShowDataLabels = fresh.bShowDataLabels, nDataLabelStyle = fresh.nDataLabelStyle;
  nDefaultLineWidth = fresh.nDefaultLineWidth, nType = fresh.nType, fDisplayTime = fresh.fDisplayTime;
  fXAxisConvert = fresh.fXAxisConvert, fXAxisOffset = fresh.fXAxisOffset;
  strFilename = fresh.strFilename, strLoadedFilename = fresh.strLoadedFilename, strTimeBase = fresh.strTimeBase;
  strCustomXTitle = fresh.strCustomXTitle, strCustomYTitle = fresh.strCustomYTitle;
  fStoredValue1 = fresh.fStoredValue1, fStoredValue2 = fresh.fStoredValue2;
  bAutoAxisTitles = fresh.bAutoAxisTitles, nDisplayTimeMode = fresh.nDisplayTimeMode;
  bAutoScale = fresh.bAutoScale, bReverseRuns = fresh.bReverseRuns, bReverseSeries = fresh.bReverseSeries;
  bRadarOption = fresh.bRadarOption, bClipStackedNegatives = fresh.bClipStackedNegatives;
  for (int i = 0; i < GRAPH_SERIES_COLOURS; ++i) arrSeriesColours[i] = fresh.arrSeriesColours[i];
  for (int i = 0; i < GRAPH_BANDS; ++i)
    arrBandColours[i] = fresh.arrBandColours[i], arrBandPercent[i] = fresh.arrBandPercent[i];
  bDefaultColours = fresh.bDefaultColours, bShowWorkbenchVariable = fresh.bShowWorkbenchVariable;
  bShowBandLines = fresh.bShowBandLines, bBarBorders = fresh.bBarBorders;
  strSelectedVariable = fresh.strSelectedVariable, strTitleTemplate = fresh.strTitleTemplate;

  strCustomSeriesTitle = series_title, strValueText = value_text;
  for (int i = 0; i < 5; ++i) own[i]->Copy(lines[i]);
  strAxisCaptionLeft = captions[0], strAxisCaptionRight = captions[1], strAxisCaptionTop = captions[2];
  strAxisCaptionBottom = captions[3], strAxisCaptionDepthRight = captions[4], strAxisCaptionDepthTop = captions[5];
  pChart = chart;
}

// The target keeps its own value in each field left out. The rows above all cannot be taken over
// by pointer: both destructors would then delete the same ones.
void GRAPH_SETTINGS::CopyForClone(const GRAPH_SETTINGS& o) {
  bRTAdd = o.bRTAdd, bRTChange = o.bRTChange, bRTClone = o.bRTClone, bRTDelete = o.bRTDelete;
  bShowOneRun = o.bShowOneRun, bShowDataLabels = o.bShowDataLabels, nDataLabelStyle = o.nDataLabelStyle;
  nDefaultLineWidth = o.nDefaultLineWidth, nType = o.nType, fDisplayTime = o.fDisplayTime;
  fXAxisConvert = o.fXAxisConvert, fXAxisOffset = o.fXAxisOffset;
  strFilename = o.strFilename, strLoadedFilename = o.strLoadedFilename, strTimeBase = o.strTimeBase;
  strCustomSeriesTitle = o.strCustomSeriesTitle, strCustomXTitle = o.strCustomXTitle;
  strCustomYTitle = o.strCustomYTitle, fStoredValue1 = o.fStoredValue1, fStoredValue2 = o.fStoredValue2;
  bAutoAxisTitles = o.bAutoAxisTitles, nDisplayTimeMode = o.nDisplayTimeMode, bAutoScale = o.bAutoScale;
  bReverseRuns = o.bReverseRuns, bReverseSeries = o.bReverseSeries, bRadarOption = o.bRadarOption;
  bClipStackedNegatives = o.bClipStackedNegatives;
  for (int i = 0; i < GRAPH_SERIES_COLOURS; ++i) arrSeriesColours[i] = o.arrSeriesColours[i];
  for (int i = 0; i < GRAPH_BANDS; ++i) arrBandColours[i] = o.arrBandColours[i], arrBandPercent[i] = o.arrBandPercent[i];
  bDefaultColours = o.bDefaultColours, bShowWorkbenchVariable = o.bShowWorkbenchVariable;
  bShowBandLines = o.bShowBandLines, bBarBorders = o.bBarBorders, strTitleTemplate = o.strTitleTemplate;
}

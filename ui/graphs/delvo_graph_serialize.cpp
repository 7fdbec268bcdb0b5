// The chart graph's record in the screen file and its XML description.
#include "common/archive_values.h"
#include "ui/controls/control_xml.h"
#include "ui/graphs/delvo_graph.h"

namespace {

// The bytes of the template: a count checked against what is left.
std::vector<BYTE> ReadTemplate(CArchive& ar) {
  int length = 0;
  ar >> length;
  // A negative count is refused before the casts below, which would turn it into a huge unsigned
  // size.
  if (length < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(static_cast<ULONGLONG>(length));
  std::vector<BYTE> bytes(static_cast<size_t>(length));
  if (length) ar.Read(bytes.data(), static_cast<UINT>(length));
  return bytes;
}

// A typed group read into the fields it names; the rest is skipped.
template <class T>
void ReadGroup(CArchive& ar, std::initializer_list<T*> fields, int kind) {
  int count = 0;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  int known = 0;
  // The count comes from the file, so it may differ from the number of fields. With 2 stored
  // values and 7 fields, two are read and the other five keep what they held; with 9 stored, seven
  // are read and the last two go to SkipArchiveValues, which leaves the archive at the next group.
  for (T* f : fields) {
    if (known >= count) break;
    ar >> *f;
    ++known;
  }
  SkipArchiveValues(ar, known, count, kind);
}

}  // namespace

// Both branches walk the same sequence of values, so a field added to one must be added at the
// same place in the other. The version pair is taken after the base class has run; the reading
// branch uses it to tell which of the last blocks the record holds.
void CDelvoGraph::Serialize(CArchive& ar) {
  CControl::Serialize(ar);
  GRAPH_SETTINGS& s = settings;
  UINT major = static_cast<UINT>(m_prop.nFileVersion), minor = static_cast<UINT>(m_prop.nBuild);
  if (ar.IsStoring()) {
    // The rows are written in the current layout, so they get the current numbers and not those
    // the control was loaded with.
    major = CONTROL_FILE_VERSION;
    minor = CONTROL_FILE_BUILD;
    ar << s.bRTAdd << s.bRTChange << s.bRTClone << s.bRTDelete << s.nDefaultLineWidth << s.fDisplayTime << s.nType
       << s.fXAxisConvert << s.fXAxisOffset << s.bShowOneRun << s.strFilename << s.strTimeBase << s.bShowDataLabels
       << s.nDataLabelStyle;
    ar << static_cast<int>(s.arrSeries.GetSize());
    for (INT_PTR i = 0; i < s.arrSeries.GetSize(); ++i) s.arrSeries[i]->Serialize(ar, major, minor);
    ar << s.strCustomSeriesTitle << s.fStoredValue1 << s.fStoredValue2 << s.bAutoAxisTitles << s.nDisplayTimeMode
       << s.strCustomXTitle << s.strCustomYTitle << s.bAutoScale << s.bDefaultColours;
    for (COLORREF c : s.arrSeriesColours) ar << c;
    ar << s.bReverseSeries << s.bReverseRuns << s.bRadarOption << s.bShowWorkbenchVariable;
    ar << GRAPH_BANDS;
    for (int i = 0; i < GRAPH_BANDS; ++i) ar << s.arrBandColours[i] << s.arrBandPercent[i];
    ar << s.bShowBandLines << s.bBarBorders;
    // The chart's own state when it is there; a graph whose chart never
    // came up keeps the bytes it was loaded with.
    BOOL option1 = s.bChartOption1, option2 = s.bChartOption2;
    std::vector<BYTE> bytes;
    if (s.pChart && s.pChart->HasWindow()) {
      pTemplateData.reset();
      try {
        bytes = s.pChart->ExportTemplate();
        option1 = s.pChart->GetOptionFlag(1);
        option2 = s.pChart->GetOptionFlag(2);
      } catch (const chart::chart_error&) {
      }
    } else if (pTemplateData) {
      bytes = *pTemplateData;
    }
    ar << static_cast<int>(bytes.size());
    if (!bytes.empty()) ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Each group starts with the number of values that follow it, and that number must change with
    // the list. The reader uses it to cope with shorter or longer groups; the four zeros further
    // down are empty groups, which it steps over as kinds 3 to 6.
    ar << 7 << s.strTitleTemplate << s.strAxisCaptionLeft << s.strAxisCaptionRight << s.strAxisCaptionTop
       << s.strAxisCaptionBottom << s.strAxisCaptionDepthRight << s.strAxisCaptionDepthTop;
    ar << 2 << option1 << option2;
    ar << 1 << s.bClipStackedNegatives;
    ar << 0 << 0 << 0 << 0;
    s.arrTitleText.Serialize(ar);
    s.arrSubTitleText.Serialize(ar);
    s.arrSubFooterText.Serialize(ar);
    s.arrFooterText.Serialize(ar);
    s.arrLegendTitleText.Serialize(ar);
    for (int32_t r : nReservedInts) ar << r;
    return;
  }
  ar >> s.bRTAdd >> s.bRTChange >> s.bRTClone >> s.bRTDelete >> s.nDefaultLineWidth >> s.fDisplayTime >> s.nType >>
      s.fXAxisConvert >> s.fXAxisOffset >> s.bShowOneRun >> s.strFilename;
  s.strLoadedFilename = s.strFilename;
  ar >> s.strTimeBase >> s.bShowDataLabels >> s.nDataLabelStyle;
  int rows = 0;
  ar >> rows;
  // A negative count throws before the present rows are deleted, so they survive it.
  if (rows < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(static_cast<ULONGLONG>(rows), 4);
  DeleteGraphRows(s.arrSeries);
  for (int i = 0; i < rows; ++i) {
    // A row read part-way is not kept.
    auto row = std::make_unique<PROP_GRAPH_ROW>();
    row->Serialize(ar, major, minor);
    // Ownership passes to the list here; DeleteGraphRows is the counterpart that empties it.
    s.arrSeries.Add(row.release());
  }
  ar >> s.strCustomSeriesTitle >> s.fStoredValue1 >> s.fStoredValue2 >> s.bAutoAxisTitles >> s.nDisplayTimeMode >>
      s.strCustomXTitle >> s.strCustomYTitle >> s.bAutoScale >> s.bDefaultColours;
  for (COLORREF& c : s.arrSeriesColours) ar >> c;
  ar >> s.bReverseSeries >> s.bReverseRuns >> s.bRadarOption >> s.bShowWorkbenchVariable;
  // The stored flag is read just to keep the archive in step; a loaded graph starts with it off.
  s.bRadarOption = 0;
  int pairs = 0;
  ar >> pairs;
  if (pairs < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  // Eight pairs fit; any beyond them in a damaged file are read and dropped.
  for (int i = 0; i < pairs; ++i) {
    COLORREF colour = 0;
    float percent = 0;
    ar >> colour >> percent;
    if (i < GRAPH_BANDS) {
      s.arrBandColours[i] = colour;
      s.arrBandPercent[i] = percent;
    }
  }
  ar >> s.bShowBandLines >> s.bBarBorders;
  StoreTemplateData(ReadTemplate(ar));
  ReadGroup<CString>(ar,
                     {&s.strTitleTemplate, &s.strAxisCaptionLeft, &s.strAxisCaptionRight, &s.strAxisCaptionTop,
                      &s.strAxisCaptionBottom, &s.strAxisCaptionDepthRight, &s.strAxisCaptionDepthTop},
                     0);
  ReadGroup<BOOL>(ar, {&s.bChartOption1, &s.bChartOption2}, 1);
  ReadGroup<BOOL>(ar, {&s.bClipStackedNegatives}, 2);
  for (int kind = 3; kind <= 6; ++kind) ReadGroup<int>(ar, {}, kind);
  if (major > 50) {
    // The tests follow the order of the stream, not that of the build numbers. A record of build
    // 394 has the four title lists and then the reserved integers, with no legend title between
    // them; one of build 397 has all three parts.
    if (minor > 391) {
      s.arrTitleText.Serialize(ar);
      s.arrSubTitleText.Serialize(ar);
      s.arrSubFooterText.Serialize(ar);
      s.arrFooterText.Serialize(ar);
    }
    if (minor > 396) s.arrLegendTitleText.Serialize(ar);
    if (minor > 392) {
      // Four integers of four bytes each.
      ar.CheckRemaining(16);
      for (int32_t& r : nReservedInts) ar >> r;
    }
  }
}

// Only the general part: series, titles and the template are the chart's.
void CDelvoGraph::WriteXml(std::ostream& out) {
  CControl::WriteXml(out);
  // Closes the element that the base class's part leaves open.
  out << "    </control>\n";
}

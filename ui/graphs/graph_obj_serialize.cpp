// The graph's record in the screen file (every version it was written in,
// the oldest form included), the chart template kept inside it, and the
// "Load" command that reads a template file.
#include "common/typed_groups.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/typed_groups.h"
#include "ui/graphs/graph_obj.h"

namespace {

// The fields of the graph that the record stores in groups at its end.
void trailing_groups(CArchive& ar, GRAPH_SETTINGS& s) {
  // Storing and loading both come through this one field list, so the two directions cannot drift
  // apart. The fields go in as pointers, which lets the same call read from them or fill them.
  typed_group_fields fields;
  fields.strings = {&s.strTitleTemplate};
  fields.integers = {&s.bChartOption1, &s.bChartOption2};
  fields.flags = {&s.bClipStackedNegatives};
  SerializeTypedGroups(ar, fields);
}

}  // namespace

// Storing writes one current layout. Loading walks the same order and skips each field that the
// file's version pair is too old to hold, so a new field needs the same place in both halves and a
// build test in the lower one.
void CGraphObj::Serialize(CArchive& ar) {
  CControl::Serialize(ar);
  GRAPH_SETTINGS& s = settings;
  if (ar.IsStoring()) {
    ar << s.bRTAdd << s.bRTChange << s.bRTClone << s.bRTDelete << s.nDefaultLineWidth << s.fDisplayTime << s.nType;
    ar << s.fXAxisConvert << s.fXAxisOffset << s.bShowOneRun << s.strFilename << s.strTimeBase;
    ar << s.bShowDataLabels << s.nDataLabelStyle;
    UINT major = GRAPH_FILE_VERSION, minor = GRAPH_FILE_BUILD;
    ar << int(s.arrSeries.GetSize());
    for (INT_PTR i = 0; i < s.arrSeries.GetSize(); ++i) s.arrSeries[i]->Serialize(ar, major, minor);
    ar << s.strCustomSeriesTitle << s.fStoredValue1 << s.fStoredValue2 << s.bAutoAxisTitles << s.nDisplayTimeMode;
    ar << s.strCustomXTitle << s.strCustomYTitle << s.bAutoScale << s.bDefaultColours;
    for (COLORREF c : s.arrSeriesColours) ar << c;
    ar << s.bReverseSeries << s.bReverseRuns << s.bRadarOption << s.bShowWorkbenchVariable;
    // The number of pairs goes in front of them, because the reader takes its loop count from the
    // file and not from its own constant.
    ar << GRAPH_BANDS;
    for (int i = 0; i < GRAPH_BANDS; ++i) ar << s.arrBandColours[i] << s.arrBandPercent[i];
    ar << s.bShowBandLines << s.bBarBorders;
    // The template: the chart's own state when it has a window, else the
    // bytes kept from the file (a chart never shown has nothing newer).
    if (s.pChart && s.pChart->HasWindow()) {
      // The bytes kept from the file are dropped before the capture, so what is written below
      // comes from the chart as it stands now. The two option flags are copied here because
      // trailing_groups writes them from the settings and not from the chart.
      FreeTemplateData();
      CaptureTemplateData();
      s.bChartOption1 = s.pChart->GetOptionFlag(1);
      s.bChartOption2 = s.pChart->GetOptionFlag(2);
      // The question about the separate file comes after the save.
      const CString separate = GetGraphsFolder() + s.strFilename;
      if (!s.strFilename.IsEmpty() && ::GetFileAttributesW(separate) != INVALID_FILE_ATTRIBUTES) {
        strObsoleteTemplateFile = separate;
        // A posted message waits in the queue until this call has returned to the message loop, so
        // no dialog can open while the archive is half written.
        if (GetSafeHwnd()) PostMessage(WM_GRAPH_OFFER_DELETION);
      }
    }
    const std::vector<BYTE> none;
    const std::vector<BYTE>& bytes = pTemplateData ? *pTemplateData : none;
    // A graph without a template still writes a length, zero, since the reader expects a count at
    // this place.
    ar << int(bytes.size());
    if (!bytes.empty()) ar.Write(bytes.data(), UINT(bytes.size()));
    trailing_groups(ar, s);
    return;
  }

  const UINT major = UINT(m_prop.nFileVersion), minor = UINT(m_prop.nBuild);
  // A record below major 20 gives nothing past the base part, and the settings keep the values
  // they had.
  if (major < 20) return;
  auto from = [&](UINT build) { return GraphFieldStored(major, minor, build); };
  ar >> s.bRTAdd >> s.bRTChange >> s.bRTClone >> s.bRTDelete >> s.nDefaultLineWidth >> s.fDisplayTime >> s.nType;
  // RebuildChart compares this with nType and runs the type set-up only when they differ, so a
  // graph just loaded keeps the look its template gave it.
  nLoadedType = s.nType;
  // Version 20 build 0 has one more integer here. It has to be consumed or each later field would
  // be read from the wrong place.
  if (major == 20 && minor == 0) {
    int unused;
    ar >> unused;
  }
  // These tests work on the pair directly: 20.1 holds the axis conversion but not bShowOneRun, and
  // 20.2 holds both.
  if (major > 20 || minor > 0) ar >> s.fXAxisConvert >> s.fXAxisOffset;
  if (major > 20 || minor > 1) ar >> s.bShowOneRun;
  ar >> s.strFilename >> s.strTimeBase;
  s.strLoadedFilename = s.strFilename;
  if (from(54)) ar >> s.bShowDataLabels >> s.nDataLabelStyle;
  UINT row_major = major, row_minor = minor;
  if (from(324)) {
    const DWORD count = ReadGroupCount(ar);
    // A row takes at least its two integers and four string lengths.
    ar.CheckRemaining(count, 12);
    for (DWORD i = 0; i < count; ++i) {
      auto* row = new PROP_GRAPH_ROW;
      try {
        row->Serialize(ar, row_major, row_minor);
      } catch (...) {
        // Until Add below, nothing but this pointer owns the row, so a read that fails halfway
        // must delete it before the exception goes on.
        delete row;
        throw;
      }
      s.arrSeries.Add(row);
    }
  } else {
    // Before build 324 the rows were two parallel arrays, names and integer flags, and the flags
    // were there only from build 70 on.
    CStringArray names;
    names.Serialize(ar);
    CArray<int, int> flags;
    if (from(70)) {
      const DWORD_PTR count = ar.ReadCount();
      ar.CheckRemaining(count, 4);
      for (DWORD_PTR i = 0; i < count; ++i) {
        int flag = 0;
        ar >> flag;
        flags.Add(flag);
      }
      // Each name takes the flag at its own index below, so a shorter flag list would be read past
      // its end. Extra flags do no harm and are ignored.
      if (flags.GetSize() < names.GetSize()) AfxThrowInvalidArgException();
    }
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
      s.arrSeries.Add(new PROP_GRAPH_ROW(names[i], flags.GetSize() ? flags[i] : 0, s.nDefaultLineWidth));
  }
  if (from(97)) {
    ar >> s.strCustomSeriesTitle;
    bLegacySeriesTitles = 0;
  } else {
    s.strCustomSeriesTitle.Empty();
    bLegacySeriesTitles = 1;
  }
  if (from(102)) ar >> s.fStoredValue1 >> s.fStoredValue2;
  if (from(105)) ar >> s.bAutoAxisTitles;
  if (from(124)) ar >> s.nDisplayTimeMode;
  if (from(140)) ar >> s.strCustomXTitle >> s.strCustomYTitle;
  if (from(152)) ar >> s.bAutoScale;
  if (from(163)) {
    ar >> s.bDefaultColours;
    for (COLORREF& c : s.arrSeriesColours) ar >> c;
  }
  if (from(177)) ar >> s.bReverseSeries >> s.bReverseRuns;
  // Cleared first, so a file older than build 285 loads with the option off and not with a value
  // left from before.
  s.bRadarOption = 0;
  if (from(285)) ar >> s.bRadarOption;
  if (from(183)) ar >> s.bShowWorkbenchVariable;
  if (from(190)) {
    // The list has room for eight pairs: more in a file are read and
    // dropped rather than stored past the arrays.
    const DWORD count = ReadGroupCount(ar);
    // A pair takes eight bytes, four for the colour and four for the float.
    ar.CheckRemaining(count, 8);
    for (DWORD i = 0; i < count; ++i) {
      COLORREF colour;
      float percent;
      ar >> colour >> percent;
      if (i < DWORD(GRAPH_BANDS)) s.arrBandColours[i] = colour, s.arrBandPercent[i] = percent;
    }
  }
  if (from(198)) ar >> s.bShowBandLines;
  if (from(209)) {
    ar >> s.bBarBorders;
  } else {
    // Files without the field take it from the graph type: the four ordinary bar types get
    // borders, and the subscript bars and all others do not.
    const int t = s.nType;
    s.bBarBorders = t == GRAPH_VERTICAL_BAR || t == GRAPH_HORIZ_BAR || t == GRAPH_STACKED_VERT_BAR ||
                    t == GRAPH_STACKED_HORIZ_BAR;
  }
  // Below major 51 the record ends here, so neither a template nor the trailing groups are looked
  // for.
  if (major < 51) return;
  if (from(243)) {
    const DWORD count = ReadGroupCount(ar);
    // The count is checked against the archive before it sizes the vector, so a damaged length
    // does not decide how much memory is asked for.
    ar.CheckRemaining(count);
    std::vector<BYTE> bytes(count);
    if (count) ar.Read(bytes.data(), UINT(count));
    StoreTemplateData(bytes);
  }
  if (from(332)) trailing_groups(ar, s);
}

// Reads the oldest layout, which has no version tests and is only ever loaded. Values that have no
// place in the settings are still read, into dropped or a local, to keep the position right.
void CGraphObj::SerializeLegacy(CArchive& ar) {
  int dropped = 0, count = 0;
  ar >> dropped >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(DWORD(count), 1);
  // The strings are read only to get past them; none is kept.
  for (int i = 0; i < count; ++i) {
    CString s;
    ar >> s;
  }
  ar >> dropped >> m_prop.bWIPT;
  ar >> settings.bRTAdd >> settings.bRTChange >> settings.bRTClone >> settings.bRTDelete;
  ar >> settings.strFilename >> settings.nType >> settings.strTimeBase >> settings.fDisplayTime;
  nLoadedType = settings.nType;
  ar >> dropped >> dropped;
  CString text;
  // The offset comes before the conversion factor here, the reverse of the order in Serialize.
  ar >> text >> settings.fXAxisOffset >> settings.fXAxisConvert;
  ar.CheckRemaining(16);
  int left, top, right, bottom;
  ar >> left >> top >> right >> bottom;
  // The record holds corners, the control holds sizes: left 10 and right 110 give a width of 100.
  nLeft = left, nTop = top, nWidth = right - left, nHeight = bottom - top;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  int help = 0;
  ar >> help >> nControlID;
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  ar >> dropped >> settings.nDefaultLineWidth;
  settings.strLoadedFilename = settings.strFilename;
}

// --- "Load"

void CGraphObj::LoadGraphFile(const CString& name, BYTE show_dialog) {
  // With a name there is no dialog. The name is kept and the chart rebuilt even when the template
  // could not be loaded.
  if (!name.IsEmpty()) {
    try {
      settings.pChart->LoadTemplateFile(GetGraphsFolder() + name);
    } catch (const chart::chart_error&) {
    }
    settings.strFilename = name;
    RebuildChart();
    return;
  }
  // The current directory belongs to the whole process, so it is remembered here and put back at
  // the end, after a cancelled dialog too.
  char16_t previous[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  const CString folder = GetGraphsFolder();
  ::CreateDirectoryW(folder, nullptr);
  ::SetCurrentDirectoryW(folder);
  if (show_dialog == 1) {
    CFileDialog dialog(TRUE, nullptr, settings.strFilename.IsEmpty() ? nullptr : settings.strFilename.GetString(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"Tee Files (*.tee)|*.tee||", this);
    dialog.m_ofn.lpstrTitle = u"Load Graph File";
    if (dialog.DoModal() == IDOK) {
      const CString chosen = dialog.GetPathName();
      settings.strFilename = dialog.GetFileName();
      // The chosen file is loaded (its series are what the rows are made
      // from), not only named.
      FreeTemplateData();
      try {
        settings.pChart->LoadTemplateFile(chosen);
      } catch (const chart::chart_error&) {
      }
      // On a live host a slice label loses what follows its last comma, so "Sales, base" becomes
      // "Sales" and the run name is gone.
      if (settings.nType == GRAPH_PIE || settings.nType == GRAPH_RADAR) {
        if (LiveHost()) {
          chart::CChartCtrl* c = ChartOrNull();
          if (c && c->SeriesCount() == 1)
            for (auto& p : c->Series(0).points) {
              CString label(p.label.c_str());
              const int comma = label.ReverseFind(u',');
              if (comma > 1) p.label = label.Left(comma).str();
            }
        }
      } else if (chart::CChartCtrl* c = ChartOrNull()) {
        // Each series title is turned back into a variable name. "3 - Sales, base, LHS" loses its
        // row number, then the five characters of the side, then the run after the last comma, and
        // "Sales" is left.
        CStringArray names, bases;
        for (int i = 0; i < c->SeriesCount(); ++i) {
          CString title(c->Series(i).title.c_str());
          // A series this graph titled carries its row number in front.
          const int dash = title.Find(u" - ", 1);
          if (dash > 0 && title.Left(dash).SpanIncluding(u"0123456789") == title.Left(dash)) {
            title = title.Mid(dash + 3);
            if (title.GetLength() >= 5 &&
                (title.Right(5).CompareNoCase(u", LHS") == 0 || title.Right(5).CompareNoCase(u", RHS") == 0))
              title = title.Left(title.GetLength() - 5);
          }
          const int comma = title.ReverseFind(u',');
          if (comma == 0) continue;
          // A title without a comma names no run. It is accepted only on a live host, where
          // LiveUpdate titles series with the bare variable.
          if (comma < 0) {
            if (!LiveHost()) continue;
          } else {
            title = title.Left(comma);
          }
          CString copy = title;
          const int bracket = FindCharOutsideQuotes(&copy, 0, u'[');
          const CString base = bracket >= 0 ? title.Left(bracket) : title;
          if (!LiveHost() && ControlServices().CommandProc(103, 2, const_cast<char16_t*>(base.GetString())) != 1)
            continue;
          bool seen = false;
          // Names are compared by the part before the bracket and without regard to case, so
          // "Stock[a]" and "stock[b]" give one entry, the first.
          for (INT_PTR k = 0; k < bases.GetSize(); ++k) seen |= bases[k].CompareNoCase(base) == 0;
          if (seen) continue;
          if (LiveHost()) SetSeriesTitle(i, title, -1);
          ControlServices().CommandProc(103, 0, &title);
          names.Add(title);
          bases.Add(base);
        }
        if (LiveHost()) {
          // A live host keeps its rows. The cursor takes the last x of the first series, or
          // CONTROL_NA when it is empty, which LiveUpdate treats as nothing drawn yet.
          if (c->SeriesCount() > 0) {
            const auto& points = c->Series(0).points;
            fCursorTime = points.empty() ? CONTROL_NA : float(points.back().x);
          }
        } else {
          // Elsewhere the rows are replaced by the names found, and the rebuild below fills the
          // chart from them.
          ClearSeries();
          for (INT_PTR k = 0; k < names.GetSize(); ++k)
            settings.arrSeries.Add(new PROP_GRAPH_ROW(names[k], 0, settings.nDefaultLineWidth));
        }
      }
    }
  } else {
    LoadTemplate();
  }
  RebuildChart();
  ::SetCurrentDirectoryW(previous);
}

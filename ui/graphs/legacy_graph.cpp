/*
 * Reads the oldest graph records into the current settings, branching on the file version. Up to
 * version 2 a record holds little beyond an id, a rectangle, a type and row names, so the other
 * settings get fixed values; later versions store most of them. Reads must follow the stored
 * order, discarded values included.
 */
#include "ui/graphs/legacy_graph.h"

IMPLEMENT_SERIAL(CTGraph, CGraphObj, VERSIONABLE_SCHEMA | 3)

namespace {

// The record holds edges, not sizes: 10, 20, 260, 220 gives a width of 250 and a height of 200.
void ReadRect(CArchive& ar, CControl& c) {
  ar.CheckRemaining(16);
  int left = 0, top = 0, right = 0, bottom = 0;
  ar >> left >> top >> right >> bottom;
  c.nLeft = left;
  c.nTop = top;
  c.nWidth = right - left;
  c.nHeight = bottom - top;
  c.rectDesign = {c.nLeft, c.nTop, c.nWidth, c.nHeight};
}

void AddRow(GRAPH_SETTINGS& s, const CString& name) { s.arrSeries.Add(new PROP_GRAPH_ROW(name, 0, 1)); }

}  // namespace

void CTGraph::SerializeLegacy(CArchive& ar) {
  GRAPH_SETTINGS& s = settings;
  const int version = m_prop.nFileVersion;
  int dropped = 0;
  float ignored = 0;
  CString text;
  if (version <= 2) {
    int help = 0, type = 0, number = 0;
    ar >> help;
    m_prop.strHelpString.Format(u"%d", help);
    ar >> nControlID;
    nSourceID = nControlID;
    ReadRect(ar, *this);
    ar >> type;
    // Stored types count from one, so a stored 2 becomes 1.
    s.nType = type - 1;
    ar >> text >> ignored >> number;
    CStringArray names;
    names.Serialize(ar);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) AddRow(s, names[i]);
    m_prop.bWIPT = 1;
    s.bRTAdd = s.bRTChange = s.bRTClone = s.bRTDelete = 1;
    s.strFilename.Format(u"TeeGraph_%d.tee", number);
    s.strTimeBase = u"Time";
    s.fXAxisOffset = 0.0f;
    s.fXAxisConvert = 1.0f;
    s.strLoadedFilename = s.strFilename;
    return;
  }
  int count = 0;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  // Counting at least one byte a row refuses an impossible count before any row is allocated.
  ar.CheckRemaining(static_cast<ULONGLONG>(count), 1);
  for (int i = 0; i < count; ++i) {
    ar >> text;
    AddRow(s, text);
  }
  ar >> dropped >> m_prop.bWIPT;
  ar >> s.bRTAdd >> s.bRTChange >> s.bRTClone >> s.bRTDelete;
  ar >> s.strFilename;
  int type = 0;
  ar >> type;
  s.nType = type - 1;
  ar >> s.strTimeBase >> s.fDisplayTime;
  ar >> dropped >> dropped >> text >> s.fXAxisOffset;
  if (version >= 4) ar >> s.fXAxisConvert;
  else s.fXAxisConvert = 1.0f;
  ReadRect(ar, *this);
  int help = 0;
  ar >> help;
  m_prop.strHelpString.Format(u"%d", help);
  ar >> nControlID;
  nSourceID = nControlID;
  ar >> dropped;
  // Earlier versions leave the width as it already stood.
  if (version >= 5) ar >> s.nDefaultLineWidth;
  s.strLoadedFilename = s.strFilename;
}

// The base record every control writes first into the screen file, and the
// base lines of its XML description.
#include <cstdio>

#include "common/stored_bounds.h"
#include "ui/controls/control.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"

namespace {
// 51/B: version 51 or above together with build B or above.
bool AtLeast(const PROP_CONTROL& p, int build) { return p.nFileVersion >= 51 && p.nBuild >= build; }
// 51+/B: a version above 51, or 51 with build B or above.
bool AtLeastPlus(const PROP_CONTROL& p, int build) {
  // Unlike AtLeast, this ignores the build once the version is above 51: 52/10 passes a test for
  // build 100 here but fails it there. The two are not interchangeable, since a wrong answer
  // shifts every later read.
  return p.nFileVersion > 51 || (p.nFileVersion == 51 && p.nBuild >= build);
}
}  // namespace

void CControl::Serialize(CArchive& ar) { SerializeBase(ar); }

// Reading and writing must keep the same field order, because the record has no field names or
// lengths. A new field needs a build test on the reading side, or older files would be read out of
// step.
void CControl::SerializeBase(CArchive& ar) {
  PROP_CONTROL& p = m_prop;
  if (ar.IsStoring()) {
    p.nFileVersion = CONTROL_FILE_VERSION;
    p.nBuild = CONTROL_FILE_BUILD;
    ar << static_cast<DWORD>(p.nFileVersion) << static_cast<DWORD>(p.nBuild);
    ar << nControlID << p.bWIPT << p.dwStyle << p.dwStyleEx;
    ar << p.bStringTable_caption << p.bStringTable_tooltip << p.bStringTable_other;
    ar << p.strHelpString << p.strScriptFunc << p.cstrToolTip << p.strWindowText;
    // Application types 5 and 12 store the design rectangle, so a live position that differs from
    // it does not reach the file. Loading fills both rectangles from the same four numbers.
    const int app = ControlServices().GetAppType();
    if (app == 5 || app == 12) {
      ar << rectDesign.left << rectDesign.top << rectDesign.width << rectDesign.height;
    } else {
      ar << nLeft << nTop << nWidth << nHeight;
    }
    ar << p.nClipboardIndex << p.fSumLimit << p.nSumMode;
    ar << static_cast<int>(p.arrSumGroup.GetSize());
    for (INT_PTR i = 0; i < p.arrSumGroup.GetSize(); ++i) ar << p.arrSumGroup[i];
    ar << p.nSumOwnerID << p.bUpdateOthers << p.bActOnConditions << p.bStartDisabled << p.nToolTipMode;
    ar << p.nGroupKey << p.bInGroup;
    SerializeReservedLists(ar);
    return;
  }

  // Fields that an older record lacks are skipped below and keep the values set here.
  ResetDefaults();
  DWORD version = 0;
  ar >> version;
  p.nFileVersion = static_cast<int>(version);
  // These records go to their own reader before any build number is read; only the version has
  // been taken from the archive at this point.
  if (p.nFileVersion <= 19) {
    SerializeLegacy(ar);
    return;
  }
  DWORD build = 0;
  ar >> build;
  p.nBuild = static_cast<int>(build);
  ar >> nControlID;
  CheckStoredControlId(nControlID);
  nSourceID = nControlID;
  ar >> p.bWIPT >> p.dwStyle >> p.dwStyleEx;
  if (p.nFileVersion > 22 || (p.nFileVersion == 22 && p.nBuild != 0)) ar >> p.bStringTable_caption;
  if (AtLeast(p, 293)) {
    ar >> p.bStringTable_tooltip >> p.bStringTable_other;
  } else {
    // Before 51/293 one flag stood for all the texts, so a record of build 292 with the caption
    // flag set turns on the tooltip and other flags as well.
    p.bStringTable_tooltip = p.bStringTable_other = p.bStringTable_caption;
  }
  if (p.nFileVersion > 21 || (p.nFileVersion == 21 && p.nBuild > 2)) {
    ar >> p.strHelpString;
  } else {
    // Up to 21/2 the help entry was a number. It is still read as an int to keep the archive in
    // step, then kept as text: 1204 becomes "1204".
    int help = 0;
    ar >> help;
    p.strHelpString.Format(u"%d", help);
  }
  CString tooltip;
  ar >> p.strScriptFunc >> tooltip >> p.strWindowText;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  CheckStoredRect(nLeft, nTop, nWidth, nHeight);
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  SetToolTipText(tooltip, TRUE);
  p.nClipboardIndex = 0;
  if (AtLeastPlus(p, 100)) ar >> p.nClipboardIndex;
  if (AtLeastPlus(p, 116)) {
    int count = 0;
    ar >> p.fSumLimit >> p.nSumMode >> count;
    // Each ID is four bytes: a count past the data is refused before
    // anything is read for it.
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    ar.CheckRemaining(static_cast<ULONGLONG>(count), 4);
    for (int i = 0; i < count; ++i) {
      int id = 0;
      ar >> id;
      p.arrSumGroup.Add(id);
    }
    ar >> p.nSumOwnerID;
  }
  if (AtLeastPlus(p, 135)) ar >> p.bUpdateOthers;
  p.bActOnConditions = 0;
  if (AtLeast(p, 202)) ar >> p.bActOnConditions;
  if (AtLeast(p, 203)) ar >> p.bStartDisabled;
  // The running state starts from the stored one, also for records too old to hold the flag.
  bDisabled = p.bStartDisabled;
  if (AtLeast(p, 291)) ar >> p.nToolTipMode;
  p.nGroupKey = 0;
  p.bInGroup = 0;
  if (AtLeast(p, 311)) ar >> p.nGroupKey >> p.bInGroup;
  if (AtLeast(p, 332)) SerializeReservedLists(ar);
}

void CControl::WriteXmlBase(std::ostream& out) {
  using namespace control_xml;
  char line[64];
  // Two ints of at most eleven characters each bring this line to 45 characters, which fits the
  // buffer. The control tag is left open, so that a derived class can add its own block, as
  // CControlFill does.
  std::snprintf(line, sizeof line, "<control ID=\"%d\" Type=\"%d\">", nControlID, GetControlType());
  write_tag(out, line, 4);
  write_tag(out, "<rect>", 6);
  write_long(out, "left", nLeft, 8);
  write_long(out, "top", nTop, 8);
  // These tags carry nWidth and nHeight as they stand, with neither left nor top added.
  write_long(out, "right", nWidth, 8);
  write_long(out, "bottom", nHeight, 8);
  write_tag(out, "</rect>", 6);
  write_tag(out, "<general>", 6);
  write_int(out, "bStringTable_caption", m_prop.bStringTable_caption, 8);
  write_int(out, "bStringTable_tooltip", m_prop.bStringTable_tooltip, 8);
  write_int(out, "bStringTable_other", m_prop.bStringTable_other, 8);
  write_int(out, "bWIPT", m_prop.bWIPT, 8);
  write_ulong(out, "dwStyle", m_prop.dwStyle, 8);
  write_ulong(out, "dwStyleEx", m_prop.dwStyleEx, 8);
  write_text(out, "strHelpString", m_prop.strHelpString, 8);
  write_text(out, "strScriptFunc", m_prop.strScriptFunc, 8);
  write_text(out, "cstrToolTip", m_prop.cstrToolTip, 8);
  write_text(out, "strWindowText", m_prop.strWindowText, 10);
  write_tag(out, "</general>", 6);
}

void CControl::WriteXml(std::ostream& out) { WriteXmlBase(out); }

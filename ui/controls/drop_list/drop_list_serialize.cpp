// The drop list's record in the screen file (the current layout, the older
// one and that of the oldest files) and its XML description.
#include <cstdio>
#include <cstring>

#include "common/delvo_utilities.h"
#include "common/list_record_io.h"
#include "platform/win32/controls.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/drop_list/drop_list.h"

namespace {
// Stores and loads the drop list's record and prints it as XML. Storing writes a single layout,
// while loading picks its fields by the file's version and build, so a field added to the storing
// branch must be read at the same place in the matching loading branch. This gate holds only when
// both parts do: version 51 with build 432 passes for 432, version 50 with build 500 does not.
bool at(int version, int build, int b) { return version >= 51 && build >= b; }
}  // namespace

void CDropList::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  PROP_DROPLIST& r = m_list;
  if (ar.IsStoring()) {
    SerializeListRecord(r, ar);
    ar << r.strNoSelectionText << r.bOverrideAppearance << r.bDefaultFillColour
       << static_cast<DWORD>(r.clrNoSelectionFill);
    SerializeFontRecord(r.fontNoSelection, ar);
    // Eight zero words close the record; the loading branch reads the same eight, and a different
    // count would shift whatever follows in the archive.
    for (int i = 0; i < 8; ++i) ar << 0;
    return;
  }
  const int version = m_prop.nFileVersion;
  const int build = m_prop.nBuild;
  if (version < 20) return;
  if (at(version, build, 432)) {
    SerializeListRecord(r, ar);
    DWORD fill = 0;
    ar >> r.strNoSelectionText >> r.bOverrideAppearance >> r.bDefaultFillColour >> fill;
    r.clrNoSelectionFill = fill;
    SerializeFontRecord(r.fontNoSelection, ar);
    for (int i = 0; i < 8; ++i) {
      int reserved = 0;
      ar >> reserved;
    }
    return;
  }
  // The older layout grew build by build, so each field is read only from the build that wrote it.
  // The archive has no field marks: a wrong gate or order misreads all that comes after.
  int count = 0;
  ar >> r.bReadOnly >> r.strParameter;
  SerializeListEntriesOld(r, ar, &count);
  if (version < 23 || (version == 23 && build == 0)) m_prop.dwStyleEx |= WS_EX_CLIENTEDGE;
  if (version < 51) return;
  if (at(version, build, 60)) ar >> r.nModelViewId >> r.bSelectView;
  if (at(version, build, 86)) ReadListFonts(r, ar);
  if (at(version, build, 128)) ar >> r.bSelectSubscript >> r.strSubscript;
  if (at(version, build, 171)) ar >> r.strGameParameter;
  if (at(version, build, 322)) {
    ar >> r.strNoSelectionText;
    // Builds 322 to 328 hold the text without its look, yet the six values after it are there for
    // them too.
    if (at(version, build, 329)) {
      DWORD colour = 0, fill = 0;
      ar >> r.bOverrideAppearance >> r.bDefaultFillColour >> r.fontNoSelection.bDefaultFont >> colour;
      r.fontNoSelection.colour = colour;
      ReadLogFont(ar, r.fontNoSelection.lf);
      ar >> fill;
      r.clrNoSelectionFill = fill;
    }
    // Read only to move the archive past them.
    CString dropped;
    int ignored = 0;
    ar >> dropped >> dropped >> dropped >> ignored >> ignored >> ignored;
  }
  if (at(version, build, 332)) SerializeReservedLists(ar);
}

void CDropList::SerializeLegacy(CArchive& ar) {
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
  PROP_DROPLIST& r = m_list;
  int help = 0, count = 0;
  ar >> r.bReadOnly >> help >> nControlID;
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  ar >> r.strParameter >> count >> m_prop.strWindowText;
  if (!r.bReadOnly) m_prop.dwStyle |= WS_VSCROLL | CBS_DROPDOWNLIST;
  // The count comes from the file. An entry takes at least five bytes, one for the name's length
  // and four for the value, so 1000 entries are checked against 5000 bytes before the loop
  // allocates.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(static_cast<ULONGLONG>(count), 5);
  r.ClearItems();
  for (int i = 0; i < count; ++i) {
    CString name;
    DWORD bits = 0;
    ar >> name >> bits;
    // The value's bits were stored in an integer word.
    float value = 0;
    static_assert(sizeof value == sizeof bits);
    // Copied, not converted: the bits 0x3F800000 must become 1.0, where an assignment would give
    // 1065353216.
    std::memcpy(&value, &bits, sizeof value);
    r.AddItem(value, name, new PROP_FONT(DefaultListFont()));
  }
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  for (PROP_FONT& f : m_font) f.lf = lf;
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  if (m_prop.nFileVersion >= 3) ar >> m_prop.bWIPT;
  m_fill[0].clrFill = RGB(255, 255, 255);
}

void WriteDropListXml(std::ostream& out, const PROP_LIST& list) {
  using namespace control_xml;
  write_tag(out, "<DropList>", 6);
  write_int(out, "bReadOnly", list.bReadOnly, 8);
  write_text(out, "strParameter", list.strParameter, 8);
  for (INT_PTR i = 0; i < list.arrItems.GetSize(); ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "<item ID=\"%d\">", static_cast<int>(i));
    write_tag(out, line, 8);
    write_text(out, "name", list.arrItems[i]->strName, 10);
    write_float(out, "value", list.arrItems[i]->fValue, 10);
    write_tag(out, "</item>", 8);
  }
  write_tag(out, "</DropList>", 6);
  // Closes an element not opened here, so nothing belonging to the control may be written after
  // this call.
  write_tag(out, "</control>", 4);
}

void CDropList::WriteXml(std::ostream& out) {
  CControlText::WriteXml(out);
  WriteDropListXml(out, m_list);
}

// The list box's record in the screen file (current, older and oldest
// forms) and its XML description, which is the drop list's.
#include "common/delvo_utilities.h"
#include "common/list_record_io.h"
#include "platform/win32/controls.h"
#include "ui/controls/drop_list/drop_list.h"
#include "ui/controls/list_box/list_box.h"
#include "ui/controls/typed_groups.h"

void CDelvoListBox::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  PROP_DROPLIST& r = m_list;
  if (ar.IsStoring()) {
    SerializeListRecord(r, ar);
    // Eight reserved integers close the record. The reading loop below takes the same number, so
    // the two have to change together.
    for (int i = 0; i < 8; ++i) ar << 0;
    return;
  }
  const int version = m_prop.nFileVersion;
  const int build = m_prop.nBuild;
  if (version < 20) return;
  // Version 51 with build 432 has the whole list record. Version 51 with build 400 takes the
  // field-by-field path below, including the game parameter and the typed groups.
  if (version >= 51 && build >= 432) {
    SerializeListRecord(r, ar);
    for (int i = 0; i < 8; ++i) {
      int reserved = 0;
      ar >> reserved;
    }
    return;
  }
  int count = 0;
  ar >> r.bReadOnly >> r.strParameter;
  SerializeListEntriesOld(r, ar, &count);
  if (version < 23 || (version == 23 && build == 0)) m_prop.dwStyleEx |= WS_EX_CLIENTEDGE;
  ar >> r.nModelViewId >> r.bSelectView;
  ReadListFonts(r, ar);
  ar >> r.bSelectSubscript >> r.strSubscript;
  if (version == 51 && build > 172) ar >> r.strGameParameter;
  if (version == 51 && build >= 332) {
    // The list's name, whether a subscript selector lists a variable's
    // combinations, and the workbench-variable selector flag.
    typed_group_fields f;
    f.strings = {&r.strListText};
    f.integers = {&r.bAllCombinations};
    f.flags = {&r.bSelectToolVar};
    // The groups hold pointers into the record, so reading fills its fields directly.
    SerializeTypedGroups(ar, f);
  }
}

void CDelvoListBox::SerializeLegacy(CArchive& ar) {
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
  PROP_DROPLIST& r = m_list;
  int help = 0, count = 0;
  CString tooltip;
  ar >> r.bReadOnly >> help >> nControlID;
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  ar >> r.strParameter >> count >> tooltip;
  SetToolTipText(tooltip, FALSE);
  // The old record has no styles, so the scroll bar follows from whether the list is read-only.
  if (!r.bReadOnly) m_prop.dwStyle |= WS_VSCROLL;
  // A negative count must be caught before the cast below would turn it into a huge one.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  // An entry takes at least 5 bytes, 1 for an empty string's length and 4 for the float. A count
  // of 100 with fewer than 500 bytes left fails before any entry is made.
  ar.CheckRemaining(static_cast<ULONGLONG>(count), 5);
  r.ClearItems();
  for (int i = 0; i < count; ++i) {
    CString name;
    float value = 0;
    ar >> name >> value;
    r.AddItem(value, name, new PROP_FONT(DefaultListFont()));
  }
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  // The old record has a single font, which is used for all of the control's fonts.
  for (PROP_FONT& f : m_font) f.lf = lf;
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  if (m_prop.nFileVersion > 2) ar >> m_prop.bWIPT;
  m_fill[0].clrFill = RGB(255, 255, 255);
}

void CDelvoListBox::WriteXml(std::ostream& out) {
  CControlText::WriteXml(out);
  WriteDropListXml(out, m_list);
}

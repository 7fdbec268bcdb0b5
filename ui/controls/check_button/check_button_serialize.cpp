// The check button's part of the screen file, the oldest records and its
// XML description.
#include "common/delvo_utilities.h"
#include "ui/controls/check_button/check_button.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"

// Reading must follow the order of writing field by field, with each later addition guarded by
// version and build. A new field needs its own guard, or older files would be read out of step.
void CCheckButton::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  PROP_CHECKBUTTON& r = m_check;
  if (ar.IsStoring()) {
    ar << r.strParameter << r.nCheck << r.nID << r.bToggleWIP << r.strGameParameter;
    SerializeReservedLists(ar);
    return;
  }
  const int version = m_prop.nFileVersion;
  const int build = m_prop.nBuild;
  // Files below version 20 hold nothing for this part, so the defaults stay.
  if (version < 20) return;
  ar >> r.strParameter >> r.nCheck;
  // Version 22 with build 0 stops after nCheck; version 22 with any other build, and version 23
  // onwards, continue with these two fields.
  if (version > 22 || (version == 22 && build != 0)) {
    ar >> r.nID >> r.bToggleWIP;
    // The flag's button shows the project's flag, whatever was saved.
    if (r.bToggleWIP == 1) r.nCheck = ControlServices().CommandProc(104, 56, nullptr);
  }
  // Both conditions must hold: version 51 with build 200 has the game constant but not the
  // reserved lists, which need build 332.
  if (version >= 51 && build >= 174) ar >> r.strGameParameter;
  if (version >= 51 && build >= 332) SerializeReservedLists(ar);
}

// Reads the flat layout of the oldest records, where the sequence of reads is the format itself.
// One fill colour and one font are spread over the several entries used now.
void CCheckButton::SerializeLegacy(CArchive& ar) {
  int help = 0, unused = 0;
  DWORD fill = 0, text_colour = 0;
  ar >> help >> nControlID >> unused >> fill >> text_colour;
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  m_fill[0].clrFill = m_fill[1].clrFill = m_fill[2].clrFill = fill;
  ConvertLegacyColours();
  for (PROP_FONT& f : m_font) f.colour = text_colour;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  nWidth += 5;
  // The design rectangle is taken after the width grows by 5, so a stored width of 90 gives 95 in
  // both places.
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  CString tooltip;
  ar >> m_prop.strWindowText >> m_check.nCheck >> m_check.strParameter >> tooltip;
  SetToolTipText(tooltip, FALSE);
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  for (PROP_FONT& f : m_font) f.lf = lf;
  // The unscaled copies are taken once the font entries have both colour and face.
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  if (m_prop.nFileVersion >= 2) {
    int disabled = 0;
    ar >> disabled;
    if (disabled == 1) m_prop.dwStyle |= WS_DISABLED;
  }
  if (m_prop.nFileVersion >= 3) ar >> m_prop.bWIPT;
}

// The base leaves the control element open, so its closing tag is written here after the type's
// own block.
void CCheckButton::WriteXml(std::ostream& out) {
  using namespace control_xml;
  CControlText::WriteXml(out);
  write_tag(out, "<CheckButton>", 6);
  write_int(out, "bToggleWIP", m_check.bToggleWIP, 8);
  write_int(out, "nCheck", m_check.nCheck, 8);
  write_int(out, "nID", m_check.nID, 8);
  write_text(out, "strParameter", m_check.strParameter, 8);
  write_text(out, "strGameParameter", m_check.strGameParameter, 8);
  write_tag(out, "</CheckButton>", 6);
  write_tag(out, "</control>", 4);
}

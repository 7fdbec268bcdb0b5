// The edit box's part of the screen file in its current and older forms,
// the oldest records and its XML description.
#include "common/delvo_utilities.h"
#include "platform/win32/controls.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/typed_groups.h"

namespace {

// The run's name, how the run is chosen, the spin button's step.
typed_group_fields groups(PROP_EDITBOX& e) {
  typed_group_fields f;
  f.strings = {&e.strRunName};
  f.integers = {&e.nRunSource};
  f.floats = {&e.fDelta};
  return f;
}

// Orders files by version first, then by build inside version 51. With b = 96, version 52 passes
// at any build, 51 passes from build 96 on, and 50 fails whatever its build.
bool at_least(int version, int build, int b) { return version > 51 || (version == 51 && build >= b); }

}  // namespace

// Storing writes one layout, the current one; loading picks the fields to read from the version
// and build in m_prop. The stream carries no field names, so each read must match the written
// order and width, and a new field needs both a place in the storing branch and a build test here.
void CEditBox::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  PROP_EDITBOX& e = m_edit;
  if (ar.IsStoring()) {
    ar << e.strParameter << e.strGameParameter << e.nValueKind;
    // The literal 0 fills the integer that loading reads into `reserved`; dropping it would shift
    // every later field.
    ar << e.MaxValue << e.MinValue << e.nDecimalPlaces << 0 << e.nEditStyle << e.nLinkID;
    ar << e.strMaxParam << e.strMinParam << e.bShowCommas << e.bUseSpecialTime << e.fDisplayTime << e.nTimeSource;
    // The 0 after nVarType takes the place of `link`, which loading still reads because a 1 there
    // means edit style 16.
    ar << e.nVarType << 0 << e.bUseParams << e.bUseSpin << e.nGraphAction << e.nRunToShow;
    ar << e.nMaxStringLen << e.bAllowTextWrap;
    SerializeTypedGroups(ar, groups(e));
    return;
  }
  const int version = m_prop.nFileVersion;
  const int build = m_prop.nBuild;
  if (version < 20) return;
  if (version > 51 || build > 171) {
    ar >> e.strParameter >> e.strGameParameter >> e.nValueKind;
  } else {
    // The older layout has one float after the name, read only to step over it. It holds no second
    // name, so that is emptied, and nValueKind keeps the value it had.
    float unused = 0;
    ar >> e.strParameter >> unused;
    e.strGameParameter.Empty();
  }
  int reserved = 0;
  ar >> e.MaxValue >> e.MinValue >> e.nDecimalPlaces >> reserved >> e.nEditStyle >> e.nLinkID;
  ar >> e.strMaxParam >> e.strMinParam;
  // The exact opposite of at_least(version, build, 96) below, so a file gives these settings
  // either as bits or as separate fields. For example, 0x1100 gives variable type 1 with a spin
  // button, and 0x0001 gives type 2 with limits from parameters. A clear bit, apart from 0x1000,
  // leaves its field unchanged.
  if (version < 51 || (version == 51 && build < 96)) {
    WORD flags = 0;
    ar >> flags;
    e.nVarType = (flags & 0x1000) ? 1 : 2;
    if (flags & 0x100) e.bUseSpin = 1;
    if (flags & 0x10) e.nEditStyle = 16;
    if (flags & 0x1) e.bUseParams = 1;
  }
  if (build > 8) {
    ar >> e.bShowCommas;
  } else {
    e.bShowCommas = 1;
  }
  // Defaults are set ahead of each conditional read, so a file without the field does not leave
  // behind what the object held before.
  e.bUseSpecialTime = 0;
  e.fDisplayTime = 0;
  if (at_least(version, build, 82)) ar >> e.bUseSpecialTime >> e.fDisplayTime;
  e.nTimeSource = 1;
  if (at_least(version, build, 83)) ar >> e.nTimeSource;
  if (at_least(version, build, 96)) {
    int link = 0;
    ar >> e.nVarType >> link >> e.bUseParams >> e.bUseSpin;
    if (link == 1) e.nEditStyle = 16;
  }
  e.nGraphAction = 0;
  if (version >= 51 && build >= 156) ar >> e.nGraphAction;
  if (version >= 51 && build >= 166) ar >> e.nRunToShow;
  e.nMaxStringLen = 255;
  e.bAllowTextWrap = 0;
  if (version >= 51 && build >= 300) ar >> e.nMaxStringLen >> e.bAllowTextWrap;
  if (version >= 51 && build >= 332) SerializeTypedGroups(ar, groups(e));
}

// Reads only, and does not call the base class, so the common properties, fills and fonts are
// filled here as well. The order of the reads is the record's layout.
void CEditBox::SerializeLegacy(CArchive& ar) {
  m_prop.dwStyle |= WS_BORDER;
  PROP_EDITBOX& e = m_edit;
  int help = 0, floating = 0;
  DWORD fill = 0, text_colour = 0;
  ar >> help >> nControlID >> floating >> e.nDecimalPlaces >> fill >> text_colour;
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  if (floating == 1) e.nVarType = 2;
  for (PROP_FILL& f : m_fill) f.clrFill = fill;
  // A non-zero top byte marks the default colour, and only the low 24 bits are kept: 0xFF102030
  // sets fDefaultClr and stores 0x102030.
  if (fill & 0xFF000000) {
    for (PROP_FILL& f : m_fill) {
      f.fDefaultClr = 1;
      f.clrFill = fill & 0x00FFFFFF;
    }
  }
  for (PROP_FONT& f : m_font) f.colour = text_colour;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  CString tooltip;
  ar >> e.nEditStyle >> e.value >> e.strParameter;
  if (e.nEditStyle == 8 || e.nEditStyle == 15) m_prop.dwStyle |= ES_READONLY;
  if (e.nEditStyle == 9) e.nVarType = 2;
  ar >> tooltip;
  SetToolTipText(tooltip, FALSE);
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  for (PROP_FONT& f : m_font) f.lf = lf;
  // Copied once both colour and typeface are in m_font; any earlier and the unscaled fonts would
  // miss one of them.
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  int spin = 0, ignored = 0, maximum = 0, minimum = 0, params = 0;
  // The minimum's parameter name precedes the maximum's here, the reverse of Serialize, although
  // the numeric maximum still comes first.
  ar >> spin >> ignored >> e.nLinkID >> maximum >> minimum >> params >> e.strMinParam >> e.strMaxParam;
  if (spin == 1) e.bUseSpin = 1;
  e.MaxValue = static_cast<float>(maximum);
  e.MinValue = static_cast<float>(minimum);
  if (params == 1) e.bUseParams = 1;
  if (m_prop.nFileVersion > 5) {
    int delta = 0;
    ar >> delta;
    e.fDelta = static_cast<float>(delta);
  }
}

// Exports only part of what Serialize stores; nVarType and bUseSpin, for instance, are left out.
// The last line closes the control element, so nothing may be written for this control afterwards.
void CEditBox::WriteXml(std::ostream& out) {
  using namespace control_xml;
  CControlText::WriteXml(out);
  write_tag(out, "<EditBox>", 6);
  write_text(out, "strParameter", m_edit.strParameter, 8);
  write_float(out, "MaxValue", m_edit.MaxValue, 8);
  write_float(out, "MinValue", m_edit.MinValue, 8);
  write_int(out, "nDecimalPlaces", m_edit.nDecimalPlaces, 8);
  write_float(out, "fDelta", m_edit.fDelta, 8);
  write_int(out, "nEditStyle", m_edit.nEditStyle, 8);
  write_int(out, "nLinkID", m_edit.nLinkID, 8);
  write_text(out, "strMaxParam", m_edit.strMaxParam, 8);
  write_text(out, "strMinParam", m_edit.strMinParam, 8);
  write_int(out, "bShowCommas", m_edit.bShowCommas, 8);
  write_tag(out, "</EditBox>", 6);
  write_tag(out, "</control>", 4);
}

// The slider's part of the screen file, the oldest records and its XML
// description.
#include "common/stored_bounds.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/typed_groups.h"

#include "platform/win32/trackbar.h"

namespace {

// Format, prefix and suffix are strings; the label and snapping flags.
typed_group_fields groups(PROP_SLIDER& s) {
  // Storing and loading both go through this list, so they meet the same fields in the same order.
  typed_group_fields f;
  f.strings = {&s.strFormat, &s.strPrefix, &s.strSuffix};
  f.flags = {&s.bDisplayValue, &s.bSnapToTicks};
  return f;
}

}  // namespace

void CSlider::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  PROP_SLIDER& s = m_slider;
  if (ar.IsStoring()) {
    // The loading branch below reads in exactly this order, so a new field belongs at the end,
    // behind a build check of its own.
    ar << s.fMax << s.fMin << s.fTickFreq << s.strParameter << s.value;
    ar << s.strMaxParameter << s.strMinParameter << s.bUseParameterBounds << s.strGameParameter;
    ar << s.bSetSpecialTime << s.bShowTicks;
    SerializeTypedGroups(ar, groups(s));
    return;
  }
  const int version = m_prop.nFileVersion;
  const int build = m_prop.nBuild;
  // Older records have a different layout, the one SerializeLegacy reads.
  if (version < 20) return;
  ar >> s.fMax >> s.fMin >> s.fTickFreq >> s.strParameter >> s.value;
  CheckStoredFinite({s.fMax, s.fMin, s.fTickFreq});
  // Each later field is read only if the file's build has it, and otherwise keeps its present
  // value. A version 51 file of build 200 holds strGameParameter but neither bSetSpecialTime nor
  // bShowTicks.
  if (build > 4) ar >> s.strMaxParameter >> s.strMinParameter >> s.bUseParameterBounds;
  if (version >= 51 && build > 171) ar >> s.strGameParameter;
  if (version >= 51 && build >= 226) ar >> s.bSetSpecialTime;
  if (version >= 51 && build >= 268) {
    ar >> s.bShowTicks;
  } else {
    // Files without the flag load with their ticks shown.
    s.bShowTicks = 1;
  }
  if (version >= 51 && build >= 332) SerializeTypedGroups(ar, groups(s));
}

void CSlider::SerializeLegacy(CArchive& ar) {
  int id = 0, help = 0;
  DWORD style = 0;
  ar >> id >> style >> help;
  CheckStoredControlId(id);
  nControlID = id;
  nSourceID = id;
  m_prop.dwStyle = style;
  // The record holds the help entry as a number, while the property is text.
  m_prop.strHelpString.Format(u"%d", help);
  // The first layout stores maximum, then minimum, as integers.
  if (m_prop.nFileVersion < 2) {
    int maximum = 0, minimum = 0;
    ar >> maximum >> minimum;
    m_slider.fMax = static_cast<float>(maximum);
    m_slider.fMin = static_cast<float>(minimum);
  } else {
    // The later one stores the minimum and a span: a minimum of 5 with a span of 20 gives a
    // maximum of 25.
    float minimum = 0, ignored = 0;
    int span = 0;
    ar >> minimum >> span >> ignored;
    m_slider.fMin = minimum;
    m_slider.fMax = static_cast<float>(span) + minimum;
  }
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  int tick = 0;
  float discarded = 0;
  CString tooltip;
  // Values with no use are still read, since the fields after them depend on the archive position.
  ar >> tick >> discarded >> m_slider.strParameter >> tooltip;
  m_slider.fTickFreq = static_cast<float>(tick);
  CheckStoredFinite({m_slider.fMax, m_slider.fMin});
  // This record has no current value, so the slider starts at zero.
  m_slider.value = 0.0f;
  SetToolTipText(tooltip, FALSE);
  if (m_prop.nFileVersion > 2) ar >> m_prop.strScriptFunc;
  if (m_prop.nFileVersion >= 4) ar >> m_prop.bWIPT;
  // Added to the stored style, which may lack them.
  m_prop.dwStyle |= WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS;
}

void CSlider::WriteXml(std::ostream& out) {
  using namespace control_xml;
  CControlText::WriteXml(out);
  write_tag(out, "<Slider>", 6);
  write_int(out, "m_nSF", m_nSF, 8);
  write_float(out, "fMax", m_slider.fMax, 8);
  write_float(out, "fMin", m_slider.fMin, 8);
  write_float(out, "fTickFreq", m_slider.fTickFreq, 8);
  write_text(out, "strParameter", m_slider.strParameter, 8);
  write_float(out, "value", m_slider.value, 8);
  write_tag(out, "</Slider>", 6);
  write_tag(out, "</control>", 4);
}

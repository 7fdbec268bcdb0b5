/*
 * Gives a control its background: three colour records, one per look, and a brush made from the
 * record in force. FillLook picks the record, GetFillColor turns it into a colour and
 * RecreateBrush puts that into m_brush, which both painting paths use. The file record follows the
 * base control's record and depends on the version and build read there.
 */
#include "ui/controls/control_fill.h"

#include <cstdio>

#include "platform/win32/metrics.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"

IMPLEMENT_DYNAMIC(CControlFill, CControl)

CControlFill::CControlFill() {
  for (PROP_FILL& f : m_fill) {
    f.clrFill = GetSysColor(COLOR_BTNFACE);
    f.fDefaultClr = 0;
  }
  // The base record points into this object's own array, so m_prop must not be copied whole to
  // another control: the copy would point at the colours of this one.
  m_prop.pAppearance = m_fill;
}

CControlFill::~CControlFill() = default;

bool CControlFill::IsLastClicked() { return GetGroupControl(m_prop.nGroupKey) == this; }

// A screen being designed shows every control in its normal look, the one
// the property editor's "Appearance" page edits: the control clicked to
// select it is the focus control, but its focused look would hide what
// the designer chooses.
bool CControlFill::HasFocusLook() {
  if (IsDesignMode()) return false;
  CControlDocument* doc = GetDocument();
  return doc && doc->GetFocusControl() == this;
}

// Last clicked outranks focus, so a control that is both uses m_fill[2]. The result is a direct
// index into m_fill and must stay within 0 to 2.
int CControlFill::FillLook() {
  if (IsLastClicked()) return 2;
  if (HasFocusLook()) return 1;
  return 0;
}

COLORREF CControlFill::GetFillColor() {
  const PROP_FILL& f = m_fill[FillLook()];
  return f.fDefaultClr == 1 ? GetSysColor(COLOR_BTNFACE) : f.clrFill;
}

void CControlFill::RecreateBrush() {
  // The old brush is released first so that its handle is not leaked when the member takes a new
  // one.
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(GetFillColor());
}

// Rebuilds on each call, so a change of focus or last click shows without notice from elsewhere.
// The returned brush still belongs to m_brush; the caller must not delete it.
HBRUSH CControlFill::OnControlColor(CDC* dc) {
  RecreateBrush();
  if (dc) dc->SetBkColor(GetFillColor());
  return m_brush;
}

// Reuses the existing brush and builds one only when there is none, so a changed look or colour
// needs RecreateBrush before it shows here.
void CControlFill::FillBackground(CDC* dc, const CRect& rect) {
  if (m_prop.dwStyleEx & WS_EX_TRANSPARENT) return;
  if (!m_brush.m_hObject) RecreateBrush();
  dc->FillRect(&rect, &m_brush);
}

COLORREF CControlFill::ScreenFillColour() {
  CControlView* view = CControlView::GetMainView();
  CControlDocument* doc = view ? view->GetScreenDoc() : nullptr;
  if (!doc || doc->UsesDefaultFill()) return GetSysColor(COLOR_BTNFACE);
  return doc->GetScreenFillColour();
}

void CControlFill::ConvertLegacyColours() {
  // Only the normal colour is tested. For example 0xFFC0C0C0 becomes 0x00C0C0C0, so a second call
  // returns here and leaves the colours alone.
  if ((m_fill[0].clrFill & 0xFF000000) == 0) return;
  for (PROP_FILL& f : m_fill) {
    f.clrFill ^= 0xFF000000;
    f.fDefaultClr = 1;
  }
}

COLORREF CControlFill::ParseColourArgument(const CString& text) {
  const std::string s = text.ToUtf8();
  // The search starts at the second character, so a leading minus sign does not count as a
  // separator. "10-20-30" gives 10 + 256 * 20 + 65536 * 30 = 1971210; a part left out stays 0, and
  // 300 is masked to 44.
  if (text.Find(u'-', 1) < 0) return static_cast<COLORREF>(std::atol(s.c_str()));
  int r = 0, g = 0, b = 0;
  std::sscanf(s.c_str(), "%d-%d-%d", &r, &g, &b);
  return static_cast<COLORREF>((r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF));
}

void CControlFill::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CControlFill*>(target)) {
    for (int i = 0; i < 3; ++i) {
      t->m_fill[i].clrFill = m_fill[i].clrFill;
      t->m_fill[i].fDefaultClr = m_fill[i].fDefaultClr;
    }
  }
  CControl::CopyProperties(target, offset, dx, dy);
}

BOOL CControlFill::CreateControlWindow(CWnd* parent, const char16_t* cls) {
  if (!CControl::CreateControlWindow(parent, cls)) return -1;
  RecreateBrush();
  return TRUE;
}

BOOL CControlFill::CreatePlainWindow(CWnd* parent, const char16_t* cls) {
  if (!CControl::CreatePlainWindow(parent, cls)) return -1;
  RecreateBrush();
  return TRUE;
}

void CControlFill::ApplyStyles(BOOL quiet) {
  RecreateBrush();
  CControl::ApplyStyles(quiet);
}

int CControlFill::SetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData) {
    // pData carries the verb and pName its argument, both as CString pointers. A colour verb
    // stores only the colour; the brush takes it up at the next RecreateBrush.
    const CString& verb = *static_cast<CString*>(container->pData);
    const CString arg = container->pName ? *static_cast<CString*>(container->pName) : CString();
    int look = -1;
    if (verb.CompareNoCase(u"SetFillColour") == 0 || verb.CompareNoCase(u"SetFillColor") == 0) look = 0;
    if (verb.CompareNoCase(u"SetFillColourFocus") == 0 || verb.CompareNoCase(u"SetFillColorFocus") == 0) look = 1;
    if (verb.CompareNoCase(u"SetFillColorLastClicked") == 0 || verb.CompareNoCase(u"SetFillColourLastClicked") == 0)
      look = 2;
    if (look >= 0) {
      m_fill[look].clrFill = ParseColourArgument(arg);
      return 1;
    }
  }
  return CControl::SetControlProperty(container);
}

void CControlFill::SerializeFill(CArchive& ar) {
  if (ar.IsStoring()) {
    for (const PROP_FILL& f : m_fill) ar << static_cast<DWORD>(f.clrFill) << f.fDefaultClr;
    SerializeReservedLists(ar);
    return;
  }
  const PROP_CONTROL& p = m_prop;
  if (p.nFileVersion <= 19) return;
  DWORD colour = 0;
  ar >> colour >> m_fill[0].fDefaultClr;
  m_fill[0].clrFill = colour;
  // Records before 51/201 hold a single pair, which is copied to the other two looks. Reading
  // three pairs from such a record would eat into the data that follows.
  const bool looks = p.nFileVersion >= 51 && p.nBuild >= 201;
  for (int i = 1; i < 3; ++i) {
    if (looks) {
      ar >> colour >> m_fill[i].fDefaultClr;
      m_fill[i].clrFill = colour;
    } else {
      m_fill[i].clrFill = m_fill[0].clrFill;
      m_fill[i].fDefaultClr = m_fill[0].fDefaultClr;
    }
  }
  if (p.nFileVersion >= 51 && p.nBuild >= 332) SerializeReservedLists(ar);
}

void CControlFill::Serialize(CArchive& ar) {
  // The base must go first: on loading it sets the version and build that SerializeFill tests.
  CControl::Serialize(ar);
  SerializeFill(ar);
}

void CControlFill::WriteXmlFill(std::ostream& out) {
  using namespace control_xml;
  write_tag(out, "<ControlFill>", 6);
  write_ulong(out, "clrFill", m_fill[0].clrFill, 8);
  write_int(out, "fDefaultClr", m_fill[0].fDefaultClr, 8);
  write_tag(out, "</ControlFill>", 6);
}

void CControlFill::WriteXml(std::ostream& out) {
  CControl::WriteXml(out);
  WriteXmlFill(out);
}

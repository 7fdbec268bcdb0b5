/*
 * Keeps a screen control for a media player although none can be made: MakePlayer returns null, so
 * m_pPlayer stays null and its uses are guarded. What works is the window, its placement, the
 * saved record and the XML. m_nPlayerKind is the kind chosen and saved; m_nShownKind is the kind
 * last put in place, and ApplyStyles compares the two to decide whether a new player is needed.
 */
#include "ui/controls/media_player/media_player.h"

#include <cstdlib>

#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/control_xml.h"

IMPLEMENT_SERIAL(CVideoControl, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {
constexpr DWORD EDGES_OR_MODAL = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME;
}  // namespace

CVideoControl::CVideoControl() { ResetDefaults(); }

CVideoControl::~CVideoControl() {
  // The control owns the player.
  delete m_pPlayer;
  m_pPlayer = nullptr;
}

void CVideoControl::ResetDefaults() {
  CControlText::ResetDefaults();
  m_nPlayerKind = 0;
  m_nShownKind = 0;
  m_prop.pTypeData = &m_nPlayerKind;
  bHosted = 1;
}

void CVideoControl::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 286;
  nHeight = 225;
  m_prop.strWindowText = u"Media Player";
}

CWnd* CVideoControl::MakePlayer(int, UINT) { return nullptr; }

BOOL CVideoControl::CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*,
                                        UINT id) {
  // Without a player the control stays, empty: its window is made and
  // takes part in the screen as any other.
  if (!m_pPlayer) m_pPlayer = MakePlayer(0, id + 1);
  return TRUE;
}

void CVideoControl::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CVideoControl*>(target)) t->m_nPlayerKind = m_nPlayerKind;
  CControlText::CopyProperties(target, offset, dx, dy);
}

BOOL CVideoControl::CreateControlWindow(CWnd* parent, const char16_t*) {
  // The border is the user's choice ("Border" in the sheet), kept with the
  // screen.
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE | (m_prop.dwStyle & WS_BORDER);
  return CControlText::CreateControlWindow(parent, u"STATIC");
}

BOOL CVideoControl::IsSelectableAt(CPoint point) {
  // Without a window the stored size stands in for the client area. The right and bottom edges are
  // outside: at a width of 286, x = 285 hits and 286 does not.
  CRect client(0, 0, nWidth, nHeight);
  if (GetSafeHwnd()) GetClientRect(&client);
  return client.PtInRect(point);
}

void CVideoControl::SizeToContent() {
  const CRect old = GetControlRect();
  const CSize size = MeasureText(GetDisplayText(m_prop.bStringTable_caption), &m_cfont);
  // A text of 80 x 12 gives a control of 96 x 28 with one of these edges and 88 x 20 without.
  const int extra = (m_prop.dwStyleEx & EDGES_OR_MODAL) ? 16 : 8;
  MoveControl(CRect(nLeft, nTop, nLeft + size.cx + extra, nTop + size.cy + extra), FALSE);
  // The place taken before the move is repainted, with a margin of 10 for the edges.
  CRect area = old;
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
  MarkDocumentModified();
}

void CVideoControl::SetDesignMode(BOOL design) {
  // A disabled player lets mouse clicks through to the control, which the screen editor needs for
  // selecting and moving it.
  if (m_pPlayer && m_pPlayer->GetSafeHwnd()) m_pPlayer->EnableWindow(!design);
  CControlText::SetDesignMode(design);
}

void CVideoControl::OnRectChanged() {
  if (m_pPlayer && m_pPlayer->GetSafeHwnd()) m_pPlayer->MoveWindow(0, 0, nWidth, nHeight, TRUE);
}

void CVideoControl::ApplyStyles(BOOL) {
  // m_nShownKind changes only after a player was made, so a failed attempt is repeated, with its
  // message, at the next call while the kinds differ.
  if (m_nPlayerKind == m_nShownKind) return;
  delete m_pPlayer;
  m_pPlayer = MakePlayer(m_nPlayerKind, nControlID + 1);
  if (!m_pPlayer) {
    ControlServices().MessageBox(u"Cannot create control. Check relevant multimedia control is installed", CString(),
                                 MB_OK);
    return;
  }
  m_pPlayer->EnableWindow(FALSE);
  m_nShownKind = m_nPlayerKind;
}

int CVideoControl::DoMultimediaCommand(CWnd* view, const COMMAND& command) {
  // "id,file": the control by its ID on the screen of the view.
  const int comma = command.strCmd.Find(u',');
  // "12,clip" gives 12; without a comma the whole text is the ID.
  const int id = std::atoi((comma >= 0 ? command.strCmd.Left(comma) : command.strCmd).ToUtf8().c_str());
  auto* screen = dynamic_cast<CControlView*>(view);
  CControlDocument* doc = screen ? screen->GetScreenDoc() : GetControlDocument(view);
  auto* control = doc ? dynamic_cast<CVideoControl*>(doc->FindControl(id, CTL_MULTIMEDIA)) : nullptr;
  if (!control || !control->m_pPlayer) return 0;
  // A player exists only where a media component does; none does here.
  return 1;
}

LRESULT CVideoControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONDOWN) {
    const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
    if (m_prop.dwStyleEx & WS_EX_TRANSPARENT) RedrawParentArea(nullptr);
    return r;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

void CVideoControl::WriteXml(std::ostream& out) {
  CControlText::WriteXml(out);
  control_xml::write_tag(out, "</control>", 4);
}

void CVideoControl::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nPlayerKind;
    SerializeReservedLists(ar);
    return;
  }
  ar >> m_nPlayerKind;
  // A loaded kind counts as already shown, so ApplyStyles does nothing until the user picks
  // another.
  m_nShownKind = m_nPlayerKind;
  const PROP_CONTROL& p = m_prop;
  // Earlier records end after the kind; reading on would take bytes of whatever follows in the
  // archive.
  if (p.nFileVersion >= 51 && p.nBuild >= 332) SerializeReservedLists(ar);
}

/*
 * Draws an etched frame with a caption set into its top edge, and places, loads and saves that
 * control. In design mode WM_PAINT draws into the control's own window; at run time the same
 * routine hides the window and paints at the control's position on the dc it is given.
 * UpdateOthers compares the caption state with the last one recorded, so a refresh invalidates the
 * screen only after a change.
 */
#include "ui/controls/group_box/group_box.h"

#include "common/delvo_utilities.h"
#include "platform/win32/gdi.h"
#include "platform/win32/metrics.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_xml.h"

IMPLEMENT_SERIAL(CGroupBox, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {
// The light colour of the etched lines.
constexpr COLORREF ETCH_LIGHT = 0xE7E3E7;

// The right and bottom edges run full length and so own the top right and bottom left corners: at
// 200 x 150 the top edge covers x 0 to 198 and the right edge fills x 199.
void Draw3dRect(HDC dc, const CRect& r, COLORREF top_left, COLORREF bottom_right) {
  auto fill = [dc](int x, int y, int cx, int cy, COLORREF c) {
    RECT rect{x, y, x + cx, y + cy};
    ::SetBkColor(dc, c);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  };
  const int w = r.Width(), h = r.Height();
  fill(r.left, r.top, w - 1, 1, top_left);
  fill(r.left, r.top, 1, h - 1, top_left);
  fill(r.right - 1, r.top, 1, h, bottom_right);
  fill(r.left, r.bottom - 1, w, 1, bottom_right);
}
}  // namespace

CGroupBox::CGroupBox() { ResetDefaults(); }

CGroupBox::~CGroupBox() = default;

void CGroupBox::ResetDefaults() {
  CControlText::ResetDefaults();
  m_prop.pTypeData = nullptr;
  ReadUpdateOthersDefault(u"groupbox", 1);
}

void CGroupBox::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 200;
  nHeight = 150;
  m_prop.strWindowText = u"Group Box";
  m_fill[0].clrFill = 0x808080;
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
  m_prop.dwStyleEx = WS_EX_TRANSPARENT;
}

void CGroupBox::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  CControlText::CopyProperties(target, offset, dx, dy);
}

BOOL CGroupBox::CreateControlWindow(CWnd* parent, const char16_t*) {
  return CControlText::CreateControlWindow(parent, u"STATIC");
}

BOOL CGroupBox::IsSelectableAt(CPoint point) {
  // Only a border 10 deep is hit, which leaves the inside free for other controls. At 200 x 150
  // the point (100, 75) misses and (5, 75) hits; a box under 20 wide or high has no inside and is
  // hit everywhere.
  CRect inner(0, 0, nWidth, nHeight);
  inner.DeflateRect(10, 10);
  return inner.PtInRect(point) ? FALSE : TRUE;
}

void CGroupBox::DrawGroupBox(CDC* dc) {
  HDC hdc = dc->GetSafeHdc();
  CRect rect(0, 0, nWidth, nHeight);
  const BOOL design = IsDesignMode();
  if (!design) {
    if (GetSafeHwnd() && IsWindowVisible()) ShowWindow(SW_HIDE);
    rect.OffsetRect(nLeft, nTop);
  }
  const int saved = ::SaveDC(hdc);
  const CString text = GetDisplayText(m_prop.bStringTable_caption);
  if (!text.IsEmpty()) {
    const CString caption = u" " + text + u" ";
    CFont font;
    LOGFONTW lf = m_font[0].lf;
    lf.lfQuality = 2;
    font.CreateFontIndirect(&lf);
    HGDIOBJ old = ::SelectObject(hdc, HFONT(font));
    SIZE size{};
    ::GetTextExtentPoint32W(hdc, caption, caption.GetLength(), &size);
    CRect band(rect.left + 7, rect.top, rect.left + 7 + size.cx, rect.top + size.cy);
    if (band.right > rect.right) band.right = rect.right;
    // The frame starts halfway down the caption: a caption 16 high lowers the top edge by 8. The
    // caption's band is then cut from the clip region, so the lines drawn next leave a gap there
    // until RestoreDC.
    rect.top += size.cy / 2;
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetBkColor(hdc, ScreenFillColour());
    ::SetTextColor(hdc, GetTextColour());
    if (bDisabled && !design) {
      ::DrawStateW(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(caption.GetString()), caption.GetLength(),
                   band.left, band.top, band.Width(), band.Height(), DST_TEXT | DSS_DISABLED);
    } else {
      RECT r = band;
      ::DrawTextW(hdc, caption, caption.GetLength(), &r, DT_SINGLELINE | DT_VCENTER);
    }
    ::SelectObject(hdc, old);
    ::ExcludeClipRect(hdc, band.left, band.top, band.right, band.bottom);
  }
  Draw3dRect(hdc, rect, m_fill[0].clrFill, ETCH_LIGHT);
  CRect inner = rect;
  inner.DeflateRect(1, 1);
  // Swapping the two colours one pixel further in makes the two frames look like a groove.
  Draw3dRect(hdc, inner, ETCH_LIGHT, m_fill[0].clrFill);
  ::RestoreDC(hdc, saved);
}

// The newline stands for the disabled state, so one string comparison notices a change of text or
// of greying.
CString CGroupBox::CaptionShown() { return GetDisplayText(m_prop.bStringTable_caption) + (bDisabled ? u"\n" : u""); }

void CGroupBox::RepaintCaptionBand() {
  // Without a window nothing is recorded, so UpdateOthers tries again at the next refresh.
  if (!GetSafeHwnd()) return;
  m_strCaptionPainted = CaptionShown();
  m_bCaptionPainted = true;
  CFont font;
  LOGFONTW lf = m_font[0].lf;
  font.CreateFontIndirect(&lf);
  const CSize size = MeasureText(GetDisplayText(m_prop.bStringTable_caption), &font);
  CRect band(nLeft, nTop, nLeft + nWidth, nTop + size.cy + 20);
  if (HWND parent = ::GetParent(m_hWnd)) ::InvalidateRect(parent, &band, TRUE);
  Invalidate();
}

void CGroupBox::ApplyStyles(BOOL quiet) {
  CControlText::ApplyStyles(quiet);
  // Repaints without comparing, since a new font or colour leaves CaptionShown unchanged.
  RepaintCaptionBand();
}

int CGroupBox::UpdateOthers(int code) {
  if (!m_bCaptionPainted || CaptionShown() != m_strCaptionPainted) RepaintCaptionBand();
  return CControlText::UpdateOthers(code);
}

LRESULT CGroupBox::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    // Constructed at run time too: it validates the update region, without which Windows would
    // keep sending WM_PAINT.
    CPaintDC dc(this);
    // At run time the screen view draws the box onto its background.
    if (IsDesignMode()) DrawGroupBox(&dc);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return CControlText::WindowProc(message, wparam, lparam);
}

void CGroupBox::WriteXml(std::ostream& out) {
  using namespace control_xml;
  CControlText::WriteXml(out);
  write_tag(out, "<GroupBox>", 6);
  write_tag(out, "</GroupBox>", 6);
  write_tag(out, "</control>", 4);
}

void CGroupBox::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  if (ar.IsStoring()) {
    SerializeReservedLists(ar);
    return;
  }
  const PROP_CONTROL& p = m_prop;
  // A record of version 51 and build 331 is taken to end before these lists.
  if (p.nFileVersion >= 51 && p.nBuild >= 332) SerializeReservedLists(ar);
}

// The oldest records (file version 19 or lower).
void CGroupBox::SerializeLegacy(CArchive& ar) {
  DWORD text_colour = 0, fill = 0, skipped = 0;
  ar >> nControlID;
  nSourceID = nControlID;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  ar >> m_prop.strWindowText >> text_colour >> fill >> skipped;
  for (PROP_FONT& f : m_font) f.colour = text_colour;
  m_fill[0].clrFill = fill;
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  for (PROP_FONT& f : m_font) f.lf = lf;
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
  m_prop.dwStyleEx = WS_EX_TRANSPARENT;
}

/*
 * Shows a caption in expanded form: the caption stays in the property record, and m_strShown holds
 * what is on the screen. UpdateOthers takes the source text, expands its macros, subscripts and
 * equation terms, and passes the result to SetShownText, which asks for a repaint when the text
 * differs. On WM_PAINT, PaintText measures m_strShown, may enlarge the window according to
 * m_nLabelMode, and draws. m_tokens is derived from the text and is collected again before each
 * expansion, so it need not be copied or stored.
 */
#include "ui/controls/static_text/static_text.h"

#include "common/delvo_utilities.h"
#include "platform/win32/gdi.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"

IMPLEMENT_SERIAL(CStaticText, CControlText, VERSIONABLE_SCHEMA | 20)

CStaticText::CStaticText() { ResetDefaults(); }

CStaticText::~CStaticText() = default;

// The base resets first, since the lines after it replace some of its values. m_nLabelMode is left
// alone, so a slider's or drop list's label keeps its mode through a reset.
void CStaticText::ResetDefaults() {
  CControlText::ResetDefaults();
  m_dwTextAlign = 0;
  m_strShown.Empty();
  m_tokens.RemoveAll();
  // Points into this very object, so it must be set for each control and never taken over from
  // another one.
  m_prop.pTypeData = &m_dwTextAlign;
  ReadUpdateOthersDefault(u"statictext", 1);
}

void CStaticText::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = nHeight = 1;
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
  m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  m_prop.strWindowText = u"Text";
  // Set directly and not through SetShownText: the first paint then has a text to measure, and no
  // redraw is asked for here.
  m_strShown = m_prop.strWindowText;
}

CString CStaticText::SourceText() {
  // A caption that is a string-table number expands from its entry: the
  // number itself is nothing to show.
  if (m_prop.bStringTable_caption) return GetDisplayText(m_prop.bStringTable_caption);
  return m_prop.strWindowText;
}

// The parent's area is redrawn, not just this window: WM_ERASEBKGND erases nothing here, so the
// old letters of a transparent text go only when the screen beneath paints again.
int CStaticText::SetShownText(const CString& text) {
  if (text == m_strShown) return 0;
  m_strShown = text;
  RedrawParentArea(nullptr);
  return 1;
}

// The width is kept, as label mode 2 widens the window when it paints. A rect of (10, 20, 110, 45)
// gives left 110, top 20 and height 25.
void CStaticText::PlaceLabel(const CRect& rect) {
  nLeft = rect.left + rect.Width();
  nTop = rect.top;
  nHeight = rect.Height();
  ApplyPosition(TRUE);
}

int CStaticText::SetControlProperty(GENERALCONTAINER* container) {
  // For this request pData points to a CString with the command and pName to one with the new
  // caption; a null pName empties the caption. Other requests go to the base.
  if (container && container->pData && static_cast<CString*>(container->pData)->CompareNoCase(u"ChangeText") == 0) {
    m_prop.strWindowText = container->pName ? *static_cast<CString*>(container->pName) : CString();
    // Expands the new caption at once; without this the old text would stay until the next
    // notification.
    UpdateOthers(NOTIFY_REFRESH_SELF);
    return 1;
  }
  return CControlText::SetControlProperty(container);
}

BOOL CStaticText::GetControlProperty(GENERALCONTAINER* container) {
  // "GetText" is known and answered with an empty result.
  if (container && container->pData && static_cast<CString*>(container->pData)->CompareNoCase(u"GetText") == 0)
    return 1;
  return CControlText::GetControlProperty(container);
}

void CStaticText::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  // The target may be another kind of control: then just the base's properties are copied.
  if (auto* t = dynamic_cast<CStaticText*>(target)) {
    t->m_dwTextAlign = m_dwTextAlign;
    t->m_strShown = m_strShown;
  }
  CControlText::CopyProperties(target, offset, dx, dy);
}

BOOL CStaticText::CreateControlWindow(CWnd* parent, const char16_t*) {
  // The class name passed in is ignored; the window is always a STATIC, whose painting WindowProc
  // takes over.
  const BOOL ok = CControlText::CreateControlWindow(parent, u"STATIC");
  if (ok == TRUE) {
    m_strShown = GetDisplayText(m_prop.bStringTable_caption);
    CollectMacroTokens(m_prop.strWindowText, &m_tokens);
  }
  return ok;
}

void CStaticText::SetDesignMode(BOOL design) {
  m_tokens.RemoveAll();
  if (!design) CollectMacroTokens(m_prop.strWindowText, &m_tokens);
  CControlText::SetDesignMode(design);
}

void CStaticText::RegisterInGroup() {
  CControlText::RegisterInGroup();
  // Raises the text above its sibling windows once the base has registered it; position and size
  // stay as they are.
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CStaticText::ApplyStyles(BOOL quiet) {
  // This plain display text is what remains when bStringTable_other is set, because UpdateOthers
  // then returns before it expands anything. Otherwise the expansion below replaces it.
  m_strShown = GetDisplayText(m_prop.bStringTable_caption);
  // Each look's fill follows its text colour.
  for (int i = 0; i < 3; ++i) m_fill[i].clrFill = m_font[i].colour;
  CollectMacroTokens(m_prop.strWindowText, &m_tokens);
  UpdateOthers(NOTIFY_REFRESH_SELF);
  CControlText::ApplyStyles(quiet);
  // SetShownText redraws on a changed text alone; a new colour or font with the same text needs
  // this redraw.
  RedrawParentArea(nullptr);
}

int CStaticText::UpdateOthers(int code) {
  if (m_prop.bStringTable_other) return 1;
  const CString text = SourceText();
  CollectMacroTokens(text, &m_tokens);
  CString result;
  // Without macros, or for a disabled control on a running screen, no model values are read: the
  // text gets its subscripts mapped and its equation terms expanded, and that is all.
  if (m_tokens.IsEmpty() || (bDisabled && !IsDesignMode())) {
    result = text;
    MapSubscriptsInText(&result, TRUE);
    ExpandEquationMacros(&result);
  } else {
    // The expansion takes its source by a writable pointer, so it gets a copy and `text` stays
    // whole.
    CString source = text;
    result = text;
    // Any result but 1 shows N/A in place of a half-expanded text.
    if (ExpandControlText(m_tokens, &result, &source, nullptr) != 1) {
      result = u"N/A";
    } else {
      ExpandEquationMacros(&result);
    }
  }
  SetShownText(result);
  return CControlText::UpdateOthers(code);
}

CSize CStaticText::MeasureShown() {
  CFont font;
  LOGFONTW lf = m_font[0].lf;
  // PaintText sets the same quality on the same font. The two must stay alike, or the measured
  // size would not fit the drawn text.
  lf.lfQuality = 2;
  font.CreateFontIndirect(&lf);
  return MeasureText(m_strShown, &font);
}

void CStaticText::SizeToContent() {
  const CRect old = GetControlRect();
  const CSize size = MeasureShown();
  // Takes the exact measured size, so it can also shrink the control, which painting never does.
  MoveControl(CRect(nLeft, nTop, nLeft + size.cx, nTop + size.cy), FALSE);
  CRect area = old;
  // The old rectangle is repainted with a margin: one of (20, 20, 120, 70) becomes (10, 10, 130,
  // 80), which clears what a shrunken text leaves behind.
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
  MarkDocumentModified();
}

// The text grew while it painted: the screen paints again what lies under
// it and round it, where a selection's marks were drawn for the old size
// (the text, over it, paints again after it).
void CStaticText::RepaintMarks() {
  HWND parent = GetSafeHwnd() ? ::GetParent(m_hWnd) : nullptr;
  if (!parent) return;
  CRect area = GetControlRect();
  area.InflateRect(CONTROL_MARK_DEPTH, CONTROL_MARK_DEPTH);
  ::InvalidateRect(parent, &area, TRUE);
}

// Draws in this order: raise the window, measure, grow if the label mode allows it, fill the
// background, draw the text. Growing must come before the fill and the text rectangle, as both use
// nWidth and nHeight.
void CStaticText::PaintText(CDC* dc) {
  HDC hdc = dc->GetSafeHdc();
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const CSize size = MeasureShown();
  const PROP_FILL& look = m_fill[FillLook()];
  switch (m_nLabelMode) {
    case 0:
      // Grows to its text, never shrinks.
      if (size.cx > nWidth || size.cy > nHeight) {
        // Each side grows by itself: an 80 x 20 control with a text of 95 x 18 becomes 95 x 20.
        nWidth = std::max(nWidth, static_cast<int>(size.cx));
        nHeight = std::max(nHeight, static_cast<int>(size.cy));
        ApplyPosition(TRUE);
        RepaintMarks();
      }
      // Only a transparent text is painted over the screen beneath it; an
      // opaque one has the screen's colour behind its text, or each paint
      // would draw the text over the one before.
      if (!(m_prop.dwStyleEx & WS_EX_TRANSPARENT)) {
        CRect client(0, 0, nWidth, nHeight);
        dc->FillSolidRect(&client, ScreenFillColour());
      }
      break;
    case 1:
      // A drop list's label fills its own area in its look's colour.
      if (look.fDefaultClr != 1) {
        CRect client(0, 0, nWidth, nHeight);
        dc->FillSolidRect(&client, look.clrFill);
      }
      break;
    default:
      // Only the width follows the text; the height stays as PlaceLabel set it from the slider.
      if (size.cx > nWidth) {
        nWidth = size.cx;
        ApplyPosition(TRUE);
        RepaintMarks();
      }
      if (!(m_prop.dwStyleEx & WS_EX_TRANSPARENT) && look.fDefaultClr != 1) {
        CRect client(0, 0, nWidth, nHeight);
        dc->FillSolidRect(&client, look.clrFill);
      }
      break;
  }
  CFont font;
  LOGFONTW lf = m_font[0].lf;
  lf.lfQuality = 2;
  font.CreateFontIndirect(&lf);
  // The old font is kept so that it can be selected back before `font` is destroyed; a GDI font
  // must not be deleted while a context holds it.
  HGDIOBJ old_font = ::SelectObject(hdc, HFONT(font));
  ::SetBkMode(hdc, TRANSPARENT);
  // The 4 that MeasureShown adds pays for these margins: a text 50 wide gives a width of 54 and a
  // rectangle from 1 to 52, which is 51 wide.
  RECT text{1, 0, nWidth - 2, nHeight - 2};
  if (bDisabled && !IsDesignMode()) {
    if (!m_brush.m_hObject) RecreateBrush();
    ::GrayStringW(hdc, m_brush, nullptr, reinterpret_cast<LPARAM>(m_strShown.GetString()), m_strShown.GetLength(),
                  text.left, text.top, text.right - text.left, text.bottom - text.top);
  } else {
    ::SetTextColor(hdc, GetTextColour());
    ::DrawTextW(hdc, m_strShown, m_strShown.GetLength(), &text, m_dwTextAlign);
  }
  ::SelectObject(hdc, old_font);
}

LRESULT CStaticText::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      PaintText(&dc);
      return 0;
    }
    // Reports the background as erased. PaintText fills it where a fill is wanted, and a
    // transparent text keeps the screen's pixels.
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

void CStaticText::WriteXml(std::ostream& out) {
  using namespace control_xml;
  CControlText::WriteXml(out);
  write_tag(out, "<StaticText>", 6);
  write_ulong(out, "m_dwTextAlign", m_dwTextAlign, 8);
  write_text(out, "m_Text", m_strShown, 8);
  write_tag(out, "</StaticText>", 6);
  // Closes the element of the whole control, so anything more about this control must be written
  // before this line.
  write_tag(out, "</control>", 4);
}

void CStaticText::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(m_dwTextAlign) << m_strShown;
    SerializeReservedLists(ar);
    return;
  }
  const PROP_CONTROL& p = m_prop;
  // The base has read the record by now, so its version is known. Older records hold none of the
  // fields below.
  if (p.nFileVersion < 20) return;
  DWORD align = 0;
  ar >> align >> m_strShown;
  m_dwTextAlign = align;
  // Both conditions must hold: a file of version 51 and build 331 has no lists here, and reading
  // them would eat into the data that follows.
  if (p.nFileVersion >= 51 && p.nBuild >= 332) SerializeReservedLists(ar);
}

// The oldest records (file version 19 or lower).
void CStaticText::SerializeLegacy(CArchive& ar) {
  DWORD colour = 0;
  ar >> nControlID >> colour;
  nSourceID = nControlID;
  // The old record has one colour and, further down, one font; every look gets the same.
  for (PROP_FONT& f : m_font) f.colour = colour;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  ar >> m_prop.strWindowText;
  m_dwTextAlign = 0;
  // Version 1 has no alignment field and keeps 0. Reading it anyway would shift all later fields.
  if (m_prop.nFileVersion > 1) {
    DWORD align = 0;
    ar >> align;
    m_dwTextAlign = align;
  }
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  for (PROP_FONT& f : m_font) f.lf = lf;
  // Keeps the fonts as stored beside the working ones, which are equal at this point.
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
  if (m_prop.nFileVersion >= 3) ar >> m_prop.bWIPT;
}

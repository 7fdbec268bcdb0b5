/*
 * Gives a filled control its text look: a font and colour for the normal, the focused and the
 * last-clicked state, with one GDI font built from whichever applies. Window creation, style
 * changes, scaling and a new normal font all go through RecreateFont, which picks the record with
 * GetLookFont and sends the result to the window. The colour takes another path and is looked up
 * at each colour request. Loading and saving share one record order, and m_unscaled supplies the
 * sizes from before scaling where the file needs them.
 */
#include "ui/controls/control_text.h"

#include <cstring>
#include <vector>

#include "common/delvo_utilities.h"
#include "platform/text/unicode.h"
#include "platform/win32/metrics.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/string_table.h"

IMPLEMENT_DYNAMIC(CControlText, CControlFill)

CControlText::CControlText() {
  LOGFONTW icon_font{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(icon_font), &icon_font, 0);
  for (int i = 0; i < 3; ++i) {
    m_font[i].colour = 0;
    m_font[i].lf = icon_font;
    m_unscaled[i] = m_font[i];
    // The fills point into this object's own m_font, so later changes to a font show through them
    // without a new assignment.
    m_fill[i].pFont = &m_font[i];
  }
}

CControlText::~CControlText() = default;

PROP_FONT* CControlText::GetLookFont() {
  if (HasFocusLook()) return &m_font[1];
  if (IsLastClicked()) return &m_font[2];
  return &m_font[0];
}

COLORREF CControlText::GetTextColour() { return GetLookFont()->colour; }

BOOL CControlText::SetControlFont(CFont* font, BOOL redraw) {
  if (!GetSafeHwnd()) return FALSE;
  // A null handle makes the window fall back to the system font.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? HFONT(*font) : nullptr), redraw);
  return TRUE;
}

// FALSE means that GDI could not make the font. A control without a window still gets its m_cfont
// and TRUE, because SetControlFont's result is not looked at.
BOOL CControlText::RecreateFont() {
  m_cfont.DeleteObject();
  // Works on a copy, so the forced quality reaches the GDI font but not the record that is saved
  // and exported.
  LOGFONTW lf = GetLookFont()->lf;
  lf.lfQuality = 2;
  if (!m_cfont.CreateFontIndirect(&lf)) return FALSE;
  SetControlFont(&m_cfont, TRUE);
  return TRUE;
}

void CControlText::SetNormalFont(COLORREF colour, const LOGFONTW& font) {
  m_font[0].colour = colour;
  m_font[0].lf = font;
  // Rebuilds for the current look, which is m_font[1] or m_font[2] while the control is focused or
  // last clicked, not the record just set.
  RecreateFont();
  if (GetSafeHwnd()) Invalidate();
}

HBRUSH CControlText::OnControlColor(CDC* dc) {
  if (dc) dc->SetTextColor(GetTextColour());
  return CControlFill::OnControlColor(dc);
}

CString CControlText::GetDisplayText(int flag) { return ControlDisplayText(this, flag); }

void CControlText::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CControlText*>(target)) {
    for (int i = 0; i < 3; ++i) {
      t->m_font[i].colour = m_font[i].colour;
      t->m_font[i].lf = m_font[i].lf;
    }
  }
  // Runs for a target without text too, so that it still takes over the shared properties.
  CControlFill::CopyProperties(target, offset, dx, dy);
}

BOOL CControlText::CreateControlWindow(CWnd* parent, const char16_t* cls) {
  // Compares with TRUE because a creation result can be a nonzero failure such as -1, which a
  // plain truth test would take for success.
  if (CControlFill::CreateControlWindow(parent, cls) != TRUE) return 0;
  return RecreateFont();
}

BOOL CControlText::CreatePlainWindow(CWnd* parent, const char16_t* cls) {
  if (CControlFill::CreatePlainWindow(parent, cls) != TRUE) return 0;
  return RecreateFont();
}

void CControlText::ApplyStyles(BOOL quiet) {
  if (GetSafeHwnd()) RecreateFont();
  CControlFill::ApplyStyles(quiet);
}

void CControlText::ScaleFonts(float fx, float fy) {
  // A factor of 0 counts as no scaling, just like 1. When both factors are so, m_unscaled stays
  // untouched as well.
  if ((fx == 0.0f || fx == 1.0f) && (fy == 0.0f || fy == 1.0f)) return;
  for (int i = 0; i < 3; ++i) {
    // Must come before the two lines below, which overwrite the sizes being kept.
    m_unscaled[i] = m_font[i];
    // The cast drops the fraction: a height of -13 with a factor of 1.5 gives -19.5 and is stored
    // as -19.
    m_font[i].lf.lfHeight = static_cast<LONG>(m_font[i].lf.lfHeight * fx);
    m_font[i].lf.lfWidth = static_cast<LONG>(m_font[i].lf.lfWidth * fy);
  }
  if (GetSafeHwnd()) RecreateFont();
}

void CControlText::ScaleControl(float fx, float fy) {
  ScaleFonts(fx, fy);
  CControlFill::ScaleControl(fx, fy);
}

void CControlText::ApplyPlacementDefaults(const char16_t* prefix, bool fill, bool font) {
  control_services& s = ControlServices();
  const CString p(prefix);
  if (fill) {
    const int def = s.ProfileInt(u"Controls", p + u"bDefault", 0);
    // The fallback is the first fill's present colour, so without a stored entry all looks end up
    // with that one.
    const COLORREF colour =
        static_cast<COLORREF>(s.ProfileInt(u"Controls", p + u"clrFill", static_cast<int>(m_fill[0].clrFill)));
    for (PROP_FILL& f : m_fill) {
      f.fDefaultClr = def;
      f.clrFill = colour;
    }
  }
  if (font) {
    std::vector<BYTE> bytes;
    if (s.ProfileBinary(u"Controls", p + u"font", bytes)) {
      // The wide (92 bytes) or narrow (60 bytes) form: the same numeric
      // head (little-endian as stored), then the face name.
      const bool wide = bytes.size() == 92;
      // The head takes 28 bytes and the face name 32 characters: 92 bytes in all with two-byte
      // characters, 60 with one-byte ones. Data of another length leaves the fonts as they were,
      // but the colour below is still set.
      if (wide || bytes.size() == 60) {
        LOGFONTW lf{};
        // Lowest byte first: F5 FF FF FF gives -11.
        auto i32 = [&](size_t at) {
          return static_cast<LONG>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        lf.lfHeight = i32(0);
        lf.lfWidth = i32(4);
        lf.lfEscapement = i32(8);
        lf.lfOrientation = i32(12);
        lf.lfWeight = i32(16);
        // Copies the eight one-byte fields from lfItalic to lfPitchAndFamily at once. This relies
        // on their lying side by side in LOGFONTW in the stored order, bytes 20 to 27.
        std::memcpy(&lf.lfItalic, &bytes[20], 8);
        // A narrow face name is in the system code page; its ASCII part
        // widens unchanged.
        for (int k = 0; k < 32; ++k)
          lf.lfFaceName[k] = wide ? static_cast<char16_t>(bytes[28 + 2 * k] | bytes[29 + 2 * k] << 8)
                                  : static_cast<char16_t>(bytes[28 + k]);
        // Ends the name even when the stored one fills all 32 places.
        lf.lfFaceName[31] = 0;
        for (PROP_FONT& f : m_font) f.lf = lf;
      }
    }
    const COLORREF colour = static_cast<COLORREF>(s.ProfileInt(u"Controls", p + u"clrFont", 0));
    for (PROP_FONT& f : m_font) f.colour = colour;
  }
}

void CControlText::SerializeText(CArchive& ar) {
  if (ar.IsStoring()) {
    const int app = ControlServices().GetAppType();
    // For these application types the file gets the sizes from before ScaleFonts, so that a scaled
    // screen does not save its scaled fonts.
    const PROP_FONT* fonts = (app == 5 || app == 12) ? m_unscaled : m_font;
    for (int i = 0; i < 3; ++i) {
      WriteLogFont(ar, fonts[i].lf);
      ar << static_cast<DWORD>(fonts[i].colour);
    }
    SerializeReservedLists(ar);
    return;
  }
  const PROP_CONTROL& p = m_prop;
  // Such files hold no font record; reading on would consume the bytes of whatever follows. The
  // fonts keep their present values.
  if (p.nFileVersion <= 19) return;
  if (GetControlType() == CTL_SLIDER && (p.nFileVersion <= 50 || p.nBuild <= 348)) return;
  DWORD colour = 0;
  ReadLogFont(ar, m_font[0].lf);
  ar >> colour;
  m_font[0].colour = colour;
  // Version 51 with build 200 holds one font, which is copied to the other two looks; with build
  // 201 all three are read.
  const bool looks = p.nFileVersion >= 51 && p.nBuild >= 201;
  for (int i = 1; i < 3; ++i) {
    if (looks) {
      ReadLogFont(ar, m_font[i].lf);
      ar >> colour;
      m_font[i].colour = colour;
    } else {
      m_font[i].lf = m_font[0].lf;
      m_font[i].colour = m_font[0].colour;
    }
  }
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  // The lists have a later gate than the looks: a version 51 file of build 250 has three fonts but
  // no lists.
  if (p.nFileVersion >= 51 && p.nBuild >= 332) SerializeReservedLists(ar);
}

void CControlText::Serialize(CArchive& ar) {
  // The base part stands first in the archive, and SerializeText's gates depend on the version and
  // build in m_prop.
  CControlFill::Serialize(ar);
  SerializeText(ar);
}

void CControlText::WriteXmlFont(std::ostream& out) {
  using namespace control_xml;
  // The export describes the normal look alone; the focused and last-clicked fonts are left out.
  const LOGFONTW& lf = m_font[0].lf;
  write_tag(out, "<font>", 6);
  write_ulong(out, "colour", m_font[0].colour, 8);
  write_char(out, "lfCharSet", lf.lfCharSet, 8);
  write_char(out, "lfClipPrecision", lf.lfClipPrecision, 8);
  write_long(out, "lfEscapement", lf.lfEscapement, 8);
  write_text(out, "lfFaceName", CString(lf.lfFaceName), 8);
  write_long(out, "lfHeight", lf.lfHeight, 8);
  write_char(out, "lfItalic", lf.lfItalic, 8);
  write_long(out, "lfOrientation", lf.lfOrientation, 8);
  write_char(out, "lfOutPrecision", lf.lfOutPrecision, 8);
  write_char(out, "lfPitchAndFamily", lf.lfPitchAndFamily, 8);
  write_char(out, "lfQuality", lf.lfQuality, 8);
  write_char(out, "lfStrikeOut", lf.lfStrikeOut, 8);
  write_char(out, "lfUnderline", lf.lfUnderline, 8);
  write_long(out, "lfWeight", lf.lfWeight, 8);
  write_long(out, "lfWidth", lf.lfWidth, 8);
  write_tag(out, "</font>", 6);
}

void CControlText::WriteXml(std::ostream& out) {
  CControlFill::WriteXml(out);
  WriteXmlFont(out);
}

LRESULT CControlText::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  const bool transparent = (m_prop.dwStyleEx & WS_EX_TRANSPARENT) != 0;
  // Reports the background as erased without painting, so what the parent drew stays visible
  // behind the control.
  if (message == WM_ERASEBKGND && transparent) return 1;
  const LRESULT result = CControlFill::WindowProc(message, wparam, lparam);
  // Since nothing is erased here, the parent has to repaint the area to remove the old look. This
  // comes after the base has handled the focus change.
  if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && transparent) RedrawParentArea(nullptr);
  return result;
}

// ChooseFontW. The responder's `pick_font` names the face, the height (as
// lfHeight: negative is the em in pixels, positive the cell) and the weight;
// 0 keeps what the caller's LOGFONT had. A `pick_colour` in the same rule is
// the text colour of CF_EFFECTS. The point size is worked out from the face's
// own metrics at 96 dpi. With a hook or a caller's template the dialog is a
// real window instead (font_dialog_window.cpp).
#include "platform/msgbox/font_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/msgbox/common_dialog_support.h"
#include "platform/window/presenter.h"

// Tenths of a point for a LOGFONT height: the em in pixels, at 96 dpi.
INT plat_font_point_size(const LOGFONTW& lf) {
  LONG em = -lf.lfHeight;
  if (lf.lfHeight >= 0) {
    em = 0;
    if (HFONT font = CreateFontIndirectW(&lf)) {
      if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm{};
        if (GetTextMetricsW(dc, &tm)) em = tm.tmHeight - tm.tmInternalLeading;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
      }
      DeleteObject(font);
    }
  }
  return INT((em * 720 + 48) / 96);
}

void plat_font_set_face(LOGFONTW& lf, std::u16string_view face) {
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, face.data(), n * sizeof(char16_t));
  lf.lfFaceName[n] = 0;
}

void plat_font_return(CHOOSEFONTW& cf, const LOGFONTW& lf, COLORREF colour, INT point_size) {
  *cf.lpLogFont = lf;
  cf.iPointSize = point_size;
  cf.rgbColors = colour;
  const bool bold = lf.lfWeight >= 600;
  cf.nFontType =
      WORD(SCREEN_FONTTYPE | (bold ? BOLD_FONTTYPE : REGULAR_FONTTYPE) | (lf.lfItalic ? ITALIC_FONTTYPE : 0));
  if (!(cf.Flags & CF_USESTYLE) || !cf.lpszStyle) return;
  const char16_t* style = bold ? (lf.lfItalic ? u"Bold Italic" : u"Bold") : (lf.lfItalic ? u"Italic" : u"Regular");
  std::memcpy(cf.lpszStyle, style, (std::char_traits<char16_t>::length(style) + 1) * sizeof(char16_t));
}

std::u16string plat_font_dialog_text(const LOGFONTW& lf, INT point_size) {
  std::u16string text(lf.lfFaceName, std::char_traits<char16_t>::length(lf.lfFaceName));
  std::string size = std::to_string(point_size / 10);
  if (point_size % 10) size += "." + std::to_string(point_size % 10);
  text += u" ";
  for (char c : size) text += char16_t(c);
  text += u" pt";
  if (lf.lfWeight >= 600) text += u" bold";
  if (lf.lfItalic) text += u" italic";
  return text;
}

BOOL ChooseFontW(LPCHOOSEFONTW cf) {
  plat_common_dialog_set_error(0);
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONTW)) {
    plat_common_dialog_set_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!cf->lpLogFont) {
    plat_common_dialog_set_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    plat_common_dialog_set_error(CFERR_MAXLESSTHANMIN);
    return FALSE;
  }
  LOGFONTW lf{};
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) lf = *cf->lpLogFont;
  // On a display the user picks in the window.
  if ((cf->Flags & (CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_ENABLETEMPLATEHANDLE)) || plat_get_presenter())
    return plat_font_dialog_run(*cf, lf);
  std::u16string current(lf.lfFaceName, std::char_traits<char16_t>::length(lf.lfFaceName));
  plat_common_dialog_record record(PLAT_UI_FONT, cf->hwndOwner, u"Font", current);
  record.run_calls();
  bool picked = false;
  COLORREF colour = cf->rgbColors;
  for (const plat_ui_action& a : record.actions()) {
    if (a.type == plat_ui_action::pick_colour && (cf->Flags & CF_EFFECTS)) colour = a.value & 0x00FFFFFF;
    if (a.type != plat_ui_action::pick_font) continue;
    picked = true;
    if (!a.text.empty()) plat_font_set_face(lf, a.text);
    if (a.value != 0) lf.lfHeight = LONG(int32_t(a.value));
    if (a.id != 0) lf.lfWeight = a.id;
  }
  if (!picked) {
    record.finish(FALSE, false);
    return FALSE;
  }
  if (lf.lfWeight == 0) lf.lfWeight = FW_NORMAL;
  if (lf.lfCharSet == 0 && !(cf->Flags & CF_INITTOLOGFONTSTRUCT)) lf.lfCharSet = DEFAULT_CHARSET;
  const INT tenths = plat_font_point_size(lf);
  plat_font_return(*cf, lf, colour, tenths);
  record.finish(TRUE, true, plat_font_dialog_text(lf, tenths));
  return TRUE;
}

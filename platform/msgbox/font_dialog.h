#pragma once
// What ChooseFontW's two forms share: the windowless one the responder
// answers (font_dialog.cpp) and the real dialog run when the caller hooks it
// or gives a template (font_dialog_window.cpp).
#include <string>
#include <string_view>

#include "platform/win32/common_dialogs.h"

// Tenths of a point of a LOGFONT height at 96 dpi (a positive cell height
// through the face's metrics).
INT plat_font_point_size(const LOGFONTW& lf);
void plat_font_set_face(LOGFONTW& lf, std::u16string_view face);
// Fills in the caller's record with the chosen font: lpLogFont, iPointSize
// (`point_size`, tenths), rgbColors, nFontType and, with CF_USESTYLE, the
// style's name.
void plat_font_return(CHOOSEFONTW& cf, const LOGFONTW& lf, COLORREF colour, INT point_size);
// What the responder records as the font chosen: the face, its size in
// points (`point_size` in tenths) and its style ("DejaVu Sans 12 pt bold").
std::u16string plat_font_dialog_text(const LOGFONTW& lf, INT point_size);
// The real, hooked font dialog: TRUE with the record filled in (OK), FALSE
// when cancelled or on an error (CommDlgExtendedError()).
BOOL plat_font_dialog_run(CHOOSEFONTW& cf, const LOGFONTW& initial);

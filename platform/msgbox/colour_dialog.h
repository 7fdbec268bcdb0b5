#pragma once
// What ChooseColorW's two forms share: the windowless one the responder
// answers (colour_dialog.cpp) and the real dialog run when the caller hooks
// it or gives a template (colour_dialog_window.cpp).
#include <string>

#include "platform/win32/common_dialogs.h"

// A colour as the responder records it: "#RRGGBB".
std::u16string plat_colour_dialog_text(COLORREF colour);
// The real, hooked colour dialog: TRUE with rgbResult and the custom colours
// filled in (OK), FALSE when cancelled or on an error.
BOOL plat_colour_dialog_run(CHOOSECOLORW& cc);

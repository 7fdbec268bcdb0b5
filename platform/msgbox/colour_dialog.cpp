// ChooseColorW. Headless the custom colours are the caller's sixteen as they
// came (nobody edits them) and CC_FULLOPEN changes nothing. With a hook or a
// caller's template the dialog is a real window instead
// (colour_dialog_window.cpp).
#include "platform/msgbox/colour_dialog.h"

#include <cstdio>

#include "platform/msgbox/common_dialog_support.h"
#include "platform/window/presenter.h"

std::u16string plat_colour_dialog_text(COLORREF colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                unsigned((colour >> 16) & 0xFF));
  return std::u16string(hex, hex + 7);
}

BOOL ChooseColorW(LPCHOOSECOLORW cc) {
  plat_common_dialog_set_error(0);
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW)) {
    plat_common_dialog_set_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!cc->lpCustColors) {
    plat_common_dialog_set_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  // On a display the user picks in the window.
  if ((cc->Flags & (CC_ENABLEHOOK | CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE)) || plat_get_presenter())
    return plat_colour_dialog_run(*cc);
  // The colour it opens with, as the responder's text.
  COLORREF initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
  plat_common_dialog_record record(PLAT_UI_COLOUR, cc->hwndOwner, u"Color", plat_colour_dialog_text(initial));
  record.run_calls();
  for (const plat_ui_action& a : record.actions()) {
    if (a.type != plat_ui_action::pick_colour) continue;
    cc->rgbResult = a.value & 0x00FFFFFF;
    record.finish(TRUE, true, plat_colour_dialog_text(cc->rgbResult));
    return TRUE;
  }
  record.finish(FALSE, false);
  return FALSE;
}

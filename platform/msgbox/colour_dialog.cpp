// ChooseColorW. Headless the custom colours are the caller's sixteen as they
// came (nobody edits them), CC_FULLOPEN changes nothing, and a hook
// (CC_ENABLEHOOK) is accepted but never called: there is no dialog window
// to hook.
#include <cstdio>

#include "platform/msgbox/common_dialog_support.h"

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
  // The colour it opens with, as the responder's text ("#RRGGBB").
  COLORREF initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", unsigned(initial & 0xFF), unsigned((initial >> 8) & 0xFF),
                unsigned((initial >> 16) & 0xFF));
  plat_common_dialog_record record(PLAT_UI_COLOUR, cc->hwndOwner, u"Color",
                                   std::u16string(hex, hex + 7));
  record.run_calls();
  for (const plat_ui_action& a : record.actions()) {
    if (a.type != plat_ui_action::pick_colour) continue;
    cc->rgbResult = a.value & 0x00FFFFFF;
    record.finish(TRUE, true);
    return TRUE;
  }
  record.finish(FALSE, false);
  return FALSE;
}

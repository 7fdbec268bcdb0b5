// The dialog class "#32770": its procedure is the default dialog procedure,
// its window words hold DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER.
#include "platform/controls/common/control_registry.h"
#include "platform/win32/dialogs.h"
#include "platform/window/classes.h"

void plat_register_dialog_classes() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DefDlgProcW;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = u"#32770";
  plat_register_builtin_class(wc);
}

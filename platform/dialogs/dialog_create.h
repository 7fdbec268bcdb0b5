#pragma once
// Building a dialog from parsed template bytes: the dialog window, its
// items in template order, WM_SETFONT, WM_INITDIALOG and the first focus.
#include <string>

#include "platform/dialogs/dialog_manager.h"
#include "platform/window/modal_loop.h"

namespace plat_dlg {

struct create_request {
  HINSTANCE instance = nullptr;
  const void* tmpl = nullptr;
  size_t template_bytes = PLAT_TEMPLATE_SIZE_UNKNOWN;
  HWND owner = nullptr;
  DLGPROC proc = nullptr;
  LPARAM init_param = 0;
  // Set for a modal dialog: entered before WM_INITDIALOG, so that EndDialog
  // from the initialisation ends it.
  plat_modal* loop = nullptr;
};

// The dialog (which may already be destroyed again by its own procedure:
// check IsWindow), or null with the last error set when nothing was made.
HWND create_dialog(const create_request& request);

// The module's name as the responder matches it ("PropU" for libPropU.so;
// empty for the program).
std::string module_name(HINSTANCE instance);

}  // namespace plat_dlg

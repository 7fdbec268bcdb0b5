// Registration of the built-in classes, once per process.
#include "platform/controls/common/control_registry.h"

#include <mutex>

#include "platform/win32/controls.h"

// Runs the registrations under one call_once flag. Later calls return without registering again,
// and threads that arrive together wait until the first has finished, so a caller that returns
// from here finds the registration functions already run.
void plat_register_standard_controls() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat_register_button_class();
    plat_register_static_class();
    plat_register_edit_class();
    plat_register_listbox_class();
    plat_register_combobox_class();
    plat_register_scrollbar_class();
    plat_register_tooltip_class();
    plat_register_trackbar_class();
    plat_register_updown_class();
    plat_register_tab_class();
    plat_register_progress_class();
    plat_register_toolbar_class();
    plat_register_treeview_class();
    plat_register_animate_class();
    plat_register_dialog_classes();
    plat_register_message_box_class();
  });
}

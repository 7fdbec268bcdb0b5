#pragma once
// Each built-in class family registers itself through one function; the
// window core calls plat_register_standard_controls() (once) before it looks
// up a class, so "Button" or "#32770" exist without any set-up by the caller.
void plat_register_button_class();
void plat_register_static_class();
void plat_register_edit_class();
void plat_register_listbox_class();
void plat_register_combobox_class();
void plat_register_scrollbar_class();
void plat_register_tooltip_class();   // "tooltips_class32"
void plat_register_trackbar_class();  // "msctls_trackbar32"
void plat_register_updown_class();    // "msctls_updown32"
void plat_register_tab_class();       // "SysTabControl32"
void plat_register_progress_class();  // "msctls_progress32"
void plat_register_toolbar_class();   // "ToolbarWindow32"
void plat_register_treeview_class();  // "SysTreeView32"
void plat_register_animate_class();   // "SysAnimate32"
void plat_register_dialog_classes();   // "#32770"
void plat_register_message_box_class();

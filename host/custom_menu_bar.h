#pragma once
// delvo-host's custom menu bar: a project that sets "Use Custom Menu" (and
// is not being designed) runs under the menu bar of its "custom.menu" in
// the screen folder, which the property editor's Menu page writes: one
// drop-down menu a category that holds items, titled as the category, the
// items in their order. A chosen item's command goes to the library's
// Dll_DoMenuCommand, as the host that runs a project hands it over.
#include <string>

#include "common/control_records.h"
#include "platform/framework/afxwin.h"

// The items' command numbers start here.
constexpr UINT custom_menu_first_command = 40000;

// Reads `path` ("custom.menu"): the bar, made anew, or null when the file
// is missing, damaged or holds no item. The menu read is kept for
// custom_menu_command.
HMENU custom_menu_bar_create(const std::u16string& path);
// The command of the item numbered `id` of the menu read last: false when
// it is none of its items.
bool custom_menu_command(UINT id, COMMAND* command);

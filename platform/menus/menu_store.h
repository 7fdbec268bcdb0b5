#pragma once
// The menu objects behind HMENU: 32-bit ids (a generation in the high half,
// so a destroyed menu's handle fails instead of reaching a new one), each a
// list of items; pop-up items hold another menu's handle. One lock guards
// the table; callers copy what they need before calling out.
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/menus.h"

namespace menus {

struct item {
  UINT flags = 0;  // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED, ...
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::u16string text;
};

struct menu {
  bool is_popup = false;
  bool system = false;  // a window's system menu
  int resource_id = 0;  // the menu resource it was loaded from (its pop-ups too), else 0
  std::vector<item> items;
};

std::recursive_mutex& lock();
menu* find(HMENU handle);  // under the lock
HMENU create(bool popup);
// The item named by position or command (searching pop-up menus by command),
// and the menu that holds it; null when none.
item* locate(HMENU handle, UINT position, UINT flags, HMENU* holder = nullptr);

}  // namespace menus

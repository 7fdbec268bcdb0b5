/*
 * Turns a custom menu file into a menu bar and keeps the items' commands in one list, refilled by
 * each build, where an item's number less the first number is its index.
 */
#include "host/custom_menu_bar.h"

#include <vector>

#include "platform/win32/menus.h"
#include "prop/menu/custom_menu.h"

namespace {

// The items of the menu read last, by command number from the first.
std::vector<COMMAND>& commands() {
  static std::vector<COMMAND> list;
  return list;
}

}  // namespace

HMENU custom_menu_bar_create(const std::u16string& path) {
  // Emptied before the load, so that after a failed one no old number finds a command.
  commands().clear();
  CDelvoCustomMenu menu;
  if (!menu.Load(CString(path.c_str()))) return nullptr;
  HMENU bar = CreateMenu();
  for (const CUSTOM_MENU_CATEGORY& category : menu.m_categories) {
    if (category.arrItems.IsEmpty()) continue;
    HMENU drop = CreatePopupMenu();
    for (INT_PTR i = 0; i < category.arrItems.GetSize(); ++i) {
      // Numbers run on across categories: drop-downs of two items and one get 40000, 40001 and
      // 40002.
      AppendMenuW(drop, MF_STRING, custom_menu_first_command + UINT(commands().size()),
                  category.arrItems[i].GetString());
      commands().push_back(category.arrCommands[i]);
    }
    // The bar now owns the drop-down and destroys it with itself.
    AppendMenuW(bar, MF_POPUP, UINT_PTR(drop), category.strTitle.GetString());
  }
  if (commands().empty()) {
    DestroyMenu(bar);
    return nullptr;
  }
  return bar;
}

bool custom_menu_command(UINT id, COMMAND* command) {
  // With three items, 40002 passes and 40003 fails.
  if (id < custom_menu_first_command || id - custom_menu_first_command >= commands().size()) return false;
  if (command) *command = commands()[id - custom_menu_first_command];
  return true;
}

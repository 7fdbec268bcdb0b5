#pragma once
// "Menu": the project's own menu bar, edited category by category. The
// page owns the menu read from "custom.menu" and writes the file back only
// after a change, and never while the project runs from a package.
#include "prop/menu/custom_menu.h"
#include "prop/pages/base_page.h"

class CPropScreenMenu : public CBaseListPage {
 public:
  CPropScreenMenu() : CBaseListPage(158) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  COMMAND GetCurrentCommand() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // Writes the file when the menu changed since it was read or last
  // written (the sheet asks before it shows another object).
  void SaveIfChanged();
  // The file's place: the screen folder + "custom.menu"; empty without a
  // project.
  static CString MenuPath();
  // True when the project runs from a package: nothing is written then.
  static bool InPackage();

  CDelvoCustomMenu& Menu() { return m_menu; }

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void ShowCategory();
  void EnableControls();
  void Changed();
  int SelectedRow() const;
  CUSTOM_MENU_CATEGORY& Current() { return m_menu.m_categories[m_nCategory]; }

  CDelvoCustomMenu m_menu;
  int m_nCategory = 0;
  bool m_bChanged = false;
  bool m_bLoaded = false;
};

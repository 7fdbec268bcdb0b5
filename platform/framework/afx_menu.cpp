// CMenu (see afx_menu.h).
#include "platform/framework/afx_menu.h"

#include <map>
#include <memory>

#include "platform/framework/afx_module_state.h"
#include "platform/framework/afx_wnd.h"

namespace {

// `permanent` only points to attached objects, while `temporary` owns the wrappers made by
// FromHandle. Both belong to one thread.
struct menu_maps {
  std::map<HMENU, CMenu*> permanent;
  std::map<HMENU, std::unique_ptr<CMenu>> temporary;
};
menu_maps& maps() {
  thread_local menu_maps m;
  return m;
}

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

// An attached object wins over a temporary one. A temporary result lasts only until
// afx_delete_temp_menus runs on this thread, so it must not be stored.
CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  auto& m = maps();
  auto it = m.permanent.find(menu);
  if (it != m.permanent.end()) return it->second;
  auto& temp = m.temporary[menu];
  if (!temp) {
    temp = std::make_unique<CMenu>();
    temp->m_hMenu = menu;
  }
  return temp.get();
}

BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  maps().permanent[menu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  auto& m = maps();
  auto it = m.permanent.find(menu);
  // The entry may belong to another object that attached the same handle later, and must then
  // stay.
  if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Only an object that owns its menu destroys it; a temporary one never does.
  const bool owned = maps().permanent.count(m_hMenu) && maps().permanent[m_hMenu] == this;
  // Detach removes the map entry, so ownership has to be determined before it.
  HMENU menu = Detach();
  return owned ? ::DestroyMenu(menu) : FALSE;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // The first call only measures: for "Open" it gives 4, the buffer gets 5 for the terminator, and
  // the text is cut back to 4.
  const int n = ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
  std::u16string buffer(size_t(n) + 1, u'\0');
  const int got = ::GetMenuStringW(m_hMenu, item, buffer.data(), n + 1, flags);
  buffer.resize(size_t(got));
  text = CString(std::move(buffer));
  return got;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT) {
  return ::TrackPopupMenuEx(m_hMenu, flags, x, y, owner ? owner->m_hWnd : nullptr, nullptr);
}

void afx_delete_temp_menus() {
  auto gone = std::move(maps().temporary);
  maps().temporary.clear();
  // With a null handle the destructor returns at once and leaves the menu alone.
  for (auto& [menu, object] : gone) object->m_hMenu = nullptr;
}

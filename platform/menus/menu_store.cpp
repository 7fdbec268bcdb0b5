// The menu table and the item functions (see menu_store.h).
#include "platform/menus/menu_store.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/win32/error.h"

namespace menus {

namespace {

// Allocated once and never freed, so menu calls made while static objects are being destroyed
// still find a live table. It takes no lock itself; callers hold lock().
std::map<uint32_t, std::unique_ptr<menu>>& table() {
  static auto* t = new std::map<uint32_t, std::unique_ptr<menu>>;
  return *t;
}
uint32_t next_slot = 1;
uint16_t generation = 1;

// Finds a command depth first: the menu's own items, then each pop-up's, so an outer item wins
// over a nested one with the same id. Pop-up handles are compared last; they carry a generation of
// at least 1 in the high half, so the smallest is 0x10001, above the 16-bit ids that make_item
// stores. The depth limit ends the search when a menu contains itself. *holder is written only on
// success.
item* locate_in(HMENU handle, UINT id, HMENU* holder, int depth) {
  menu* m = find(handle);
  if (!m || depth > 32) return nullptr;
  for (item& i : m->items) {
    if (!(i.flags & MF_POPUP) && !(i.flags & MF_SEPARATOR) && i.id == id) {
      if (holder) *holder = handle;
      return &i;
    }
  }
  for (item& i : m->items)
    if (i.flags & MF_POPUP)
      if (item* found = locate_in(i.popup, id, holder, depth + 1)) return found;
  // A pop-up item is also found by its menu's handle, as on Windows.
  for (item& i : m->items)
    if ((i.flags & MF_POPUP) && UINT_PTR(handle_id(i.popup)) == id) {
      if (holder) *holder = handle;
      return &i;
    }
  return nullptr;
}

}  // namespace

// Recursive, so a thread that already holds it can call create() or the menu functions, which take
// it again.
std::recursive_mutex& lock() {
  static std::recursive_mutex m;
  return m;
}

// The pointer stays good until that menu is destroyed: the table owns each menu through a
// unique_ptr, so adding or erasing other entries doesn't move it.
menu* find(HMENU handle) {
  auto it = table().find(handle_id(handle));
  return it == table().end() ? nullptr : it->second.get();
}

HMENU create(bool popup) {
  std::lock_guard g(lock());
  // Ids are generation << 16 | slot: never zero, never reused at once.
  if (next_slot > 0xFFFF) {
    next_slot = 1;
    // The generation runs from 1 to 0x7FFF and then back to 1 (0x7FFF % 0x7FFF + 1), so it is
    // never zero and the top bit of an id stays clear.
    generation = uint16_t(generation % 0x7FFF + 1);
  }
  uint32_t id = uint32_t(generation) << 16 | next_slot++;
  while (table().count(id)) id = uint32_t(generation) << 16 | next_slot++;
  auto m = std::make_unique<menu>();
  m->is_popup = popup;
  table()[id] = std::move(m);
  return make_handle<HMENU>(id);
}

// MF_BYCOMMAND is zero, so without MF_BYPOSITION `position` is a command id and pop-ups are
// searched too. By position only this menu's own items count. The result points into the items
// vector: inserting or erasing there invalidates it.
item* locate(HMENU handle, UINT position, UINT flags, HMENU* holder) {
  menu* m = find(handle);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (position >= m->items.size()) return nullptr;
    if (holder) *holder = handle;
    return &m->items[position];
  }
  return locate_in(handle, position, holder, 0);
}

bool destroy(HMENU handle, int depth) {
  auto it = table().find(handle_id(handle));
  if (it == table().end() || depth > 32) return false;
  // The entry leaves the table before its pop-ups are visited, so a menu reached a second time,
  // through a cycle or two parents, is simply not found. Failures of the nested calls don't change
  // the result. Call it with the lock held.
  std::unique_ptr<menu> gone = std::move(it->second);
  table().erase(it);
  for (const item& i : gone->items)
    if (i.flags & MF_POPUP) destroy(i.popup, depth + 1);
  return true;
}

}  // namespace menus

using namespace menus;

namespace {

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// An item made from the flags of AppendMenu/InsertMenu/ModifyMenu.
bool make_item(UINT flags, UINT_PTR id, LPCWSTR text, item* out) {
  // Only flags that describe the item are kept; MF_BYPOSITION, which merely says how the caller
  // addressed it, is dropped.
  out->flags = flags & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK |
                        MF_MENUBREAK | MF_DEFAULT | MF_HELP | MF_OWNERDRAW | MF_BITMAP);
  // A separator keeps neither id nor text, even when the caller passes them.
  if (flags & MF_SEPARATOR) return true;
  if (flags & MF_POPUP) {
    // The pop-up must already exist, so it has to be created before the item that opens it.
    if (!find(make_handle<HMENU>(uint32_t(id)))) return false;
    out->popup = make_handle<HMENU>(uint32_t(id));
  } else {
    // Command ids are 16 bits: 0x12345 is stored as 0x2345.
    out->id = id & 0xFFFF;
  }
  // For owner-drawn and bitmap items the argument isn't a string, so it must not be read as one.
  if (text && !(flags & (MF_OWNERDRAW | MF_BITMAP))) out->text = text;
  return true;
}

}  // namespace

HMENU CreateMenu() { return create(false); }
HMENU CreatePopupMenu() { return create(true); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard g(lock());
  return destroy(menu, 0) ? TRUE : fail(ERROR_INVALID_HANDLE);
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard g(lock());
  return find(menu) != nullptr;
}

BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  std::lock_guard g(lock());
  menus::menu* m = find(handle);
  if (!m) return fail(ERROR_INVALID_HANDLE);
  item made;
  if (!make_item(flags, id, text, &made)) return fail(ERROR_INVALID_HANDLE);
  size_t at = m->items.size();
  HMENU holder = handle;
  // UINT(-1) appends whatever the flags say. By position, a number past the end is brought down to
  // the end, so 9 in a menu of 4 items also appends.
  if (position != UINT(-1)) {
    if (flags & MF_BYPOSITION) {
      at = std::min<size_t>(position, m->items.size());
    } else {
      item* before = locate(handle, position, MF_BYCOMMAND, &holder);
      if (!before) return fail(ERROR_INVALID_PARAMETER);  // Windows: "menu item not found"
      // The command may sit in a nested pop-up; the new item then goes in front of it there, so
      // both the menu and the index are taken from the holder.
      m = find(holder);
      at = size_t(before - m->items.data());
    }
  }
  m->items.insert(m->items.begin() + ptrdiff_t(at), std::move(made));
  return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  return InsertMenuW(menu, UINT(-1), flags | MF_BYPOSITION, id, text);
}

BOOL ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  std::lock_guard g(lock());
  item* it = locate(handle, position, flags);
  if (!it) return fail(find(handle) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  // The new item replaces the old one whole: a check mark or gray state not given again in `flags`
  // is lost.
  item made;
  if (!make_item(flags, id, text, &made)) return fail(ERROR_INVALID_HANDLE);
  // A pop-up menu replaced by something else is destroyed, as on Windows.
  if ((it->flags & MF_POPUP) && made.popup != it->popup) destroy(it->popup, 0);
  *it = std::move(made);
  return TRUE;
}

namespace {

BOOL take_out(HMENU handle, UINT position, UINT flags, bool destroy_popup) {
  std::lock_guard g(lock());
  HMENU holder = nullptr;
  item* it = locate(handle, position, flags, &holder);
  if (!it) return fail(find(handle) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  menus::menu* m = find(holder);
  // Read before the erase, which invalidates `it`. RemoveMenu leaves this pop-up in the table for
  // its caller to use or destroy; DeleteMenu destroys it with everything below it.
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : nullptr;
  m->items.erase(m->items.begin() + (it - m->items.data()));
  if (destroy_popup && popup) destroy(popup, 0);
  return TRUE;
}

}  // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return take_out(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return take_out(menu, position, flags, true); }

HMENU GetSubMenu(HMENU handle, int position) {
  std::lock_guard g(lock());
  item* it = position < 0 ? nullptr : locate(handle, UINT(position), MF_BYPOSITION);
  return it && (it->flags & MF_POPUP) ? it->popup : nullptr;
}

int GetMenuItemCount(HMENU handle) {
  std::lock_guard g(lock());
  menus::menu* m = find(handle);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return int(m->items.size());
}

UINT GetMenuItemID(HMENU handle, int position) {
  std::lock_guard g(lock());
  item* it = position < 0 ? nullptr : locate(handle, UINT(position), MF_BYPOSITION);
  // Pop-up items give the same -1 as a missing item, while a separator gives its id of 0.
  if (!it || (it->flags & MF_POPUP)) return UINT(-1);
  return UINT(it->id);
}

int GetMenuStringW(HMENU handle, UINT position, LPWSTR buffer, int size, UINT flags) {
  std::lock_guard g(lock());
  item* it = locate(handle, position, flags);
  if (!it) {
    if (buffer && size > 0) buffer[0] = u'\0';
    return 0;
  }
  const int length = int(it->text.size());
  // Without a usable buffer the full length is returned, not counting the terminator. Otherwise
  // the text is cut to fit: "Options" with size 5 gives "Opti" and returns 4.
  if (!buffer || size <= 0) return length;
  const int n = std::min(length, size - 1);
  std::copy(it->text.begin(), it->text.begin() + n, buffer);
  buffer[n] = u'\0';
  return n;
}

DWORD CheckMenuItem(HMENU handle, UINT position, UINT check) {
  std::lock_guard g(lock());
  // `check` carries both the new state and the way `position` is read, so it also goes to locate.
  item* it = locate(handle, position, check);
  if (!it) return DWORD(-1);
  const DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU handle, UINT position, UINT enable) {
  std::lock_guard g(lock());
  item* it = locate(handle, position, enable);
  if (!it) return -1;
  const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so passing neither enables the item. The old pair is
  // returned, and -1 means no such item.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return BOOL(old);
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags) {
  std::lock_guard g(lock());
  item* it = locate(handle, position, flags);
  if (!it) return UINT(-1);
  UINT state = it->flags & ~MF_BYPOSITION;
  if (it->flags & MF_POPUP) {
    menus::menu* sub = find(it->popup);
    // A pop-up's item count goes above the low eight flag bits: a plain pop-up (0x10) with 5 items
    // gives 0x510. A pop-up whose menu is gone counts as 0 items.
    state = (state & 0xFF) | (UINT(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

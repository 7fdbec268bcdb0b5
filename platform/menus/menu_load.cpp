// Menus from templates: the header (version 0, offset), then items, each
// flags (16), a command id (16) unless MF_POPUP, and a terminated text; a
// pop-up's items follow it; MF_END marks the last item of each level. Every
// read is checked against the template's size.
#include <functional>
#include <vector>

#include "platform/menus/menu_store.h"
#include "platform/resources/resource_table.h"
#include "platform/win32/error.h"
#include "platform/win32/resources.h"

namespace {

class template_reader {
 public:
  template_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  HMENU read() {
    if (size_ < 4) return nullptr;
    const uint32_t version = word(0), offset = word(2);
    if (version != 0 || 4 + size_t(offset) > size_) return nullptr;
    at_ = 4 + offset;
    HMENU menu = CreateMenu();
    if (!level(menu, 0)) {
      DestroyMenu(menu);
      return nullptr;
    }
    return menu;
  }

 private:
  uint32_t word(size_t at) const { return uint32_t(data_[at]) | uint32_t(data_[at + 1]) << 8; }
  bool take(uint32_t* v) {
    if (at_ + 2 > size_) return false;
    *v = word(at_);
    at_ += 2;
    return true;
  }
  bool text(std::u16string* out) {
    for (uint32_t c; take(&c);) {
      if (!c) return true;
      *out += char16_t(c);
    }
    return false;
  }

  bool level(HMENU menu, int depth) {
    if (depth > 32) return false;
    for (;;) {
      uint32_t flags = 0, id = 0;
      std::u16string label;
      if (!take(&flags)) return false;
      const bool last = flags & MF_END;
      flags &= ~MF_END;
      if (flags & MF_POPUP) {
        if (!text(&label)) return false;
        HMENU sub = CreatePopupMenu();
        if (!level(sub, depth + 1) || !AppendMenuW(menu, flags, UINT_PTR(handle_id(sub)), label.c_str())) {
          DestroyMenu(sub);
          return false;
        }
      } else {
        if (!take(&id) || !text(&label)) return false;
        // An empty item with id 0 is a separator, as resource compilers write it.
        if (id == 0 && label.empty() && !(flags & ~MF_END)) flags |= MF_SEPARATOR;
        AppendMenuW(menu, flags, id, label.c_str());
      }
      if (last) return true;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name) {
  plat_resource_view view = plat_resource_view_of(module, MAKEINTRESOURCEW(PLAT_RT_MENU), name);
  if (!view) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HMENU menu = template_reader(view.data, view.size).read();
  if (!menu) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The resource's number goes with the menu and its pop-ups, so that a
  // tracked pop-up says which menu it is (the responder's rules name it).
  if ((reinterpret_cast<uintptr_t>(name) >> 16) == 0) {
    std::lock_guard g(menus::lock());
    std::vector<HMENU> todo{menu};
    for (size_t k = 0; k < todo.size() && k < 4096; ++k)
      if (menus::menu* m = menus::find(todo[k])) {
        m->resource_id = int(reinterpret_cast<uintptr_t>(name));
        for (const menus::item& i : m->items)
          if (i.flags & MF_POPUP) todo.push_back(i.popup);
      }
  }
  return menu;
}

HMENU LoadMenuIndirectW(const void* menu_template) {
  if (!menu_template) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // No size is given: the template is read up to its last end mark, within
  // the largest template a resource can hold.
  HMENU menu = template_reader(static_cast<const uint8_t*>(menu_template), 0x10000).read();
  if (!menu) SetLastError(ERROR_INVALID_DATA);
  return menu;
}

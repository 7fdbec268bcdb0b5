// The per-module resource tables (see resource_table.h).
#include "platform/resources/resource_table.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/text/casefold.h"

namespace {

// A number or a name, folded so that lookups ignore case.
struct resource_key {
  HMODULE module;
  uint32_t type_number;
  std::u16string type_name;
  uint32_t number;
  std::u16string name;
  bool operator<(const resource_key& o) const {
    return std::tie(module, type_number, type_name, number, name) <
           std::tie(o.module, o.type_number, o.type_name, o.number, o.name);
  }
};

bool split(LPCWSTR id, uint32_t* number, std::u16string* name) {
  if (!id) return false;
  if (IS_INTRESOURCE(id)) {
    *number = uint32_t(reinterpret_cast<uintptr_t>(id));
    return *number != 0;
  }
  std::u16string text(id);
  if (text.empty()) return false;
  *name = plat_fold_utf16(text);
  *number = 0;
  return true;
}

bool make_key(HMODULE module, LPCWSTR type, LPCWSTR name, resource_key* key) {
  key->module = module;
  return split(type, &key->type_number, &key->type_name) && split(name, &key->number, &key->name);
}

std::mutex mu;
std::map<resource_key, plat_resource_bytes>& table() {
  static std::map<resource_key, plat_resource_bytes> t;
  return t;
}

}  // namespace

bool plat_resource_register(HMODULE module, LPCWSTR type, LPCWSTR name, std::vector<uint8_t> bytes) {
  resource_key key;
  if (!make_key(module, type, name, &key)) return false;
  auto held = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  std::lock_guard<std::mutex> g(mu);
  table()[key] = std::move(held);
  return true;
}

plat_resource_bytes plat_resource_find(HMODULE module, LPCWSTR type, LPCWSTR name) {
  resource_key key;
  if (!make_key(module, type, name, &key)) return nullptr;
  std::lock_guard<std::mutex> g(mu);
  auto it = table().find(key);
  return it == table().end() ? nullptr : it->second;
}

bool plat_resource_unregister(HMODULE module, LPCWSTR type, LPCWSTR name) {
  resource_key key;
  if (!make_key(module, type, name, &key)) return false;
  std::lock_guard<std::mutex> g(mu);
  return table().erase(key) > 0;
}

void plat_resource_forget_module(HMODULE module) {
  std::lock_guard<std::mutex> g(mu);
  for (auto it = table().begin(); it != table().end();)
    it = it->first.module == module ? table().erase(it) : std::next(it);
}

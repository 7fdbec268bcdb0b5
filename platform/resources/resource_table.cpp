// The per-module resource tables (see resource_table.h).
#include "platform/resources/resource_table.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/loader/loader.h"
#include "platform/resources/module_resources.h"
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

// Sets either a nonzero number or a folded name with number 0. The number paths leave `*name`
// untouched, so it must arrive empty or two keys for one resource would differ.
bool split(LPCWSTR id, uint32_t* number, std::u16string* name) {
  if (!id) return false;
  if (IS_INTRESOURCE(id)) {
    *number = uint32_t(reinterpret_cast<uintptr_t>(id));
    return *number != 0;
  }
  std::u16string text(id);
  if (text.empty()) return false;
  // "#123" names number 123, as on Windows.
  if (text.size() > 1 && text[0] == u'#') {
    // The range test runs after each digit, so `n` cannot overflow while the text is still a
    // number: "#70000" stops when 7000 * 10 + 0 passes 0xFFFF. That text, like "#12a" or "#0", is
    // then kept as a name.
    uint32_t n = 0;
    bool digits = true;
    for (size_t k = 1; k < text.size() && digits; ++k) {
      digits = text[k] >= u'0' && text[k] <= u'9';
      n = n * 10 + uint32_t(text[k] - u'0');
      digits = digits && n <= 0xFFFF;
    }
    if (digits && n) {
      *number = n;
      return true;
    }
  }
  *name = plat_fold_utf16(text);
  *number = 0;
  return true;
}

// On false the key may be half filled, since a bad type stops before the name is split, so callers
// must not use it.
bool make_key(HMODULE module, LPCWSTR type, LPCWSTR name, resource_key* key) {
  key->module = module;
  return split(type, &key->type_number, &key->type_name) && split(name, &key->number, &key->name);
}

// The index points into the compiled table's own entries, so it must go away together with the
// table.
struct attached_table {
  const plat_compiled_table* table;
  HMODULE module;
  // Keys with a null module, made at the first look: every library attaches
  // its table when it loads, and most programs look in few of them.
  std::map<resource_key, const plat_compiled_resource*> index;
  bool indexed = false;
  std::shared_ptr<const void> alive;  // dropped at detach; views hold it
};

// The caller holds `mu`.
const std::map<resource_key, const plat_compiled_resource*>& index_of(attached_table& a) {
  if (!a.indexed) {
    // Entries that give no key (no name and number 0) are left out. If two entries of one table
    // share a key, the later one wins.
    for (size_t k = 0; k < a.table->count; ++k) {
      const plat_compiled_resource& e = a.table->entries[k];
      resource_key key;
      const LPCWSTR type = e.type_name ? e.type_name : MAKEINTRESOURCEW(e.type_number);
      const LPCWSTR name = e.name ? e.name : MAKEINTRESOURCEW(e.number);
      if (make_key(nullptr, type, name, &key)) a.index[key] = &e;
    }
    a.indexed = true;
  }
  return a.index;
}

std::atomic<uint64_t> lookups{0};

// Guards the registered map, the attached list and each attached table's index, which a mere
// lookup may build.
std::mutex mu;
std::map<resource_key, plat_resource_bytes>& table() {
  // Created at first use and never destroyed, so tables can attach during static initialisation
  // and detach during exit, whatever the order of the statics.
  static auto* t = new std::map<resource_key, plat_resource_bytes>;
  return *t;
}
std::vector<std::shared_ptr<attached_table>>& attached() {
  static auto* t = new std::vector<std::shared_ptr<attached_table>>;
  return *t;
}

HMODULE compiled_module(HMODULE module) { return module ? module : plat_program_module(); }

}  // namespace

void plat_resource_attach_table(const plat_compiled_table* t, const void* anchor) {
  auto a = std::make_shared<attached_table>();
  a->table = t;
  a->module = plat_module_of_address(anchor);
  // Only a token that makes `keep` non-null: it owns none of the table's bytes, so holding it does
  // not prolong them.
  a->alive = std::make_shared<int>(0);
  std::lock_guard<std::mutex> g(mu);
  // Attach order matters: lookups search the list from the front, so the earliest table of a
  // module wins.
  attached().push_back(std::move(a));
}

void plat_resource_detach_table(const plat_compiled_table* t) {
  std::lock_guard<std::mutex> g(mu);
  std::erase_if(attached(), [&](const std::shared_ptr<attached_table>& a) { return a->table == t; });
}

bool plat_resource_register(HMODULE module, LPCWSTR type, LPCWSTR name, std::vector<uint8_t> bytes) {
  resource_key key;
  if (!make_key(module, type, name, &key)) return false;
  auto held = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  std::lock_guard<std::mutex> g(mu);
  // Replacing swaps the pointer and not the bytes, so views handed out earlier keep the old vector
  // through their own `keep`.
  table()[key] = std::move(held);
  return true;
}

// The first compiled table of `owner` (of that name, when one is given)
// holding `key`; the caller holds `mu`.
static plat_resource_view view_in_attached(HMODULE owner, const char* table_name, const resource_key& key) {
  plat_resource_view view;
  for (const auto& a : attached()) {
    // Compares the names' text, since equal names in different modules need not share an address.
    if (a->module != owner || (table_name && std::string(table_name) != a->table->module)) continue;
    const auto& index = index_of(*a);
    auto found = index.find(key);
    // A module may have several tables, so a miss goes on to the next one.
    if (found == index.end()) continue;
    view.data = found->second->bytes;
    view.size = found->second->size;
    view.keep = a->alive;
    return view;
  }
  return view;
}

plat_resource_view plat_resource_view_of(HMODULE module, LPCWSTR type, LPCWSTR name) {
  // Counted before the key is checked, so lookups that fail count too.
  plat_note_resource_lookup();
  resource_key key;
  plat_resource_view view;
  if (!make_key(module, type, name, &key)) return view;
  const HMODULE owner = compiled_module(module);
  std::lock_guard<std::mutex> g(mu);
  // Registered entries come first and so hide a compiled resource with the same key. They match on
  // the handle exactly as passed.
  auto it = table().find(key);
  if (it != table().end()) {
    view.data = it->second->data();
    view.size = it->second->size();
    view.keep = it->second;
    // An empty vector may give a null `data()`, which the view's bool test would take for not
    // found.
    if (!view.data) view.data = reinterpret_cast<const uint8_t*>("");  // empty, but found
    return view;
  }
  // Compiled indexes are keyed with a null module, so the key must match that; `owner` picks the
  // tables instead.
  key.module = nullptr;
  return view_in_attached(owner, nullptr, key);
}

plat_resource_view plat_resource_view_in_table(HMODULE module, const char* table_name, LPCWSTR type, LPCWSTR name) {
  plat_note_resource_lookup();
  resource_key key;
  plat_resource_view view;
  if (!make_key(nullptr, type, name, &key)) return view;
  const HMODULE owner = compiled_module(module);
  std::lock_guard<std::mutex> g(mu);
  return view_in_attached(owner, table_name, key);
}

plat_resource_bytes plat_resource_find(HMODULE module, LPCWSTR type, LPCWSTR name) {
  plat_resource_view view = plat_resource_view_of(module, type, name);
  if (!view) return nullptr;
  // Copies without holding `mu`, as `view.keep` holds registered bytes meanwhile. An empty
  // resource gives an empty vector, not null.
  return std::make_shared<const std::vector<uint8_t>>(view.data, view.data + view.size);
}

bool plat_resource_unregister(HMODULE module, LPCWSTR type, LPCWSTR name) {
  resource_key key;
  if (!make_key(module, type, name, &key)) return false;
  std::lock_guard<std::mutex> g(mu);
  return table().erase(key) > 0;
}

void plat_resource_forget_module(HMODULE module) {
  std::lock_guard<std::mutex> g(mu);
  // `erase` returns the next iterator, so the loop header must not advance as well.
  for (auto it = table().begin(); it != table().end();)
    it = it->first.module == module ? table().erase(it) : std::next(it);
}

std::vector<WORD> plat_resource_numbers(HMODULE module, WORD type, const char* table_name) {
  plat_note_resource_lookup();
  const HMODULE owner = compiled_module(module);
  std::vector<WORD> out;
  auto take = [&](const resource_key& k) {
    // A named type or name has number 0 in its key, so these tests drop it. Numbers never pass
    // 0xFFFF, so the cast to WORD loses nothing.
    if (k.type_number == type && k.type_name.empty() && k.number) out.push_back(WORD(k.number));
  };
  {
    std::lock_guard<std::mutex> g(mu);
    // Registered resources belong to no named table, so asking for one leaves them out.
    if (!table_name)
      for (const auto& [key, bytes] : table())
        if (key.module == module) take(key);
    for (const auto& a : attached())
      if (a->module == owner && (!table_name || std::string(table_name) == a->table->module))
        for (const auto& [key, entry] : index_of(*a)) take(key);
  }
  // A number can come from several places: 5 registered, and 3 and 5 compiled, gather as 5, 3, 5
  // and come out as 3, 5. `unique` drops only neighbours, so the sort must come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string plat_resource_module_name(HMODULE module) {
  const HMODULE owner = compiled_module(module);
  std::lock_guard<std::mutex> g(mu);
  for (const auto& a : attached())
    if (a->module == owner) return a->table->module;
  return {};
}

uint64_t plat_resource_lookups() { return lookups.load(std::memory_order_relaxed); }

// Relaxed order is enough, because the count guards no other data; this also lets callers count
// without taking `mu`.
void plat_note_resource_lookup() { lookups.fetch_add(1, std::memory_order_relaxed); }

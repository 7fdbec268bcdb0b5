// The process's global atom table: names folded for comparison, ids from
// 0xC000 reused after their atom goes, every call under one lock.
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/casefold.h"
#include "platform/win32/dde.h"
#include "platform/win32/error.h"

namespace {

// Keeps named atoms in a vector indexed by atom value minus MAXINTATOM, with a map from folded
// name to atom for lookups. Adding a known name raises its reference count; deleting lowers it,
// and at zero the slot is cleared and its atom goes on the free list. Slots are never removed from
// the vector, so an atom in use keeps its index. Integer atoms such as "#123" are worked out from
// their text or value and never touch the table.
struct atom_entry {
  std::u16string name;  // as first added
  std::u16string key;   // folded
  int references = 0;
};

struct atom_table {
  std::mutex mu;
  std::vector<atom_entry> entries;  // index = atom - MAXINTATOM
  std::unordered_map<std::u16string, ATOM> by_key;
  std::vector<ATOM> free;
};
atom_table& table() {
  static atom_table* t = new atom_table;  // lives as long as the process
  return *t;
}

std::u16string_view view_of(LPCWSTR name) {
  if (!name) return {};
  size_t n = 0;
  while (name[n]) ++n;
  return {name, n};
}

// "#123" is the integer atom 123 (below 0xC000); 0 when the text is no such
// number.
ATOM integer_atom(std::u16string_view name) {
  if (name.size() < 2 || name[0] != u'#') return 0;
  uint32_t value = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return 0;
    value = value * 10 + uint32_t(name[i] - u'0');
    // Checked after each digit, so a long run of digits is refused before the 32-bit value can
    // overflow.
    if (value >= MAXINTATOM) return 0;
  }
  return ATOM(value);
}

// Returns null for integer atoms, for values past the table and for freed slots, which have no
// references. The caller must hold the lock for as long as it uses the pointer.
atom_entry* live(atom_table& t, ATOM atom) {
  if (atom < MAXINTATOM) return nullptr;
  const size_t index = size_t(atom - MAXINTATOM);
  if (index >= t.entries.size() || t.entries[index].references <= 0) return nullptr;
  return &t.entries[index];
}

}  // namespace

ATOM GlobalAddAtomW(LPCWSTR name) {
  const std::u16string_view text = view_of(name);
  if (ATOM number = integer_atom(text)) return number;
  if (text.empty() || text.size() > size_t(ATOM_NAME_LIMIT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  atom_table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  std::u16string key = plat_fold_utf16(text);
  if (auto found = t.by_key.find(key); found != t.by_key.end()) {
    // The name keeps the spelling of the first add: adding "Excel" and then "EXCEL" gives one atom
    // named "Excel" with two references.
    ++t.entries[size_t(found->second - MAXINTATOM)].references;
    return found->second;
  }
  ATOM atom;
  if (!t.free.empty()) {
    atom = t.free.back();
    t.free.pop_back();
  } else {
    // Atoms run from 0xC000 to 0xFFFF, so there is room for 16384 names at once.
    if (t.entries.size() >= size_t(0x10000 - MAXINTATOM)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    atom = ATOM(MAXINTATOM + t.entries.size());
    t.entries.emplace_back();
  }
  t.entries[size_t(atom - MAXINTATOM)] = atom_entry{std::u16string(text), key, 1};
  t.by_key.emplace(std::move(key), atom);
  return atom;
}

ATOM GlobalFindAtomW(LPCWSTR name) {
  const std::u16string_view text = view_of(name);
  if (ATOM number = integer_atom(text)) return number;
  if (text.empty() || text.size() > size_t(ATOM_NAME_LIMIT)) return 0;
  atom_table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  auto found = t.by_key.find(plat_fold_utf16(text));
  return found == t.by_key.end() ? 0 : found->second;
}

// Returns 0 on success and the atom itself on failure. Integer atoms aren't counted, so deleting
// one succeeds without any effect.
ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom != 0 && atom < MAXINTATOM) return 0;
  atom_table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  atom_entry* entry = live(t, atom);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return atom;
  }
  if (--entry->references == 0) {
    // The map entry goes first, because clearing the slot also wipes the key needed to find it.
    t.by_key.erase(entry->key);
    *entry = atom_entry{};
    t.free.push_back(atom);
  }
  return 0;
}

UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size) {
  if (!buffer || size <= 0 || atom == 0) return 0;
  std::u16string name;
  if (atom < MAXINTATOM) {
    name = u"#";
    for (char c : std::to_string(atom)) name += char16_t(c);
  } else {
    atom_table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    atom_entry* entry = live(t, atom);
    if (!entry) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    name = entry->name;
  }
  // One place is kept for the terminator: "hello" with a size of 4 gives "hel" and returns 3.
  const size_t n = std::min(name.size(), size_t(size - 1));
  for (size_t i = 0; i < n; ++i) buffer[i] = name[i];
  buffer[n] = 0;
  return UINT(n);
}

int plat_atom_count() {
  atom_table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  return int(t.by_key.size());
}

int plat_atom_references(ATOM atom) {
  atom_table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  atom_entry* entry = live(t, atom);
  return entry ? entry->references : 0;
}

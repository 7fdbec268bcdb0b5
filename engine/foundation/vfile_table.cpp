// The table of the virtual file layer: the slots and the member directory
// (entries in an item block, references to them kept sorted by path under
// name_compare).
#include <cstring>

#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile_internal.h"

// Keeps a single table, made on first use, that holds the open slots and a directory of paths.
// Directory entries are packed items in one block, named by item number, with 0 standing for none;
// a separate vector keeps those numbers in path order so that a lookup can bisect it. Slots
// remember the item they were opened from, so replacing or removing an entry also walks the slots.
// Lookups leave a missing table unmade, while adding an entry or taking a slot makes it.
int memory_file_mode = 0;
vfile_services vfile_links = {};

namespace vfile_detail {

namespace {

table* the_table = nullptr;

// Layout of an entry's item (a working layout, never written to a file).
constexpr uint32_t ITEM_KIND = 0;
constexpr uint32_t ITEM_START = 4;
constexpr uint32_t ITEM_SIZE = 8;
constexpr uint32_t ITEM_RESERVED = 12;
constexpr uint32_t ITEM_BLOCK = 16;  // 8 bytes
constexpr uint32_t ITEM_KEY = 24;
constexpr uint32_t ITEM_PRIMARY = 28;
constexpr uint32_t ITEM_REPLACES_DISK = 29;
// The path comes last, with its terminator, so an item takes 32 + length + 1 bytes: "a.txt" takes
// 38.
constexpr uint32_t ITEM_PATH = 32;

constexpr uint32_t DIRECTORY_FIRST_BYTES = 2048;
constexpr uint32_t DIRECTORY_STEP_BYTES = 2048;

// The address is worked out from the block on each call; code here keeps item numbers, not
// addresses, across an allocation.
char* item_bytes(uint32_t item) { return hblock_at(table_get().directory, item); }

int32_t get_i32(const char* at) {
  int32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void put_i32(char* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

// Zeroes the fixed fields and copies the path in. The item is not in the sorted list yet: the
// caller places it there. Returns 0 when the block gives no item.
uint32_t new_item(const std::string& path) {
  table& t = table_get();
  uint32_t item = cblock_alloc_item(t.directory, static_cast<uint32_t>(ITEM_PATH + path.size() + 1), true, 0);
  if (item == 0) return 0;
  char* bytes = item_bytes(item);
  std::memset(bytes, 0, ITEM_PATH);
  std::memcpy(bytes + ITEM_PATH, path.c_str(), path.size() + 1);
  return item;
}

}  // namespace

table* table_if_exists() { return the_table; }

table& table_get() {
  if (!the_table) {
    auto* t = new table;
    t->directory = cblock_create(DIRECTORY_FIRST_BYTES, DIRECTORY_STEP_BYTES, false);
    t->sorted.reserve(DIRECTORY_GROWTH);
    t->slots.resize(SLOT_GROWTH);
    the_table = t;
  }
  return *the_table;
}

// Slots go with the table, but the directory block is released by its own call first. Slot
// pointers and item numbers taken earlier mean nothing afterwards; the next table_get starts
// empty.
void table_drop() {
  if (!the_table) return;
  if (the_table->directory) hblock_destroy(the_table->directory);
  delete the_table;
  the_table = nullptr;
}

// ---- the directory ----

int directory_find(const char* path, bool* found) {
  *found = false;
  table* t = table_if_exists();
  if (!t) return 0;
  int low = 0, high = static_cast<int>(t->sorted.size()) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = name_compare(item_bytes(t->sorted[static_cast<size_t>(middle)]) + ITEM_PATH, path);
    if (order == 0) {
      *found = true;
      return middle;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  // Not found: low is where the path would go to keep the order. With a, c, e and the path d,
  // middle 1 moves low to 2, middle 2 moves high to 1, and 2 is returned.
  return low;
}

uint32_t directory_item(int position) {
  table* t = table_if_exists();
  if (!t || position < 0 || static_cast<size_t>(position) >= t->sorted.size()) return 0;
  return t->sorted[static_cast<size_t>(position)];
}

// Adds an entry or updates the one already under this path, whose other fields are kept; only the
// primary mark is set either way. Returns 0 for an empty or overlong path or when no item can be
// had.
uint32_t directory_add(const std::string& path, int primary) {
  if (path.empty() || path.size() > PATH_LIMIT) return 0;
  table& t = table_get();
  bool found;
  int position = directory_find(path.c_str(), &found);
  uint32_t item;
  if (found) {
    item = t.sorted[static_cast<size_t>(position)];
    if (entry_path(item) != path) {
      // The same path in another spelling: the entry takes the new one.
      member_entry kept = entry_load(item);
      // An item is sized for its path, so a new spelling gets a new item. It is made before the
      // old one is freed: on failure the old entry stands unchanged.
      uint32_t moved = new_item(path);
      if (moved == 0) return 0;
      entry_store(moved, kept);
      // Open slots must follow to the new number, or slots_detach_entry would miss them when the
      // entry is removed.
      for (slot& s : t.slots)
        if (s.in_use && s.entry == item) s.entry = moved;
      cblock_free_item(t.directory, item);
      // The two spellings compare equal, so the position still fits the order.
      t.sorted[static_cast<size_t>(position)] = moved;
      item = moved;
    }
  } else {
    item = new_item(path);
    if (item == 0) return 0;
    if (t.sorted.size() == t.sorted.capacity()) t.sorted.reserve(t.sorted.capacity() + DIRECTORY_GROWTH);
    // directory_find gave the insertion point, and nothing has changed the list since.
    t.sorted.insert(t.sorted.begin() + position, item);
  }
  item_bytes(item)[ITEM_PRIMARY] = static_cast<char>(primary ? 1 : 0);
  return item;
}

// Returns a copy: changes to it reach the directory only through entry_store.
member_entry entry_load(uint32_t item) {
  const char* bytes = item_bytes(item);
  member_entry e;
  e.kind = get_i32(bytes + ITEM_KIND);
  e.start = get_i32(bytes + ITEM_START);
  e.size = get_i32(bytes + ITEM_SIZE);
  e.reserved = get_i32(bytes + ITEM_RESERVED);
  std::memcpy(&e.block, bytes + ITEM_BLOCK, sizeof e.block);
  std::memcpy(e.key, bytes + ITEM_KEY, 4);
  e.primary = static_cast<uint8_t>(bytes[ITEM_PRIMARY]);
  e.replaces_disk = static_cast<uint8_t>(bytes[ITEM_REPLACES_DISK]);
  return e;
}

// Writes the fixed fields only; the path behind them stays as new_item wrote it.
void entry_store(uint32_t item, const member_entry& e) {
  char* bytes = item_bytes(item);
  put_i32(bytes + ITEM_KIND, e.kind);
  put_i32(bytes + ITEM_START, e.start);
  put_i32(bytes + ITEM_SIZE, e.size);
  put_i32(bytes + ITEM_RESERVED, e.reserved);
  std::memcpy(bytes + ITEM_BLOCK, &e.block, sizeof e.block);
  std::memcpy(bytes + ITEM_KEY, e.key, 4);
  bytes[ITEM_PRIMARY] = static_cast<char>(e.primary);
  bytes[ITEM_REPLACES_DISK] = static_cast<char>(e.replaces_disk);
}

std::string entry_path(uint32_t item) { return std::string(item_bytes(item) + ITEM_PATH); }

void directory_remove_at(int position) {
  table* t = table_if_exists();
  uint32_t item = directory_item(position);
  if (!t || item == 0) return;
  // The copy is taken first because the block pointer is needed before the item goes. Slots are
  // detached while the item number still names this entry, and the list is closed up last, moving
  // later positions down by one.
  member_entry e = entry_load(item);
  if (e.kind == VF_KIND_MEMORY && e.block) mem_free(e.block);
  slots_detach_entry(item);
  cblock_free_item(t->directory, item);
  t->sorted.erase(t->sorted.begin() + position);
}

void directory_remove_kind(int kind) {
  table* t = table_if_exists();
  if (!t) return;
  // From the end down, since a removal shifts only the positions already visited.
  for (int position = static_cast<int>(t->sorted.size()) - 1; position >= 0; --position)
    if (entry_load(t->sorted[static_cast<size_t>(position)]).kind == kind) directory_remove_at(position);
}

// ---- slots ----

int slot_take() {
  table& t = table_get();
  for (size_t i = 0; i < t.slots.size(); ++i)
    if (!t.slots[i].in_use) {
      t.slots[i] = slot{};
      t.slots[i].in_use = true;
      return static_cast<int>(i);
    }
  size_t first = t.slots.size();
  // Growing may move every slot, so a pointer from slot_get must not be kept across slot_take.
  t.slots.resize(first + SLOT_GROWTH);
  t.slots[first].in_use = true;
  return static_cast<int>(first);
}

// The slot gets its own copy of start, size and key, so a later entry_store does not change a slot
// already open.
int slot_take_for_entry(uint32_t item, int kind) {
  member_entry e = entry_load(item);
  int index = slot_take();
  slot* s = slot_get(index);
  s->kind = kind;
  s->start = e.start;
  s->size = e.size;
  s->reserved = e.reserved;
  std::memcpy(s->key, e.key, 4);
  s->entry = item;
  s->position = 0;
  return index;
}

slot* slot_get(int index) {
  table* t = table_if_exists();
  if (!t || index < 0 || static_cast<size_t>(index) >= t->slots.size()) return nullptr;
  slot& s = t->slots[static_cast<size_t>(index)];
  return s.in_use ? &s : nullptr;
}

// Assigning an empty slot destroys the stream and whole-file bytes it owned; the stream's
// destructor closes its descriptor. An index not in use is ignored.
void slot_free(int index) {
  if (slot* s = slot_get(index)) *s = slot{};
}

// The slots stay in use, so their indexes remain taken until slot_free, but they no longer refer
// to the entry that is going away.
void slots_detach_entry(uint32_t item) {
  table* t = table_if_exists();
  if (!t) return;
  for (slot& s : t->slots)
    if (s.in_use && s.entry == item && (s.kind == VF_KIND_MEMBER || s.kind == VF_KIND_MEMORY)) {
      s.kind = KIND_DETACHED;
      s.entry = 0;
      s.writable = false;
      s.fd = -1;
    }
}

}  // namespace vfile_detail

using namespace vfile_detail;

bool vfile_inspect_slot(int index, vfile_slot_info* out) {
  slot* s = slot_get(index);
  if (!s || !out) return false;
  out->kind = s->kind;
  out->size = s->size;
  out->capacity = s->capacity;
  out->position = s->position;
  out->writable = s->writable;
  return true;
}

int vfile_directory_count() {
  table* t = table_if_exists();
  return t ? static_cast<int>(t->sorted.size()) : 0;
}

const char* vfile_directory_path(int position) {
  uint32_t item = directory_item(position);
  return item ? scratch_copy(entry_path(item)) : nullptr;
}

// Only memory entries own a block to measure; other kinds and bad positions give 0.
uint32_t vfile_directory_block_bytes(int position) {
  uint32_t item = directory_item(position);
  if (item == 0) return 0;
  member_entry e = entry_load(item);
  return e.kind == VF_KIND_MEMORY ? mem_block_size(e.block) : 0;
}

bool vfile_container_mounted() {
  table* t = table_if_exists();
  return t && t->container_fd >= 0;
}

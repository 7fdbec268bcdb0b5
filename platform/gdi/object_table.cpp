#include "platform/gdi/object_table.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace gdi {
namespace {

constexpr uint32_t index_bits = 20;
constexpr uint32_t index_mask = (1u << index_bits) - 1;
constexpr uint32_t max_slots = index_mask;  // index + 1 must fit
constexpr uint32_t generation_limit = 1u << 11;  // ids stay below 2^31

// Every drawing call looks its handles up, many times a paint, while
// objects are made and deleted far less often: a lookup takes no lock.
// The slots live in blocks that never move once made, found through a
// directory of fixed size; a slot's object and generation are atomic.
// Inserting and erasing still take the lock among themselves. A lookup
// racing with the erase of the same id may see the object or not, as it
// could before with the lock (the pointer it returns was never guarded
// beyond the call).
// The first block is small: most programs never make more objects than it
// holds (a headless run makes a few dozen), and a block's slots are all
// written when it is made (the 64 KB of a full one, sixteen page faults, at
// the first cursor loaded).
constexpr uint32_t first_slots = 256;
constexpr uint32_t block_bits = 12;
constexpr uint32_t block_slots = 1u << block_bits;
constexpr uint32_t block_count = 1 + (max_slots - first_slots + block_slots - 1) / block_slots;

struct slot {
  std::atomic<object*> obj{nullptr};
  std::atomic<uint32_t> generation{1};
};

struct table {
  std::mutex lock;  // taken by insert and erase
  std::atomic<slot*> blocks[block_count] = {};
  std::atomic<uint32_t> size{0};  // slots in use or freed, never shrinks
  std::vector<uint32_t> free;
};

table& the_table() {
  static table* t = new table;  // lives until exit: stock objects sit in it
  return *t;
}

// The block of a slot and the slot's place in it.
uint32_t block_of(uint32_t index) { return index < first_slots ? 0 : 1 + ((index - first_slots) >> block_bits); }
uint32_t place_in_block(uint32_t index) {
  return index < first_slots ? index : (index - first_slots) & (block_slots - 1);
}

slot& slot_at(table& t, uint32_t index) {
  return t.blocks[block_of(index)].load(std::memory_order_acquire)[place_in_block(index)];
}

}  // namespace

uint32_t insert(std::unique_ptr<object> obj) {
  if (!obj) return 0;
  table& t = the_table();
  std::lock_guard guard(t.lock);
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = t.size.load(std::memory_order_relaxed);
    if (index >= max_slots) return 0;
    const uint32_t b = block_of(index);
    std::atomic<slot*>& block = t.blocks[b];
    if (!block.load(std::memory_order_relaxed))
      block.store(new slot[b == 0 ? first_slots : block_slots], std::memory_order_release);
    t.size.store(index + 1, std::memory_order_release);
  }
  slot& s = slot_at(t, index);
  const uint32_t generation = s.generation.load(std::memory_order_relaxed);
  s.obj.store(obj.release(), std::memory_order_release);
  return (generation << index_bits) | (index + 1);
}

object* lookup(uint32_t id) {
  uint32_t index = (id & index_mask);
  if (index == 0) return nullptr;
  --index;
  table& t = the_table();
  if (index >= t.size.load(std::memory_order_acquire)) return nullptr;
  slot& s = slot_at(t, index);
  const uint32_t generation = id >> index_bits;
  if (s.generation.load(std::memory_order_acquire) != generation) return nullptr;
  object* found = s.obj.load(std::memory_order_acquire);
  // Erased and the slot given to a new object between the two loads: the
  // object found is the new one, which this id never named.
  if (s.generation.load(std::memory_order_acquire) != generation) return nullptr;
  return found;
}

bool erase(uint32_t id) {
  std::unique_ptr<object> dead;
  {
    uint32_t index = (id & index_mask);
    if (index == 0) return false;
    --index;
    table& t = the_table();
    std::lock_guard guard(t.lock);
    if (index >= t.size.load(std::memory_order_relaxed)) return false;
    slot& s = slot_at(t, index);
    const uint32_t generation = s.generation.load(std::memory_order_relaxed);
    object* live = s.obj.load(std::memory_order_relaxed);
    if (!live || generation != (id >> index_bits)) return false;
    // The generation moves on first, so that a lookup of the old id fails
    // from here on; then the slot lets the object go.
    s.generation.store(generation + 1 < generation_limit ? generation + 1 : 1, std::memory_order_release);
    s.obj.store(nullptr, std::memory_order_release);
    dead.reset(live);
    t.free.push_back(index);
  }
  return true;  // `dead` is destroyed outside the lock
}

}  // namespace gdi

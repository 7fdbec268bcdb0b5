#include "platform/gdi/object_table.h"

#include <mutex>
#include <vector>

namespace gdi {
namespace {

constexpr uint32_t index_bits = 20;
constexpr uint32_t index_mask = (1u << index_bits) - 1;
constexpr uint32_t max_slots = index_mask;  // index + 1 must fit
constexpr uint32_t generation_limit = 1u << 11;  // ids stay below 2^31

struct slot {
  std::unique_ptr<object> obj;
  uint32_t generation = 1;
};

struct table {
  std::mutex lock;
  std::vector<slot> slots;
  std::vector<uint32_t> free;
};

table& the_table() {
  static table* t = new table;  // lives until exit: stock objects sit in it
  return *t;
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
    if (t.slots.size() >= max_slots) return 0;
    index = uint32_t(t.slots.size());
    t.slots.emplace_back();
  }
  slot& s = t.slots[index];
  s.obj = std::move(obj);
  return (s.generation << index_bits) | (index + 1);
}

object* lookup(uint32_t id) {
  uint32_t index = (id & index_mask);
  if (index == 0) return nullptr;
  --index;
  table& t = the_table();
  std::lock_guard guard(t.lock);
  if (index >= t.slots.size()) return nullptr;
  slot& s = t.slots[index];
  if (!s.obj || s.generation != (id >> index_bits)) return nullptr;
  return s.obj.get();
}

bool erase(uint32_t id) {
  std::unique_ptr<object> dead;
  {
    uint32_t index = (id & index_mask);
    if (index == 0) return false;
    --index;
    table& t = the_table();
    std::lock_guard guard(t.lock);
    if (index >= t.slots.size()) return false;
    slot& s = t.slots[index];
    if (!s.obj || s.generation != (id >> index_bits)) return false;
    dead = std::move(s.obj);
    s.generation = s.generation + 1 < generation_limit ? s.generation + 1 : 1;
    t.free.push_back(index);
  }
  return true;  // `dead` is destroyed outside the lock
}

}  // namespace gdi

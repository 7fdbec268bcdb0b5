// The kernel-object table and CloseHandle.
#include "platform/thread/kernel_objects.h"

#include <vector>

#include "platform/win32/error.h"

namespace plat_kernel {

namespace {

// Maps 32-bit handle values to reference-counted objects through a table of reusable slots.
// add_object stores an object and packs the slot's index and generation into the handle; the find
// functions unpack it and return the object while both still match, and close_if empties the slot
// and frees its index. The table's mutex guards all of this: functions named _locked expect the
// caller to hold it, while add_object and close_if take it themselves.
struct slot {
  uint16_t generation = 0;
  std::shared_ptr<object> obj;
};

struct table {
  std::mutex mu;
  std::condition_variable changed;
  std::vector<slot> slots;
  std::vector<uint16_t> free;
};

table& the_table() {
  static table* t = new table();  // never destroyed: detached workers may outlive static destructors
  return *t;
}

// Needs the kernel mutex held, because it reads the slot count. Handle 0x00010003 gives index 3
// and generation 1; generation 0 is refused, since add_object issues no handle with it.
bool split(HANDLE h, uint32_t& index, uint16_t& generation) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || v > 0xFFFFFFFFu) return false;
  index = uint32_t(v & 0xFFFF);
  generation = uint16_t(v >> 16);
  return generation != 0 && index < the_table().slots.size();
}

}  // namespace

std::mutex& kernel_mutex() { return the_table().mu; }
std::condition_variable& kernel_changed() { return the_table().changed; }

HANDLE add_object(std::shared_ptr<object> obj) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  table& t = the_table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    if (t.slots.size() >= 0x10000) return nullptr;
    index = uint32_t(t.slots.size());
    t.slots.emplace_back();
  }
  slot& s = t.slots[index];
  // Cycles through 1 to 0x7FFF and skips 0: a fresh slot goes from 0 to 1, and 0x7FFF goes back to
  // 1.
  s.generation = uint16_t(s.generation % 0x7FFF + 1);
  s.obj = std::move(obj);
  return reinterpret_cast<HANDLE>(uintptr_t((uint32_t(s.generation) << 16) | index));
}

std::shared_ptr<object> find_any_locked(HANDLE h) {
  uint32_t index;
  uint16_t generation;
  if (!split(h, index, generation)) return nullptr;
  slot& s = the_table().slots[index];
  return s.generation == generation ? s.obj : nullptr;
}

// The slot's reference keeps the raw pointer alive, so it may be used only until the kernel mutex
// is released.
object* find_locked(HANDLE h, object_kind kind) {
  auto obj = find_any_locked(h);
  return (obj && obj->kind == kind) ? obj.get() : nullptr;
}

// Sends no wake-up itself: the caller has to notify kernel_changed() so that waiters see the freed
// mutexes.
void thread_ended_locked(DWORD thread_id) {
  for (slot& s : the_table().slots) {
    if (s.obj && s.obj->kind == object_kind::mutex && s.obj->owner == thread_id) {
      s.obj->owner = 0;
      s.obj->count = 0;
      s.obj->abandoned = true;
    }
  }
}

}  // namespace plat_kernel

using namespace plat_kernel;

namespace plat_kernel {

namespace {

// Closes the object behind `h` when `accept` says yes to it.
template <class Accept>
bool close_if(HANDLE h, Accept accept) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  uint32_t index;
  uint16_t generation;
  table& t = the_table();
  if (!split(h, index, generation) || t.slots[index].generation != generation || !t.slots[index].obj ||
      !accept(*t.slots[index].obj)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Waiters hold their own reference; a running thread runs on.
  t.slots[index].obj.reset();
  // The slot keeps its generation until add_object raises it on reuse; from then on the old handle
  // no longer matches.
  t.free.push_back(uint16_t(index));
  return true;
}

}  // namespace

bool close_object(HANDLE h, object_kind kind) {
  return close_if(h, [kind](const object& o) { return o.kind == kind; });
}

}  // namespace plat_kernel

BOOL CloseHandle(HANDLE h) {
  return plat_kernel::close_if(h, [](const object& o) { return o.kind != object_kind::file_search; });
}

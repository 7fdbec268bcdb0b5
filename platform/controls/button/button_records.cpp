// The table of button records, one per live button window. Buttons may
// live on several threads, so the table has its own lock; a record itself
// is only touched on its window's thread.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/controls/button/button_internal.h"

namespace plat_button {

namespace {

struct record_table {
  std::mutex lock;
  std::unordered_map<uint32_t, std::unique_ptr<data>> records;
};

record_table& table() {
  static record_table* t = new record_table();  // outlives static destruction
  return *t;
}

}  // namespace

data* get(HWND hwnd) {
  if (!hwnd) return nullptr;
  record_table& t = table();
  std::lock_guard<std::mutex> lk(t.lock);
  auto it = t.records.find(handle_id(hwnd));
  return it == t.records.end() ? nullptr : it->second.get();
}

data* create_record(HWND hwnd) {
  record_table& t = table();
  std::lock_guard<std::mutex> lk(t.lock);
  auto& slot = t.records[handle_id(hwnd)];
  slot = std::make_unique<data>();
  return slot.get();
}

void drop_record(HWND hwnd) {
  record_table& t = table();
  std::lock_guard<std::mutex> lk(t.lock);
  t.records.erase(handle_id(hwnd));
}

}  // namespace plat_button

// The per-dialog records (see dialog_state.h).
#include "platform/dialogs/dialog_state.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace plat_dlg {

namespace {
// Guards the table and the records in it. The mutex is not recursive, so code that holds it must
// not call add, get, update or remove.
std::mutex mu;
std::unordered_map<uint32_t, dialog_info>& table() {
  // Built on first use; each caller takes mu before it asks for the table.
  static std::unordered_map<uint32_t, dialog_info> t;
  return t;
}
}  // namespace

void add(HWND dialog, const dialog_info& info) {
  std::lock_guard<std::mutex> g(mu);
  table()[handle_id(dialog)] = info;
}

bool get(HWND dialog, dialog_info* out) {
  if (!dialog) return false;
  std::lock_guard<std::mutex> g(mu);
  auto it = table().find(handle_id(dialog));
  if (it == table().end()) return false;
  if (out) *out = it->second;
  return true;
}

bool is_dialog(HWND dialog) { return get(dialog, nullptr); }

bool update(HWND dialog, const std::function<void(dialog_info&)>& change) {
  std::lock_guard<std::mutex> g(mu);
  auto it = table().find(handle_id(dialog));
  if (it == table().end()) return false;
  // Runs with mu held, so a change that called get() here would deadlock.
  change(it->second);
  return true;
}

void remove(HWND dialog) {
  dialog_info info;
  {
    std::lock_guard<std::mutex> g(mu);
    auto it = table().find(handle_id(dialog));
    if (it == table().end()) return;
    // The record is copied out and erased under the lock, and the font is deleted after the lock
    // is released.
    info = it->second;
    table().erase(it);
  }
  if (info.owns_font && info.font) DeleteObject(info.font);
}

int scale(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Widened so that the product cannot overflow an int. 10 units by 7/4 give (70 + 2) / 4 = 18; -5
  // by 1/2 gives -((5 + 1) / 2) = -3.
  const long long p = (long long)value * numerator;
  const long long half = denominator / 2;
  // Halves round away from zero.
  const long long q = ((p < 0) != (denominator < 0)) ? -((llabs(p) + llabs(half)) / llabs(denominator))
                                                     : (llabs(p) + llabs(half)) / llabs(denominator);
  return int(q);
}

}  // namespace plat_dlg

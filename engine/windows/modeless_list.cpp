// The list of the engine's modeless dialogs, whose keyboard messages go
// through IsDialogMessage; each has a 32-bit value beside it.
#include <vector>

#include "engine/windows/window_classes.h"

namespace {

constexpr size_t GROWTH = 10;

std::vector<HWND> windows;  // sized to the capacity; the first `count` used
std::vector<int32_t> values;
int count = 0;

int find(HWND hwnd) {
  int i = 0;
  while (i < count && windows[static_cast<size_t>(i)] != hwnd) ++i;
  return i;
}

}  // namespace

int modeless_add(HWND hwnd, int32_t value, int to_front) {
  int at = find(hwnd);
  if (static_cast<size_t>(at) >= windows.size()) {
    windows.resize(windows.size() + GROWTH, nullptr);
    values.resize(values.size() + GROWTH, 0);
  }
  if (at == count) ++count;
  if (to_front) {
    for (int i = at; i > 0; --i) {
      windows[static_cast<size_t>(i)] = windows[static_cast<size_t>(i - 1)];
      values[static_cast<size_t>(i)] = values[static_cast<size_t>(i - 1)];
    }
    at = 0;
  }
  windows[static_cast<size_t>(at)] = hwnd;
  values[static_cast<size_t>(at)] = value;
  return at;
}

int modeless_remove(HWND hwnd) {
  int at = find(hwnd);
  if (at == count) return at;
  --count;
  for (int i = at; i < count; ++i) {
    windows[static_cast<size_t>(i)] = windows[static_cast<size_t>(i + 1)];
    values[static_cast<size_t>(i)] = values[static_cast<size_t>(i + 1)];
  }
  return at;
}

int modeless_count() { return count; }

HWND modeless_window(int index) {
  return index >= 0 && index < count ? windows[static_cast<size_t>(index)] : nullptr;
}

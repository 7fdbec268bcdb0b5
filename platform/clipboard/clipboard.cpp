// The process's clipboard text behind one lock: any thread may copy or paste.
#include "platform/clipboard/clipboard.h"

#include <mutex>
#include <optional>

namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::optional<std::u16string>& store() {
  static std::optional<std::u16string> text;
  return text;
}

}  // namespace

void plat_clipboard_set_text(std::u16string_view text) {
  std::lock_guard lk(lock());
  store() = std::u16string(text);
}

std::u16string plat_clipboard_text() {
  std::lock_guard lk(lock());
  return store().value_or(std::u16string());
}

bool plat_clipboard_has_text() {
  std::lock_guard lk(lock());
  return store().has_value();
}

void plat_clipboard_clear() {
  std::lock_guard lk(lock());
  store().reset();
}

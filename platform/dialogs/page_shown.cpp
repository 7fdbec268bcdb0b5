/*
 * Passes a page change to the one listener, loaded once so that the null check and the call agree.
 */
#include "platform/dialogs/page_shown.h"

#include <atomic>

namespace {
std::atomic<void (*)(HWND)> listener{nullptr};
}  // namespace

void plat_page_shown(HWND page_set) {
  if (auto* l = listener.load()) l(page_set);
}

void plat_set_page_shown_listener(void (*l)(HWND page_set)) { listener.store(l); }

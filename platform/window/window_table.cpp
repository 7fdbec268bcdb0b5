// The window table: ids with a generation count, lookups, tree walks and the
// procedure call boundary.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/win32/error.h"
#include "platform/win32/thread.h"
#include "platform/window/window_state.h"

namespace plat_win {

namespace {
// Hands out window ids that hold a slot index in the low 16 bits and a generation in the high 16,
// and turns ids back into windows. A slot's generation changes with each allocation, so an id kept
// from an earlier occupant no longer resolves. Parent and child links are ids too, and the tree
// walks look up each step afresh. The functions that reach the shared table take no lock
// themselves: the caller holds it.
constexpr uint16_t max_generation = 0x7FFF;  // ids stay positive in decimal texts
}

state& st() {
  static state* s = new state();  // never destroyed: windows may outlive static destructors
  return *s;
}

window* find(uint32_t id) {
  uint32_t index = id & 0xFFFF;
  uint16_t generation = uint16_t(id >> 16);
  auto& slots = st().slots;
  if (generation == 0 || index >= slots.size()) return nullptr;
  slot& s = slots[index];
  if (s.generation != generation || !s.w) return nullptr;
  return s.w.get();
}

window* find_checked(HWND h) {
  window* w = find(h);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Allocates a slot for a new window; returns its id.
uint32_t allocate_window(std::unique_ptr<window> w) {
  auto& s = st();
  uint32_t index;
  if (!s.free_slots.empty()) {
    index = s.free_slots.back();
    s.free_slots.pop_back();
  } else {
    // An index must fit the low 16 bits of an id; at 65536 slots the new window is dropped.
    if (s.slots.size() >= 0x10000) return 0;
    index = uint32_t(s.slots.size());
    s.slots.emplace_back();
  }
  slot& sl = s.slots[index];
  // Runs 1 to 0x7FFF and then back to 1, skipping 0, which find takes as no window. Slot 5 on
  // first use gives id 0x00010005.
  sl.generation = uint16_t(sl.generation % max_generation + 1);
  uint32_t id = (uint32_t(sl.generation) << 16) | index;
  w->id = id;
  sl.w = std::move(w);
  return id;
}

void release_window(uint32_t id) {
  auto& s = st();
  uint32_t index = id & 0xFFFF;
  if (index >= s.slots.size()) return;
  // Pointers got from find end here; the slot keeps its generation so that the next allocation
  // moves on from it.
  s.slots[index].w.reset();
  s.free_slots.push_back(uint16_t(index));
}

DWORD current_thread() { return GetCurrentThreadId(); }

thread_queue& queue_of(DWORD thread) {
  // Queues are separate heap objects, so a returned reference survives a rehash of the map.
  auto& q = st().queues[thread];
  if (!q) {
    q = std::make_shared<thread_queue>();
    q->thread = thread;
  }
  return *q;
}

thread_queue& my_queue() { return queue_of(current_thread()); }

RECT screen_rect_now() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

uint32_t desktop_id() {
  auto& s = st();
  // The desktop is made on first need, even in the middle of a lookup.
  if (!find(s.desktop)) {
    auto w = std::make_unique<window>();
    w->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->created = true;
    s.desktop = allocate_window(std::move(w));
  }
  // The desktop follows the screen size (plat_set_screen_size).
  window* d = find(s.desktop);
  d->rect = d->client = screen_rect_now();
  return s.desktop;
}

bool is_top_level(const window& w) { return w.parent == desktop_id() || w.parent == 0; }

uint32_t top_level_of(uint32_t id) {
  uint32_t d = desktop_id();
  for (;;) {
    window* w = find(id);
    if (!w || w->parent == d || w->parent == 0) return w ? id : 0;
    id = w->parent;
  }
}

POINT client_origin(uint32_t id) {
  POINT p{0, 0};
  uint32_t d = desktop_id();
  // Each client rectangle is relative to its parent's client area, so the offsets add up: 10
  // inside 104 gives 114.
  for (window* w = find(id); w && w->id != d; w = find(w->parent)) {
    p.x += w->client.left;
    p.y += w->client.top;
  }
  return p;
}

RECT screen_rect(uint32_t id) {
  window* w = find(id);
  if (!w) return RECT{};
  if (w->id == desktop_id()) return w->rect;
  POINT o = client_origin(w->parent);
  return rect_offset(w->rect, o.x, o.y);
}

void collect_tree(uint32_t id, std::vector<uint32_t>& out) {
  window* w = find(id);
  if (!w) return;
  out.push_back(id);
  std::vector<uint32_t> children = w->children;
  for (uint32_t c : children) collect_tree(c, out);
}

bool is_descendant(uint32_t ancestor, uint32_t id) {
  for (window* w = find(id); w; w = find(w->parent)) {
    // Compares parents only, so a window is not its own descendant.
    if (w->parent == ancestor) return true;
    if (w->parent == 0) break;
  }
  return false;
}

LRESULT call_proc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!proc) return 0;
  try {
    return proc(hwnd, message, wparam, lparam);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window procedure failed on message 0x%04x: %s\n", message, e.what());
  } catch (...) {
    std::fprintf(stderr, "window procedure failed on message 0x%04x\n", message);
  }
  return 0;
}

RECT rect_intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that are apart or merely touch give all zeros, not an inverted rectangle.
  if (rect_empty(r)) return RECT{};
  return r;
}

RECT rect_union(const RECT& a, const RECT& b) {
  // An empty rectangle must not count, or RECT{} would stretch the result to 0,0.
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace plat_win

// Creating and destroying windows. Creation sends WM_NCCREATE (FALSE
// refuses), WM_NCCALCSIZE and WM_CREATE (-1 refuses), then WM_SIZE, WM_MOVE
// and WM_PARENTNOTIFY, and shows the window last when WS_VISIBLE was given.
// Destruction sends WM_DESTROY to the window before its children, then
// WM_NCDESTROY to the children before the window; after that nothing reaches
// the window any more (posted messages and timers are dropped).
#include <algorithm>
#include <atomic>

#include <unistd.h>

#include "platform/win32/error.h"
#include "platform/win32/input.h"
#include "platform/win32/thread.h"
#include "platform/win32/controls.h"
#include "platform/window/create_hook.h"
#include "platform/window/destroy_hook.h"
#include "platform/window/presenter.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

// Frees the window's entry (with the lock held).
void unlink_and_free(uint32_t id) {
  window* w = find(id);
  if (!w) return;
  if (is_top_level(*w)) note([&](plat_presenter& p) { p.destroyed(hwnd_of(id)); });
  kill_window_timers_locked(id);
  drop_posted_locked(id);
  free_window_painting_locked(*w);
  if (window* p = find(w->parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), id), c.end());
    children_changed_locked(p);
  }
  if (w->cls) w->cls->windows--;
  release_window(id);
}

// The second half of destruction: WM_NCDESTROY children first, then free.
void final_destroy(const std::vector<uint32_t>& tree) {
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    if (!IsWindow(hwnd_of(*it))) continue;
    send(hwnd_of(*it), WM_NCDESTROY, 0, 0);
    auto lk = take();
    unlink_and_free(*it);
  }
}

}  // namespace

namespace {
thread_local plat_create_hook_entry create_hook;
std::atomic<plat_window_dying_hook> dying_hook{nullptr};

// A thread's top-level windows end with the thread, as the system ends them:
// only their own thread may destroy them, so one left behind would outlive
// everything that could, and keep its class registered for good. The main
// thread's windows go with the process.
struct thread_windows_end {
  bool armed = false;
  ~thread_windows_end() {
    if (!armed || GetCurrentThreadId() == DWORD(getpid())) return;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM) -> BOOL {
          DestroyWindow(hwnd);
          return TRUE;
        },
        0);
  }
};
thread_local thread_windows_end thread_windows;
}  // namespace

void plat_set_window_dying_hook(plat_window_dying_hook hook) { dying_hook.store(hook); }

plat_create_hook_entry plat_set_create_hook(plat_create_hook_entry entry) {
  plat_create_hook_entry old = create_hook;
  create_hook = entry;
  return old;
}

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  plat_register_standard_controls();
  uint32_t id = 0;
  bool visible = (style & WS_VISIBLE) != 0;
  {
    auto lk = take();
    auto cls = find_class(class_name, instance);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    uint32_t parent_id = desktop_id();
    uint32_t owner_id = 0;
    if (parent && parent != HWND_MESSAGE) {
      window* p = find(parent);
      if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (style & WS_CHILD)
        parent_id = p->id;
      else
        owner_id = top_level_of(p->id);
    } else if (style & WS_CHILD) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (overlapped) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (x == CW_USEDEFAULT) {
      x = overlapped ? screen.cx / 16 : 0;
      y = overlapped ? screen.cy / 16 : 0;
    }
    if (width == CW_USEDEFAULT) {
      width = overlapped ? screen.cx * 3 / 4 : 0;
      height = overlapped ? screen.cy * 3 / 4 : 0;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto w = std::make_unique<window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->parent = parent_id;
    w->owner = owner_id;
    w->rect = RECT{x, y, x + width, y + height};
    w->client = w->rect;
    w->words.assign(size_t(cls->wnd_extra + 3) / 4, 0);
    w->ctrl_id = LONG_PTR(reinterpret_cast<uintptr_t>(menu));
    w->instance = instance;
    w->thread = current_thread();
    thread_windows.armed = true;
    id = allocate_window(std::move(w));
    if (!id) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    cls->windows++;
    window* p = find(parent_id);
    if (style & WS_CHILD) {
      p->children.push_back(id);  // children go to the bottom: z-order is creation (tab) order
    } else {
      // Top-level windows go to the top, below the topmost ones.
      auto pos = p->children.begin();
      if (!(ex_style & WS_EX_TOPMOST))
        while (pos != p->children.end() && find(*pos) && (find(*pos)->ex_style & WS_EX_TOPMOST)) ++pos;
      p->children.insert(pos, id);
    }
    children_changed_locked(p);
  }
  HWND h = hwnd_of(id);
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, LONG(style), window_name, class_name, ex_style};
  if (create_hook.hook) {
    // Once: windows the hook's owner creates meanwhile are not its own.
    plat_create_hook_entry hook = plat_set_create_hook({});
    hook.hook(h, hook.data);
  }

  if (!send(h, WM_NCCREATE, 0, LPARAM(&cs))) {
    std::vector<uint32_t> tree;
    {
      auto lk = take();
      collect_tree(id, tree);
    }
    final_destroy(tree);
    return nullptr;
  }
  {
    auto lk = take();
    if (window* w = find(id)) w->created = true;
  }
  if (!IsWindow(h)) return nullptr;
  // Client rectangle from the frame.
  RECT r;
  {
    auto lk = take();
    r = find(id)->rect;
  }
  send(h, WM_NCCALCSIZE, FALSE, LPARAM(&r));
  {
    auto lk = take();
    if (window* w = find(id)) w->client = r;
  }
  if (send(h, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  RECT client;
  bool child, notify;
  uint32_t parent_id;
  {
    auto lk = take();
    window* w = find(id);
    client = w->client;
    child = (w->style & WS_CHILD) != 0;
    notify = !(w->ex_style & WS_EX_NOPARENTNOTIFY);
    parent_id = w->parent;
  }
  send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  send(h, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  if (child && notify) send(hwnd_of(parent_id), WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, int(LONG_PTR(menu))), LPARAM(h));
  if (!IsWindow(h)) return nullptr;
  if (visible) ShowWindow(h, SW_SHOW);
  return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  uint32_t id = handle_id(hwnd);
  std::vector<uint32_t> tree;
  std::vector<uint32_t> owned;
  bool child, notify, visible;
  uint32_t parent_id;
  LONG_PTR ctrl_id;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return FALSE;
    if (w->id == desktop_id() || w->thread != current_thread()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;  // already on its way (a WM_DESTROY handler destroying itself again)
    collect_tree(id, tree);
    for (uint32_t t : tree) find(t)->destroying = true;
    child = (w->style & WS_CHILD) != 0;
    notify = !(w->ex_style & WS_EX_NOPARENTNOTIFY);
    visible = (w->style & WS_VISIBLE) != 0;
    parent_id = w->parent;
    ctrl_id = w->ctrl_id;
    if (!child) {
      for (uint32_t t : find(desktop_id())->children)
        if (window* o = find(t); o && o->owner == id) owned.push_back(t);
    }
  }
  if (child && notify) send(hwnd_of(parent_id), WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, int(ctrl_id)), LPARAM(hwnd));
  for (uint32_t o : owned) DestroyWindow(hwnd_of(o));
  if (visible)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  input_window_dying(hwnd);
  modal_window_dying(hwnd);
  if (plat_window_dying_hook hook = dying_hook.load())
    for (uint32_t t : tree)
      if (IsWindow(hwnd_of(t))) hook(hwnd_of(t));
  for (uint32_t t : tree)
    if (IsWindow(hwnd_of(t))) send(hwnd_of(t), WM_DESTROY, 0, 0);
  final_destroy(tree);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  auto lk = take();
  return find(hwnd) != nullptr;
}

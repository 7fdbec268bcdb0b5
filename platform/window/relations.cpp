// Parents, owners, siblings and searches over the window tree.
#include <algorithm>

#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/thread.h"
#include "platform/window/window_state.h"

using namespace plat_win;

// The handle is rebuilt from a fixed id, so no lookup is made and no error is set.
HWND GetDesktopWindow() {
  auto lk = take();
  return hwnd_of(desktop_id());
}

// WS_CHILD is tested first, so a window with both styles reports its parent. A window with neither
// style gives null even when it has an owner; GetWindow with GW_OWNER still finds that one.
HWND GetParent(HWND hwnd) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return hwnd_of(w->parent);
  if (w->style & WS_POPUP) return w->owner ? hwnd_of(w->owner) : nullptr;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || w->id == desktop_id()) return nullptr;
  switch (flags) {
    // The stored parent whatever the style: for a top-level window this is the desktop, where
    // GetParent gives its owner or null.
    case GA_PARENT: return hwnd_of(w->parent);
    case GA_ROOT: return hwnd_of(top_level_of(w->id));
    case GA_ROOTOWNER: {
      uint32_t id = top_level_of(w->id);
      // Parents are climbed once, then owners only: a button in dialog B owned by frame A goes
      // button, B, A, and stops at A, which has no owner.
      while (window* t = find(id)) {
        if (!t->owner) break;
        id = t->owner;
      }
      return hwnd_of(id);
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND SetParent(HWND child, HWND new_parent) {
  uint32_t old_parent;
  {
    auto lk = take();
    window* w = find_checked(child);
    if (!w || w->id == desktop_id()) return nullptr;
    uint32_t np = new_parent ? handle_id(new_parent) : desktop_id();
    window* p = find(np);
    // A window placed under itself or its own descendant would close a loop that every climb
    // through parents would follow forever.
    if (!p || np == w->id || is_descendant(w->id, np)) {
      SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    old_parent = w->parent;
    if (window* op = find(old_parent)) {
      auto& c = op->children;
      // Removal comes before the insertion below, so with an unchanged parent the id is still
      // listed once and simply moves to the front, the top of the order.
      c.erase(std::remove(c.begin(), c.end(), w->id), c.end());
      // Both lists get a new layout stamp, which makes siblings drop their remembered "overlaps
      // nobody" result before the next context is cut.
      children_changed_locked(op);
    }
    bool was_top = is_top_level(*w);
    w->parent = np;
    p->children.insert(p->children.begin(), w->id);
    children_changed_locked(p);
    bool now_top = is_top_level(*w);
    // Children draw into their top-level window's surface, so crossing that border either way
    // makes the window's own surface obsolete. A new one is made when first needed.
    if (was_top != now_top) free_window_painting_locked(*w);
    invalidate_locked(w->id, nullptr, true, true, RDW_ALLCHILDREN);
  }
  return hwnd_of(old_parent);
}

BOOL IsChild(HWND parent, HWND hwnd) {
  auto lk = take();
  window* w = find(hwnd);
  if (!w || !find(parent)) return FALSE;
  // The climb ends at the first window without WS_CHILD, so a pop-up and what it holds do not
  // count as children of the windows above it.
  for (; w && (w->style & WS_CHILD); w = find(w->parent))
    if (w->parent == handle_id(parent)) return TRUE;
  return FALSE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : hwnd_of(w->children.front());
  if (cmd == GW_OWNER) return w->owner ? hwnd_of(w->owner) : nullptr;
  window* p = find(w->parent);
  if (!p) return nullptr;
  auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), w->id);
  switch (cmd) {
    case GW_HWNDFIRST: return hwnd_of(sib.front());
    case GW_HWNDLAST: return hwnd_of(sib.back());
    // The end test must come first, as `it + 1` is invalid there. With children {5, 8, 9}, 8 gives
    // 9, and 9 gives null without an error being set here.
    case GW_HWNDNEXT: return (it == sib.end() || it + 1 == sib.end()) ? nullptr : hwnd_of(*(it + 1));
    case GW_HWNDPREV: return (it == sib.begin() || it == sib.end()) ? nullptr : hwnd_of(*(it - 1));
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  auto lk = take();
  window* w = hwnd ? find_checked(hwnd) : find(desktop_id());
  return (w && !w->children.empty()) ? hwnd_of(w->children.front()) : nullptr;
}

// Visits all descendants, not just direct children. The ids are copied under the lock and `proc`
// runs after its release, so it may create or destroy windows without upsetting the loop; new ones
// are not visited. Stopping early still returns TRUE, unlike EnumWindows.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  std::vector<uint32_t> all;
  {
    auto lk = take();
    uint32_t root = parent ? handle_id(parent) : desktop_id();
    if (!find(root) || !proc) return FALSE;
    collect_tree(root, all);
    // The collected list begins with the root itself, which is not its own child.
    all.erase(all.begin());
  }
  // Windows destroyed by the callback are skipped.
  for (uint32_t id : all)
    if (IsWindow(hwnd_of(id)) && !proc(hwnd_of(id), param)) break;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  std::vector<uint32_t> tops;
  {
    auto lk = take();
    if (!proc) return FALSE;
    tops = find(desktop_id())->children;
  }
  for (uint32_t id : tops)
    if (IsWindow(hwnd_of(id)) && !proc(hwnd_of(id), param)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM param) {
  std::vector<uint32_t> tops;
  {
    auto lk = take();
    if (!proc) return FALSE;
    for (uint32_t id : find(desktop_id())->children)
      if (find(id)->thread == thread_id) tops.push_back(id);
  }
  for (uint32_t id : tops)
    if (IsWindow(hwnd_of(id)) && !proc(hwnd_of(id), param)) return FALSE;
  return TRUE;
}

HWND FindWindowExW(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR window_name) {
  auto lk = take();
  uint32_t root = parent ? handle_id(parent) : desktop_id();
  window* p = find(root);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::shared_ptr<window_class> cls;
  if (class_name) {
    cls = find_class(class_name, nullptr);
    if (!cls) return nullptr;
  }
  // With `after` given, the search begins behind it: for {5, 8, 9} and `after` 5, the first
  // candidate is 8. If `after` is not a direct child of `parent`, nothing is found.
  bool started = after == nullptr;
  for (uint32_t id : p->children) {
    if (!started) {
      started = id == handle_id(after);
      continue;
    }
    window* w = find(id);
    if (cls && w->cls != cls) continue;
    if (window_name && w->text != plat_wview(window_name)) continue;
    return hwnd_of(id);
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  return FindWindowExW(nullptr, nullptr, class_name, window_name);
}

// Direct children only, topmost first, so of two controls sharing an id the upper one is returned.
HWND GetDlgItem(HWND dialog, int id) {
  auto lk = take();
  window* d = find_checked(dialog);
  if (!d) return nullptr;
  for (uint32_t c : d->children)
    if (window* w = find(c); w && int(w->ctrl_id) == id) return hwnd_of(c);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  auto lk = take();
  window* w = find_checked(hwnd);
  return (w && (w->style & WS_CHILD)) ? int(w->ctrl_id) : 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  DWORD thread;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return 0;
    // A window with no recorded thread is reported as belonging to the caller's.
    thread = w->thread ? w->thread : current_thread();
  }
  if (process_id) *process_id = GetCurrentProcessId();
  return thread;
}

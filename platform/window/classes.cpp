// Window classes: registration by name (compared without case) or atom,
// class words, and the built-in classes of the layer.
#include "platform/window/classes.h"

#include <utility>

#include "platform/loader/loader.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/error.h"
#include "platform/win32/icons.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace plat_win {

std::shared_ptr<window_class> find_class(LPCWSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  auto& classes = st().classes;
  std::shared_ptr<window_class> global;
  for (auto& c : classes) {
    bool match = IS_INTRESOURCE(name) ? c->atom == ATOM(reinterpret_cast<uintptr_t>(name))
                                      : plat_equal_nocase(c->name, plat_wview(name));
    if (!match) continue;
    // A class of the instance wins over a global one of the same name.
    if (!c->global && (c->instance == instance || instance == nullptr)) return c;
    if (c->global && !global) global = c;
  }
  if (global) return global;
  // Windows also finds an application class registered by another module
  // of the process when asked from code without the instance at hand.
  for (auto& c : classes) {
    bool match = IS_INTRESOURCE(name) ? c->atom == ATOM(reinterpret_cast<uintptr_t>(name))
                                      : plat_equal_nocase(c->name, plat_wview(name));
    if (match) return c;
  }
  return nullptr;
}

}  // namespace plat_win

namespace {

// The class's icon, made first when it waits for its source. Takes and
// gives back the lock around the making: the source loads from the
// resource and drawing layers.
HICON class_icon(lock& lk, window_class& c) {
  if (c.icon || !c.icon_source) return c.icon;
  HICON (*make)(int) = std::exchange(c.icon_source, nullptr);
  lk.unlock();
  HICON made = make(c.icon_source_number);
  lk.lock();
  if (!c.icon) c.icon = c.icon_made = made;
  else if (made) DestroyIcon(made);
  return c.icon;
}

// An icon the class's source made goes with the class (unless the program
// put another in its place and took it back).
void forget_class(const std::shared_ptr<window_class>& c) {
  if (c->icon_made && c->icon == c->icon_made) DestroyIcon(c->icon_made);
  c->icon_made = nullptr;
}

// A library that registered a class and went without unregistering it would
// leave the class pointing into unmapped code: the next window of that name
// (a copy of the library loaded again finds the class taken) jumps there.
// Classes without windows go with their procedure's library.
void drop_classes_of(HMODULE module) {
  std::vector<std::shared_ptr<window_class>> candidates;
  {
    auto lk = take();
    for (auto& c : st().classes)
      if (c->windows == 0) candidates.push_back(c);
  }
  std::vector<std::shared_ptr<window_class>> going;
  for (auto& c : candidates)
    if (plat_module_holds(module, reinterpret_cast<const void*>(c->proc))) going.push_back(c);
  if (going.empty()) return;
  std::vector<std::shared_ptr<window_class>> gone;
  {
    auto lk = take();
    auto& classes = st().classes;
    for (auto& c : going)
      for (auto it = classes.begin(); it != classes.end(); ++it)
        if (*it == c && c->windows == 0) {
          gone.push_back(c);
          classes.erase(it);
          break;
        }
  }
  for (auto& c : gone) forget_class(c);
}

// The lowest class atom no registered class holds (0 when every one is
// held). Once each atom has been given, those of classes unregistered since
// are given again: a library loaded and freed again and again registers its
// classes each time.
ATOM unused_atom(const std::vector<std::shared_ptr<window_class>>& classes) {
  std::vector<bool> held(0xFFFF - 0xC000, false);
  for (const auto& c : classes)
    if (c->atom >= 0xC000 && c->atom < 0xFFFF) held[size_t(c->atom - 0xC000)] = true;
  for (size_t i = 0; i < held.size(); ++i)
    if (!held[i]) return ATOM(0xC000 + i);
  return 0;
}

ATOM register_class(const WNDCLASSEXW& wc, bool builtin) {
  static const bool hooked = (plat_add_module_unload_hook(&drop_classes_of), true);
  (void)hooked;
  // The built-in names are taken first, as on Windows.
  if (!builtin) plat_register_standard_controls();
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName || !wc.lpfnWndProc ||
      wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto lk = take();
  auto& s = st();
  bool global = builtin || (wc.style & CS_GLOBALCLASS);
  // The name is measured once, not against every class kept (an engine's
  // start registers two dozen classes over as many built-in ones).
  const std::u16string_view name = plat_wview(wc.lpszClassName);
  for (auto& c : s.classes) {
    if (plat_equal_nocase(c->name, name) &&
        (c->global || global || c->instance == wc.hInstance)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  const ATOM atom = s.next_atom < 0xFFFF ? s.next_atom++ : unused_atom(s.classes);
  if (!atom) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto c = std::make_shared<window_class>();
  c->name = wc.lpszClassName;
  c->atom = atom;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->cls_extra = wc.cbClsExtra;
  c->wnd_extra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && IS_INTRESOURCE(wc.lpszMenuName))
    c->menu_name_atom = LONG_PTR(reinterpret_cast<uintptr_t>(wc.lpszMenuName));
  else if (wc.lpszMenuName)
    c->menu_name = wc.lpszMenuName;
  c->class_words.assign(size_t(wc.cbClsExtra + 3) / 4, 0);
  c->global = global;
  s.classes.push_back(c);
  return c->atom;
}

void fill_info(const window_class& c, WNDCLASSEXW& out) {
  out.style = c.style;
  out.lpfnWndProc = c.proc;
  out.cbClsExtra = c.cls_extra;
  out.cbWndExtra = c.wnd_extra;
  out.hInstance = c.instance;
  out.hIcon = c.icon;
  out.hCursor = c.cursor;
  out.hbrBackground = c.background;
  out.lpszMenuName = c.menu_name_atom ? reinterpret_cast<LPCWSTR>(uintptr_t(c.menu_name_atom))
                                      : (c.menu_name.empty() ? nullptr : c.menu_name.c_str());
  out.lpszClassName = c.name.c_str();
  out.hIconSm = c.icon_small;
}

}  // namespace

ATOM plat_register_builtin_class(const WNDCLASSEXW& wc) { return register_class(wc, true); }

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*wc, false);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,         wc->lpfnWndProc,  wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,     wc->hIcon,        wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName,  wc->lpszClassName, nullptr};
  return register_class(ex, false);
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance) {
  auto lk = take();
  auto& classes = st().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    auto& c = *it;
    bool match = IS_INTRESOURCE(class_name) ? c->atom == ATOM(reinterpret_cast<uintptr_t>(class_name))
                                            : class_name && plat_equal_nocase(c->name, plat_wview(class_name));
    if (!match || c->global || c->instance != instance) continue;
    if (c->windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    std::shared_ptr<window_class> gone = c;
    classes.erase(it);
    lk.unlock();
    forget_class(gone);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSEXW* out) {
  plat_register_standard_controls();
  auto lk = take();
  auto c = find_class(class_name, instance);
  if (!c || !out) {
    SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  class_icon(lk, *c);
  fill_info(*c, *out);
  out->cbSize = sizeof(WNDCLASSEXW);
  return c->atom;
}

BOOL plat_set_class_icon_source(HINSTANCE instance, LPCWSTR class_name, HICON (*make)(int), int number) {
  auto lk = take();
  auto c = find_class(class_name, instance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (!c->icon) {
    c->icon_source = make;
    c->icon_source_number = number;
  }
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* out) {
  WNDCLASSEXW ex{};
  BOOL atom = GetClassInfoExW(instance, class_name, &ex);
  if (!atom || !out) return FALSE;
  *out = WNDCLASSW{ex.style,     ex.lpfnWndProc, ex.cbClsExtra,   ex.cbWndExtra,   ex.hInstance,
                   ex.hIcon,     ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return atom;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !w->cls) return 0;
  const std::shared_ptr<window_class> held = w->cls;  // the lock may be given back for the icon
  window_class& c = *held;
  if (index >= 0) {
    if (index % 4 || index + 4 > c.cls_extra) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    return ULONG_PTR(c.class_words[size_t(index) / 4]);
  }
  switch (index) {
    case GCLP_MENUNAME: return c.menu_name_atom ? ULONG_PTR(c.menu_name_atom) : ULONG_PTR(c.menu_name.c_str());
    case GCLP_HBRBACKGROUND: return ULONG_PTR(c.background);
    case GCLP_HCURSOR: return ULONG_PTR(c.cursor);
    case GCLP_HICON: return ULONG_PTR(class_icon(lk, c));
    case GCLP_HICONSM: return ULONG_PTR(c.icon_small);
    case GCLP_HMODULE: return ULONG_PTR(c.instance);
    case GCL_CBWNDEXTRA: return ULONG_PTR(c.wnd_extra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(c.cls_extra);
    case GCLP_WNDPROC: return ULONG_PTR(c.proc);
    case GCL_STYLE: return ULONG_PTR(c.style);
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !w->cls) return 0;
  window_class& c = *w->cls;
  ULONG_PTR old = 0;
  auto swap = [&](auto& field, auto v) {
    old = ULONG_PTR(field);
    field = v;
  };
  if (index >= 0) {
    if (index % 4 || index + 4 > c.cls_extra) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    swap(c.class_words[size_t(index) / 4], value);
    return old;
  }
  switch (index) {
    case GCLP_HBRBACKGROUND: swap(c.background, reinterpret_cast<HBRUSH>(value)); return old;
    case GCLP_HCURSOR: swap(c.cursor, reinterpret_cast<HCURSOR>(value)); return old;
    case GCLP_HICON:
      c.icon_source = nullptr;
      swap(c.icon, reinterpret_cast<HICON>(value));
      return old;
    case GCLP_HICONSM: swap(c.icon_small, reinterpret_cast<HICON>(value)); return old;
    case GCLP_HMODULE: swap(c.instance, reinterpret_cast<HINSTANCE>(value)); return old;
    case GCLP_WNDPROC: swap(c.proc, reinterpret_cast<WNDPROC>(value)); return old;
    case GCL_STYLE: swap(c.style, UINT(value)); return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  std::u16string name = w->cls ? w->cls->name : u"#32769";
  int n = std::min<int>(int(name.size()), size - 1);
  std::copy(name.begin(), name.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

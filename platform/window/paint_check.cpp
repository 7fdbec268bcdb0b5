// The paint check (see paint_check.h). The notes come from any thread, at
// times under the window core's lock: they are recorded under the check's
// own mutex and applied on the check's thread, as the X presenter does.
#include "platform/window/paint_check.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/text/unicode.h"
#include "platform/win32/input.h"
#include "platform/window/presenter.h"
#include "platform/window/surface.h"
#include "platform/window/window_state.h"

namespace {

bool empty(const RECT& r) { return IsRectEmpty(&r); }

RECT unite(const RECT& a, const RECT& b) {
  RECT out{};
  UnionRect(&out, &a, &b);
  return out;
}

struct pending_note {
  bool changed = false;  // shown, hidden, moved
  bool destroyed = false;
  RECT damage{};
};

// What a display has of one top-level window.
struct shown_window {
  cairo_surface_t* image = nullptr;  // RGB24, the window's size
  RECT damage{};                     // window pixels still to copy
  // Since the last comparison the window changed size: the strips along
  // its right and bottom edges from where the old edge was drawn out to
  // the new one (window pixels), which its paint must cover.
  std::vector<RECT> resized;
};

// A colour no window paints: what a repaint leaves of it was not painted.
constexpr COLORREF unpainted_colour = RGB(255, 0, 254);

// The strips a window resized from `before` (width, height) to its
// present size must paint: from the old edge's inner side (its right and
// bottom frame, and what lies beside the client there) out to the new
// edge, the whole other way.
void resize_strips(HWND h, SIZE before, SIZE now, std::vector<RECT>* out) {
  RECT window{}, client{};
  GetWindowRect(h, &window);
  GetClientRect(h, &client);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // The edges' depth outside the client area on the right and at the bottom.
  const LONG right_edge = (window.right - window.left) - (origin.x - window.left) - client.right;
  const LONG bottom_edge = (window.bottom - window.top) - (origin.y - window.top) - client.bottom;
  if (before.cx != now.cx) {
    const LONG from = std::max<LONG>(0, std::min(before.cx, now.cx) - std::max<LONG>(right_edge, 0));
    out->push_back(RECT{from, 0, now.cx, now.cy});
  }
  if (before.cy != now.cy) {
    const LONG from = std::max<LONG>(0, std::min(before.cy, now.cy) - std::max<LONG>(bottom_edge, 0));
    out->push_back(RECT{0, from, now.cx, now.cy});
  }
}

std::string (*namer)(HWND) = nullptr;

bool waits_for_sight(HWND h) {
  auto lk = plat_win::take();
  const plat_win::window* w = plat_win::find(h);
  return w && plat_win::paint_waits_for_sight(*w);
}

std::string utf8(const std::u16string& s) { return plat_utf16_to_utf8(s); }

std::string window_text(HWND h) {
  std::u16string text(256, u'\0');
  text.resize(size_t(std::max(GetWindowTextW(h, text.data(), int(text.size())), 0)));
  return utf8(text);
}

std::string class_name(HWND h) {
  std::u16string name(128, u'\0');
  name.resize(size_t(std::max(GetClassNameW(h, name.data(), int(name.size())), 0)));
  return utf8(name);
}

// "class" id N (type), for one window.
std::string describe(HWND h) {
  std::string s = "\"" + class_name(h) + "\"";
  if (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) s += " id " + std::to_string(GetDlgCtrlID(h));
  if (namer) {
    std::string kind = namer(h);
    if (!kind.empty()) s += " (" + kind + ")";
  }
  return s;
}

// The deepest shown window of `top` under window point `at`.
HWND window_under(HWND top, POINT at) {
  RECT wr;
  GetWindowRect(top, &wr);
  POINT screen{wr.left + at.x, wr.top + at.y};
  HWND h = top;
  for (;;) {
    HWND found = nullptr;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r;
      if (!IsWindowVisible(c) || !GetWindowRect(c, &r)) continue;
      if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
        found = c;
        break;
      }
    }
    if (!found) return h;
    h = found;
  }
}

class checker final : public plat_presenter {
 public:
  checker(std::string folder, std::function<void(const plat_paint_mismatch&)> report)
      : folder_(std::move(folder)), report_(std::move(report)) {}
  ~checker() override { clear(); }

  void clear() {
    for (auto& [h, w] : windows_) cairo_surface_destroy(w.image);
    windows_.clear();
  }

  void shown(HWND top) override { note(top, [](pending_note& n) { n.changed = true; }); }
  void hidden(HWND top) override { note(top, [](pending_note& n) { n.changed = true; }); }
  void moved(HWND top) override { note(top, [](pending_note& n) { n.changed = true; }); }
  void destroyed(HWND top) override { note(top, [](pending_note& n) { n.destroyed = true; }); }
  void text_changed(HWND) override {}
  void damaged(HWND top, const RECT& area) override {
    note(top, [&](pending_note& n) { n.damage = unite(n.damage, area); });
  }
  void cursor_changed(HCURSOR) override {}
  bool idle() override { return false; }

  DWORD thread = 0;

  // Every shown window of the thread, as if it had just been shown.
  void take_shown_windows() {
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM self) -> BOOL {
          if (IsWindowVisible(h)) reinterpret_cast<checker*>(self)->shown(h);
          return TRUE;
        },
        LPARAM(this));
  }

  // Applies the notes and copies what was drawn, as a display's idle does.
  void sync() {
    std::unordered_map<HWND, pending_note> notes;
    {
      std::lock_guard<std::mutex> g(mu_);
      notes.swap(pending_);
    }
    for (auto& [h, n] : notes) {
      if (n.destroyed || !IsWindow(h) || GetWindowThreadProcessId(h, nullptr) != thread) {
        drop(h);
        continue;
      }
      if (!IsWindowVisible(h)) {
        drop(h);  // shown again, it is copied whole
        continue;
      }
      // A window painted only when seen that nothing has looked at yet is
      // on no display; copying it would be the look that paints it. Its
      // note waits for the first look, which makes it whole.
      if (waits_for_sight(h)) {
        std::lock_guard<std::mutex> g(mu_);
        pending_note& later = pending_[h];
        later.changed = true;
        later.damage = unite(later.damage, n.damage);
        continue;
      }
      RECT r;
      GetWindowRect(h, &r);
      const int width = std::clamp<int>(r.right - r.left, 1, 8192), height = std::clamp<int>(r.bottom - r.top, 1, 8192);
      shown_window& w = windows_[h];
      if (!w.image || cairo_image_surface_get_width(w.image) != width ||
          cairo_image_surface_get_height(w.image) != height) {
        if (w.image) {
          // A display shows the window's pixels as they are after the
          // resize, whatever of the old picture is still in them.
          resize_strips(h, SIZE{cairo_image_surface_get_width(w.image), cairo_image_surface_get_height(w.image)},
                        SIZE{width, height}, &w.resized);
          cairo_surface_destroy(w.image);
        }
        w.image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        w.damage = RECT{0, 0, width, height};
      }
      w.damage = unite(w.damage, n.damage);
    }
    for (auto& [h, w] : windows_) copy(h, w, w.damage);
  }

  // Repaints every shown window in full and compares; false on a mismatch.
  bool compare() {
    sync();
    std::vector<HWND> tops;
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM out) -> BOOL {
          if (IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
          return TRUE;
        },
        LPARAM(&tops));
    bool same = true;
    for (HWND h : tops) {
      auto it = windows_.find(h);
      if (it == windows_.end() || !IsWindow(h) || !IsWindowVisible(h)) continue;
      // A full repaint of a window that grew or shrank starts from no
      // picture in the strips the resize concerned: what it leaves there
      // unpainted (an old edge, the pixels the new area had) shows as the
      // unpainted colour, where the display has whatever was left.
      if (!it->second.resized.empty()) {
        for (const RECT& r : it->second.resized) scrub(h, r);
        it->second.resized.clear();
      }
      RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      it = windows_.find(h);
      if (it == windows_.end() || !IsWindow(h)) continue;
      same = compare_one(h, it->second) && same;
    }
    return same;
  }

  cairo_surface_t* shown_copy(HWND h) {
    sync();
    auto it = windows_.find(h);
    if (it == windows_.end()) return nullptr;
    cairo_surface_t* s = it->second.image;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s),
                                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
  }

 private:
  template <class F>
  void note(HWND h, F&& change) {
    std::lock_guard<std::mutex> g(mu_);
    change(pending_[h]);
  }

  void drop(HWND h) {
    auto it = windows_.find(h);
    if (it == windows_.end()) return;
    cairo_surface_destroy(it->second.image);
    windows_.erase(it);
  }

  // Fills window pixels `area` with the unpainted colour.
  static void scrub(HWND h, const RECT& area) {
    if (empty(area)) return;
    cairo_surface_t* surface = plat_window_surface(h, nullptr);
    if (!surface) return;
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, GetRValue(unpainted_colour) / 255.0, GetGValue(unpainted_colour) / 255.0,
                         GetBValue(unpainted_colour) / 255.0);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface);
  }

  static void copy(HWND h, shown_window& w, RECT area) {
    if (empty(area)) return;
    cairo_surface_t* source = plat_window_surface(h, nullptr);
    if (!source) return;
    cairo_surface_flush(source);
    cairo_t* cr = cairo_create(w.image);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(w.image);
    w.damage = RECT{};
  }

  bool compare_one(HWND h, shown_window& w) {
    cairo_surface_t* painted = plat_window_surface(h, nullptr);
    if (!painted) return true;
    cairo_surface_flush(painted);
    cairo_surface_flush(w.image);
    const int width = std::min(cairo_image_surface_get_width(w.image), cairo_image_surface_get_width(painted));
    const int height = std::min(cairo_image_surface_get_height(w.image), cairo_image_surface_get_height(painted));
    const unsigned char* a = cairo_image_surface_get_data(w.image);
    const unsigned char* b = cairo_image_surface_get_data(painted);
    const int sa = cairo_image_surface_get_stride(w.image), sb = cairo_image_surface_get_stride(painted);
    RECT diff{};
    POINT first{-1, -1};
    long pixels = 0;
    for (int y = 0; y < height; ++y) {
      const auto* ra = reinterpret_cast<const uint32_t*>(a + size_t(y) * size_t(sa));
      const auto* rb = reinterpret_cast<const uint32_t*>(b + size_t(y) * size_t(sb));
      if (std::memcmp(ra, rb, size_t(width) * 4) == 0) continue;
      for (int x = 0; x < width; ++x) {
        if (((ra[x] ^ rb[x]) & 0xFFFFFF) == 0) continue;
        if (first.x < 0) first = POINT{x, y};
        diff = unite(diff, RECT{x, y, x + 1, y + 1});
        ++pixels;
      }
    }
    if (pixels == 0) return true;
    plat_paint_mismatch m;
    m.top = h;
    m.area = diff;
    m.under = window_under(h, first);
    const int serial = ++serial_;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string base = (std::filesystem::path(folder_) / ("paint-" + std::to_string(::getpid()) + "-" +
                                                                 std::to_string(serial))).string();
    m.shown_png = base + "-display.png";
    m.painted_png = base + "-repaint.png";
    cairo_surface_write_to_png(w.image, m.shown_png.c_str());
    cairo_surface_write_to_png(painted, m.painted_png.c_str());
    m.message = "paint check: window \"" + window_text(h) + "\" " + describe(h) + " shows on a display what a " +
                "full repaint does not: " + std::to_string(pixels) + " pixels differ in (" +
                std::to_string(diff.left) + "," + std::to_string(diff.top) + ")-(" + std::to_string(diff.right) +
                "," + std::to_string(diff.bottom) + ") of the window, the first under " + describe(m.under);
    if (m.under != h) {
      std::string chain;
      for (HWND p = GetParent(m.under); p && p != h; p = GetParent(p)) chain += " in " + describe(p);
      m.message += chain;
    }
    m.message += "; display: " + m.shown_png + "; repaint: " + m.painted_png;
    // Reported once: the display now has the repaint.
    copy(h, w, RECT{0, 0, width, height});
    if (report_) report_(m);
    return false;
  }

  std::string folder_;
  std::function<void(const plat_paint_mismatch&)> report_;
  std::mutex mu_;
  std::unordered_map<HWND, pending_note> pending_;
  std::unordered_map<HWND, shown_window> windows_;
  int serial_ = 0;
};

std::atomic<checker*> installed{nullptr};
std::atomic<bool> input_seen{false};

checker* mine() {
  checker* c = installed.load(std::memory_order_acquire);
  return c && c->thread == plat_win::current_thread() ? c : nullptr;
}

}  // namespace

namespace plat_win {

plat_presenter* paint_check() { return installed.load(std::memory_order_acquire); }

void paint_check_input() { input_seen.store(true, std::memory_order_relaxed); }

bool paint_check_idle() {
  checker* c = mine();
  if (!c) return false;
  c->sync();
  // A drag's outline or an open menu's tracking is drawn while the mouse
  // is held; the check waits until it is let go.
  if (!input_seen.load(std::memory_order_relaxed) || GetCapture()) return false;
  input_seen.store(false, std::memory_order_relaxed);
  c->compare();
  return true;
}

bool paint_check_here() { return mine() != nullptr; }

void paint_check_sync() {
  if (checker* c = mine()) c->sync();
}

}  // namespace plat_win

void plat_paint_check_install(const std::string& png_folder, std::function<void(const plat_paint_mismatch&)> report) {
  plat_paint_check_remove();
  auto* c = new checker(png_folder, std::move(report));
  c->thread = plat_win::current_thread();
  input_seen.store(false);
  installed.store(c, std::memory_order_release);
  c->take_shown_windows();
}

void plat_paint_check_remove() {
  checker* c = installed.exchange(nullptr);
  if (!c) return;
  // Another thread may be handing it a note this moment: its pictures go,
  // the small rest stays.
  c->clear();
  static auto* retired = new std::vector<checker*>;
  retired->push_back(c);
}

bool plat_paint_check_installed() { return installed.load() != nullptr; }

bool plat_paint_check_compare() {
  checker* c = mine();
  if (!c) return true;
  input_seen.store(false, std::memory_order_relaxed);
  return c->compare();
}

cairo_surface_t* plat_paint_check_shown(HWND top) {
  checker* c = mine();
  return c ? c->shown_copy(top) : nullptr;
}

void plat_paint_check_set_namer(std::string (*n)(HWND)) { namer = n; }

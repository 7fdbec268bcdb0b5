// The X11 presenter (see x11_presenter.h). Threads: the window core's notes
// and the input thread fill `pending` and `input` under `mu`; everything
// else, the X windows included, belongs to the GUI thread's idle call.
#include "host/display/x11_presenter.h"

#include <cairo-xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/display/x11_keys.h"
#include "platform/loader/lazy_library.h"
#include "platform/text/unicode.h"
#include "platform/win32/icons.h"
#include "platform/win32/metrics.h"
#include "platform/window/input_injection.h"
#include "platform/window/surface.h"

// The stubs of the display's libraries (x11.symbols).
extern "C" plat_lazy_library delvo_lazy_x11;

namespace {

// What the input thread hands over.
struct input_event {
  enum kind_t { motion, press, key, close, expose, configure, lost } kind = motion;
  xcb_window_t window = 0;
  POINT at{};
  int number = 0;  // X button number
  bool down = false;
  UINT vk = 0;
  std::u16string text;  // characters the virtual key would not make
};

struct pending_note {
  bool changed = false;  // shown, hidden, moved or new
  bool text = false;
  bool destroyed = false;
  RECT damage{};
};

struct shown_window {
  xcb_window_t xid = 0;
  cairo_surface_t* target = nullptr;
  RECT rect{};  // screen rectangle the X window has
  bool mapped = false;
  RECT damage{};  // window coordinates still to copy
  xcb_window_t transient_for = 0;
};

bool empty(const RECT& r) { return IsRectEmpty(&r); }

RECT unite(const RECT& a, const RECT& b) {
  RECT out{};
  UnionRect(&out, &a, &b);
  return out;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

}  // namespace

struct x11_presenter::impl {
  xcb_connection_t* conn = nullptr;
  xcb_screen_t* screen = nullptr;
  xcb_visualtype_t* visual = nullptr;
  xcb_window_t wakeup = 0;  // an input-only window the stop message goes to
  xcb_atom_t wm_protocols = 0, wm_delete = 0, motif_hints = 0, net_wm_name = 0, utf8_string = 0, stop = 0;
  xcb_font_t cursor_font = 0;
  // Keys (the input thread only).
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keys = nullptr;
  std::unordered_map<uint8_t, UINT> keys_down;  // X key code -> virtual key injected for it

  std::mutex mu;
  std::unordered_map<HWND, pending_note> pending;
  std::deque<input_event> input;
  HCURSOR cursor = nullptr;
  bool cursor_changed = false;

  // The GUI thread's.
  std::unordered_map<HWND, shown_window> windows;
  std::unordered_map<xcb_window_t, HWND> by_xid;
  HWND focused = nullptr;
  xcb_window_t grabbed = 0;  // the X window holding the pointer grab
  // Cairo's device for the connection: finished before the connection
  // closes, or Cairo keeps it for the next connection at the same address.
  cairo_device_t* device = nullptr;
  std::unordered_map<HCURSOR, xcb_cursor_t> cursors;
  std::atomic<unsigned long> presses{0};

  std::thread reader;

  void note(HWND h, auto&& change) {
    std::lock_guard<std::mutex> g(mu);
    change(pending[h]);
  }

  void hand_over(input_event e) {
    {
      std::lock_guard<std::mutex> g(mu);
      // Only the latest of consecutive moves matters.
      if (e.kind == input_event::motion && !input.empty() && input.back().kind == input_event::motion)
        input.back() = e;
      else
        input.push_back(std::move(e));
    }
    plat_presenter_wake();
  }

  // The input thread: X events to input events.
  void read_events() {
    while (xcb_generic_event_t* ev = xcb_wait_for_event(conn)) {
      const uint8_t type = ev->response_type & 0x7F;
      input_event e;
      bool give = true;
      switch (type) {
        case XCB_MOTION_NOTIFY: {
          auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(ev);
          e.kind = input_event::motion;
          e.window = m->event;
          e.at = POINT{m->root_x, m->root_y};
          break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
          auto* b = reinterpret_cast<xcb_button_press_event_t*>(ev);
          e.kind = input_event::press;
          e.window = b->event;
          e.at = POINT{b->root_x, b->root_y};
          e.number = b->detail;
          e.down = type == XCB_BUTTON_PRESS;
          break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: give = key_event(reinterpret_cast<xcb_key_press_event_t*>(ev), type == XCB_KEY_PRESS, &e); break;
        case XCB_EXPOSE: {
          auto* x = reinterpret_cast<xcb_expose_event_t*>(ev);
          e.kind = input_event::expose;
          e.window = x->window;
          break;
        }
        case XCB_CONFIGURE_NOTIFY: {
          // Moved or sized, by us or from outside (a window manager's
          // maximise or tiling, a tool): told apart on the GUI thread.
          auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
          e.kind = input_event::configure;
          e.window = c->window;
          break;
        }
        case XCB_CLIENT_MESSAGE: {
          auto* cm = reinterpret_cast<xcb_client_message_event_t*>(ev);
          if (cm->type == stop) {
            std::free(ev);
            return;
          }
          give = cm->type == wm_protocols && cm->data.data32[0] == wm_delete;
          e.kind = input_event::close;
          e.window = cm->window;
          break;
        }
        default: give = false;
      }
      std::free(ev);
      if (give) hand_over(std::move(e));
    }
    // The connection broke (the display went away).
    input_event e;
    e.kind = input_event::lost;
    hand_over(e);
  }

  bool key_event(const xcb_key_press_event_t* k, bool down, input_event* e) {
    e->kind = input_event::key;
    e->window = k->event;
    e->down = down;
    const xkb_keycode_t code = k->detail;
    if (!down) {
      auto it = keys_down.find(k->detail);
      e->vk = it == keys_down.end() ? 0 : it->second;
      if (it != keys_down.end()) keys_down.erase(it);
      xkb_state_update_key(keys, code, XKB_KEY_UP);
      return e->vk != 0;
    }
    const xkb_keysym_t* syms = nullptr;
    const xkb_layout_index_t layout = xkb_state_key_get_layout(keys, code);
    const int n = xkb_keymap_key_get_syms_by_level(keymap, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    const UINT vk = n > 0 ? x11_virtual_key(syms[0]) : 0;
    const uint32_t ch = xkb_state_key_get_utf32(keys, code);
    const bool ctrl = xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
    const bool alt = xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    const bool shift = xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    const bool caps = xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_EFFECTIVE) > 0;
    xkb_state_update_key(keys, code, XKB_KEY_DOWN);
    const bool printable = ch >= 0x20 && ch != 0x7F && !ctrl && !alt;
    if (printable && (!vk || plat_key_char(vk, shift, false, caps) != char16_t(ch))) {
      // A character the US key of that place would not make: typed as text.
      char buffer[8] = {};
      xkb_state_key_get_utf8(keys, code, buffer, sizeof buffer);
      e->text = plat_utf8_to_utf16(buffer);
      return true;
    }
    if (!vk) return false;
    e->vk = vk;
    keys_down[k->detail] = vk;
    return true;
  }
};

x11_presenter::x11_presenter(std::unique_ptr<impl> d) : d_(std::move(d)) {}

std::unique_ptr<x11_presenter> x11_presenter::connect(const std::string& name, std::string* error) {
  // XCB and xkbcommon are bound when a display is opened, not when the
  // program starts: a run without --display never maps them.
  std::string why;
  if (!plat_lazy_bind(delvo_lazy_x11, &why)) {
    *error = "cannot show windows on a display: " + plat_lazy_missing_text(delvo_lazy_x11, why);
    return nullptr;
  }
  auto d = std::make_unique<impl>();
  int screen_number = 0;
  d->conn = xcb_connect(name.empty() ? nullptr : name.c_str(), &screen_number);
  if (!d->conn || xcb_connection_has_error(d->conn)) {
    *error = "cannot open display \"" + (name.empty() ? std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : name) + "\"";
    if (d->conn) xcb_disconnect(d->conn);
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->conn));
  for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
  d->screen = it.data;
  // The surfaces are 24-bit colour: the root visual must be true colour.
  for (xcb_depth_iterator_t di = xcb_screen_allowed_depths_iterator(d->screen); di.rem && !d->visual; xcb_depth_next(&di))
    for (xcb_visualtype_iterator_t vi = xcb_depth_visuals_iterator(di.data); vi.rem; xcb_visualtype_next(&vi))
      if (vi.data->visual_id == d->screen->root_visual && di.data->depth >= 24 &&
          vi.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
        d->visual = vi.data;
        break;
      }
  if (!d->visual) {
    *error = "the display has no 24-bit true-colour visual";
    xcb_disconnect(d->conn);
    return nullptr;
  }
  d->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!d->xkb || !xkb_x11_setup_xkb_extension(d->conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                               XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
    *error = "the display has no keyboard extension";
    if (d->xkb) xkb_context_unref(d->xkb);
    xcb_disconnect(d->conn);
    return nullptr;
  }
  const int32_t device = xkb_x11_get_core_keyboard_device_id(d->conn);
  d->keymap = device >= 0 ? xkb_x11_keymap_new_from_device(d->xkb, d->conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  d->keys = d->keymap ? xkb_x11_state_new_from_device(d->keymap, d->conn, device) : nullptr;
  if (!d->keys) {
    *error = "the display's keyboard cannot be read";
    if (d->keymap) xkb_keymap_unref(d->keymap);
    xkb_context_unref(d->xkb);
    xcb_disconnect(d->conn);
    return nullptr;
  }
  d->wm_protocols = intern(d->conn, "WM_PROTOCOLS");
  d->wm_delete = intern(d->conn, "WM_DELETE_WINDOW");
  d->motif_hints = intern(d->conn, "_MOTIF_WM_HINTS");
  d->net_wm_name = intern(d->conn, "_NET_WM_NAME");
  d->utf8_string = intern(d->conn, "UTF8_STRING");
  d->stop = intern(d->conn, "_DELVO_PRESENTER_STOP");
  d->wakeup = xcb_generate_id(d->conn);
  xcb_create_window(d->conn, 0, d->wakeup, d->screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  d->cursor_font = xcb_generate_id(d->conn);
  xcb_open_font(d->conn, d->cursor_font, 6, "cursor");
  xcb_flush(d->conn);
  // The platform's screen is the display's: windows are placed and kept
  // on it by its size.
  plat_set_screen_size(d->screen->width_in_pixels, d->screen->height_in_pixels);
  impl* raw = d.get();
  d->reader = std::thread([raw] { raw->read_events(); });
  return std::unique_ptr<x11_presenter>(new x11_presenter(std::move(d)));
}

x11_presenter::~x11_presenter() {
  // The input thread leaves at our own stop message.
  xcb_client_message_event_t stop{};
  stop.response_type = XCB_CLIENT_MESSAGE;
  stop.format = 32;
  stop.window = d_->wakeup;
  stop.type = d_->stop;
  xcb_send_event(d_->conn, 0, d_->wakeup, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&stop));
  xcb_flush(d_->conn);
  if (d_->reader.joinable()) d_->reader.join();
  for (auto& [h, w] : d_->windows) {
    cairo_surface_destroy(w.target);
    xcb_destroy_window(d_->conn, w.xid);
  }
  for (auto& [h, c] : d_->cursors) xcb_free_cursor(d_->conn, c);
  xcb_close_font(d_->conn, d_->cursor_font);
  xcb_destroy_window(d_->conn, d_->wakeup);
  xcb_flush(d_->conn);
  xkb_state_unref(d_->keys);
  xkb_keymap_unref(d_->keymap);
  xkb_context_unref(d_->xkb);
  if (d_->device) {
    cairo_device_finish(d_->device);
    cairo_device_destroy(d_->device);
  }
  xcb_disconnect(d_->conn);
}

xcb_window_t x11_presenter::x_window(HWND hwnd) const {
  auto it = d_->windows.find(hwnd);
  return it == d_->windows.end() ? 0 : it->second.xid;
}

unsigned long x11_presenter::presses_handed() const { return d_->presses.load(); }

void x11_presenter::sync() { std::free(xcb_get_input_focus_reply(d_->conn, xcb_get_input_focus(d_->conn), nullptr)); }

void x11_presenter::shown(HWND top) { d_->note(top, [](pending_note& n) { n.changed = true; }); }
void x11_presenter::hidden(HWND top) { d_->note(top, [](pending_note& n) { n.changed = true; }); }
void x11_presenter::moved(HWND top) { d_->note(top, [](pending_note& n) { n.changed = true; }); }
void x11_presenter::destroyed(HWND top) { d_->note(top, [](pending_note& n) { n.destroyed = true; }); }
void x11_presenter::text_changed(HWND top) { d_->note(top, [](pending_note& n) { n.text = true; }); }
void x11_presenter::damaged(HWND top, const RECT& area) {
  d_->note(top, [&](pending_note& n) { n.damage = unite(n.damage, area); });
}
void x11_presenter::cursor_changed(HCURSOR cursor) {
  std::lock_guard<std::mutex> g(d_->mu);
  d_->cursor = cursor;
  d_->cursor_changed = true;
}

namespace {

void drop_window(x11_presenter::impl& d, HWND h) {
  auto it = d.windows.find(h);
  if (it == d.windows.end()) return;
  cairo_surface_destroy(it->second.target);
  xcb_destroy_window(d.conn, it->second.xid);
  d.by_xid.erase(it->second.xid);
  if (d.grabbed == it->second.xid) d.grabbed = 0;  // a grab ends with its window
  d.windows.erase(it);
  if (d.focused == h) d.focused = nullptr;
}

void set_title(x11_presenter::impl& d, HWND h, xcb_window_t xid) {
  const int length = GetWindowTextLengthW(h);
  std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
  text.resize(size_t(GetWindowTextW(h, text.data(), int(text.size()))));
  const std::string utf8 = plat_utf16_to_utf8(text);
  xcb_change_property(d.conn, XCB_PROP_MODE_REPLACE, xid, d.net_wm_name, d.utf8_string, 8, uint32_t(utf8.size()),
                      utf8.data());
  xcb_change_property(d.conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NAME, d.utf8_string, 8, uint32_t(utf8.size()),
                      utf8.data());
}

shown_window& create_window(x11_presenter::impl& d, HWND h, const RECT& r) {
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  // Captionless pop-ups (lists, tooltips, menus) go where they are put,
  // untouched by a window manager.
  const bool popup = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
  shown_window w;
  w.xid = xcb_generate_id(d.conn);
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST, popup ? 1u : 0u,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                 XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  const uint16_t width = uint16_t(std::clamp<LONG>(r.right - r.left, 1, 8192));
  const uint16_t height = uint16_t(std::clamp<LONG>(r.bottom - r.top, 1, 8192));
  xcb_create_window(d.conn, XCB_COPY_FROM_PARENT, w.xid, d.screen->root, int16_t(r.left), int16_t(r.top), width,
                    height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, d.screen->root_visual, mask, values);
  if (!popup) {
    // No decorations: the platform draws the frame and the caption.
    const uint32_t hints[5] = {2, 0, 0, 0, 0};
    xcb_change_property(d.conn, XCB_PROP_MODE_REPLACE, w.xid, d.motif_hints, d.motif_hints, 32, 5, hints);
    xcb_change_property(d.conn, XCB_PROP_MODE_REPLACE, w.xid, d.wm_protocols, XCB_ATOM_ATOM, 32, 1, &d.wm_delete);
    // Placed where the platform put it (user-given place and size).
    uint32_t size_hints[18] = {};
    size_hints[0] = 1 | 2 | 4 | 8;
    size_hints[1] = uint32_t(r.left);
    size_hints[2] = uint32_t(r.top);
    size_hints[3] = width;
    size_hints[4] = height;
    xcb_change_property(d.conn, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, size_hints);
  }
  set_title(d, h, w.xid);
  w.target = cairo_xcb_surface_create(d.conn, w.xid, d.visual, width, height);
  if (!d.device) d.device = cairo_device_reference(cairo_surface_get_device(w.target));
  w.rect = r;
  d.by_xid[w.xid] = h;
  return d.windows.emplace(h, w).first->second;
}

void sync_window(x11_presenter::impl& d, HWND h, const pending_note& n) {
  if (!IsWindow(h)) {
    drop_window(d, h);
    return;
  }
  auto it = d.windows.find(h);
  if (!IsWindowVisible(h)) {
    if (it != d.windows.end() && it->second.mapped) {
      xcb_unmap_window(d.conn, it->second.xid);
      it->second.mapped = false;
      if (d.grabbed == it->second.xid) d.grabbed = 0;
    }
    return;
  }
  RECT r{};
  GetWindowRect(h, &r);
  const RECT whole{0, 0, r.right - r.left, r.bottom - r.top};
  if (it == d.windows.end()) {
    shown_window& w = create_window(d, h, r);
    w.damage = whole;
    it = d.windows.find(h);
  } else if (std::memcmp(&it->second.rect, &r, sizeof r) != 0) {
    shown_window& w = it->second;
    const bool sized = (w.rect.right - w.rect.left) != whole.right || (w.rect.bottom - w.rect.top) != whole.bottom;
    const uint32_t values[] = {uint32_t(r.left), uint32_t(r.top), uint32_t(std::clamp<LONG>(whole.right, 1, 8192)),
                               uint32_t(std::clamp<LONG>(whole.bottom, 1, 8192))};
    xcb_configure_window(d.conn, w.xid,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    if (sized) {
      cairo_xcb_surface_set_size(w.target, int(values[2]), int(values[3]));
      w.damage = whole;
    }
    w.rect = r;
    if (n.text) set_title(d, h, w.xid);
  } else if (n.text) {
    set_title(d, h, it->second.xid);
  }
  shown_window& w = it->second;
  if (!w.mapped) {
    xcb_map_window(d.conn, w.xid);
    w.mapped = true;
    w.damage = whole;
  }
  w.damage = unite(w.damage, n.damage);
}

// Owned windows stay above their owners: each is transient for its owner's
// X window (a window manager keeps it above) and is put right above it
// (without one nothing else would), owners first so that a chain stacks in
// order.
void stack_owned(x11_presenter::impl& d, const std::vector<HWND>& order) {
  for (HWND h : order) {
    auto it = d.windows.find(h);
    if (it == d.windows.end() || !it->second.mapped) continue;
    HWND owner = GetWindow(h, GW_OWNER);
    auto o = owner ? d.windows.find(owner) : d.windows.end();
    if (o == d.windows.end() || !o->second.mapped) continue;
    shown_window& w = it->second;
    if (w.transient_for != o->second.xid) {
      xcb_change_property(d.conn, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                          &o->second.xid);
      w.transient_for = o->second.xid;
    }
    const uint32_t values[] = {o->second.xid, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(d.conn, w.xid, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  }
}

// Topmost windows (a splash picture) stay above every other window of the
// program, in the platform's order among themselves; what they own stays
// above them.
void stack_topmost(x11_presenter::impl& d, const std::vector<HWND>& order) {
  std::vector<HWND> topmost;  // the platform's order, the highest first
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST)) continue;
    auto it = d.windows.find(h);
    if (it != d.windows.end() && it->second.mapped) topmost.push_back(h);
  }
  if (topmost.empty()) return;
  for (auto h = topmost.rbegin(); h != topmost.rend(); ++h) {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(d.conn, d.windows[*h].xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
  stack_owned(d, order);
}

// The X window's place and size on the screen now; false when it is gone.
bool x_geometry(x11_presenter::impl& d, xcb_window_t xid, RECT* out) {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(d.conn, xcb_get_geometry(d.conn, xid), nullptr);
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(d.conn, xcb_translate_coordinates(d.conn, xid, d.screen->root, 0, 0), nullptr);
  const bool ok = g && t;
  if (ok) *out = RECT{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
  std::free(g);
  std::free(t);
  return ok;
}

// Copies what was drawn since the last idle out of the window's surface.
void copy_damage(HWND h, shown_window& w) {
  if (empty(w.damage) || !w.mapped) return;
  cairo_surface_t* source = plat_window_surface(h, nullptr);
  if (!source) return;
  cairo_surface_flush(source);
  cairo_t* cr = cairo_create(w.target);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_rectangle(cr, w.damage.left, w.damage.top, w.damage.right - w.damage.left, w.damage.bottom - w.damage.top);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(w.target);
  w.damage = RECT{};
}

// The X font cursor standing for a system cursor (the arrow otherwise).
uint16_t font_glyph(HCURSOR cursor) {
  static const struct {
    LPCWSTR id;
    uint16_t glyph;
  } table[] = {{IDC_IBEAM, 152},  {IDC_WAIT, 150},   {IDC_CROSS, 34},   {IDC_SIZEWE, 108}, {IDC_SIZENS, 116},
               {IDC_SIZEALL, 52}, {IDC_HAND, 60},    {IDC_NO, 0},       {IDC_SIZENWSE, 134}, {IDC_SIZENESW, 136},
               {IDC_APPSTARTING, 150}, {IDC_UPARROW, 114}};
  for (const auto& row : table)
    if (cursor == LoadCursorW(nullptr, row.id)) return row.glyph;
  return 68;  // left_ptr
}

void apply_cursor(x11_presenter::impl& d, HCURSOR cursor) {
  auto it = d.cursors.find(cursor);
  if (it == d.cursors.end()) {
    const uint16_t glyph = font_glyph(cursor);
    xcb_cursor_t c = xcb_generate_id(d.conn);
    xcb_create_glyph_cursor(d.conn, c, d.cursor_font, d.cursor_font, glyph, uint16_t(glyph + 1), 0, 0, 0, 0xFFFF,
                            0xFFFF, 0xFFFF);
    it = d.cursors.emplace(cursor, c).first;
  }
  for (auto& [h, w] : d.windows) xcb_change_window_attributes(d.conn, w.xid, XCB_CW_CURSOR, &it->second);
}

// Hands one input event to the platform; true when something was injected
// or sent.
bool deliver(x11_presenter::impl& d, const input_event& e) {
  switch (e.kind) {
    case input_event::motion: plat_inject_mouse_move(e.at); return true;
    case input_event::press:
      if (e.number >= 4 && e.number <= 5) {
        if (e.down) plat_inject_wheel(e.number == 4 ? WHEEL_DELTA : -WHEEL_DELTA, e.at);
        return e.down;
      }
      if (e.number < 1 || e.number > 3) return false;
      if (e.down) ++d.presses;
      plat_inject_mouse_button(e.number == 1   ? plat_mouse_button::left
                               : e.number == 3 ? plat_mouse_button::right
                                               : plat_mouse_button::middle,
                               e.down, e.at);
      return true;
    case input_event::key:
      if (!e.text.empty()) plat_inject_text(e.text);
      else plat_inject_key(e.vk, e.down);
      return true;
    case input_event::close: {
      auto it = d.by_xid.find(e.window);
      if (it == d.by_xid.end()) return false;
      PostMessageW(it->second, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    }
    case input_event::expose: {
      auto it = d.by_xid.find(e.window);
      if (it == d.by_xid.end()) return false;
      shown_window& w = d.windows[it->second];
      w.damage = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
      return false;
    }
    case input_event::configure: {
      // Asked after every request of ours was handled, the X window's
      // geometry differs from what we gave it only when it was set from
      // outside: the window takes it as from its own frame's corner (the
      // platform's rules, a smallest size, still hold, and the X window
      // follows what it took).
      auto it = d.by_xid.find(e.window);
      if (it == d.by_xid.end() || !IsWindow(it->second)) return false;
      shown_window& w = d.windows[it->second];
      RECT now{};
      if (!w.mapped || !x_geometry(d, w.xid, &now) || EqualRect(&now, &w.rect)) return false;
      SetWindowPos(it->second, nullptr, now.left, now.top, now.right - now.left, now.bottom - now.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return true;
    }
    case input_event::lost: PostQuitMessage(1); return true;
  }
  return false;
}

// While a platform window holds the mouse capture (an open menu, a drag),
// the pointer is grabbed, so that a press outside every window of ours
// still reaches it (and closes the menu) instead of going to another
// client.
void grab_for_capture(x11_presenter::impl& d) {
  xcb_window_t want = 0;
  if (HWND capture = GetCapture()) {
    auto it = d.windows.find(GetAncestor(capture, GA_ROOT));
    if (it != d.windows.end() && it->second.mapped) want = it->second.xid;
  }
  if (want == d.grabbed) return;
  if (!want) {
    xcb_ungrab_pointer(d.conn, XCB_CURRENT_TIME);
    d.grabbed = 0;
    return;
  }
  const uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
  xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
      d.conn,
      xcb_grab_pointer(d.conn, 1, want, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                       XCB_CURRENT_TIME),
      nullptr);
  // Another client's grab: tried again at the next idle.
  if (r && r->status == XCB_GRAB_STATUS_SUCCESS) d.grabbed = want;
  std::free(r);
}

}  // namespace

bool x11_presenter::idle() {
  impl& d = *d_;
  std::unordered_map<HWND, pending_note> notes;
  std::deque<input_event> events;
  HCURSOR cursor = nullptr;
  bool cursor_changed = false;
  {
    std::lock_guard<std::mutex> g(d.mu);
    notes.swap(d.pending);
    events.swap(d.input);
    cursor = d.cursor;
    cursor_changed = d.cursor_changed;
    d.cursor_changed = false;
  }
  // Owners before the windows they own, so that transient-for finds them.
  std::vector<HWND> order;
  for (auto& [h, n] : notes) {
    if (n.destroyed) drop_window(d, h);
    else order.push_back(h);
  }
  std::stable_sort(order.begin(), order.end(), [&](HWND a, HWND b) { return GetWindow(b, GW_OWNER) == a && a != b; });
  bool restack = false;
  for (HWND h : order) {
    sync_window(d, h, notes[h]);
    restack = restack || notes[h].changed;
  }
  if (restack) {
    // Every shown window, owners before what they own.
    std::vector<std::pair<int, HWND>> by_depth;
    for (auto& [h, w] : d.windows) {
      int depth = 0;
      for (HWND o = GetWindow(h, GW_OWNER); o && depth < 64; o = GetWindow(o, GW_OWNER)) ++depth;
      by_depth.push_back({depth, h});
    }
    std::stable_sort(by_depth.begin(), by_depth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HWND> stacked;
    for (auto& [depth, h] : by_depth) stacked.push_back(h);
    stack_owned(d, stacked);
    stack_topmost(d, stacked);
  }
  bool acted = false;
  for (size_t i = 0; i < events.size(); ++i) {
    // A close waits until the input before it has been handled (a click's
    // work ends before its window goes); and the platform routes a button
    // when it is injected, so the input after a button waits until the
    // button's work is done (a press that closes a menu frees the capture
    // before the release is routed). Both come back at the next idle.
    const bool after_button = i > 0 && events[i - 1].kind == input_event::press;
    if ((events[i].kind == input_event::close && acted) || after_button) {
      std::lock_guard<std::mutex> g(d.mu);
      d.input.insert(d.input.begin(), events.begin() + long(i), events.end());
      break;
    }
    acted = deliver(d, events[i]) || acted;
  }
  for (auto& [h, w] : d.windows) copy_damage(h, w);
  // Keys go to the X window of the active platform window.
  HWND active = GetActiveWindow();
  if (active != d.focused) {
    auto it = d.windows.find(active);
    if (it != d.windows.end() && it->second.mapped) {
      xcb_set_input_focus(d.conn, XCB_INPUT_FOCUS_PARENT, it->second.xid, XCB_CURRENT_TIME);
      d.focused = active;
    }
  }
  if (cursor_changed) apply_cursor(d, cursor);
  grab_for_capture(d);
  xcb_flush(d.conn);
  return acted;
}

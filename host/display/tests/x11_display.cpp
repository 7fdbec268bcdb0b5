// The tests' X connection (see x11_display.h).
#include "host/display/tests/x11_display.h"

#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

// conn_ is set on the last line only, so each early return leaves ok() false. The other methods
// use conn_ unchecked and need ok() first.
x11_display::x11_display() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return;
  int screen = 0;
  xcb_connection_t* c = xcb_connect(name, &screen);
  if (!c || xcb_connection_has_error(c)) {
    // xcb hands back an object even for a failed connection, and it still has to be released.
    if (c) xcb_disconnect(c);
    return;
  }
  // Without the XTest extension there is no reply, so this doubles as the check that input can be
  // faked.
  xcb_test_get_version_reply_t* v = xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 1), nullptr);
  if (!v) {
    xcb_disconnect(c);
    return;
  }
  std::free(v);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps to the screen that the display name selects: ":0.1" gives screen 1, so one step past the
  // first root.
  for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
  root_ = it.data->root;
  screen_width_ = it.data->width_in_pixels;
  screen_height_ = it.data->height_in_pixels;
  conn_ = c;
}

x11_display::~x11_display() {
  if (conn_) xcb_disconnect(conn_);
}

// Asks for something that needs an answer. The server handles one client's requests in order, so
// the reply shows that the earlier ones are done; the answer itself is thrown away.
void x11_display::sync() {
  std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
}

void x11_display::move_to(POINT p) {
  // A detail of 0 makes the motion absolute, in coordinates of the root window.
  xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(p.x), int16_t(p.y), 0);
  sync();
}

// The press happens wherever the pointer is now, so move_to comes first, as in click().
void x11_display::button(int number, bool down) {
  xcb_test_fake_input(conn_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(number), XCB_CURRENT_TIME, root_, 0,
                      0, 0);
  sync();
}

void x11_display::click(POINT p, int number) {
  move_to(p);
  button(number, true);
  button(number, false);
}

// Looks only at the first symbol of each key, the one typed without shift. 'a' is found but 'A' is
// not, which is why type() turns shifted characters into their plain key. 0 means no key, as X
// keycodes start at 8.
uint8_t x11_display::keycode(uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(conn_);
  const uint8_t first = setup->min_keycode, last = setup->max_keycode;
  xcb_get_keyboard_mapping_reply_t* map =
      xcb_get_keyboard_mapping_reply(conn_, xcb_get_keyboard_mapping(conn_, first, uint8_t(last - first + 1)), nullptr);
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  const int per = map->keysyms_per_keycode;
  uint8_t found = 0;
  for (int code = first; code <= last && !found; ++code)
    if (syms[(code - first) * per] == keysym) found = uint8_t(code);
  std::free(map);
  return found;
}

void x11_display::type(const std::string& text) {
  // The position in the string is the digit on the same key: '%' stands at index 5, so it is typed
  // as shift and 5.
  static const char* const shifted_digits = ")!@#$%^&*(";
  // The other shifted symbols of a US keyboard, over their keys' symbols.
  static const char* const shifted = "_+:\"<>?~{}|";
  // Runs in step with `shifted`, so the two must keep the same order and length: '?' is at index 6
  // there, and '/' is at index 6 here.
  static const char* const unshifted = "-=;',./`[]\\";
  const uint8_t shift = keycode(0xFFE1);  // Shift_L
  for (char ch : text) {
    // For printable Latin-1 characters the X key symbol equals the character code. The zero tests
    // below are needed because strchr would also match the string's terminator.
    uint32_t sym = uint8_t(ch);
    bool with_shift = false;
    if (ch >= 'A' && ch <= 'Z') {
      sym = uint32_t(ch - 'A' + 'a');
      with_shift = true;
    } else if (const char* d = ch ? std::strchr(shifted_digits, ch) : nullptr) {
      sym = uint32_t('0' + (d - shifted_digits));
      with_shift = true;
    } else if (const char* s = ch ? std::strchr(shifted, ch) : nullptr) {
      sym = uint8_t(unshifted[s - shifted]);
      with_shift = true;
    } else if (ch == '\n') {
      sym = 0xFF0D;  // Return
    }
    const uint8_t code = keycode(sym);
    // A character that no key of the current layout gives is left out without notice.
    if (!code) continue;
    // Shift is held around this one key only. The events stay in order on the connection, so a
    // single sync after the whole text is enough.
    if (with_shift) xcb_test_fake_input(conn_, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(conn_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(conn_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    if (with_shift) xcb_test_fake_input(conn_, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
  }
  sync();
}

void x11_display::key(uint32_t keysym, bool down) {
  if (const uint8_t code = keycode(keysym))
    xcb_test_fake_input(conn_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
  sync();
}

namespace {
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : 0;
  std::free(r);
  return a;
}
}  // namespace

// Sends a WM_PROTOCOLS message carrying WM_DELETE_WINDOW. With an empty event mask the server
// delivers it to the client that created the window, which decides what to do about it.
void x11_display::close_window(xcb_window_t xid) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = xid;
  m.type = atom(conn_, "WM_PROTOCOLS");
  m.data.data32[0] = atom(conn_, "WM_DELETE_WINDOW");
  m.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(conn_, 0, xid, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  sync();
}

// The geometry reply places the window relative to its parent, so only the size is taken from it;
// the position comes from translating the window's own 0,0 to the root. On failure `*screen` is
// left as it was.
bool x11_display::geometry(xcb_window_t xid, RECT* screen) {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, xid), nullptr);
  if (!g) return false;
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, xid, root_, 0, 0), nullptr);
  if (!t) {
    std::free(g);
    return false;
  }
  *screen = RECT{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
  std::free(t);
  std::free(g);
  return true;
}

namespace {
std::vector<uint32_t> image(xcb_connection_t* conn, xcb_window_t xid, int x, int y, int width, int height) {
  xcb_get_image_reply_t* img = xcb_get_image_reply(
      conn,
      xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), ~0u),
      nullptr);
  std::vector<uint32_t> out;
  if (!img) return out;
  const int length = xcb_get_image_data_length(img);
  // Expects four bytes for each pixel, so 320 by 200 needs 256000. A shorter reply, as from a
  // display of less depth, gives an empty result.
  if (length >= width * height * 4) {
    const uint8_t* data = xcb_get_image_data(img);
    out.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < out.size(); ++i) {
      uint32_t v;
      std::memcpy(&v, data + i * 4, 4);
      // The top byte carries no colour and is cleared, so pictures can be compared by value.
      out[i] = v & 0xFFFFFF;
    }
  }
  std::free(img);
  return out;
}
}  // namespace

std::vector<uint32_t> x11_display::pixels(xcb_window_t xid, int width, int height) {
  return image(conn_, xid, 0, 0, width, height);
}

std::vector<uint32_t> x11_display::screen_pixels(const RECT& area, RECT* read) {
  const RECT whole = screen();
  // The request must stay on the screen, so the area is cut first: 100 columns from x 1200 on a
  // screen 1280 wide become 80, and `*read` tells the caller that row width.
  if (!IntersectRect(read, &area, &whole)) return {};
  return image(conn_, root_, read->left, read->top, read->right - read->left, read->bottom - read->top);
}

// Looks at direct children of the root only, and returns the first match in the server's stacking
// order, lowest first.
xcb_window_t x11_display::find_titled(const std::string& title, bool ending) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr);
  if (!tree) return 0;
  const xcb_atom_t name = atom(conn_, "_NET_WM_NAME");
  xcb_window_t found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, children[i]), nullptr);
    // The reply is null when the window went away after the tree was read; it is then passed over
    // like an unmapped one.
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable) continue;
    // The length counts four-byte units, so up to 1024 bytes of the title are read.
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, children[i], name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    const std::string text = p ? std::string(static_cast<const char*>(xcb_get_property_value(p)),
                                             size_t(xcb_get_property_value_length(p)))
                               : std::string();
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the title.
    if (p && (ending ? text.size() >= title.size() && text.compare(text.size() - title.size(), title.size(), title) == 0
                     : text == title))
      found = children[i];
    std::free(p);
  }
  std::free(tree);
  return found;
}

xcb_window_t x11_display::find_at(const RECT& screen) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, children[i]), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    RECT r{};
    if (viewable && geometry(children[i], &r) && r.left == screen.left && r.top == screen.top &&
        r.right == screen.right && r.bottom == screen.bottom)
      found = children[i];
  }
  std::free(tree);
  return found;
}

bool run_until(const std::function<bool()>& done, int ms) {
  // A thread timer makes the wait for messages come back now and then, so
  // that `done` is asked again.
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Asked once before waiting, so a condition that already holds returns without handling a
  // message.
  bool ok = done();
  while (!ok && std::chrono::steady_clock::now() < end) {
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the wait before the time is
    // up.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ok = done();
  }
  KillTimer(nullptr, timer);
  return ok;
}

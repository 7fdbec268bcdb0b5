#pragma once
// The tests' own line to the X display, as a user's hands and eyes: XTest
// moves, presses and types; windows are found and read back.
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/window.h"

class x11_display {
 public:
  // Connects to $DISPLAY; ok() says whether that worked (with XTest).
  x11_display();
  ~x11_display();
  bool ok() const { return conn_ != nullptr; }
  xcb_connection_t* connection() const { return conn_; }

  void move_to(POINT screen);
  void button(int number, bool down);
  void click(POINT screen, int number = 1);
  // Presses and releases the keys that type `text` (US keyboard: shift for
  // capitals and the shifted symbols).
  void type(const std::string& text);
  // Presses (or releases) the key of X key symbol `keysym`.
  void key(uint32_t keysym, bool down);
  // Asks window `xid` to close, as a window manager's close button does.
  void close_window(xcb_window_t xid);
  // Waits until the server handled everything sent so far.
  void sync();

  // The window's place on the screen and size; false when it is gone.
  bool geometry(xcb_window_t xid, RECT* screen);
  // The screen's rectangle.
  RECT screen() const { return RECT{0, 0, screen_width_, screen_height_}; }
  // The window's pixels as 0x00RRGGBB, row after row; empty when unreadable
  // (a part off the screen cannot be read). Where another window covers it
  // the X server gives no defined pixels: screen_pixels reads what shows.
  std::vector<uint32_t> pixels(xcb_window_t xid, int width, int height);
  // What the screen shows over `area`, as far as it lies on the screen
  // (`*read` gets that part): rows of its width, windows over windows as a
  // user sees them.
  std::vector<uint32_t> screen_pixels(const RECT& area, RECT* read);
  // A mapped top-level X window whose title is `title` (or, when `ending`,
  // ends with it); 0 when none.
  xcb_window_t find_titled(const std::string& title, bool ending = false);
  // A mapped top-level X window exactly at `screen`; 0 when none.
  xcb_window_t find_at(const RECT& screen);

 private:
  uint8_t keycode(uint32_t keysym);
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
  int screen_width_ = 0, screen_height_ = 0;
};

// Runs the calling thread's messages (the presenter shows and reads on its
// idle calls) until `done` holds or `ms` milliseconds of real time have
// passed; whether `done` held.
bool run_until(const std::function<bool()>& done, int ms = 10000);

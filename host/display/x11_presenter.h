#pragma once
// The X11 presenter: one X window per shown top-level window, at its screen
// place and size, without the window manager's decorations (the platform
// draws its own frame, so moving and sizing go through the platform);
// captionless pop-ups (lists, tooltips, palettes, menus) are
// override-redirect; an owned window is transient for its owner's. Pixels
// are copied from each window's surface on idle; input is read on a thread
// of its own and handed to the GUI thread, which injects it.
#include <xcb/xcb.h>

#include <memory>
#include <string>

#include "platform/window/presenter.h"

class x11_presenter : public plat_presenter {
 public:
  // Null, with the reason, when the display cannot be used.
  static std::unique_ptr<x11_presenter> connect(const std::string& name, std::string* error);
  ~x11_presenter() override;

  // The X window showing top-level window `hwnd` (0 while it has none).
  // The GUI thread only.
  xcb_window_t x_window(HWND hwnd) const;
  // Presses that reached the GUI thread so far.
  unsigned long presses_handed() const;
  // Waits until the X server has handled everything sent so far.
  void sync();

  void shown(HWND top) override;
  void hidden(HWND top) override;
  void moved(HWND top) override;
  void destroyed(HWND top) override;
  void text_changed(HWND top) override;
  void damaged(HWND top, const RECT& area) override;
  void cursor_changed(HCURSOR cursor) override;
  bool idle() override;

  struct impl;

 private:
  explicit x11_presenter(std::unique_ptr<impl> d);
  std::unique_ptr<impl> d_;
};

// The presenter host_display_open installed (null when none).
x11_presenter* host_display_presenter();

// The display entry points of a build with the X11 libraries.
#include "host/display/display.h"
#include "host/display/x11_presenter.h"

namespace {
std::unique_ptr<x11_presenter> opened;
x11_presenter* the_presenter = nullptr;
}  // namespace

x11_presenter* host_display_presenter() { return the_presenter; }

bool host_display_supported() { return true; }

bool host_display_open(const std::string& name, std::string* error) {
  if (opened) return true;
  opened = x11_presenter::connect(name, error);
  if (!opened) return false;
  the_presenter = opened.get();
  plat_set_presenter(opened.get());
  // Windows shown before the display was opened appear too.
  EnumWindows(
      [](HWND h, LPARAM) -> BOOL {
        if (IsWindowVisible(h)) opened->shown(h);
        return TRUE;
      },
      0);
  return true;
}

void host_display_close() {
  if (!opened) return;
  plat_set_presenter(nullptr);
  the_presenter = nullptr;
  opened.reset();
}

// What every build of the display add-on has: the option and the loop.
#include "host/display/display.h"

int host_display_run(HWND window, int (*filter)(MSG*)) {
  MSG msg;
  // Closed is gone or hidden: a host may keep its frame for what follows.
  while (IsWindow(window) && IsWindowVisible(window)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return int(msg.wParam);
    if (got < 0) return 1;
    if (filter && filter(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

bool host_display_option(const std::string& arg, std::string* name) {
  static const std::string option = "--display";
  if (arg == option) {
    name->clear();
    return true;
  }
  if (arg.compare(0, option.size() + 1, option + "=") == 0) {
    *name = arg.substr(option.size() + 1);
    return true;
  }
  return false;
}

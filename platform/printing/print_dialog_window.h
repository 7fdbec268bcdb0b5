#pragma once
// The print dialog as a window, for a display (a presenter installed and no
// rule answering): the printer, the number of copies and the orientation.
#include <string>

#include "platform/win32/window.h"

struct plat_print_choice {
  std::string printer;  // in: the printer it starts with; out: the one chosen
  int copies = 1;
  bool landscape = false;
};

// True when the user pressed OK (the choice filled in).
bool plat_print_dialog_window(HWND owner, plat_print_choice* choice);

// The display add-on of a build without the display libraries.
#include "host/display/display.h"

bool host_display_supported() { return false; }

bool host_display_open(const std::string&, std::string* error) {
  *error = "this build cannot show windows (it was built without the X11 libraries)";
  return false;
}

void host_display_close() {}

#pragma once
// A window that shows pictures one at a time on the display, for programs
// whose windows are drawn, pictured and gone (the gallery): the title names
// the picture; Right, Space or a click goes on, Left goes back, Esc or
// closing the window ends.
#include <string>
#include <vector>

// Shows the PNG files in order; false when none could be read.
bool host_show_pictures(const std::vector<std::string>& png_files);

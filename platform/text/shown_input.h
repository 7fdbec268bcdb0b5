#pragma once
// What a program echoes of its input in a message: an argument or
// a line a user gave may be of any length, and a message repeating it whole
// grows with it (a command line of 200 MB went whole into the error
// output). A message shows at most its first few hundred characters and
// says how long the rest was.
#include <string>
#include <string_view>

// `text` as a message shows it: itself when short, else its start and
// " ... (N bytes in all)".
std::string plat_shown_input(std::string_view text);

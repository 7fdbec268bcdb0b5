#pragma once
// Run control: the menu commands of the engine (500 to 595) and the start of
// a run from them.
#include <cstdint>

// Numbers outside 500..595 and numbers without an action return 1.
int do_menu_command(int32_t menu_number);
// Starts a run for a simulation menu number; negative when it could not start.
int start_run_from_menu(int32_t menu_number);

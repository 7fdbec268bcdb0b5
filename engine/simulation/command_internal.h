#pragma once
// The category handlers the dispatcher calls, and what they share.
#include "engine/simulation/command.h"

// Handlers: the command, the check mode and whether it comes from a command
// file. Results as the dispatcher's.
int menu_command(const command_entry& command, int check_mode);
int timeaxis_command(const command_entry& command, int check_mode);
int print_export_command(const command_entry& command, int check_mode);
int simulate_command(const command_entry& command, int check_mode);
int special_command(void* context, const command_entry& command, int check_mode, int in_file);

// The body of SIMULATE>SETVAL; 1 done, 0 refused.
int set_value_command(const char* argument);
// The SIMULATE subcommands of change files and base runs; -1 for another.
int simulate_changes_command(const std::string& sub, const command_entry& command);
// The body of SPECIAL>MESSAGE.
void message_command(const command_entry& command);
// SPECIAL>LOADDLL and SPECIAL>EXTERNAL.
int load_user_library(const char* name);
int call_user_function(const char* name);

// A positioned report of message `number` (the offending line of a command
// file is shown with it).
void report_command_message(int level, int number, const char* argument);

// The menu command number of a MENU name, 0 when the table has none.
int menu_command_number(const char* name);

// True when the current model is compiled; otherwise reports why (message
// 2088 at level 8).
bool command_model_ready();

// The current run name with the standard extension of a file type ("!" in
// file arguments); null when no run name is set.
const char* run_name_with_extension(int file_type);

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

// The file a library name stands for: lib<stem>.so (what the platform loader
// makes of a Windows name) or the name as given, relative names in the
// model's folder. Empty when neither exists.
std::string user_library_file(const char* name);

// 1 when a command may write `path`: it lies in a trusted folder, or the user
// allows it (message 250); else 0 after message 251.
int command_write_allowed(const char* path);

// The handlers of the categories with a file of their own.
int file_command(const command_entry& command, int check_mode);
int sketch_command(const command_entry& command, int check_mode);
int setting_command(const command_entry& command, int check_mode);
int flexitune_command(const command_entry& command, int check_mode);
int log_command(const command_entry& command, int check_mode);
int test_command(const command_entry& command, int check_mode);
int game_command(const command_entry& command, int check_mode, int in_file);
int custom_command(void* context, const command_entry& command);

// The date comparison of TEST: `text` "year.month.day" against today, by
// operator 0 =, 1 <=, 2 <>, 3 <, 4 >=, 5 >; 1 true, 0 false, -1 no date.
int date_test(const char* text, int op);
// Computes a variable's current value from its equation now.
void evaluate_variable_now(const char* name);

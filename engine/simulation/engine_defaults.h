#pragma once
// Engine services beside run control: the defaults set before the settings
// file is read, the engine's install and working folders, the help viewer,
// the engine's own cursors and the release of its global tables.
#include <cstdint>
#include <string>

// The number of runs kept in front of the displayed-run list when a new run
// is added (1 by default).
extern int32_t kept_run_count;

// The defaults of run control, folders and the remembered windows; called by
// the start-up after set_default_settings.
void set_engine_defaults();

// The folder of the engine library with its trailing separator.
const std::string& engine_install_folder();

// Makes `folder` the working folder (a trailing "\" is added when missing).
// 1 when it is (or already was) the working folder; 0 when it cannot be
// entered (message 2030), the current directory then going back to the
// install folder when no working folder was set before. In test mode with a
// working folder set, the current directory returns to it afterwards.
int set_model_folder(const char* folder, int test_only);
// The working folder ("" until one is set).
const std::string& engine_working_folder();

// Opens the engine's help. The help folder is the install folder's "help"
// folder, or the registry value "HelpPath" under
// HKEY_CURRENT_USER\Software\Halvora\Trevik DLL. Items 1 and -1 only form the
// paths of the read-me files; any other item starts the help viewer on
// "trevik.chm". The viewer is started only by its absolute path
// (help_viewer_program); with none set, or one that is not an absolute path
// to an existing program, nothing is started. Returns 1 when a viewer was
// started, else 0.
int open_help(int item);
// The help file paths the last open_help formed (tests read them).
const std::string& last_help_path();
// The help viewer program: an absolute path, or empty for none.
extern std::string help_viewer_program;

// A cursor as the headless window layer keeps it: its number, where it came
// from and its hot spot. Null for a number without a cursor.
struct engine_cursor {
  int32_t number;
  int32_t source;  // 0 the system arrow, 1 the engine's own resource, 2 the language file
  int32_t resource;  // the engine resource id, or the language-file index
  int32_t hot_x;
  int32_t hot_y;
};
constexpr int32_t CURSOR_FROM_SYSTEM = 0;
constexpr int32_t CURSOR_FROM_ENGINE = 1;
constexpr int32_t CURSOR_FROM_LANGUAGE_FILE = 2;
const engine_cursor* load_engine_cursor(int number);
void free_engine_cursors();

// Frees the engine's global tables at shutdown.
void free_engine_globals();

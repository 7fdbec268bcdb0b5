#pragma once
// The entry points of the general engine build, a library outside this
// system that exports long public names with the prefix "trevik_". Texts are
// UTF-8; windows are passed as handles. The product engine's twins and the
// interface mask come from the engine's own interface header, included here
// so that the binding and its stand-ins see one declaration of each entry.
#include "engine/simulation/interface_exports.h"
#include "platform/win32/window.h"

extern "C" {
using trevik_be_quiet_fn = int (*)(int level);
using trevik_check_status_fn = int (*)();
using trevik_command_fn = int (*)(const char* command);
using trevik_continue_simulation_fn = int (*)(int steps);
using trevik_finish_simulation_fn = int (*)();
using trevik_get_data_fn = int (*)(const char* run, const char* variable, const char* time_base, float* values,
                                   float* times, int capacity);
using trevik_get_info_fn = int (*)(int item, char* buffer, int size);
using trevik_get_val_fn = int (*)(const char* name, float* value);
using trevik_get_varattrib_fn = int (*)(const char* name, int attribute, char* buffer, int size);
using trevik_get_varnames_fn = int (*)(const char* filter, int kind, char* buffer, int size);
using trevik_set_parent_window_fn = int (*)(HWND window, int first, int second);
using trevik_show_sketch_fn = int (*)(int view, int option1, int option2, HWND host);
using trevik_start_simulation_fn = int (*)(int which, int mode, int overwrite);
using trevik_tool_command_fn = int (*)(const char* command, HWND window, int extra);
}

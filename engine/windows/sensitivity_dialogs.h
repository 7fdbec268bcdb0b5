#pragma once
// The dialogs that write the two input files of a sensitivity run: the
// control file (template 251, `sens_list_proc`), the save list (template 196
// modal, 250 as a page, `save_list_proc`) and the two joined as a wizard
// (template 252, `sens_container_proc`).
#include <string>

#include "platform/win32/window.h"

// Shared by the dialogs and kept from one use to the next.
struct sensitivity_dialog_state {
  // Bit 0: the file name was typed, or the dialog started on a new file;
  // bit 1: the save list was changed.
  int state = 0;
  std::string file;  // the control file or save list being edited
  int page = 0;      // 0 alone; 1 or 2 the wizard's sensitivity or save-list page
};
extern sensitivity_dialog_state sensitivity_dialog;

// Exported by name, as hosts bind them.
extern "C" {
__attribute__((visibility("default"))) INT_PTR sens_list_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
__attribute__((visibility("default"))) INT_PTR save_list_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
__attribute__((visibility("default"))) INT_PTR sens_container_proc(HWND dialog, UINT message, WPARAM wparam,
                                                                    LPARAM lparam);
}

// The save-list dialog on `path` (the save-list extension added): the name
// written (scratch memory) when it ended with OK, else null.
const char* save_list_dialog(const char* path);
// The sensitivity dialog alone on `path` (null: a new file named after the
// model): the control file written (scratch memory), or null.
const char* sensitivity_control_dialog(const char* path);
// The wizard: 1 when it ended with Finish, else 0.
int sensitivity_wizard();

// The steps the procedures share.
// Loads a control file into the dialog; 1 when no path was given (a new
// file), else 0.
int load_sensitivity_dialog(HWND dialog, const char* path);
// The parameter line of the fields ("name=DISTRIBUTION(a,b,...)"), or ""
// with the focus on the first empty field that is needed.
std::string sens_param_line(HWND dialog);
// The question about a parameter still in the fields: false when the action
// stops (Cancel, or Yes with a field missing).
bool sens_take_pending_param(HWND dialog);
void sens_update_enabling(HWND dialog);
// Write the file the dialog names; false (after saying why) when it was not
// written.
bool write_sensitivity_control(HWND dialog);
bool write_save_list(HWND dialog);
bool save_list_take_pending(HWND dialog);

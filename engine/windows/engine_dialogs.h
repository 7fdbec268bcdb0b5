#pragma once
// The engine's modal and modeless dialogs made from the language file's
// templates and run by the platform's dialog manager.
#include <cstdint>

#include "platform/win32/dialogs.h"

// The modal dialog of template `index`: its result, or -1 when no template.
INT_PTR lang_dialog_box(int index, HWND owner, DLGPROC proc, int parameter_count);
INT_PTR lang_dialog_run(int parameter_count, int index, HWND owner, DLGPROC proc);
// A modeless dialog in place of the one in *window (added to the modeless list
// at the front with `add`).
void lang_dialog_create(int index, DLGPROC proc, HWND parent, HWND* window, int add);
// The dialog parameter array of the running dialog (|count| words), or null.
extern int32_t* dialog_parameters;
// The window that owns the engine's dialogs and boxes.
HWND dialog_owner_window();
// Modal operations running (a tooltip waits while one does).
extern int modal_operation_count;

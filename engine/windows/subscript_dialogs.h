#pragma once
// The element selection dialogs of a subscript range (templates 225 and 174)
// and their procedures.
#include <cstdint>

#include "engine/foundation/model_db.h"
#include "platform/win32/dialogs.h"

INT_PTR small_sub_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR large_sub_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the dialog of entry `range_number` of the model's range table: the
// small one below 13 elements, else the large one; message 1710 at level 8
// for a number beyond the table. 1 when a dialog ran.
int run_subscript_dialog(model_db model, int32_t range_number);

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
// The window that owns the engine's dialogs and boxes: the given window;
// with none the active window, or the engine's main window when there is no
// active window or it belongs to another thread.
HWND dialog_owner_window(HWND given);
// The engine's main window (none until a host gives one).
extern HWND engine_main_window;
// The engine's question dialogs: the chosen index or -1 (template 240); the
// entered text (scratch memory) or null when cancelled: 242 with the prompt
// above one field, 269 with two fields (both texts returned one after the
// other, each ended by a zero byte), 241 with the prompt as its title.
int ask_user_list_choice(const char* title, const char* const* names, int count, int preselection);
const char* ask_user_text_ex(HWND parent, const char* prompt, const char* default_text, const char* second_text);
const char* ask_user_text_dialog(const char* prompt, const char* text);
// The modal-operation counter (a tooltip waits while a dialog runs) is
// engine_modal_count (engine/foundation/engine_state.h).

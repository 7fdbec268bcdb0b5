#pragma once
// What the dialog manager keeps for each dialog beside its window words: the
// font and base units, the modal loop it runs in, the remembered focus and
// the default button. Kept in a table by window id (so a dialog of a user's
// own class, whose procedure calls DefDlgProcW, has it too) and dropped at
// WM_NCDESTROY.
#include <functional>

#include "platform/win32/dialogs.h"
#include "platform/window/modal_loop.h"

namespace plat_dlg {

struct dialog_info {
  HFONT font = nullptr;
  bool owns_font = false;  // created from the template's DS_SETFONT
  SIZE units{0, 0};        // base units of the font
  plat_modal* loop = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  HWND focus = nullptr;  // the control to give the focus back to
  WORD default_id = 0;
  bool has_default = false;
};

void add(HWND dialog, const dialog_info& info);
bool get(HWND dialog, dialog_info* out);
bool is_dialog(HWND dialog);
// Changes the record under the table's lock (false: no such dialog). The
// change must not call out.
bool update(HWND dialog, const std::function<void(dialog_info&)>& change);
// Removes the record; the font it owned is deleted.
void remove(HWND dialog);

// Dialog units to pixels by `units` (rounded as MulDiv does).
int scale(int value, int numerator, int denominator);

// Focus handling shared by the default procedure and navigation: gives
// `control` the focus (selecting an edit's whole text), moves the default
// push-button highlight with it and remembers it.
void set_focus(HWND dialog, HWND control);
// The same bookkeeping when the focus moved by other means (a click).
void focus_moved(HWND dialog, HWND old, HWND control);
// The dialog a control's navigation runs in: the nearest ancestor (or the
// window itself) that is not a child dialog taking part in its parent's tab
// order; a child dialog whose parents run no dialog (a form docked in a
// frame) is its own.
HWND navigation_root(HWND dialog);

}  // namespace plat_dlg

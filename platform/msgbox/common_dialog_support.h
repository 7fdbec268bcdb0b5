#pragma once
// What the common dialogs share: the calling thread's extended error, the
// responder's record of each windowless dialog, and for the hooked ones the
// template they run and their state by window.
#include <string>
#include <vector>

#include "platform/dialogs/dialog_template_writer.h"
#include "platform/resources/resource_table.h"
#include "platform/responder/responder.h"
#include "platform/win32/common_dialogs.h"

void plat_common_dialog_set_error(DWORD error);

// One common dialog's conversation with the responder: recorded when made,
// its result set when it ends.
class plat_common_dialog_record {
 public:
  plat_common_dialog_record(const char* kind, HWND owner, std::u16string caption, std::u16string text);
  const std::vector<plat_ui_action>& actions() const { return actions_; }
  // Runs the rule's `run` actions (with no window: the dialog has none).
  void run_calls() const;
  // `chosen`: what it ended with, for the record (plat_ui_event::chosen).
  void finish(BOOL result, bool answered, std::u16string chosen = {});

 private:
  size_t index_ = 0;
  std::vector<plat_ui_action> actions_;
};

// The template a hooked dialog runs: the caller's memory block
// (`enable_handle`: `instance` is the template), the caller's module
// resource `name` (`enable_template`), else our own. False with the
// extended error set (CDERR_NOHINSTANCE, CDERR_NOTEMPLATE,
// CDERR_FINDRESFAILURE) when the caller's cannot be had.
struct plat_common_dialog_template {
  plat_resource_bytes resource;  // keeps a module's template alive
  const void* bytes = nullptr;
  size_t size = 0;
};
bool plat_common_dialog_pick_template(bool enable_template, bool enable_handle, HINSTANCE instance, LPCWSTR name,
                                      const plat_dialog_template_writer& own, plat_common_dialog_template* out);

// The state of a hooked dialog window, from its WM_INITDIALOG to its end
// (null for others).
void plat_common_dialog_bind(HWND dialog, void* state);
void plat_common_dialog_unbind(HWND dialog);
void* plat_common_dialog_state(HWND dialog);

// Calls a hooked dialog's hook (null: none): whether it handled `message`,
// and in `result` what the dialog procedure then returns (the hook's own
// value for the messages whose answer is their return value: the WM_CTLCOLOR*
// brushes; TRUE for the rest).
template <class Hook>
bool plat_common_dialog_call_hook(Hook hook, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, INT_PTR* result) {
  if (!hook) return false;
  UINT_PTR r = hook(dialog, message, wparam, lparam);
  if (!r) return false;
  const bool returns_value = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
  *result = returns_value ? INT_PTR(r) : TRUE;
  return true;
}

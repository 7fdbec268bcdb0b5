#pragma once
// What the common dialogs share: the calling thread's extended error, and
// the responder's record of each dialog.
#include <string>
#include <vector>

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
  void finish(BOOL result, bool answered);

 private:
  size_t index_ = 0;
  std::vector<plat_ui_action> actions_;
};

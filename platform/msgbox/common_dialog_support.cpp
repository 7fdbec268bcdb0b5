// The common dialogs' extended error and their record with the responder.
#include "platform/msgbox/common_dialog_support.h"

#include "platform/win32/thread.h"

namespace {
thread_local DWORD last_error = 0;
}

DWORD CommDlgExtendedError() { return last_error; }

void plat_common_dialog_set_error(DWORD error) { last_error = error; }

plat_common_dialog_record::plat_common_dialog_record(const char* kind, HWND owner, std::u16string caption,
                                                     std::u16string text) {
  plat_ui_event e;
  e.kind = kind;
  e.caption = std::move(caption);
  e.text = std::move(text);
  e.owner = owner;
  e.thread = GetCurrentThreadId();
  actions_ = plat_responder_consult(std::move(e), &index_);
}

void plat_common_dialog_record::run_calls() const {
  for (const plat_ui_action& a : actions_)
    if (a.type == plat_ui_action::run && a.call) a.call(nullptr);
}

void plat_common_dialog_record::finish(BOOL result, bool answered) {
  plat_responder_set_result(index_, result, answered);
}

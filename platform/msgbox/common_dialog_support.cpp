// The common dialogs' extended error and their record with the responder.
#include "platform/msgbox/common_dialog_support.h"

#include <algorithm>
#include <utility>

#include "platform/dialogs/dialog_manager.h"
#include "platform/win32/thread.h"

namespace {
// Kept per thread, so a dialog failing on one thread does not change what another reads. Reading
// it does not clear it; it stays until the next set.
thread_local DWORD last_error = 0;
// Dialog windows belong to one thread: so do their states.
thread_local std::vector<std::pair<HWND, void*>> bound;
}  // namespace

DWORD CommDlgExtendedError() { return last_error; }

void plat_common_dialog_set_error(DWORD error) { last_error = error; }

// Consults the responder at once. The actions it returns are kept for the dialog to walk through,
// and index_, passed by address, is what finish later uses to name this same event.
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

void plat_common_dialog_record::finish(BOOL result, bool answered, std::u16string chosen) {
  plat_responder_set_result(index_, result, answered, std::move(chosen));
}

// A memory block wins over a named resource when both flags are set. The output is cleared first,
// so a failed call leaves no earlier template behind.
bool plat_common_dialog_pick_template(bool enable_template, bool enable_handle, HINSTANCE instance, LPCWSTR name,
                                      const plat_dialog_template_writer& own, plat_common_dialog_template* out) {
  *out = {};
  if (enable_handle) {
    if (!instance) {
      plat_common_dialog_set_error(CDERR_NOTEMPLATE);
      return false;
    }
    out->bytes = instance;
    // The caller hands over a bare pointer, so no length is known here.
    out->size = PLAT_TEMPLATE_SIZE_UNKNOWN;
    return true;
  }
  if (enable_template) {
    if (!instance) {
      plat_common_dialog_set_error(CDERR_NOHINSTANCE);
      return false;
    }
    if (!name) {
      plat_common_dialog_set_error(CDERR_NOTEMPLATE);
      return false;
    }
    out->resource = plat_resource_find(instance, MAKEINTRESOURCEW(PLAT_RT_DIALOG), name);
    if (!out->resource) {
      plat_common_dialog_set_error(CDERR_FINDRESFAILURE);
      return false;
    }
    out->bytes = out->resource->data();
    out->size = out->resource->size();
    return true;
  }
  // These bytes belong to the writer, which must therefore outlive the use of `out`.
  out->bytes = own.bytes();
  out->size = own.size();
  return true;
}

void plat_common_dialog_bind(HWND dialog, void* state) {
  // Dropping an earlier entry first keeps one state per window, so binding again replaces it.
  plat_common_dialog_unbind(dialog);
  bound.emplace_back(dialog, state);
}

void plat_common_dialog_unbind(HWND dialog) {
  // Only the entry goes: the state itself is not freed, and an unbound window is no error.
  std::erase_if(bound, [&](const std::pair<HWND, void*>& b) { return b.first == dialog; });
}

// Searches the calling thread's list alone, so a window bound on another thread gives null.
void* plat_common_dialog_state(HWND dialog) {
  for (const auto& b : bound)
    if (b.first == dialog) return b.second;
  return nullptr;
}

// Running the language file's dialog templates: modal dialogs with and
// without a parameter array, modeless dialogs kept in the modeless list, and
// the owner every engine dialog and box gets.
#include "engine/windows/engine_dialogs.h"

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/win32/input.h"
#include "platform/win32/thread.h"

int32_t* dialog_parameters = nullptr;
HWND engine_main_window = nullptr;

namespace {

constexpr int PROGRESS_PAUSE = -25;
constexpr int PROGRESS_RESUME = -26;
// The module name the responder matches the engine's templates by.
constexpr const char* ENGINE_MODULE = "delvosim";

// Builds template `index` and runs it modally; -1 when there is none.
INT_PTR run_template(int index, HWND owner, DLGPROC proc) {
  std::vector<uint8_t> bytes = lang_dialog_template(nullptr, index);
  if (bytes.empty()) return -1;
  return plat_dialog_box_indirect(nullptr, bytes.data(), bytes.size(), owner, proc, 0, index, ENGINE_MODULE);
}

}  // namespace

HWND dialog_owner_window(HWND given) {
  if (given) return given;
  HWND active = GetActiveWindow();
  if (!active || GetWindowThreadProcessId(active, nullptr) != GetCurrentThreadId()) return engine_main_window;
  return active;
}

INT_PTR lang_dialog_run(int parameter_count, int index, HWND owner, DLGPROC proc) {
  int32_t* saved = dialog_parameters;
  int count = parameter_count < 0 ? -parameter_count : parameter_count;
  dialog_parameters = count ? static_cast<int32_t*>(scratch_alloc(sizeof(int32_t) * size_t(count))) : nullptr;
  INT_PTR result = run_template(index, owner, proc);
  dialog_parameters = saved;
  return result;
}

INT_PTR lang_dialog_box(int index, HWND owner, DLGPROC proc, int parameter_count) {
  progress_status(PROGRESS_PAUSE, nullptr);
  ++engine_modal_count;
  ++engine_call_nesting;
  owner = dialog_owner_window(owner);

  INT_PTR result = (parameter_count || dialog_parameters) ? lang_dialog_run(parameter_count, index, owner, proc)
                                                          : run_template(index, owner, proc);

  progress_status(PROGRESS_RESUME, nullptr);
  --engine_modal_count;
  --engine_call_nesting;
  return result;
}

void lang_dialog_create(int index, DLGPROC proc, HWND parent, HWND* window, int add) {
  if (!window) return;
  if (*window && IsWindow(*window)) {
    modeless_remove(*window);
    DestroyWindow(*window);
  }
  *window = nullptr;
  std::vector<uint8_t> bytes = lang_dialog_template(nullptr, index);
  if (bytes.empty()) return;
  HWND dialog = plat_create_dialog_indirect(nullptr, bytes.data(), bytes.size(), parent, proc, 0, index, ENGINE_MODULE);
  *window = dialog;
  if (dialog && add) modeless_add(dialog, 0, 1);
}

// Running dialogs: modal ones in the modal-loop service (the responder
// answers them headless), modeless ones left to their owner's loop, and
// EndDialog for both.
#include <string>

#include "platform/dialogs/dialog_create.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/dialog_state.h"
#include "platform/resources/resource_table.h"
#include "platform/responder/responder.h"
#include "platform/win32/error.h"
#include "platform/win32/input.h"

namespace {

plat_resource_bytes find_template(HINSTANCE instance, LPCWSTR name) {
  plat_resource_bytes bytes = plat_resource_find(instance, MAKEINTRESOURCEW(PLAT_RT_DIALOG), name);
  if (!bytes) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return bytes;
}

int number_of(LPCWSTR name) { return IS_INTRESOURCE(name) ? int(reinterpret_cast<uintptr_t>(name)) : 0; }

}  // namespace

namespace {

INT_PTR run_modal(const plat_dialog_run_as& as, HINSTANCE instance, const void* tmpl, size_t template_bytes,
                  HWND owner, DLGPROC proc, LPARAM init_param, int template_id, const char* module_given) {
  plat_responder_install();
  const std::string module = module_given && *module_given ? module_given : plat_dlg::module_name(instance);
  plat_modal loop;
  loop.kind = as.kind ? as.kind : PLAT_UI_DIALOG;
  loop.text = as.text;
  loop.owner = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
  loop.default_result = as.default_result;
  loop.template_id = template_id;
  loop.module = module.c_str();
  plat_dlg::create_request rq{instance, tmpl, template_bytes, owner, proc, init_param, &loop};
  // The owner is disabled while the dialog is built and runs (the loop
  // finds it disabled and leaves it to us), and enabled again before the
  // dialog goes, so that activation returns to it.
  const bool disabled = loop.owner && IsWindowEnabled(loop.owner);
  if (disabled) EnableWindow(loop.owner, FALSE);
  auto enable_owner = [&] {
    if (disabled && IsWindow(loop.owner)) EnableWindow(loop.owner, TRUE);
  };
  HWND dlg = plat_dlg::create_dialog(rq);
  if (!dlg) {
    if (loop.entered) plat_modal_run(loop);  // leaves the loop it entered
    enable_owner();
    return -1;
  }
  // Destroyed by its own procedure before its loop began: nothing to run.
  if (!IsWindow(dlg) && !loop.ended) plat_modal_end(loop, loop.default_result);
  loop.filter = [dlg, pretranslate = as.pretranslate](MSG& msg) {
    if (pretranslate && pretranslate(msg)) return true;
    return IsWindow(dlg) && IsDialogMessageW(dlg, &msg);
  };
  const INT_PTR result = plat_modal_run(loop);
  if (as.chosen) loop.chosen = as.chosen(result);
  // The record of what was shown keeps how the dialog ended, also when its
  // own input ended it.
  plat_responder_loop_ended(loop);
  plat_dlg::update(dlg, [](plat_dlg::dialog_info& d) { d.loop = nullptr; });  // the loop ends with this frame
  enable_owner();
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (loop.owner && IsWindow(loop.owner) && IsWindowVisible(loop.owner)) SetActiveWindow(loop.owner);
  return result;
}

}  // namespace

INT_PTR plat_dialog_box_indirect(HINSTANCE instance, const void* tmpl, size_t template_bytes, HWND owner, DLGPROC proc,
                                 LPARAM init_param, int template_id, const char* module_given) {
  return run_modal(plat_dialog_run_as{}, instance, tmpl, template_bytes, owner, proc, init_param, template_id,
                   module_given);
}

INT_PTR plat_dialog_box_indirect_as(const plat_dialog_run_as& as, HINSTANCE instance, const void* tmpl,
                                    size_t template_bytes, HWND owner, DLGPROC proc, LPARAM init_param) {
  return run_modal(as, instance, tmpl, template_bytes, owner, proc, init_param, as.template_id, as.module.c_str());
}

HWND plat_create_dialog_indirect(HINSTANCE instance, const void* tmpl, size_t template_bytes, HWND owner, DLGPROC proc,
                                 LPARAM init_param, int, const char*) {
  plat_dlg::create_request rq{instance, tmpl, template_bytes, owner, proc, init_param, nullptr};
  HWND dlg = plat_dlg::create_dialog(rq);
  return dlg && IsWindow(dlg) ? dlg : nullptr;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM init_param) {
  return plat_dialog_box_indirect(instance, tmpl, PLAT_TEMPLATE_SIZE_UNKNOWN, owner, proc, init_param);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM init_param) {
  return plat_create_dialog_indirect(instance, tmpl, PLAT_TEMPLATE_SIZE_UNKNOWN, owner, proc, init_param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init_param) {
  plat_resource_bytes bytes = find_template(instance, name);
  if (!bytes) return -1;
  return plat_dialog_box_indirect(instance, bytes->data(), bytes->size(), owner, proc, init_param, number_of(name));
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init_param) {
  plat_resource_bytes bytes = find_template(instance, name);
  if (!bytes) return nullptr;
  return plat_create_dialog_indirect(instance, bytes->data(), bytes->size(), owner, proc, init_param, number_of(name));
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  plat_dlg::dialog_info info;
  if (!IsWindow(dialog) || !plat_dlg::get(dialog, &info)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  plat_dlg::update(dialog, [&](plat_dlg::dialog_info& d) {
    d.ended = true;
    d.result = result;
  });
  if (info.loop) {
    plat_modal_end(*info.loop, result);
    return TRUE;
  }
  // A modeless dialog is only hidden; its owner destroys it.
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

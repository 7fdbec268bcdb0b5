// The list-reordering dialog over a long list in its reordering style.
#include "engine/windows/list_reorder.h"

#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/long_list.h"
#include "engine/windows/utf8_layer.h"

// Runs a modal dialog that fills a reordering list from the caller's request and, on OK, copies
// the new order back into it. The dialog procedure gets nothing through its parameters: it finds
// the request through this shared pointer, which reorder_list sets before the dialog starts and
// puts back once it has ended, so a nested run leaves the outer request in place.
reorder_request* current_reorder_request = nullptr;

INT_PTR reorder_list_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  reorder_request* request = current_reorder_request;
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      if (request) {
        utf8_set_dlg_item_text(dialog, REORDER_TITLE_ID, request->title ? request->title : "");
        SendDlgItemMessageW(dialog, REORDER_LIST_ID, LL_SET_ITEMS, WPARAM(request->count),
                            reinterpret_cast<LPARAM>(request->texts));
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        // The order is fetched before EndDialog, while the list still exists.
        if (request && request->order)
          SendDlgItemMessageW(dialog, REORDER_LIST_ID, LL_GET_ORDER, 0, reinterpret_cast<LPARAM>(request->order));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int reorder_list(reorder_request* request, HWND owner) {
  reorder_request* saved = current_reorder_request;
  current_reorder_request = request;
  INT_PTR result = lang_dialog_box(REORDER_TEMPLATE, owner, reorder_list_proc, 0);
  current_reorder_request = saved;
  return result == IDOK ? 1 : result < 0 ? -1 : 0;
}

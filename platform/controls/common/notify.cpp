/*
 * Fills in the caller's notification header in place, then sends it synchronously to the parent,
 * whose answer becomes the return value.
 */
#include "platform/controls/common/notify.h"

#include "platform/win32/messages.h"

LRESULT plat_notify_parent(HWND control, NMHDR* header, UINT code) {
  const int id = GetDlgCtrlID(control);
  header->hwndFrom = control;
  header->idFrom = UINT_PTR(id);
  header->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, WPARAM(id), LPARAM(header));
}

// BS_OWNERDRAW: the parent draws the button from a DRAWITEMSTRUCT.
#include "platform/controls/button/button_internal.h"

namespace plat_button {

void draw_item(HWND hwnd, HDC dc, UINT action) {
  data* d = get(hwnd);
  HWND parent = GetParent(hwnd);
  if (!d || !parent || !dc) return;
  UINT state = 0;
  if (d->state & BST_PUSHED) state |= ODS_SELECTED;
  if (d->state & BST_FOCUS) state |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
  // The type bits already say owner-drawn, so being the default button is kept in the record
  // instead of the style.
  if (d->owner_default) state |= ODS_DEFAULT;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = UINT(GetDlgCtrlID(hwnd));
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  GetClientRect(hwnd, &dis.rcItem);
  dis.itemData = 0;
  // The parent may select its own objects or colours into the context; restoring undoes that along
  // with the font. The record is not touched after the send, since the handler may destroy the
  // button.
  const int saved = SaveDC(dc);
  if (d->font) SelectObject(dc, d->font);
  SendMessageW(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
  RestoreDC(dc, saved);
}

}  // namespace plat_button

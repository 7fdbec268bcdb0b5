#pragma once
// WM_NOTIFY from a control to its parent: the header's window, id and code
// filled in, the control's id in wParam. 0 when the control has no parent.
#include "platform/win32/window.h"

LRESULT plat_notify_parent(HWND control, NMHDR* header, UINT code);

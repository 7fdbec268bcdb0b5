// Placeholder until the message boxes are built.
#include "platform/win32/message_box.h"

int MessageBoxW(HWND, LPCWSTR, LPCWSTR, UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

// SystemParametersInfoW: the work area and the fixed non-client fonts.
#include <cstring>

#include "platform/win32/error.h"
#include "platform/win32/gdi.h"

namespace {

LOGFONTW ui_font(LONG weight) {
  LOGFONTW lf{};
  lf.lfHeight = -11;  // 8 points at 96 dpi
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  // The size of the literal counts its terminating zero, so 13 units are copied.
  std::memcpy(lf.lfFaceName, u"MS Shell Dlg", sizeof u"MS Shell Dlg");
  return lf;
}

}  // namespace

// Answers three queries by filling the caller's record. A null `data` fails whatever the action;
// an unknown action or a wrong size breaks out of the switch to the shared failure at the end.
BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETWORKAREA:
      *static_cast<RECT*>(data) = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      return TRUE;
    case SPI_GETICONTITLELOGFONT:
      // A size of 0 is let through as not given; only a nonzero size too small for the record is
      // refused.
      if (param && param < sizeof(LOGFONTW)) break;
      *static_cast<LOGFONTW*>(data) = ui_font(FW_NORMAL);
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSW*>(data);
      // The older, shorter record (without iPaddedBorderWidth) is accepted.
      const UINT size = m->cbSize;
      // The caller must set cbSize beforehand, since it alone tells which of the two layouts
      // `data` has.
      if (size != sizeof(NONCLIENTMETRICSW) && size != sizeof(NONCLIENTMETRICSW) - sizeof(int)) break;
      NONCLIENTMETRICSW n{};
      n.cbSize = size;
      n.iBorderWidth = 1;
      n.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      n.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      n.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
      n.iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
      n.lfCaptionFont = ui_font(FW_BOLD);
      n.iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
      n.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
      n.lfSmCaptionFont = ui_font(FW_BOLD);
      n.iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
      n.iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
      n.lfMenuFont = ui_font(FW_NORMAL);
      n.lfStatusFont = ui_font(FW_NORMAL);
      n.lfMessageFont = ui_font(FW_NORMAL);
      // The record is built in full locally and only `size` bytes go out, so a shorter record is
      // not written past its end.
      std::memcpy(m, &n, size);
      return TRUE;
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

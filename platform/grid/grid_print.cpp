// Printing the whole grid through the print dialog: one job named after
// the caller's title (else the first titled window among the grid's
// parents), the pages its begin-printing step counts, each drawn at the
// screen's size (96 pixels to the inch) on the printer's page.
#include <algorithm>
#include <string>

#include "platform/grid/grid_ctrl.h"
#include "platform/win32/memory.h"
#include "platform/win32/printing.h"

namespace {

std::u16string window_title(HWND w) {
  std::u16string t(512, u'\0');
  t.resize(size_t(std::max(GetWindowTextW(w, t.data(), int(t.size())), 0)));
  return t;
}

}  // namespace

std::u16string CGridCtrl::PrintJobName(const std::u16string& app_title) const {
  if (!app_title.empty()) return app_title;
  for (HWND w = hwnd_ ? GetParent(hwnd_) : HWND{}; w; w = GetParent(w)) {
    std::u16string t = window_title(w);
    if (!t.empty()) return t;
  }
  return std::u16string();
}

BOOL CGridCtrl::Print(const std::u16string& app_title) {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = hwnd_ ? GetParent(hwnd_) : HWND{};
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_ALLPAGES;
  // Cancel (or no printer) ends here, quietly.
  if (!PrintDlgW(&pd) || !pd.hDC) return FALSE;
  HDC dc = pd.hDC;
  const std::u16string name = PrintJobName(app_title);
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = name.c_str();
  BOOL ok = StartDocW(dc, &doc) > 0;
  if (ok) {
    // Screen pixels onto the page: the layout is the one the grid shows.
    const int dpi = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 96, 96, nullptr);
    SetViewportExtEx(dc, dpi, dpi, nullptr);
    const RECT page{0, 0, GetDeviceCaps(dc, HORZRES) * 96 / dpi, GetDeviceCaps(dc, VERTRES) * 96 / dpi};
    const int pages = OnBeginPrinting(dc, page);
    for (int p = 1; ok && p <= pages; ++p) {
      ok = StartPage(dc) > 0;
      if (!ok) break;
      OnPrint(dc, p, page);
      ok = EndPage(dc) > 0;
    }
    OnEndPrinting(dc);
    RestoreDC(dc, saved);
    if (ok) ok = EndDoc(dc) > 0;
    else AbortDoc(dc);
  }
  DeleteDC(dc);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  return ok;
}

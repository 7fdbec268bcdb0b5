// The chart's print previewer and its printing (see chart_preview.h).
#include "platform/chart/chart_preview.h"

#include <algorithm>
#include <string>

#include "platform/dialogs/dialog_template_writer.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/printing.h"

namespace chart {

namespace {

// Draws a chart's pages scaled into a rectangle, and uses that one routine for both an on-screen
// preview and a print job. ShowModal builds the dialog template in memory and passes the object as
// the init parameter; preview_dialog_proc keeps it in DWLP_USER and sends page changes to show,
// which invalidates the pane so that WM_DRAWITEM paints the new page. The Print button runs
// PrintChart, and success closes the dialog with IDOK. The chart is shared state: DrawPage changes
// its current page while drawing and then puts it back.
std::u16string number(int n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}



}  // namespace

void CChartPreviewer::DrawPage(CChartCtrl& chart, int page, HDC dc, const RECT& area) {
  const int w = std::max(chart.Width(), 1), h = std::max(chart.Height(), 1);
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  if (aw <= 0 || ah <= 0) return;
  // The chart at its own size, scaled into the area with its proportions.
  const double scale = std::min(double(aw) / w, double(ah) / h);
  // A 400 by 300 chart in an 800 by 900 area gets the scale min(2, 3) = 2, so it is drawn 800 by
  // 600 and starts 150 below the area's top.
  const int cw = int(w * scale), ch = int(h * scale);
  const int x = area.left + (aw - cw) / 2, y = area.top + (ah - ch) / 2;
  const int saved_page = chart.current_page;
  // Draw takes no page argument, so the page is handed over through the chart itself.
  chart.current_page = page;
  const int saved = SaveDC(dc);
  // The mode must come before the extents, because the fixed mapping modes ignore SetWindowExtEx
  // and SetViewportExtEx.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, w, h, nullptr);
  SetViewportExtEx(dc, cw, ch, nullptr);
  SetViewportOrgEx(dc, x, y, nullptr);
  chart.Draw(dc, RECT{0, 0, w, h});
  RestoreDC(dc, saved);
  chart.current_page = saved_page;
}

BOOL CChartPreviewer::PrintChart(CChartCtrl& chart, HWND owner) {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_ALLPAGES;
  pd.nMinPage = 1;
  // nMaxPage is 16 bits wide: unclamped, 70000 pages would wrap to 4464.
  pd.nMaxPage = WORD(std::clamp(chart.PageCount(), 1, 0xFFFF));
  if (!PrintDlgW(&pd) || !pd.hDC) return FALSE;
  HDC dc = pd.hDC;
  const auto& header = chart.Title(title_header).lines;
  // The document name is held in a local because lpszDocName only points at its characters, which
  // must stay alive for StartDocW.
  const std::u16string name = header.empty() || header[0].empty() ? u"Chart" : header[0];
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = name.c_str();
  BOOL ok = StartDocW(dc, &doc) > 0;
  const RECT page{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  for (int p = 1; ok && p <= chart.PageCount(); ++p) {
    ok = StartPage(dc) > 0;
    if (!ok) break;
    // The chart across the page's width, at the top.
    const int height = std::min<int>(page.bottom, int(double(page.right) * chart.Height() / std::max(chart.Width(), 1)));
    // On a 4800 by 6400 page a 600 by 400 chart gets a height of 3200. A taller chart is capped at
    // the page's height, and DrawPage then narrows and centres it.
    DrawPage(chart, p, dc, RECT{0, 0, page.right, height});
    ok = EndPage(dc) > 0;
  }
  // A failure in StartDocW, StartPage or EndPage ends up here with ok false, so the job is dropped
  // rather than finished with pages lacking.
  if (ok) ok = EndDoc(dc) > 0;
  else AbortDoc(dc);
  DeleteDC(dc);
  // PrintDlgW allocates these two global blocks and leaves them to its caller to free.
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  return ok;
}

INT_PTR preview_dialog_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* p = reinterpret_cast<CChartPreviewer*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dlg, DWLP_USER, lparam);
      p = reinterpret_cast<CChartPreviewer*>(lparam);
      p->show(dlg, p->page_);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Messages can arrive before WM_INITDIALOG has stored the pointer, so p may still be null.
      if (!p || di->CtlID != UINT(preview_pane)) break;
      // The sheet of paper (letter, upright) with the page on it.
      RECT r = di->rcItem;
      FillRect(di->hDC, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
      const int ph = r.bottom - r.top - 8, pw = ph * 85 / 110;
      const RECT paper{(r.left + r.right - pw) / 2, r.top + 4, (r.left + r.right + pw) / 2, r.top + 4 + ph};
      FillRect(di->hDC, &paper, HBRUSH(GetStockObject(WHITE_BRUSH)));
      // With ph = 440, pw is 340 and the margin 20, which is half an inch on a sheet 8.5 inches
      // wide.
      const int margin = pw / 17;
      const int chart_h = (pw - 2 * margin) * p->chart_->Height() / std::max(p->chart_->Width(), 1);
      CChartPreviewer::DrawPage(*p->chart_, p->page_, di->hDC,
                                RECT{paper.left + margin, paper.top + margin, paper.right - margin,
                                     std::min<LONG>(paper.top + margin + chart_h, paper.bottom - margin)});
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        // Stepping past either end is harmless, since show clamps the page.
        case preview_previous: p->show(dlg, p->page_ - 1); return TRUE;
        case preview_next: p->show(dlg, p->page_ + 1); return TRUE;
        case preview_print:
          // A cancelled or failed print leaves the preview open.
          if (CChartPreviewer::PrintChart(*p->chart_, dlg)) EndDialog(dlg, IDOK);
          return TRUE;
        case preview_close: EndDialog(dlg, IDCANCEL); return TRUE;
        default: break;
      }
      break;
    default: break;
  }
  return FALSE;
}

void CChartPreviewer::show(HWND dlg, int page) {
  const int pages = std::max(chart_->PageCount(), 1);
  page_ = std::clamp(page, 1, pages);
  SetDlgItemTextW(dlg, preview_page_text, (u"Page " + number(page_) + u" of " + number(pages)).c_str());
  // With a single page both buttons are disabled.
  EnableWindow(GetDlgItem(dlg, preview_previous), page_ > 1);
  EnableWindow(GetDlgItem(dlg, preview_next), page_ < pages);
  InvalidateRect(GetDlgItem(dlg, preview_pane), nullptr, TRUE);
}

int CChartPreviewer::ShowModal(HWND owner) {
  if (!chart_) throw chart_error("the print previewer has no chart");
  page_ = std::clamp(chart_->current_page, 1, std::max(chart_->PageCount(), 1));
  plat_dialog_template_writer t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 300, 260,
                                u"Print Preview");
  // preview_print and preview_close have the values of IDOK and IDCANCEL, so Enter prints, and
  // Escape or the caption's close button arrives as preview_close.
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 4, 50, 14, preview_print, u"&Print...");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 58, 4, 50, 14, preview_previous, u"Pre&vious");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 112, 4, 50, 14, preview_next, u"&Next");
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 168, 7, 70, 10, preview_page_text, u"");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 246, 4, 50, 14, preview_close, u"&Close");
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_OWNERDRAW, 4, 22, 292, 234, preview_pane, u"");
  const INT_PTR r = DialogBoxIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes()), owner,
                                            preview_dialog_proc, reinterpret_cast<LPARAM>(this));
  // A dialog that could not be created returns neither id and is reported as IDCANCEL.
  return r == IDOK ? IDOK : IDCANCEL;
}

}  // namespace chart

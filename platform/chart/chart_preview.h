#pragma once
// The chart's print previewer: a modal window bound to one chart that
// shows its pages as they will print, pages through them (Previous, Next)
// and prints them (Print, through the print dialog), or closes (Close).
// Headless, the responder answers it as the dialog captioned
// "Print Preview".
#include <string>

#include "platform/chart/chart_ctrl.h"

namespace chart {

// Control ids of the previewer's window.
enum : int { preview_print = 1, preview_close = 2, preview_previous = 101, preview_next = 102,
             preview_page_text = 103, preview_pane = 104 };

class CChartPreviewer {
 public:
  // The chart shown, directly or by its link value (CChartCtrl::Link).
  void SetChart(CChartCtrl* chart) { chart_ = chart; }
  void SetChartLink(int32_t link) { chart_ = CChartCtrl::FromLink(link); }
  CChartCtrl* GetChart() const { return chart_; }
  // Shows the preview modally over `owner`; IDOK after printing, IDCANCEL
  // when closed without printing. A chart_error without a chart.
  int ShowModal(HWND owner);
  // The page shown while the window is open.
  int Page() const { return page_; }

  // Prints every page of the chart through the print dialog: FALSE when
  // cancelled or when the job fails. The job is named after the chart's
  // header, else "Chart".
  static BOOL PrintChart(CChartCtrl& chart, HWND owner);
  // Draws one page of the chart into `area` of any context, scaled to fit
  // with the chart's proportions kept.
  static void DrawPage(CChartCtrl& chart, int page, HDC dc, const RECT& area);

 private:
  friend INT_PTR preview_dialog_proc(HWND, UINT, WPARAM, LPARAM);
  void show(HWND dlg, int page);
  CChartCtrl* chart_ = nullptr;
  int page_ = 1;
};

}  // namespace chart

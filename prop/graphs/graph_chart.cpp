/*
 * Walks the selected control's direct child windows and returns the first one that is a chart,
 * without searching deeper levels.
 */
#include "prop/graphs/graph_chart.h"

#include "prop/pages/page_services.h"

chart::CChartCtrl* SelectedGraphChart() {
  CWnd* control = GetControlWindow();
  if (!control || !control->GetSafeHwnd()) return nullptr;
  for (HWND child = ::GetWindow(control->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (chart::CChartCtrl* chart = chart::CChartCtrl::FromHandle(child)) return chart;
  return nullptr;
}

#pragma once
// The chart of the graph control the sheet shows. The editor reaches it
// through the control's child windows (the chart component is the
// platform's, shared by both libraries), never through the main library's
// own classes.
#include "platform/chart/chart_ctrl.h"

// The selected control's chart, or null (no control, or no chart window).
chart::CChartCtrl* SelectedGraphChart();

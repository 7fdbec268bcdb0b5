#pragma once
// The chart's two modal editors, answered by a person or, headless, by the
// responder (dialogs captioned "Chart Editor" and "Gradient Editor").
//
// The chart editor works on its chart at once: the series list with Add
// (a series of the class chosen beside it), Delete, Change (the title typed
// beside it) and Clone, and the chart's own group (header text, legend
// shown). Its options object (7) decides what is offered: 1 add, 2 delete,
// 3 change, 4 clone, 5 the chart's group; what is not offered is hidden.
//
// The gradient editor edits one gradient object by its numbers (see
// chart_format.h): visible, the three colours, direction, balance, the
// middle colour's use and transparency, and whether its sub-gradient (206)
// shows. OK writes them back; Cancel leaves the object as it was.
#include "platform/chart/chart_ctrl.h"

namespace chart {

enum : int {
  editor_series_list = 1101, editor_add = 1102, editor_delete = 1103, editor_title = 1104, editor_change = 1105,
  editor_clone = 1106, editor_class = 1107, editor_header = 1110, editor_legend = 1111, editor_chart_group = 1112,
  editor_series_group = 1113,
};
enum : int {
  gradient_visible = 1201, gradient_direction = 1202, gradient_start = 1203, gradient_middle = 1204,
  gradient_end = 1205, gradient_use_middle = 1206, gradient_balance = 1207, gradient_transparency = 1208,
  gradient_sub_visible = 1209, gradient_sample = 1210,
};

class CChartEditor : public chart_object {
 public:
  CChartEditor();
  void SetChart(CChartCtrl* chart) { chart_ = chart; }
  void SetChartLink(int32_t link) { chart_ = CChartCtrl::FromLink(link); }
  // Options (object 7's numbers 1-5).
  bool allow_add = true, allow_delete = true, allow_change = true, allow_clone = true, show_chart_group = true;
  // Runs the editor modally over `owner`; IDOK when closed. A chart_error
  // without a chart.
  int ShowModal(HWND owner);

 private:
  friend INT_PTR chart_editor_proc(HWND, UINT, WPARAM, LPARAM);
  void fill_list(HWND dlg, int select);
  CChartCtrl* chart_ = nullptr;
};

// The gradient editor on `gradient` (a gradient object of a series, or any
// object keeping a gradient's numbers). TRUE when closed with OK.
BOOL EditGradient(HWND owner, chart_object& gradient);

// A series' gradient object by the series kind the format pages use: 0 the
// line object's (13, 301), 5 the pie object's (14, 302); null for others.
chart_object* series_gradient(CChartSeries& series, int kind);

}  // namespace chart

#pragma once
// The chart's two modal editors, answered by a person or, headless, by the
// responder (dialogs captioned "Chart Editor" and "Gradient Editor").
//
// The chart editor (chart_editor.cpp) works on its chart at once. The
// series list names every series as the legend does (through the chart's
// legend-text event), a high-low series with a named low line twice (its
// two lines). For the selected entry: its title (Change), kind, colour and
// whether it is drawn; Add (a series of the class chosen beside it), Clone
// and Delete. The texts group edits the five titles (their lines) and the
// six axis titles, one at a time by a chooser, and whether the legend
// shows. Its options object (7) decides what may be used: 1 add, 2 delete,
// 3 change, 4 clone, 5 the texts group; what may not is greyed, so a user
// at run time sees what the designer withheld. A change to a series with a
// key (one its owner builds) is also kept in the chart's series_edits.
//
// The gradient editor edits one gradient object by its numbers (see
// chart_format.h): visible, the three colours, direction, balance, the
// middle colour's use and transparency, and whether its sub-gradient (206)
// shows. OK writes them back; Cancel leaves the object as it was.
#include <vector>

#include "platform/chart/chart_ctrl.h"

namespace chart {

enum : int {
  editor_series_list = 1101, editor_add = 1102, editor_delete = 1103, editor_title = 1104, editor_change = 1105,
  editor_clone = 1106, editor_class = 1107, editor_header = 1110, editor_legend = 1111, editor_chart_group = 1112,
  editor_series_group = 1113, editor_kind = 1114, editor_colour = 1115, editor_visible = 1116, editor_text_choice = 1117,
};
// The texts the editor's chooser offers, in its order: the five titles
// (title_id), then the six axes (axis_id) from editor_axis_texts on.
inline constexpr int editor_title_texts = 5, editor_axis_texts = 5, editor_text_count = 11;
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
  // Whether the last ShowModal changed the chart (a series or a text).
  bool changed = false;

 private:
  friend INT_PTR chart_editor_proc(HWND, UINT, WPARAM, LPARAM);
  // One line of the series list: a series, or the low line of a high-low.
  struct entry {
    int series;
    bool low;
  };
  void fill_list(HWND dlg, int select);
  void show_entry(HWND dlg);
  int selected_entry(HWND dlg) const;
  void load_text(HWND dlg, int which);
  void store_text(HWND dlg);
  CChartCtrl* chart_ = nullptr;
  std::vector<entry> entries_;
  int text_shown_ = 0;
};

// The gradient editor on `gradient` (a gradient object of a series, or any
// object keeping a gradient's numbers). TRUE when closed with OK.
BOOL EditGradient(HWND owner, chart_object& gradient);

// A series' gradient object by the series kind the format pages use: 0 the
// line object's (13, 301), 5 the pie object's (14, 302); null for others.
chart_object* series_gradient(CChartSeries& series, int kind);

}  // namespace chart

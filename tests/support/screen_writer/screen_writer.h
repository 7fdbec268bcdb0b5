#pragma once
// Test code only: screen files for tests and the sample project, written by
// the screen document's own save, and hand-built screen files of older
// versions (the "Contents" record given byte for byte, wrapped in a
// compound file as every screen file is).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PROP_GRAPH_ROW;

namespace delvo_test {

// One command of a button or a screen list: its type, action and text.
struct screen_command {
  int type = 0;
  int action = 0;
  std::string text;
};

struct screen_button {
  std::string caption;
  int x = 0, y = 0, width = 120, height = 30;
  std::vector<screen_command> commands;
  int tab_order = 1000;
};

// A slider that sets `parameter` between `minimum` and `maximum`.
struct screen_slider {
  std::string parameter;
  float minimum = 0, maximum = 10, tick = 1, value = 0;
  bool show_ticks = true;
  bool show_value = false;  // its value label ("=2.00") beside it
  int x = 0, y = 0, width = 100, height = 30;
  int tab_order = 1000;
};

// An edit box (kind 7, a floating-point value) bound to `parameter`;
// equal limits limit nothing.
struct screen_edit_box {
  std::string parameter;
  int decimal_places = 2;
  float min_value = 0, max_value = 0;
  int x = 0, y = 0, width = 80, height = 20;
  int tab_order = 1000;
};

// A graph control of a graph type (0 Line, 1 Vertical Bar, 2 Pie, 9
// Stacked Area, 13 Sensitivity ...) plotting `variables` (a trailing ",1"
// puts one on the right axis) from every loaded run. `series_title` is the
// legend's pattern for every series ("@PARAM@", "@RUNNAME@", a band's
// "@%.0f_BOUND@"...; empty: the series' own titles).
struct screen_graph {
  int type = 0;
  std::vector<std::string> variables;
  std::string title;
  std::string series_title;
  int x = 0, y = 0, width = 250, height = 200;
};

// A chart graph: one row per entry, drawn from every loaded run. `kind` is
// the chart series kind (0 line, 1 bar, 32 high-low: `variable` the high,
// `low` the low variable); `title` one line of the chart's header (empty:
// the new graph's own).
struct screen_chart_row {
  int kind = 0;
  std::string variable;
  std::string low;
  // Anything more the row needs, set on the row once made.
  std::function<void(PROP_GRAPH_ROW&)> more;
};
struct screen_chart_graph {
  std::vector<screen_chart_row> rows;
  std::string title;
  int x = 0, y = 0, width = 250, height = 200;
};

// A time-series table of every loaded run: one row definition per entry
// ("Time" with `time` set gives the fixed time line), each in its own
// number format (empty: the table's "%.2f"; "%THOU.0f" groups thousands).
struct screen_table_row {
  std::string variable;
  std::string format;
  bool time = false;
};
struct screen_table {
  std::vector<screen_table_row> rows;
  bool transpose = false;  // one column per row definition, one line per time
  uint32_t fill = 0xFFFFFF;  // the cells' background (COLORREF)
  int x = 0, y = 0, width = 286, height = 225;
};

// A control of another screen that this screen shows as its own while it
// is open (a linked control): the control's id there and that screen's file.
struct screen_link {
  int id = 0;
  std::string screen;
};

// A filled rectangle drawn on the screen, outlined in its own colour.
struct screen_shape {
  int left = 0, top = 0, right = 0, bottom = 0;
  uint32_t colour = 0;  // COLORREF
};

struct screen_spec {
  bool default_fill = false;
  uint32_t fill = 0xC0C0C0;  // COLORREF: red in the low byte
  int gradient_type = 0;
  uint32_t gradient = 0xFFFFFF;
  std::string title;
  std::vector<screen_button> buttons;
  std::vector<screen_slider> sliders;
  std::vector<screen_edit_box> edit_boxes;
  std::vector<screen_graph> graphs;
  std::vector<screen_chart_graph> chart_graphs;
  std::vector<screen_table> tables;
  // The buttons' tooltips, in the order of `buttons` (missing: none).
  std::vector<std::string> tooltips;
  std::vector<screen_command> activation, deactivation;
  std::string password;
  bool ask_in_player = false;
  int window_left = 0, window_top = 0, window_right = 800, window_bottom = 600;
  // The background picture, a file of the project's images, and its
  // placement: 1 tiled, 2 centred, 3 top left, 4 top right, 5 bottom left,
  // 6 bottom right, 7 stretched (0 none).
  std::string picture;
  int picture_placement = 0;
  std::vector<screen_link> links;
  std::vector<screen_shape> shapes;
  // Another screen of the project used as this one's template (empty:
  // none), and what this screen takes from it.
  std::string template_screen;
  bool copy_all = false, copy_background = false, copy_controls = false, copy_activation = false,
       copy_deactivation = false, copy_shapes = false;
};

// Writes `spec` as a screen file; false when it could not be written.
// Control ids are given from 500 in the order buttons, sliders, edit boxes,
// graphs, chart graphs, tables.
bool write_screen_file(const std::string& path, const screen_spec& spec);
// The control id the slider at `index` of `spec.sliders` gets.
int screen_slider_id(const screen_spec& spec, size_t index);
// The bytes of a screen file made from `spec` (the same file in memory).
std::vector<uint8_t> screen_file_bytes(const screen_spec& spec);
// A screen file whose "Contents" stream holds `contents` as given.
bool write_raw_screen_file(const std::string& path, const std::vector<uint8_t>& contents);
// The "Contents" stream of a screen file; empty when there is none.
std::vector<uint8_t> read_screen_contents(const std::string& path);

}  // namespace delvo_test

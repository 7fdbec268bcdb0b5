#pragma once
// The chart component: a child window that draws series of the classes the
// graphs use, with axes, titles and a legend, through the drawing layer.
// It keeps a saved state of its own (see chart_state.cpp), reports mouse
// presses and legend texts to its owner, copies itself to the clipboard and
// draws any page into any context for printing. Every object keeps
// numbered properties (chart_object.h); the chart's own are the legend
// (object 15) and the footer (object 10).
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/chart/chart_object.h"
#include "platform/chart/chart_series.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace chart {

// The component's one exception type.
class chart_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum axis_id { axis_left = 0, axis_right = 1, axis_top = 2, axis_bottom = 3, axis_depth = 4, axis_depth_top = 5 };

struct custom_label {
  double position = 0;
  std::u16string text;
};

class CChartAxis : public chart_object {
 public:
  CChartAxis();
  std::u16string title;
  std::vector<custom_label> labels;
  bool automatic_min = true, automatic_max = true;
  double minimum = 0, maximum = 0, increment = 0;  // increment 0: chosen by the chart
  std::u16string label_format = u"%g";
  bool visible = true;
  // After layout: the range shown, the step of the ticks, the pixels.
  double shown_min = 0, shown_max = 1, shown_step = 0.2;
  int start_pixel = 0, end_pixel = 0;
  bool in_use = false;
};

// A title: lines of text.
class CChartTitle : public chart_object {
 public:
  std::vector<std::u16string> lines;
  bool visible = true;
};

enum title_id { title_header = 0, title_sub_header = 1, title_sub_footer = 2, title_footer = 3, title_legend = 4 };

enum legend_position : int32_t { legend_left = 0, legend_right = 1, legend_top = 2, legend_bottom = 3 };

// What the inspection API reports of a drawn legend.
struct legend_entry {
  int series = -1, point = -1;
  std::u16string text;
  COLORREF colour = 0;
  RECT box{};
};

// What the chart editor changed on a series its owner builds (one with a
// key): kept by the key and saved with the chart, so that the owner, once
// it has built its series again, puts the user's changes back on them
// (ApplySeriesEdits). `fields` says which of the values were changed.
struct series_edit {
  enum : uint32_t {
    edit_title = 1, edit_class = 2, edit_colour = 4, edit_active = 8, edit_low_title = 16, edit_low_colour = 32,
    edit_low_visible = 64,
  };
  uint32_t fields = 0;
  std::u16string title, low_title;
  int32_t cls = class_line;
  COLORREF colour = default_colour, low_colour = default_colour;
  bool active = true, low_visible = true;
};

class CChartCtrl : public chart_object {
 public:
  CChartCtrl();
  ~CChartCtrl();
  CChartCtrl(const CChartCtrl&) = delete;
  CChartCtrl& operator=(const CChartCtrl&) = delete;

  // The child window over the owner's client area (ids 123 and 124).
  BOOL Create(HWND owner, UINT id);
  HWND GetSafeHwnd() const { return hwnd_; }
  static CChartCtrl* FromHandle(HWND hwnd);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The value that binds a print previewer to this chart (and finds it again).
  int32_t Link() const { return link_; }
  static CChartCtrl* FromLink(int32_t link);
  // Without a window: the size pages and pictures are drawn at.
  void SetSize(int width, int height);

  // Series.
  int SeriesCount() const { return int(series_.size()); }
  CChartSeries& Series(int index);
  const CChartSeries& Series(int index) const;
  int AddSeries(int32_t cls);
  void RemoveSeries(int index);
  void RemoveAllSeries();
  // The editor's changes to keyed series, by key; ApplySeriesEdits puts
  // them on every series whose key has one.
  std::map<std::u16string, series_edit> series_edits;
  void ApplySeriesEdits();
  // Points (the colour default_colour leaves it to the chart).
  int AddXY(int series, double x, double y, const std::u16string& label = u"", COLORREF colour = default_colour);
  int AddPie(int series, double value, const std::u16string& label = u"", COLORREF colour = default_colour);
  int AddHighLow(int series, double x, double high, double low, const std::u16string& label = u"",
                 COLORREF colour = default_colour);
  int AddBubble(int series, double x, double y, double radius, const std::u16string& label = u"",
                COLORREF colour = default_colour);
  int AddGantt(int series, double start, double end, double y, const std::u16string& label = u"");
  void Clear(int series);

  // Axes, titles, legend.
  CChartAxis& Axis(int id);
  CChartTitle& Title(int id);
  int32_t legend_position = legend_right;
  int32_t legend_style = 0;  // 0 automatic, 1 series, 2 values, 3 last values
  bool legend_visible = true;
  int32_t legend_property_14 = 1;
  // The 3-D view (object 41: 1 on, 2 depth in percent of the plot's width
  // shared by the bars of a category): bars get depth, pies tilt.
  bool view_3d = false;
  int32_t depth_percent = 15;

  // Colours: the palette the chart's own choices come from.
  void SetPalette(int number);
  std::vector<COLORREF> palette;

  // Paging: points per page (0: one page).
  int32_t points_per_page = 0;
  int current_page = 1;
  int PageCount() const;
  void NextPage();
  void PreviousPage();

  // Repainting: off while a caller rebuilds, then on; Repaint draws now.
  void SetAutoRepaint(bool on);
  bool GetAutoRepaint() const { return auto_repaint_; }
  void Repaint();

  // Lays out the axes for the current size (the axis pixels and ranges).
  void PrepareAxes();
  // Draws the whole chart (the current page) into the rectangle.
  void Draw(HDC dc, const RECT& area);
  // A picture of the chart at its size.
  HBITMAP MakeBitmap();
  BOOL CopyToClipboard();
  // The cursor (a series' number, 3 for the chart's own) over the point
  // (x, y) of the chart as last laid out: a series' cursor within its
  // points' markers.
  int CursorAt(int x, int y) const;
  // The legend as last drawn.
  const std::vector<legend_entry>& LegendEntries() const { return legend_; }

  // Saved state: our own bytes; a state this chart cannot read leaves it
  // empty and is written back unchanged until the chart is changed.
  std::string SaveState() const;
  void LoadState(const std::string& bytes);
  BOOL SaveTemplate(const std::string& native_path) const;
  // The template save dialog: the chosen path, or empty on Cancel.
  std::string AskTemplatePath(HWND owner) const;
  // The export dialog: writes the chart as PNG, BMP or a metafile (by the
  // chosen name's extension, else the chosen filter) and answers the path,
  // or empty on Cancel.
  std::string ExportDialog(HWND owner);
  void LoadTemplate(const std::string& native_path);

  // Events to the owner.
  std::function<void(int button, int shift, int x, int y)> on_mouse_down, on_mouse_up;
  // kind: 0 a series entry, 1 a point entry, 2 the low line of a high-low
  // series; the handler may change the text.
  std::function<void(int kind, int series, std::u16string& text)> on_legend_text;

 private:
  friend LRESULT chart_window_proc(HWND, UINT, WPARAM, LPARAM);
  friend struct state_io;
  friend struct painter;
  void changed();
  void invalidate();
  void reset();
  COLORREF auto_colour(int index) const;
  void assign_colours();
  int add_point(int series, const chart_point& p);

  static std::mutex& links_mutex();
  static std::map<int32_t, CChartCtrl*>& links();
  int32_t link_ = 0;
  HWND hwnd_{};
  int width_ = 400, height_ = 300;
  bool auto_repaint_ = true;
  std::vector<std::unique_ptr<CChartSeries>> series_;
  std::unique_ptr<CChartAxis> axes_[6];
  std::unique_ptr<CChartTitle> titles_[5];
  std::vector<legend_entry> legend_;
  std::string foreign_state_;  // a state we could not read, kept as it was
};

}  // namespace chart

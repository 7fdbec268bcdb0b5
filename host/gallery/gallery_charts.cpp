// Two more gallery windows: charts of each kind the graphs draw (line, bar,
// stacked area, pie, point, high-low bands, Gantt), and a grid.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/gallery/gallery_scenes.h"
#include "platform/chart/chart_ctrl.h"
#include "platform/grid/grid_ctrl.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

namespace {

constexpr int CELL_WIDTH = 200, CELL_HEIGHT = 150;

LRESULT plain_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The static runs the registration once, as registering the same name again would fail. Later
// calls get the stored result, including a failure, which is not retried.
bool plain_class() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plain_proc;
    // Win32 accepts a system colour index plus one in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"DelvoGalleryPane";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

// Width and height are those of the client area; the frame is added around them. The class must be
// registered first, which callers ensure through plain_class.
HWND top_window(const char16_t* title, int width, int height) {
  RECT frame{0, 0, width, height};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  return CreateWindowExW(0, u"DelvoGalleryPane", title, style, 40, 40, frame.right - frame.left,
                         frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
}

using namespace chart;

// Exponential growth from 100 with a wave of 15 either way. At i = 0 the wave is zero, so series
// of different rates start at the same point. Series s must already exist.
void population(CChartCtrl& c, int s, double rate, int n = 24) {
  for (int i = 0; i < n; ++i) c.AddXY(s, i, 100 * std::exp(rate * i) + 15 * std::sin(i * 0.7));
}

// Fills an empty chart with one kind of sample; 6 falls to the default, the Gantt chart. A series
// is added before its points, and several cases use the loop counter as the series index, which
// relies on the chart having no series yet.
void build(int kind, CChartCtrl& c) {
  switch (kind) {
    case 0: {
      c.Title(title_header).lines = {u"Population"};
      c.Series(c.AddSeries(class_line)).title = u"base";
      c.Series(c.AddSeries(class_line)).title = u"growth";
      population(c, 0, 0.01), population(c, 1, 0.04);
      c.Series(1).line_pen.width = 2;
      c.legend_position = legend_bottom;
      break;
    }
    case 1: {
      c.Title(title_header).lines = {u"Births by region"};
      for (int s = 0; s < 2; ++s) {
        c.Series(c.AddSeries(class_bar)).title = s ? u"2020" : u"2010";
        // Runs from 20 (first region, 2010) to 20 + 21 + 9 - 3 = 47 (last region, 2020); the i % 2
        // term keeps the rise uneven.
        for (int i = 0; i < 4; ++i) c.AddXY(s, i, 20 + 7 * i + 9 * s - 3 * (i % 2));
      }
      c.legend_position = legend_bottom;
      break;
    }
    case 2: {
      c.Title(title_header).lines = {u"Stocks"};
      for (int s = 0; s < 3; ++s) {
        c.Series(c.AddSeries(class_area)).title = s == 0 ? u"young" : s == 1 ? u"adult" : u"old";
        // The first area stands on the axis; the later ones are stacked on it.
        c.Series(s).area_stacking = s > 0;
        for (int i = 0; i < 12; ++i) c.AddXY(s, i, 10 + 5 * s + 4 * std::sin(i * 0.5 + s));
      }
      c.legend_position = legend_bottom;
      break;
    }
    case 3: {
      c.Title(title_header).lines = {u"Land use"};
      c.AddSeries(class_pie);
      const char16_t* names[] = {u"farm", u"forest", u"town", u"water"};
      const double values[] = {45, 30, 15, 10};
      // The values add up to 100, so the slices read as percentages.
      for (int i = 0; i < 4; ++i) c.AddPie(0, values[i], names[i]);
      c.legend_position = legend_right;
      break;
    }
    case 4: {
      c.Title(title_header).lines = {u"Observations"};
      for (int s = 0; s < 2; ++s) {
        c.Series(c.AddSeries(class_point)).title = s ? u"site B" : u"site A";
        c.Series(s).marker.style = s ? 2 : 1;
        // The second site has a higher frequency, 0.9 against 0.6, and a shifted phase, so the two
        // sets of points do not coincide. Values stay between 2 and 8.
        for (int i = 0; i < 10; ++i) c.AddXY(s, i, 5 + 3 * std::sin(i * (0.6 + 0.3 * s) + s));
      }
      c.legend_position = legend_bottom;
      break;
    }
    case 5: {
      c.Title(title_header).lines = {u"Sensitivity"};
      const COLORREF colours[] = {RGB(160, 200, 255), RGB(60, 120, 220)};
      for (int b = 0; b < 2; ++b) {
        const int s = c.AddSeries(class_bands);
        c.Series(s).title = b ? u"50%" : u"95%";
        c.Series(s).colour = colours[b];
        c.Series(s).object(97).object(2).put(2, int32_t(0));
        for (int i = 0; i < 20; ++i) {
          // The factor 2 - b makes the 95% band twice as wide as the 50% one around the same
          // middle: at i = 0 the spreads are 4 and 2, at i = 19 they are 26.8 and 13.4. The wide
          // band is added first.
          const double mid = 50 + 20 * std::sin(i * 0.3), spread = (2 - b) * (2 + i * 0.6);
          c.AddHighLow(s, i, mid + spread, mid - spread);
        }
      }
      c.legend_position = legend_bottom;
      break;
    }
    default: {
      c.Title(title_header).lines = {u"Shifts"};
      const int s = c.AddSeries(class_gantt);
      c.Series(s).colour_each = true;
      c.Series(s).gantt_height = 12;
      c.AddGantt(s, 0, 0, 0, u"pump");
      c.AddGantt(s, 2, 5, 0, u"pump");
      c.AddGantt(s, 1, 3, 1, u"valve");
      c.AddGantt(s, 6, 9, 1, u"valve");
      c.AddGantt(s, 4, 8, 2, u"fan");
      // The label positions match the row number given to AddGantt, so both valve bars, 1 to 3 and
      // 6 to 9, lie in row 1 beside "valve".
      c.Axis(axis_left).labels = {{0, u"pump"}, {1, u"valve"}, {2, u"fan"}};
      c.legend_visible = false;
      break;
    }
  }
}

}  // namespace

cairo_surface_t* gallery_charts_image() {
  if (!plain_class()) return nullptr;
  HWND w = top_window(u"Charts", 4 * CELL_WIDTH, 2 * CELL_HEIGHT);
  if (!w) return nullptr;
  // Held by pointer so that a chart keeps its address when the vector grows, since its window is
  // already in use by then.
  std::vector<std::unique_ptr<CChartCtrl>> charts;
  for (int k = 0; k < 7; ++k) {
    // Four cells to a row: chart 5 goes to column 1 of row 1, at (200, 150). The eighth cell stays
    // empty.
    HWND pane = CreateWindowExW(0, u"DelvoGalleryPane", nullptr, WS_CHILD | WS_VISIBLE, (k % 4) * CELL_WIDTH,
                                (k / 4) * CELL_HEIGHT, CELL_WIDTH, CELL_HEIGHT, w, nullptr, nullptr, nullptr);
    charts.push_back(std::make_unique<CChartCtrl>());
    if (!pane || !charts.back()->Create(pane, 124)) {
      // Takes the panes made so far with it, as they are its children.
      DestroyWindow(w);
      return nullptr;
    }
    build(k, *charts.back());
  }
  // Creation and filling leave messages and paint requests waiting. They are handled before the
  // copy, and the copy is made while the window still exists.
  pump_until_idle();
  UpdateWindow(w);
  cairo_surface_t* image = plat_window_image(w);
  charts.clear();
  DestroyWindow(w);
  pump_until_idle();
  return image;
}

cairo_surface_t* gallery_grid_image() {
  if (!plain_class()) return nullptr;
  HWND w = top_window(u"Table", 360, 200);
  if (!w) return nullptr;
  CGridCtrl grid;
  if (!grid.Create(RECT{0, 0, 360, 200}, w, 1035)) {
    DestroyWindow(w);
    return nullptr;
  }
  // Set before AutoSizeColumns, so that the widths are measured in the font the cells are drawn
  // with.
  SendMessageW(grid.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  grid.SetRowCount(30);
  grid.SetColumnCount(6);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetItemText(0, 0, u"Run");
  // The column number becomes a single digit: columns 1 to 5 read t=0 to t=4. More than ten such
  // columns would need real number formatting.
  for (int c = 1; c < 6; ++c) grid.SetItemText(0, c, (u"t=" + std::u16string(1, char16_t(u'0' + c - 1))).c_str());
  for (int r = 1; r < 30; ++r) {
    // Also one digit, so the run numbers start over every ten rows: row 12 reads run2 again.
    grid.SetItemText(r, 0, (u"Population, run" + std::u16string(1, char16_t(u'0' + r % 10))).c_str());
    for (int c = 1; c < 6; ++c) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", 100 * std::exp(0.02 * c * r));
      // The formatted number is plain ASCII, so widening it character by character gives valid
      // UTF-16. Values go from 102.02 in the first cell to 1817.41 in the last.
      grid.SetItemText(r, c, std::u16string(text, text + std::strlen(text)).c_str());
      grid.SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  // Comes after all texts are in, as the widths follow from them.
  grid.AutoSizeColumns();
  grid.SetItemBkColour(2, 2, RGB(255, 255, 160));
  grid.SetItemFgColour(3, 3, RGB(200, 0, 0));
  grid.SetItemState(4, 1, GVIS_READONLY);
  grid.SetItemBkColour(4, 1, RGB(220, 220, 220));
  grid.SetFocusCell(5, 4);
  pump_until_idle();
  UpdateWindow(w);
  cairo_surface_t* image = plat_window_image(w);
  DestroyWindow(w);
  pump_until_idle();
  return image;
}

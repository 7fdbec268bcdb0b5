// A screen of the sample project in libDelvoU.so (the real core, controls
// and engine) on the X display, worked through the display's input as a
// user works it: what the display shows is the screen as it was painted.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/trackbar.h"

#include "host/display/display.h"
#include "host/display/tests/delvo_screen_host.h"
#include "host/display/tests/x11_display.h"
#include "host/display/x11_presenter.h"
#include "platform/text/unicode.h"
#include "platform/window/surface.h"

namespace {

// One line to the display for the whole program: a server left without
// clients resets itself.
x11_display& shared_display() {
  static x11_display* d = new x11_display;
  return *d;
}

// A Step button that runs one interval of a stepped run, over rows of edit
// boxes bound to the variables that change at each step, across the middle
// of the screen.
delvo_test::screen_spec stepping_screen() {
  delvo_test::screen_spec spec;
  spec.title = "Step by step";
  delvo_test::screen_button step;
  step.caption = "Step";
  step.x = 10;
  step.y = 10;
  step.commands = {{5, 4, ""}};
  spec.buttons.push_back(step);
  const char* variables[] = {"Population", "births", "deaths"};
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 6; ++column) {
      delvo_test::screen_edit_box edit;
      edit.parameter = variables[(row + column) % 3];
      edit.x = 20 + 125 * column;
      edit.y = 60 + 40 * row;
      edit.width = 100;
      spec.edit_boxes.push_back(edit);
    }
  return spec;
}

std::u16string text_of(HWND h) {
  char16_t buffer[64] = {};
  GetWindowTextW(h, buffer, 64);
  return buffer;
}

HWND child_titled(HWND parent, const char16_t* text) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (text_of(c) == text) return c;
  return nullptr;
}

// What the screen shows over the frame, windows over windows as the user
// sees them, against the frame's own pixels (what its paints left, as the
// display copied them): how many differ.
int pixels_unlike_the_frame(x11_display& x, HWND frame) {
  RECT place{}, read{};
  GetWindowRect(frame, &place);
  const std::vector<uint32_t> shown = x.screen_pixels(place, &read);
  const int w = place.right - place.left, h = place.bottom - place.top;
  if (shown.empty() || !EqualRect(&read, &place)) return w * h;
  cairo_surface_t* image = plat_window_image(frame);
  cairo_surface_flush(image);
  int unlike = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
    for (int xx = 0; xx < w; ++xx) unlike += (row[xx] & 0xFFFFFF) != shown[size_t(y * w + xx)];
  }
  cairo_surface_destroy(image);
  return unlike;
}

// Each click of Step runs one interval and the screen's values change; the
// screen stays in sight: nothing of the engine (its start-up picture, a
// progress window) is left standing over it.
TEST(DelvoScreenOnDisplay, AStepByStepRunClickedThroughXLeavesTheScreenInSight) {
  x11_display& x = shared_display();
  if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
  std::string error;
  ASSERT_TRUE(host_display_open("", &error)) << error;
  {
    delvo_screen_host host;
    ASSERT_TRUE(host.start(DELVO_SAMPLE_MODEL, stepping_screen())) << host.error;
    HWND view = host.view()->GetSafeHwnd();
    HWND step = child_titled(view, u"Step");
    HWND population = ChildWindowFromPoint(view, POINT{25, 65});
    ASSERT_TRUE(step && population && population != view);
    ASSERT_TRUE(run_until([&] { return host_display_presenter()->x_window(host.frame()) != 0; }));
    RECT r{};
    GetWindowRect(step, &r);
    // The first click begins the run at its initial values, each one after
    // goes on by one interval.
    const char16_t* shown[] = {u"1,000.00", u"1,025.96", u"1,052.60"};
    // (A little apart each time: not a double click.)
    int across = 0;
    for (const char16_t* expected : shown) {
      const std::string value = plat_utf16_to_utf8(expected);
      x.click(POINT{r.left + 20 + across, (r.top + r.bottom) / 2});
      across += 20;
      ASSERT_TRUE(run_until([&] { return text_of(population) == expected; })) << "waiting for " << value << ", shown " << plat_utf16_to_utf8(text_of(population));
      // What waits is painted and copied, and the X server has it.
      host.pump();
      EXPECT_EQ(pixels_unlike_the_frame(x, host.frame()), 0) << "showing " << value;
    }
  }
  host_display_close();
}

// Two edit boxes, a Run button and a table of the run's values, one line a
// time, far more lines than the table shows.
delvo_test::screen_spec keys_and_wheel_screen() {
  delvo_test::screen_spec spec;
  spec.title = "Keys and wheel";
  const char* variables[] = {"birth rate", "normal life expectancy"};
  for (int i = 0; i < 2; ++i) {
    delvo_test::screen_edit_box edit;
    edit.parameter = variables[i];
    edit.x = 20 + 130 * i, edit.y = 10, edit.width = 100;
    edit.tab_order = i + 1;
    spec.edit_boxes.push_back(edit);
  }
  delvo_test::screen_button run;
  run.caption = "Run";
  run.x = 280, run.y = 6;
  run.commands = {{5, 2, ""}};
  run.tab_order = 3;
  spec.buttons.push_back(run);
  // Wider than the control: the third column reaches past its edge.
  delvo_test::screen_table table;
  table.transpose = true;
  table.rows = {{"Time", "%.2f", true}, {"Population", "%.0f", false}, {"births", "%.1f", false},
                {"deaths", "%.1f", false}};
  table.x = 20, table.y = 50, table.width = 300, table.height = 200;
  spec.tables.push_back(table);
  return spec;
}

// The first line (or, across, the first scrolling column) of the table's
// grid in sight: the position of its scroll bar.
int first_line_shown(HWND grid, int bar = SB_VERT) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  return GetScrollInfo(grid, bar, &info) ? info.nPos : -1;
}

// Tab and Shift+Tab typed on the display walk the player's controls in
// their Tab order (a control without a number after the numbered ones),
// out of an edit box too, and round from the last to the first; the wheel
// turned over the table scrolls it while the focus is elsewhere (the wheel
// goes to the window under the pointer), a table wider than its control
// scrolls sideways by its bar and by the keys, and Tab leaves it.
TEST(DelvoScreenOnDisplay, TabWalksTheControlsAndTheTableScrollsUnderTheWheelAndSideways) {
  constexpr uint32_t XK_Tab = 0xFF09, XK_Shift_L = 0xFFE1;
  x11_display& x = shared_display();
  if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
  std::string error;
  ASSERT_TRUE(host_display_open("", &error)) << error;
  {
    delvo_screen_host host;
    ASSERT_TRUE(host.start(DELVO_SAMPLE_MODEL, keys_and_wheel_screen())) << host.error;
    HWND view = host.view()->GetSafeHwnd();
    HWND first = ChildWindowFromPoint(view, POINT{30, 15});
    HWND second = ChildWindowFromPoint(view, POINT{160, 15});
    HWND run = child_titled(view, u"Run");
    HWND table = ChildWindowFromPoint(view, POINT{100, 150});
    ASSERT_TRUE(first && second && run && table && first != view && second != view && table != view);
    ASSERT_TRUE(host.run_until([&] { return host_display_presenter()->x_window(host.frame()) != 0; }));
    auto on_screen = [](HWND h, int dx, int dy) {
      RECT r{};
      GetWindowRect(h, &r);
      return POINT{r.left + dx, r.top + dy};
    };
    auto tab = [&](bool back) {
      if (back) x.key(XK_Shift_L, true);
      x.key(XK_Tab, true);
      x.key(XK_Tab, false);
      if (back) x.key(XK_Shift_L, false);
    };
    x.click(on_screen(first, 10, 8));
    ASSERT_TRUE(host.run_until([&] { return GetFocus() == first; }));
    const struct {
      bool back;
      HWND focus;
      const char* name;
    } steps[] = {
        {false, second, "Tab out of the first edit box"},
        {false, run, "Tab out of the second edit box"},
        {false, table, "Tab to the table (unnumbered, last in the order)"},
        {false, first, "Tab from the last control round to the first"},
        {true, table, "Shift+Tab from the first round to the last"},
        {true, run, "Shift+Tab"},
        {true, second, "Shift+Tab back into the second edit box"},
    };
    for (const auto& step : steps) {
      tab(step.back);
      EXPECT_TRUE(host.run_until([&] { return GetFocus() == step.focus; })) << step.name;
    }
    // The run fills the table with 401 lines.
    x.click(on_screen(run, 20, 10));
    HWND grid = nullptr;
    ASSERT_TRUE(host.run_until([&] {
      grid = GetWindow(table, GW_CHILD);
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE;
      return grid && GetScrollInfo(grid, SB_VERT, &info) && info.nMax > 100;
    }));
    ASSERT_EQ(first_line_shown(grid), 0);
    // The Run button keeps the focus; the pointer goes over the table.
    ASSERT_EQ(GetFocus(), run);
    const POINT inside = on_screen(table, 100, 100);
    x.move_to(inside);
    for (int notch = 0; notch < 2; ++notch) {
      x.button(5, true);
      x.button(5, false);
    }
    EXPECT_TRUE(host.run_until([&] { return first_line_shown(grid) == 6; })) << first_line_shown(grid);
    x.button(4, true);
    x.button(4, false);
    EXPECT_TRUE(host.run_until([&] { return first_line_shown(grid) == 3; })) << first_line_shown(grid);
    EXPECT_EQ(GetFocus(), run) << "the wheel moved the focus";
    // Sideways: the bar shows along the grid's bottom, inside the control,
    // and a click on its right arrow brings the next column in.
    RECT grid_place{}, grid_client{}, control{};
    GetWindowRect(grid, &grid_place);
    GetClientRect(grid, &grid_client);
    GetClientRect(table, &control);
    MapWindowPoints(table, nullptr, reinterpret_cast<POINT*>(&control), 2);
    ASSERT_TRUE(GetWindowLongW(grid, GWL_STYLE) & WS_HSCROLL) << "no horizontal scroll bar";
    EXPECT_LE(grid_place.right, control.right);
    EXPECT_LE(grid_place.bottom, control.bottom);
    const int bar = GetSystemMetrics(SM_CYHSCROLL), arrow = GetSystemMetrics(SM_CXHSCROLL);
    const int vertical_bar = (grid_place.right - grid_place.left) - grid_client.right;
    EXPECT_EQ(first_line_shown(grid, SB_HORZ), 0);
    x.click(POINT{grid_place.right - vertical_bar - arrow / 2, grid_place.bottom - bar / 2});
    EXPECT_TRUE(host.run_until([&] { return first_line_shown(grid, SB_HORZ) == 1; })) << "the bar's arrow";
    x.click(POINT{grid_place.left + arrow / 2, grid_place.bottom - bar / 2});
    EXPECT_TRUE(host.run_until([&] { return first_line_shown(grid, SB_HORZ) == 0; })) << "the bar's left arrow";
    // The keys: a click into the grid, then End takes the focus cell to the
    // last column and brings it into sight.
    constexpr uint32_t XK_End = 0xFF57;
    x.click(inside);
    ASSERT_TRUE(host.run_until([&] { return GetFocus() == grid; })) << "the click left the focus elsewhere";
    x.key(XK_End, true);
    x.key(XK_End, false);
    EXPECT_TRUE(host.run_until([&] { return first_line_shown(grid, SB_HORZ) > 0; })) << "End did not scroll across";
    // Tab leaves the table clicked into too, round to the first control.
    tab(false);
    EXPECT_TRUE(host.run_until([&] { return GetFocus() == first; })) << "Tab out of the table's grid";
  }
  host_display_close();
}

// The view in design mode on the display, a double click on the control
// at `screen`: its property sheet once the display shows it (its General
// page current), or null.
HWND sheet_of_control_double_clicked(x11_display& x, delvo_screen_host& host, POINT screen) {
  host.view()->SendMessage(WM_COMMAND, 32815, 1);  // design mode
  if (!host.run_until([&] { return host_display_presenter()->x_window(host.frame()) != 0; })) return nullptr;
  x.click(screen);
  x.click(screen);
  HWND sheet = nullptr;
  host.run_until([&] {
    sheet = FindWindowW(nullptr, u"Properties");
    HWND page = sheet && IsWindowVisible(sheet) ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0))
                                                : nullptr;
    return page && GetDlgItem(page, 1086) && host_display_presenter()->x_window(sheet) != 0;
  });
  return sheet && IsWindowVisible(sheet) ? sheet : nullptr;
}

// The designer's property sheet on the display: a double click on a
// button in design mode shows its General page; a click into the caption
// field, then Tab and Shift+Tab typed on the display move from field to
// field in the page's order (the caption, its "String Table" box, the
// tooltip), and what is typed next goes into the field reached.
TEST(DelvoScreenOnDisplay, TabMovesBetweenThePropertySheetsFields) {
  constexpr uint32_t XK_Tab = 0xFF09, XK_Shift_L = 0xFFE1;
  x11_display& x = shared_display();
  if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
  std::string error;
  ASSERT_TRUE(host_display_open("", &error)) << error;
  {
    delvo_test::screen_spec spec;
    spec.title = "Sheet keys";
    delvo_test::screen_button button;
    button.caption = "Press";
    button.x = 40, button.y = 40;
    spec.buttons.push_back(button);
    delvo_screen_host host;
    ASSERT_TRUE(host.start(DELVO_SAMPLE_MODEL, spec, 2)) << host.error;
    HWND view = host.view()->GetSafeHwnd();
    HWND box = child_titled(view, u"Press");
    ASSERT_TRUE(box && box != view);
    RECT r{};
    GetWindowRect(box, &r);
    HWND sheet = sheet_of_control_double_clicked(x, host, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ASSERT_TRUE(sheet) << "no property sheet on the display";
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND caption = GetDlgItem(page, 1086), caption_table = GetDlgItem(page, 1098), tooltip = GetDlgItem(page, 1088);
    ASSERT_TRUE(caption && caption_table && tooltip);
    GetWindowRect(caption, &r);
    x.click(POINT{r.left + 5, (r.top + r.bottom) / 2});
    ASSERT_TRUE(host.run_until([&] { return GetFocus() == caption; })) << "the click did not reach the caption field";
    auto tab = [&](bool back) {
      if (back) x.key(XK_Shift_L, true);
      x.key(XK_Tab, true);
      x.key(XK_Tab, false);
      if (back) x.key(XK_Shift_L, false);
    };
    const struct {
      bool back;
      HWND focus;
      const char* name;
    } steps[] = {
        {false, caption_table, "Tab from the caption to its String Table box"},
        {false, tooltip, "Tab on to the tooltip"},
        {true, caption_table, "Shift+Tab back"},
        {false, tooltip, "Tab again"},
    };
    for (const auto& step : steps) {
      tab(step.back);
      EXPECT_TRUE(host.run_until([&] { return GetFocus() == step.focus; })) << step.name;
    }
    x.type("why");
    EXPECT_TRUE(host.run_until([&] {
      char16_t text[32] = {};
      GetWindowTextW(tooltip, text, 32);
      return std::u16string(text).find(u"why") != std::u16string::npos;
    })) << "what was typed did not reach the field Tab reached";
    host.view()->SendMessage(WM_COMMAND, 32815, 0);
  }
  host_display_close();
}

// A slider placed in the designer and bound in its property sheet by
// typing the variable's name shows that variable's value at once, its
// label and its thumb, before any run (it showed "=0.00" at 0 until then).
TEST(DelvoScreenOnDisplay, ASliderBoundInThePropertySheetShowsTheVariablesValueAtOnce) {
  x11_display& x = shared_display();
  if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
  std::string error;
  ASSERT_TRUE(host_display_open("", &error)) << error;
  {
    delvo_test::screen_spec spec;
    spec.title = "Slider bound";
    delvo_test::screen_slider slider;
    slider.x = 40, slider.y = 40, slider.width = 200, slider.height = 30;
    slider.maximum = 100;
    slider.show_value = true;
    spec.sliders.push_back(slider);
    delvo_screen_host host;
    ASSERT_TRUE(host.start(DELVO_SAMPLE_MODEL, spec, 2)) << host.error;
    HWND view = host.view()->GetSafeHwnd();
    const POINT inside{140, 55};
    ASSERT_TRUE(child_titled(view, u"=0.00")) << "the unbound slider's label";
    POINT middle = inside;
    ClientToScreen(view, &middle);
    HWND sheet = sheet_of_control_double_clicked(x, host, middle);
    ASSERT_TRUE(sheet) << "no property sheet on the display";
    // The "Slider" tab, clicked.
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    ASSERT_TRUE(tabs);
    int slider_tab = -1;
    for (int i = 0; i < int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
      char16_t text[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
      if (std::u16string(text) == u"Slider") slider_tab = i;
    }
    ASSERT_GE(slider_tab, 0) << "no Slider page in the sheet";
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(slider_tab), LPARAM(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tabs, &at);
    x.click(at);
    HWND combo = nullptr;
    ASSERT_TRUE(host.run_until([&] {
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      combo = page ? GetDlgItem(page, 1125) : nullptr;
      return combo && IsWindowVisible(combo);
    })) << "the Slider page did not come up";
    GetWindowRect(combo, &r);
    x.click(POINT{r.left + 8, (r.top + r.bottom) / 2});
    x.type("normal life expectancy");
    // 70 in the model: the label and the thumb (one position a unit).
    EXPECT_TRUE(host.run_until([&] { return child_titled(view, u"=70.00") != nullptr; }))
        << "the label does not show the bound constant's value";
    HWND bar = ChildWindowFromPoint(view, inside);
    ASSERT_TRUE(bar && bar != view);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 70);
    host.view()->SendMessage(WM_COMMAND, 32815, 0);
  }
  host_display_close();
}

}  // namespace

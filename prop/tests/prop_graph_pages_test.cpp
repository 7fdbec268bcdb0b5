// The chart graph's series edited through the graph settings dialog inside
// the real library: the tabs follow the series type, each page writes the
// dialog's copy of the row and OK hands it to the graph, which draws it;
// the chart element editors and the gradient editor change what is drawn.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>

#include "common/general_container.h"
#include "common/graph_settings.h"
#include "platform/colour_picker/colour_picker.h"
#include "prop/tests/prop_graph_test_support.h"
#include "prop/tests/prop_host.h"

namespace prop_test {
namespace {

uint32_t pixel_of(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

class GraphPages : public PropHost {
 protected:
  void SetUp() override {
    graph_controls_on_screen() = true;
    PropHost::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    open_designer();
    auto menu = reinterpret_cast<int (*)(COMMAND*)>(GetProcAddress(lib, "Dll_DoMenuCommand"));
    ASSERT_TRUE(menu);
    COMMAND c;
    c.Type = 7;
    c.nSubType = 0;
    c.strCmd = u"MENU>RUN";
    ASSERT_EQ(menu(&c), 1);
    pump();
  }
  void TearDown() override {
    PropHost::TearDown();
    graph_controls_on_screen() = false;
  }
  GRAPH_SETTINGS* record(int type = 21) { return static_cast<GRAPH_SETTINGS*>(block(type)->pTypeData); }
  PROP_GRAPH_ROW& row() { return *record()->arrSeries[0]; }
  // The sheet on the chart graph's "Parameters" page.
  void open_parameters(int type = 21) {
    properties_of(type);
    SendMessageW(sheet(), PSM_SETCURSEL, 4, 0);
    pump();
  }
  // The series row opened in the settings dialog, `call` run inside it.
  void edit_series(std::function<void(HWND)> call, int result = IDOK) {
    on_dialog(194, std::move(call), result);
    HWND list = page_item(GetDlgItem(page(), 1137) && IsWindowVisible(GetDlgItem(page(), 1137)) ? 1137 : 1356);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    SendMessageW(page(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK), LPARAM(list));
    pump();
  }
  // The chart graph's part of the screen as the user sees it.
  cairo_surface_t* chart_image() {
    cairo_surface_t* whole = view_image();
    const placed& p = place_of(21);
    cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
    cairo_t* cr = cairo_create(cut);
    cairo_set_source_surface(cr, whole, -p.x, -p.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(whole);
    return cut;
  }
  // A palette entry whose colour the chart does not show now.
  int unused_entry() {
    cairo_surface_t* image = chart_image();
    int chosen = -1;
    for (int i = 1; i < CColourPicker::palette_size - 1 && chosen < 0; ++i) {
      const COLORREF c = CColourPicker::palette[i];
      if (GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) continue;  // greys
      if (count_colour(image, pixel_of(c)) == 0) chosen = i;
    }
    cairo_surface_destroy(image);
    return chosen;
  }
  // Whether two pictures of the chart differ.
  static bool differ(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const size_t bytes = size_t(cairo_image_surface_get_stride(a)) * size_t(cairo_image_surface_get_height(a));
    const bool result = std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes) != 0;
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return result;
  }
  int chart_pixels(COLORREF c) {
    cairo_surface_t* image = chart_image();
    const int n = count_colour(image, pixel_of(c));
    cairo_surface_destroy(image);
    return n;
  }
};

// The tabs of each series type, the nested sets inside them, and the series
// type chosen on the General page rebuilding them.
TEST_F(GraphPages, TheTabsFollowTheSeriesType) {
  open_parameters();
  EXPECT_EQ(tab_captions().back(), u"Graph");
  edit_series([](HWND d) {
    EXPECT_EQ(tab_texts(d, 1576), (std::vector<std::u16string>{u"General", u"Extra", u"Colour sequence", u"Format",
                                                               u"Point", u"General", u"Marks", u"Bounds"}));
    choose_entry(d, 1543, 5);  // Pie
    EXPECT_EQ(tab_texts(d, 1576),
              (std::vector<std::u16string>{u"General", u"Extra", u"Format", u"General", u"Marks"}));
    select_tab(d, 1576, 2);
    EXPECT_EQ(tab_texts(d, 1688),
              (std::vector<std::u16string>{u"Options", u"Circled", u"Group Slices", u"Colours", u"Marks"}));
    select_tab(d, 1576, 4);
    std::vector<std::u16string> marks = tab_texts(d, 1688);
    EXPECT_EQ(marks, (std::vector<std::u16string>{u"Style", u"Arrows", u"Symbol", u"Margins", u"Box format", u"Border",
                                                  u"Text"}));
    choose_entry(d, 1543, 7);  // Shape: nothing but General and Extra
    EXPECT_EQ(tab_texts(d, 1576), (std::vector<std::u16string>{u"General", u"Extra"}));
    choose_entry(d, 1543, 10);  // HighLow: the two Y lists are high and low
    EXPECT_TRUE(enabled(d, 1525));
    EXPECT_EQ(window_text(find_item(d, 1217)), u"Y axis \"high\" parameter :");
    choose_entry(d, 1543, 1);  // Bar: with the chart there, side-all stacking without origin
  });
  EXPECT_EQ(row().nSeriesType, 1);
  EXPECT_EQ(row().stack.nStack, 4);
  EXPECT_EQ(row().stack.bUseOrigin, 0);
}

// Cancel leaves the graph's row as it was, whatever the pages wrote.
TEST_F(GraphPages, CancelLeavesTheSeries) {
  open_parameters();
  const CString offset = row().strXOffset;
  edit_series([](HWND d) {
    select_tab(d, 1576, 1);
    set_item_text(d, 1749, u"12");
    choose_entry(d, 1543, 5);
  }, IDCANCEL);
  EXPECT_EQ(row().nSeriesType, 0);
  EXPECT_EQ(row().strXOffset, offset);
}

// The line format page's colour: the series is drawn in it; the marks
// shown from the nested marks pages are drawn at its points.
TEST_F(GraphPages, TheLineColourIsDrawn) {
  open_parameters();
  const int entry = unused_entry();
  ASSERT_GE(entry, 0);
  const COLORREF colour = CColourPicker::palette[entry];
  on_palette(entry);
  edit_series([](HWND d) {
    select_tab(d, 1576, 3);
    click_button(d, 1527);  // default fill off: the colour is usable
    EXPECT_TRUE(enabled(d, 1672));
    click_button(d, 1672);
  });
  EXPECT_EQ(row().line.bUseDefaultFill, 0);
  EXPECT_EQ(row().line.clrColour, colour);
  EXPECT_GT(chart_pixels(colour), 0);
  // The marks of the series' points, shown from the marks' Style page.
  cairo_surface_t* unmarked = chart_image();
  edit_series([](HWND d) {
    select_tab(d, 1576, 6);
    select_tab(d, 1688, 0);
    click_button(d, 1679);  // marks visible
    choose_entry(d, 1690, 1);  // percents
  });
  EXPECT_EQ(row().marks.style.bVisible, 1);
  EXPECT_EQ(row().marks.style.nStyle, 1);
  EXPECT_TRUE(differ(unmarked, chart_image()));
}

// The Border Editor on the line's pens (the outline shown, the border's
// width): invisible greys everything else; a width past 20 is refused with the
// framework's range prompt; Cancel keeps the pen; OK with a wider pen
// draws more of the series' colour.
TEST_F(GraphPages, TheBorderEditorWidensTheLine) {
  open_parameters();
  const int entry = unused_entry();
  const COLORREF colour = CColourPicker::palette[entry];
  on_palette(entry);
  plat_responder_clear_log();
  edit_series([](HWND d) {
    select_tab(d, 1576, 5);
    click_button(d, 1642);  // out of the legend: the plot takes the chart's width
    select_tab(d, 1576, 3);
    click_button(d, 1527);
    click_button(d, 1672);
    // The outline shown: the line is drawn.
    on_dialog(
        195,
        [](HWND b) {
          if (SendMessageW(find_item(b, 1579), BM_GETCHECK, 0, 0) != BST_CHECKED) click_button(b, 1579);
          click_button(b, IDOK);
        },
        0);
    click_button(d, 1581);
    on_dialog(
        195,
        [](HWND b) {
          click_button(b, 1579);
          EXPECT_FALSE(enabled(b, 1588));
          EXPECT_FALSE(enabled(b, 1587));
          click_button(b, 1579);
          set_item_text(b, 1588, u"30");
        },
        IDCANCEL);
    click_button(d, 1578);
    on_dialog(
        195,
        [](HWND b) {
          set_item_text(b, 1588, u"5");
          click_button(b, IDOK);
        },
        0);
    click_button(d, 1578);
  });
  EXPECT_TRUE(message_shown(u"Enter a whole number from 0 to 20."));
  EXPECT_EQ(row().line.penOutline.bVisible, 1);
  EXPECT_EQ(row().line.penBorder.nWidth, 5);
  const int wide = chart_pixels(colour);
  edit_series([](HWND d) {
    on_dialog(
        195,
        [](HWND b) {
          set_item_text(b, 1588, u"1");
          click_button(b, IDOK);
        },
        0);
    select_tab(d, 1576, 3);
    click_button(d, 1578);
  });
  EXPECT_EQ(row().line.penBorder.nWidth, 1);
  EXPECT_GT(wide, chart_pixels(colour));
}

// The pie pages: the colours read back from the row; the circled shape
// changes what the chart draws.
TEST_F(GraphPages, ThePiePagesAndTheMarksChangeThePie) {
  open_parameters();
  edit_series([](HWND d) { choose_entry(d, 1543, 5); });
  ASSERT_EQ(row().nSeriesType, 5);
  cairo_surface_t* ellipse = chart_image();
  const int entry = unused_entry();
  const COLORREF colour = CColourPicker::palette[entry];
  on_palette(entry);
  edit_series([](HWND d) {
    EXPECT_EQ(tab_texts(d, 1576), (std::vector<std::u16string>{u"General", u"Extra", u"Format", u"General", u"Marks"}));
    select_tab(d, 1576, 2);
    select_tab(d, 1688, 3);  // Colours
    EXPECT_TRUE(enabled(d, 1774));
    click_button(d, 1775);  // one colour for every slice: the palette is off, its choice kept
    EXPECT_FALSE(enabled(d, 1774));
    click_button(d, 1773);
    click_button(d, 1776);
    select_tab(d, 1688, 0);  // Options
    set_item_text(d, 1481, u"180");
    select_tab(d, 1688, 1);  // Circled, itself holding Options and Radius
    EXPECT_EQ(tab_texts(find_item(d, 1786) ? GetParent(GetParent(GetParent(find_item(d, 1786)))) : d, 1688),
              (std::vector<std::u16string>{u"Options", u"Radius"}));
    click_button(d, 1679);  // circled
    set_item_text(d, 1786, u"90");
  });
  const PROP_GRAPH_ROW& r = row();
  EXPECT_EQ(r.pie.bColourEachSlice, 0);
  EXPECT_EQ(r.pie.nPalette, 8);
  EXPECT_EQ(r.pie.bDefaultColour, 0);
  EXPECT_EQ(r.pie.clrColour, colour);
  EXPECT_EQ(r.pie.nTotalAngle, 180);
  EXPECT_EQ(r.circled.bCircled, 1);
  EXPECT_EQ(r.circled.nRotation, 90);
  EXPECT_TRUE(differ(ellipse, chart_image()));
}

// The gradient editor, answered through the responder, on a bar series:
// the bars are drawn with the gradient instead of their plain colour.
TEST_F(GraphPages, TheGradientEditorChangesTheBars) {
  open_parameters();
  edit_series([](HWND d) {
    choose_entry(d, 1543, 1);
    select_tab(d, 1576, 5);
    click_button(d, 1642);  // out of the legend: wider bars
  });
  ASSERT_EQ(row().nSeriesType, 1);
  cairo_surface_t* before = chart_image();
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.caption = u"Gradient Editor";
  rule.times = 1;
  plat_ui_action tick;
  tick.type = plat_ui_action::press;
  tick.id = 1201;
  plat_ui_action ok;
  ok.type = plat_ui_action::press;
  ok.id = IDOK;
  rule.actions = {tick, ok};
  plat_responder_add(rule);
  edit_series([](HWND d) {
    select_tab(d, 1576, 2);
    click_button(d, 1753);
  });
  EXPECT_EQ(row().bar.gradient.bVisible, 1);
  EXPECT_TRUE(differ(before, chart_image()));
}

}  // namespace
}  // namespace prop_test

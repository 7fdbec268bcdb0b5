// The chart graph's series edited through the graph settings dialog inside
// the real library: the tabs follow the series type, each page writes the
// dialog's copy of the row and OK hands it to the graph, which draws it;
// the chart element editors and the gradient editor change what is drawn.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "common/general_container.h"
#include "common/graph_settings.h"
#include "platform/colour_picker/colour_picker.h"
#include "platform/window/surface.h"
#include "prop/tests/prop_graph_fixture.h"
#include "prop/tests/prop_graph_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace {

// The tabs of each series type, the nested sets inside them, and the series
// type chosen on the General page rebuilding them.
TEST_F(GraphPages, TheTabsFollowTheSeriesType) {
  open_parameters();
  EXPECT_EQ(tab_captions().back(), u"Graph");
  // The chart graph's series list has no check boxes and no graph type.
  EXPECT_TRUE(IsWindowVisible(page_item(1356)));
  EXPECT_FALSE(IsWindowVisible(page_item(1137)));
  EXPECT_FALSE(IsWindowVisible(page_item(1156)));
  edit_series([](HWND d) {
    EXPECT_EQ(tab_texts(d, 1576), (std::vector<std::u16string>{u"General", u"Extra", u"Colour sequence", u"Format",
                                                               u"Point", u"Series", u"Marks", u"Bounds"}));
    // Its own caption, and every entry of the General page's lists shows
    // whole in its box.
    EXPECT_EQ(window_text(d), u"Series settings");
    for (int id : {1520, 1524, 1543, 1751}) {
      HWND combo = find_item(d, id);
      ASSERT_TRUE(combo != nullptr) << id;
      RECT face{};
      GetClientRect(combo, &face);
      HDC dc = GetDC(combo);
      HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(combo, WM_GETFONT, 0, 0)));
      const int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char16_t text[128] = {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        SIZE size{};
        GetTextExtentPoint32W(dc, text, int(std::u16string(text).size()), &size);
        EXPECT_LE(size.cx, face.right - GetSystemMetrics(SM_CXVSCROLL) - 4) << id << " " << CString(text).ToUtf8();
      }
      SelectObject(dc, old);
      ReleaseDC(combo, dc);
    }
    select_tab(d, 1576, 3);
    cairo_surface_t* image = plat_window_image(d);
    EXPECT_TRUE(delvo_test::matches_golden(image, "prop_graph_settings_line", {24, 40}));
    cairo_surface_destroy(image);
    select_tab(d, 1576, 0);
    choose_entry(d, 1543, 5);  // Pie
    EXPECT_EQ(tab_texts(d, 1576),
              (std::vector<std::u16string>{u"General", u"Extra", u"Format", u"Series", u"Marks"}));
    select_tab(d, 1576, 2);
    EXPECT_EQ(tab_texts(d, 1688),
              (std::vector<std::u16string>{u"Options", u"Circled", u"Group Slices", u"Colours", u"Marks"}));
    select_tab(d, 1576, 4);
    std::vector<std::u16string> marks = tab_texts(d, 1688);
    EXPECT_EQ(marks, (std::vector<std::u16string>{u"Style", u"Arrows", u"Symbol", u"Margins", u"Box format", u"Border",
                                                  u"Text"}));
    select_tab(d, 1576, 0);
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

// A chart graph's row as it is made (a Line, its outline pen hidden)
// draws its line after the run; out of the legend, the plot takes the
// chart's width.
TEST_F(GraphPages, ADefaultLineRowDrawsItsLine) {
  ASSERT_EQ(row().nSeriesType, 0);
  EXPECT_EQ(row().line.penOutline.bVisible, 0);
  open_parameters();
  edit_series([](HWND d) {
    select_tab(d, 1576, 5);
    click_button(d, 1642);
  });
  EXPECT_EQ(row().line.penOutline.bVisible, 0);
  cairo_surface_t* image = chart_image();
  EXPECT_TRUE(delvo_test::matches_golden(image, "chart_graph_default_line"));
  cairo_surface_destroy(image);
}

// Cancel leaves the graph's row as it was, whatever the pages wrote.
TEST_F(GraphPages, CancelLeavesTheSeries) {
  open_parameters();
  const CString offset = row().strXOffset;
  edit_series([](HWND d) {
    select_tab(d, 1576, 1);
    set_item_text(d, 1749, u"12");
    select_tab(d, 1576, 0);
    choose_entry(d, 1543, 5);
  }, IDCANCEL);
  EXPECT_EQ(row().nSeriesType, 0);
  EXPECT_EQ(row().strXOffset, offset);
}

// The line format page's colour: the series is drawn in it.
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
}

// The marks of the series' points, switched on from the nested marks'
// Style page, are drawn at the points; switched off, the chart is drawn
// as it was before, pixel for pixel.
TEST_F(GraphPages, TheMarksComeAndGo) {
  open_parameters();
  cairo_surface_t* unmarked = chart_image();
  auto marks = [&](bool on) {
    edit_series([on](HWND d) {
      select_tab(d, 1576, 6);
      select_tab(d, 1688, 0);
      if ((SendMessageW(find_item(d, 1679), BM_GETCHECK, 0, 0) == BST_CHECKED) != on) click_button(d, 1679);
      if (on) choose_entry(d, 1690, 1);  // percents
    });
  };
  marks(true);
  EXPECT_EQ(row().marks.style.bVisible, 1);
  EXPECT_EQ(row().marks.style.nStyle, 1);
  cairo_surface_t* marked = chart_image();
  EXPECT_TRUE(differ(cairo_surface_reference(unmarked), cairo_surface_reference(marked)));
  marks(false);
  EXPECT_EQ(row().marks.style.bVisible, 0);
  EXPECT_FALSE(differ(unmarked, chart_image()));
  cairo_surface_destroy(marked);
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
          cairo_surface_t* image = plat_window_image(b);
          EXPECT_TRUE(delvo_test::matches_golden(image, "prop_border_editor", {24, 40}));
          cairo_surface_destroy(image);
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
    EXPECT_EQ(tab_texts(d, 1576), (std::vector<std::u16string>{u"General", u"Extra", u"Format", u"Series", u"Marks"}));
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

// Each pie setting the chart draws, changed in turn on the pie's pages as
// a user changes it: the chart draws the pie differently after every one.
TEST_F(GraphPages, EachDrawnPieSettingChangesThePie) {
  edit_and_confirm([](HWND d) { choose_entry(d, 1543, 5); });
  ASSERT_EQ(row().nSeriesType, 5);
  struct drawn_setting {
    const char* name;
    std::vector<page_edit> edits;
  };
  const drawn_setting cases[] = {
      {"rotation", {{CIRCLED_OPTIONS, {how::type, 1786, u"45"}}}},
      {"circled", {{CIRCLED_OPTIONS, {how::click, 1679}}}},
      {"tilted", {{CIRCLED_OPTIONS, {how::click, 1680}}}},
      {"total angle", {{PIE_OPTIONS, {how::type, 1481, u"200"}}}},
      {"biggest slice exploded", {{PIE_OPTIONS, {how::type, 1779, u"30"}}}},
      {"border width", {{PIE_OPTIONS, {how::click, 1777}, PEN, {how::type, 1588, u"4"}}}},
      {"gradient", {{PIE_OPTIONS, {how::gradient, 1597}}}},
      {"palette", {{PIE_COLOURS, {how::choose, 1774, nullptr, 3}}}},
      // One colour for every slice: the series' own colour.
      {"one colour",
       {{PIE_COLOURS, {how::click, 1775}}, {PIE_COLOURS, {how::click, 1773}},
        {PIE_COLOURS, {how::palette, 1776, nullptr, 9}}}},
  };
  for (const drawn_setting& c : cases) {
    SCOPED_TRACE(c.name);
    cairo_surface_t* before = chart_image();
    edit_and_confirm([&c](HWND d) {
      for (const page_edit& e : c.edits) make_edit(d, e);
    });
    EXPECT_TRUE(differ(before, chart_image()));
  }
  // One colour: every slice in it, none in the palette's colours.
  EXPECT_GT(chart_pixels(CColourPicker::palette[9]), 0);
}

// Each marks setting the chart draws, changed in turn on the marks' pages
// of a line series whose marks are shown: every change is seen.
TEST_F(GraphPages, EachDrawnMarksSettingChangesTheMarks) {
  edit_and_confirm([](HWND d) {
    make_edit(d, {MARKS_STYLE, {how::click, 1679}});
    make_edit(d, {{{1576, 5}}, {how::click, 1642}});  // out of the legend: the plot takes the chart's width
  });
  ASSERT_EQ(row().marks.style.bVisible, 1);
  struct drawn_setting {
    const char* name;
    page_edit edit;
  };
  const drawn_setting cases[] = {
      {"style", {MARKS_STYLE, {how::choose, 1690, nullptr, 1}}},
      {"every other point", {MARKS_STYLE, {how::type, 1697, u"2"}}},
      {"text in the series' colour", {MARKS_STYLE, {how::click, 1708}}},
      {"shadow", {MARKS_STYLE, {how::click, 1597}, SHADOW, {how::click, 1579}}},
      {"callout length", {MARKS_ARROWS, {how::type, 1715, u"20"}}},
      {"callout head", {MARKS_ARROWS, {how::choose, 1710, nullptr, 2}}},
      {"callout width", {MARKS_ARROWS, {how::click, 1709}, PEN, {how::type, 1588, u"3"}}},
      {"symbol", {SYMBOL_FORMAT, {how::click, 1679}}},
      {"symbol frame", {SYMBOL_BORDER, {how::click, 1725}, PEN, {how::type, 1588, u"2"}}},
      {"margins", {MARGINS, {how::type, 1721, u"60"}}},
      {"frame hidden", {MARKS_BORDER, {how::click, 1725}, PEN, {how::click, 1579}}},
      {"font", {MARKS_TEXT, {how::font, 1738}}},
      {"box transparent", {BOX, {how::click, 1680}}},
  };
  for (const drawn_setting& c : cases) {
    SCOPED_TRACE(c.name);
    cairo_surface_t* before = chart_image();
    edit_and_confirm([&c](HWND d) { make_edit(d, c.edit); });
    EXPECT_TRUE(differ(before, chart_image()));
  }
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
  answer_gradient_editor();
  edit_series([](HWND d) {
    select_tab(d, 1576, 3);  // a bar's Format
    click_button(d, 1753);
  });
  EXPECT_EQ(row().bar.gradient.bVisible, 1);
  EXPECT_TRUE(differ(before, chart_image()));
}

// "Copy label to" writes the graph's own titles (not the dialog's copy of
// the row): a label of two lines fills the title's list with two lines, a
// quoted line break staying inside its piece; an empty line is kept.
TEST_F(GraphPages, CopyLabelFillsTheTitle) {
  open_parameters();
  on_dialog(
      220,
      [](HWND c) {
        EXPECT_EQ(SendMessageW(find_item(c, 1790), CB_GETCURSEL, 0, 0), 8);
        set_item_text(c, 1791, u"\"first\r\nhalf\"\r\n\r\nsecond");
        choose_entry(c, 1790, 6);
        click_button(c, 1793);
        click_button(c, IDOK);
      },
      0);
  edit_series([](HWND d) { click_button(d, 1789); }, IDCANCEL);
  const CStringArray& title = record()->arrTitleText;
  ASSERT_EQ(title.GetSize(), 3);
  EXPECT_EQ(title[0], CString(u"\"first\r\nhalf\""));
  EXPECT_EQ(title[1], CString());
  EXPECT_EQ(title[2], CString(u"second"));
}

// What one of the graph control's page edits is given, and the prompt
// that refuses it.
struct refused_entry {
  const char16_t* tab;
  int edit;
  const char16_t* typed;
  const char16_t* prompt;
};

// The graph control's own pages: a value out of range, text where a number
// belongs and an empty field are refused with the framework's prompt when
// the edit is left, and the record keeps every value it had; the value
// typed back is taken.
TEST_F(GraphPages, TheGraphPagesRefuseBadValues) {
  properties_of(6);
  GRAPH_SETTINGS* g = record(6);
  g->nType = 13;  // the bounds are usable for a sensitivity graph only
  auto fields = [g] {
    std::vector<double> v{double(g->nDefaultLineWidth), g->fXAxisConvert, g->fXAxisOffset,
                          double(g->bShowBandLines)};
    for (float bound : g->arrBandPercent) v.push_back(bound);
    for (COLORREF c : g->arrBandColours) v.push_back(double(c));
    return v;
  };
  // Leaving an edit: a click on a neighbouring edit of the same page.
  auto neighbour = [](int edit) {
    switch (edit) {
      case 1144: return 1151;
      case 1151: return 1146;
      case 1146: return 1144;
      case 1415: return 1428;
      default: return 1415;
    }
  };
  const refused_entry cases[] = {
      {u"Advanced 1", 1144, u"30", u"Enter a whole number from 1 to 20."},
      {u"Advanced 1", 1144, u"0", u"Enter a whole number from 1 to 20."},
      {u"Advanced 1", 1144, u"three", u"Enter a whole number."},
      {u"Advanced 1", 1144, u"", u"Enter a whole number."},
      {u"Advanced 1", 1146, u"", u"Enter a number."},
      {u"Advanced 1", 1146, u"1..5", u"Enter a number."},
      {u"Advanced 1", 1151, u"ten", u"Enter a number."},
      {u"Sensitivity", 1415, u"150", u"Enter a number from 0 to 100."},
      {u"Sensitivity", 1434, u"-1", u"Enter a number from 0 to 100."},
      {u"Sensitivity", 1415, u"fifty", u"Enter a number."},
      {u"Sensitivity", 1428, u"", u"Enter a number."},
  };
  for (const refused_entry& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.edit << " \"" << plat_utf16_to_utf8(c.typed) << "\"");
    // Each case from the properties opened afresh.
    properties_of(6);
    show_tab(c.tab);
    ASSERT_TRUE(IsWindowEnabled(page_item(c.edit)));
    const std::u16string before = item_text(page_item(c.edit));
    const std::vector<double> kept = fields();
    plat_responder_clear_log();
    type_into(c.edit, c.typed);
    if (!*c.typed) press_key(VK_DELETE);
    click_item(neighbour(c.edit));
    EXPECT_TRUE(message_shown(c.prompt));
    EXPECT_EQ(fields(), kept);
    // The prompt closed, the user is back on the sheet.
    EXPECT_TRUE(IsWindowVisible(sheet()));
    EXPECT_EQ(GetActiveWindow(), sheet());
    // The old value typed back is taken without a word.
    properties_of(6);
    show_tab(c.tab);
    plat_responder_clear_log();
    type_into(c.edit, before);
    click_item(neighbour(c.edit));
    EXPECT_TRUE(plat_responder_log().empty());
    EXPECT_EQ(fields(), kept);
  }
  // Good values reach the record.
  properties_of(6);
  show_tab(u"Advanced 1");
  type_into(1144, u"3");
  click_item(1151);
  type_into(1146, u"2.5");
  click_item(1144);
  EXPECT_EQ(g->nDefaultLineWidth, 3);
  EXPECT_EQ(g->fXAxisOffset, 2.5f);
  show_tab(u"Sensitivity");
  type_into(1415, u"60");
  click_item(1428);
  EXPECT_EQ(g->arrBandPercent[0], 60.0f);
}

// The graph control's series: its settings dialog has only "General"; the
// check box of a row is its right-hand axis.
TEST_F(GraphPages, TheGraphSeriesAndTheirAxis) {
  properties_of(6);
  show_tab(u"Parameters");
  edit_series([](HWND d) {
    EXPECT_EQ(tab_texts(d, 1576), std::vector<std::u16string>{u"General"});
  });
  HWND list = page_item(1137);
  ASSERT_TRUE(IsWindowVisible(list));
  EXPECT_FALSE(IsWindowVisible(page_item(1356)));
  EXPECT_TRUE(IsWindowVisible(page_item(1156)));
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, 0, LPARAM(&r));
  click_at(list, r.left + 6, (r.top + r.bottom) / 2);
  EXPECT_EQ(record(6)->arrSeries[0]->bRightAxis, 1);
}

// A series field of the settings dialog's pages, what is typed into it and
// the field of the row it edits.
struct refused_series_entry {
  int series_type;  // chosen on the General page first
  std::vector<std::pair<int, int>> tabs;  // (tab control, tab) from the outside in
  int edit;
  const char16_t* typed;
  const char16_t* prompt;
  double (*field)(const PROP_GRAPH_ROW&);
};

// The series pages take every keystroke: a number field cleared or given
// text is refused with the framework's prompt and the row keeps the field's
// last value, through OK as well.
TEST_F(GraphPages, TheSeriesPagesRefuseTextInNumberFields) {
  open_parameters();
  const refused_series_entry cases[] = {
      {0, {{1576, 3}}, 1147, u"", u"Enter a whole number.",
       [](const PROP_GRAPH_ROW& r) { return double(r.line.nTransparency); }},
      {0, {{1576, 3}}, 1152, u"high", u"Enter a whole number.",
       [](const PROP_GRAPH_ROW& r) { return double(r.line.nHeight3D); }},
      {5, {{1576, 2}, {1688, 0}}, 1481, u"half", u"Enter a whole number.",
       [](const PROP_GRAPH_ROW& r) { return double(r.pie.nTotalAngle); }},
      {5, {{1576, 2}, {1688, 2}}, 1783, u"", u"Enter a number.",
       [](const PROP_GRAPH_ROW& r) { return double(r.pie.fGroupValue); }},
      {1, {{1576, 3}}, 1759, u"deep", u"Enter a whole number.",
       [](const PROP_GRAPH_ROW& r) { return double(r.bar.nBarDepthPercent); }},
  };
  for (const refused_series_entry& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.edit << " \"" << plat_utf16_to_utf8(c.typed) << "\"");
    if (row().nSeriesType != c.series_type) edit_series([&c](HWND d) { choose_entry(d, 1543, c.series_type); });
    ASSERT_EQ(row().nSeriesType, c.series_type);
    const double kept = c.field(row());
    plat_responder_clear_log();
    edit_series([&c](HWND d) {
      for (const auto& [tabs, tab] : c.tabs) select_tab(d, tabs, tab);
      ASSERT_TRUE(enabled(d, c.edit));
      set_item_text(d, c.edit, c.typed);
    });
    EXPECT_TRUE(message_shown(c.prompt));
    EXPECT_EQ(c.field(row()), kept);
  }
}

// What the pages wrote survives the screen file: the chart graph's series
// (colour, marks, border width) and the graph control's settings are
// edited through the pages, the screen is saved and opened again, and the
// new controls read back the same settings and draw the same chart.
TEST_F(GraphPages, TheSettingsSurviveSavingTheScreen) {
  open_parameters();
  const int entry = unused_entry();
  ASSERT_GE(entry, 0);
  const COLORREF colour = CColourPicker::palette[entry];
  on_palette(entry);
  edit_series([](HWND d) {
    select_tab(d, 1576, 3);
    click_button(d, 1527);
    click_button(d, 1672);
    on_dialog(
        195,
        [](HWND b) {
          set_item_text(b, 1588, u"4");
          click_button(b, IDOK);
        },
        0);
    click_button(d, 1578);
    select_tab(d, 1576, 6);
    select_tab(d, 1688, 0);
    click_button(d, 1679);
    choose_entry(d, 1690, 1);
  });
  properties_of(6);
  show_tab(u"Advanced 1");
  type_into(1144, u"3");
  click_item(1151);
  click_item(1160);  // show one run
  show_tab(u"Titles");
  type_into(1526, u"Births");
  show_tab(u"Parameters");
  choose(1156, 4);  // Point
  cairo_surface_t* drawn = chart_image();

  ASSERT_TRUE(save_and_reopen_screen());
  const PROP_GRAPH_ROW& r = row();
  EXPECT_EQ(r.line.bUseDefaultFill, 0);
  EXPECT_EQ(r.line.clrColour, colour);
  EXPECT_EQ(r.line.penBorder.nWidth, 4);
  EXPECT_EQ(r.marks.style.bVisible, 1);
  EXPECT_EQ(r.marks.style.nStyle, 1);
  const GRAPH_SETTINGS* g = record(6);
  EXPECT_EQ(g->nDefaultLineWidth, 3);
  EXPECT_EQ(g->bShowOneRun, 1);
  EXPECT_EQ(g->strTitleTemplate, CString(u"Births"));
  EXPECT_EQ(g->nType, 4);
  EXPECT_FALSE(differ(drawn, chart_image()));
}

// A colour picked in one of the graph's sixteen "Colours" pickers (its own
// colours used) is that series colour of the graph; the chart graph's
// "Show graph properties" opens the chart's editor over the sheet.
TEST_F(GraphPages, TheSeriesColoursAndTheChartEditorAreReached) {
  properties_of(6);
  show_tab(u"Colours");
  GRAPH_SETTINGS* g = record(6);
  if (SendMessageW(page_item(1369), BM_GETCHECK, 0, 0) == BST_CHECKED) {
    click_item(1369);
    advance(1000);
  }
  ASSERT_FALSE(g->bDefaultColours);
  ASSERT_NE(g->arrSeriesColours[3], CColourPicker::palette[9]);
  on_palette(9);
  click_item(1374);  // the fourth series' colour
  advance(1000);
  EXPECT_EQ(g->arrSeriesColours[3], CColourPicker::palette[9]);

  properties_of(21);
  show_tab(u"Graph");
  std::u16string opened;
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND editor) {
                                                          opened = item_text(editor);
                                                          for (HWND c = GetWindow(editor, GW_CHILD); c;
                                                               c = GetWindow(c, GW_HWNDNEXT)) {
                                                            const std::u16string t = item_text(c);
                                                            if (t == u"Close" || t == u"&Close" || t == u"Cancel" ||
                                                                t == u"OK") {
                                                              delvo_test::click_item(editor, GetDlgCtrlID(c));
                                                              return;
                                                            }
                                                          }
                                                        })},
                                      u"", 1));
  click_item(1474);
  EXPECT_EQ(opened, u"Chart Editor");
  EXPECT_TRUE(IsWindowVisible(sheet()));
}

}  // namespace
}  // namespace prop_test

#pragma once
// Test code: the designer with a graph, a chart graph and a table on the
// start screen, the model run once, and what the graph tests ask of it:
// the chart graph's series opened in its settings dialog, the chart's part
// of the screen, colours the chart does not show yet.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/graph_settings.h"
#include "platform/chart/chart_ctrl.h"
#include "platform/colour_picker/colour_picker.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_graph_test_support.h"
#include "prop/tests/prop_host.h"

namespace prop_test {

// How a page's setting is changed, as a user changes it.
enum class how {
  click,     // a check box or button clicked
  type,      // `text` typed into an edit (or a combo box's edit)
  choose,    // entry `index` of a list chosen
  palette,   // the colour button clicked and palette entry `index` picked
  gradient,  // the button opens the gradient editor: its "visible" switched
  font,      // the button opens the font dialog: a face, a height and a colour picked
};

struct step {
  how what = how::click;
  int id = 0;
  const char16_t* text = nullptr;
  int index = 0;
};

// The templates of the chart element editors a page's button opens.
constexpr int PEN = 195, PATTERN = 561, SHADOW = 555, POINTER = 563;

using tabs = std::vector<std::pair<int, int>>;

// The pages of a line series' "Marks" tab: Style, Arrows, Symbol (itself
// Format and Border), Margins, Box format, Border, Text (itself Text).
inline const tabs MARKS_STYLE{{1576, 6}, {1688, 0}}, MARKS_ARROWS{{1576, 6}, {1688, 1}},
    SYMBOL_FORMAT{{1576, 6}, {1688, 2}, {1688, 0}}, SYMBOL_BORDER{{1576, 6}, {1688, 2}, {1688, 1}},
    MARGINS{{1576, 6}, {1688, 3}}, BOX{{1576, 6}, {1688, 4}}, MARKS_BORDER{{1576, 6}, {1688, 5}},
    MARKS_TEXT{{1576, 6}, {1688, 6}, {1688, 0}};

// The pages of a pie series' "Format" tab: Options, Circled (itself
// Options and Radius), Group Slices, Colours, Marks.
inline const tabs PIE_OPTIONS{{1576, 2}, {1688, 0}}, CIRCLED_OPTIONS{{1576, 2}, {1688, 1}, {1688, 0}},
    CIRCLED_RADIUS{{1576, 2}, {1688, 1}, {1688, 1}}, PIE_GROUP{{1576, 2}, {1688, 2}},
    PIE_COLOURS{{1576, 2}, {1688, 3}}, PIE_MARKS{{1576, 2}, {1688, 4}};

// A change on one page of the settings dialog: the way to the page ((tab
// control, tab) from the outside in), the step there, and for a button
// that opens a pen, pattern, shadow or pointer editor, that editor's
// template and the step made inside it before its OK.
struct page_edit {
  tabs path;
  step edit;
  int editor = 0;
  step in_editor{};
};

// One step on `page` (or on an editor).
// The next "Gradient Editor" shown gets its gradient made visible and OK.
inline void answer_gradient_editor() {
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.caption = u"Gradient Editor";
  rule.times = 1;
  plat_ui_action visible;
  visible.type = plat_ui_action::press;
  visible.id = 1201;
  plat_ui_action ok;
  ok.type = plat_ui_action::press;
  ok.id = IDOK;
  rule.actions = {visible, ok};
  plat_responder_add(rule);
}

inline void apply(HWND page, const step& s) {
  switch (s.what) {
    case how::click: click_button(page, s.id); break;
    case how::type: set_item_text(page, s.id, s.text); break;
    case how::choose: choose_entry(page, s.id, s.index); break;
    case how::palette:
      on_palette(s.index);
      click_button(page, s.id);
      break;
    case how::gradient:
      answer_gradient_editor();
      click_button(page, s.id);
      break;
    case how::font: {
      plat_ui_rule rule;
      rule.kind = PLAT_UI_FONT;
      rule.times = 1;
      plat_ui_action pick;
      pick.type = plat_ui_action::pick_font;
      pick.text = u"DejaVu Serif";
      pick.value = uint32_t(-21);
      pick.id = FW_BOLD;
      plat_ui_action colour;
      colour.type = plat_ui_action::pick_colour;
      colour.value = RGB(0, 0, 255);
      rule.actions = {pick, colour};
      plat_responder_add(rule);
      click_button(page, s.id);
      break;
    }
  }
}

// The change `e` made inside the settings dialog `dialog`.
inline void make_edit(HWND dialog, const page_edit& e) {
  HWND page = select_path(dialog, e.path);
  ASSERT_TRUE(page != nullptr);
  if (e.editor)
    on_dialog(
        e.editor,
        [&e](HWND editor) {
          apply(editor, e.in_editor);
          click_button(editor, IDOK);
        },
        0);
  apply(page, e.edit);
}

inline uint32_t pixel_of(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

class GraphPages : public PropHost {
 protected:
  GraphPages() { graph_controls = true; }
  void SetUp() override {
    PropHost::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    open_designer();
    ASSERT_TRUE(run_model(lib));
    pump();
  }
  // The sheet's tab with `caption` shown.
  void show_tab(const std::u16string& caption) {
    const auto captions = tab_captions();
    const auto at = std::find(captions.begin(), captions.end(), caption);
    ASSERT_NE(at, captions.end()) << plat_utf16_to_utf8(caption);
    click_tab(int(at - captions.begin()));
  }
  GRAPH_SETTINGS* record(int type = 21) { return static_cast<GRAPH_SETTINGS*>(block(type)->pTypeData); }
  PROP_GRAPH_ROW& row() { return *record()->arrSeries[0]; }
  // The sheet on the chart graph's "Parameters" page.
  void open_parameters(int type = 21) {
    properties_of(type);
    click_tab(4);
  }
  // The series row opened in the settings dialog, `call` run inside it.
  void edit_series(std::function<void(HWND)> call, int result = IDOK) {
    on_dialog(194, std::move(call), result);
    double_click_row(GetDlgItem(page(), 1137) && IsWindowVisible(GetDlgItem(page(), 1137)) ? 1137 : 1356, 0);
    advance(1000);  // the next click is no double click
  }
  // The settings dialog on the first series of the chart graph (21) or the
  // graph (6); `call` runs inside it and ends it with its OK button, as a
  // user does.
  void edit_and_confirm(std::function<void(HWND)> call, int type = 21) {
    if (type == 21) {
      open_parameters();
    } else {
      properties_of(type);
      show_tab(u"Parameters");
    }
    edit_series(
        [call](HWND d) {
          call(d);
          click_button(d, IDOK);
        },
        0);
  }
  // The chart graph's series made from its first row, or null.
  const chart::CChartSeries* first_series() {
    for (HWND child = GetWindow(control_window(21), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (chart::CChartCtrl* chart = chart::CChartCtrl::FromHandle(child))
        for (int i = 0; i < chart->SeriesCount(); ++i)
          if (chart->Series(i).title.rfind(u"DelvoSeries_0", 0) == 0) return &chart->Series(i);
    return nullptr;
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

}  // namespace prop_test

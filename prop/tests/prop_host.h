#pragma once
// Test code: libDelvoU.so loaded as a designer host loads it (type 2, or 11
// with the network library), with the real property editor beside it (and
// the stand-ins of the customer library and the network library),
// the real engine and a project whose start screen holds one control of
// each type the sheet's pages edit. The sheet is reached as a user reaches
// it: the control focused, the properties command sent to the view, the
// sheet's tabs and controls clicked and typed into with injected input.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "common/control_records.h"
#include "platform/framework/afxwin.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

class CScreenDoc;

namespace prop_test {

// The captions of a tab strip's tabs, in order.
std::vector<std::u16string> tab_strip_texts(HWND tabs);

// Where each control of the start screen is (top-left corner, size).
struct placed {
  int type;
  int x, y, width, height;
};
// One control of each type, in the order they are placed.
const std::vector<placed>& start_screen_controls();
// Whether the start screen holds, below its top rows of controls (a static
// frame and a media player beside them), a graph, a chart graph and a table
// instead of its other controls (PropHost::graph_controls, from SetUp).
bool& graph_controls_on_screen();
// The place of the first control of `type`.
const placed& place_of(int type);
// The filled rectangle drawn on the screen (type 0).
const placed& drawn_shape();

class PropHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The view in the shown frame, the project opened, design mode on.
  void open_designer();
  // The host's loop: every waiting message through the library's filter.
  void pump();
  // The control window of the first control of `type`.
  HWND control_window(int type);
  // Its property block (WM_USER+50 wParam 0, as the editor asks it).
  PROP_CONTROL* block(int type);
  // The control focused and the properties command sent to the view.
  void properties_of(int type);
  // The screen itself in the sheet (the view focused).
  void properties_of_screen();
  // The sheet, or null when it has not been made.
  HWND sheet();
  std::vector<std::u16string> tab_captions();
  int active_tab();
  // Selects tab `index` with a click on it.
  void click_tab(int index);
  HWND page();
  HWND page_item(int id);
  // A click on an item of the current page (its centre).
  void click_item(int id);
  // Focuses an item of the current page and types `text` after selecting
  // all of it.
  void type_into(int id, const std::u16string& text);
  // Entry `index` of the current page's combo box `id` chosen as a user
  // does: its list dropped with a click on its arrow and the entry clicked
  // there (reached with the keys when out of sight).
  void choose(int id, int index);
  std::u16string item_text(HWND window);
  void click_at(HWND window, int x, int y);
  // Two clicks at one point, as a double click.
  void double_click_at(HWND window, int x, int y);
  // A double click on row `row` of the current page's list box `id`.
  void double_click_row(int id, int row);
  // Keys pressed and text typed, as the keyboard makes them.
  void press_key(UINT vk);
  void type_text(const std::u16string& text);
  // Everything in the focused field selected with the keys (Ctrl+Home,
  // then Ctrl+Shift+End), for what is typed next to replace it.
  void select_all();
  // Entry `index` of the focused combo box reached with the keys (Home,
  // then Down), as in a list edited in place.
  void key_to_entry(int index);
  // The value of a model variable (CommandProc 107).
  float value(const char16_t* name);
  // The screen view's client area as the user sees it (a new image).
  cairo_surface_t* view_image();
  // One pixel of the view's client area as a COLORREF.
  COLORREF view_pixel(int x, int y);
  // The screen saved by the view's Save command, then opened again from
  // its file by the library: the controls are new ones, read from what was
  // written. False when either step failed.
  bool save_and_reopen_screen();

  // Set by a fixture before SetUp: the project gets the sample scripts.
  bool scripts_in_project = false;
  // Set by a fixture before SetUp: the project also holds the sample's
  // graphs screen (SCREENS/Graphs.QNN).
  bool graphs_screen_in_project = false;
  // Set by a fixture before SetUp: the host type given to Dll_Init.
  int host_type = 2;
  // Set by a fixture before SetUp: the start screen also holds a graph, a
  // chart graph and a table (the graph, table and command tests).
  bool graph_controls = false;
  // The pauses between clicks (no double click) move the layer's clock,
  // not the world's.
  delvo_test::scoped_manual_clock clock;
  // Set by a fixture before SetUp: what it adds to the start screen before
  // the screen is written (the controls placed, their IDs given).
  std::function<void(CScreenDoc&)> edit_start_screen;
  // Equations a fixture adds to the test model.
  std::string extra_equations;
  // The variable of the table's row (with the graph controls on screen).
  std::u16string table_variable = u"Population";
  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  HMODULE lib = nullptr;
  int (*command)(int, intptr_t, void*) = nullptr;
  int (*filter)(MSG*) = nullptr;
  int (*open)(const char16_t*, int, int, int) = nullptr;
  CWnd* view = nullptr;
  CWinApp* app = nullptr;
  CWnd frame;
  std::string project;
};

}  // namespace prop_test

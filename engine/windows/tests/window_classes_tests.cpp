// The engine's window classes, its colours, the screen's measurements with
// and without multi-monitor functions, fonts from font records, the list of
// modeless dialogs, the divider, and the do-nothing procedure's classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/windows/engine_window_procs.h"
#include "engine/windows/tooltip.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/icons.h"

namespace {

// Checks the engine's window classes and what is built around them: attributes and error codes,
// screen measurements, colours, fonts, the modeless list, the divider and packed window positions.
// The fixture registers the classes for each test and removes them afterwards; the tests that fail
// a registration on purpose or remove the classes midway register them again before they end.
// Screen tests replace the lookup of the monitor functions, a setting that the teardown puts back
// to the platform's own. The modeless tests need no windows and use plain made-up handles.
class engine_classes : public window_test::fixture {
 protected:
  // Registration returns 1 for success and a negative code for the class that failed, so a class
  // left over from another test would show here.
  void SetUp() override {
    window_test::fixture::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
  }
  // A class cannot be unregistered while a window of it exists, so the window fixture closes down
  // first and the classes go second. The null lookup stands for the platform's own monitor
  // functions.
  void TearDown() override {
    window_test::fixture::TearDown();
    unregister_window_classes();
    set_monitor_function_lookup(nullptr);
  }
};

TEST_F(engine_classes, classes_carry_the_table_attributes) {
  // One row of the expected class table; `extra` is the count of window bytes, `cursor` only tells
  // whether the class has one.
  struct class_case {
    const char16_t* name;
    UINT style;
    int extra;
    intptr_t background;  // system colour index + 1, 0 none
    bool cursor;
  };
  const std::vector<class_case> cases = {
      {u"Trevik_application", 0, 0, 0, true},
      {u"Trevik_colorbutton", 0, 6, COLOR_BTNFACE + 1, false},
      {u"Trevik_text", 0, 4, COLOR_WINDOW + 1, true},
      {u"Trevik_lookup", 0, 0, COLOR_WINDOW + 1, false},
      {u"Trevik_divider", 0, 0, COLOR_WINDOW + 1, true},
      {u"Trevik_sketch", CS_DBLCLKS | CS_CLASSDC, 8, 0, true},
      {u"Trevik_longlist", CS_DBLCLKS, 8, COLOR_WINDOW + 1, true},
      // The system reports a version of 4 or later: the info background.
      {u"trevik_TOOLTIP", 0, 4, COLOR_INFOBK + 1, true},
  };
  for (const class_case& c : cases) {
    // Copies the UTF-16 name unit by unit into a narrow string for the trace, which works because
    // the class names are ASCII.
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    WNDCLASSW wc{};
    // Class names are found without regard to case, so the oddly spelled tooltip row finds its
    // class too.
    ASSERT_TRUE(GetClassInfoW(nullptr, c.name, &wc));
    EXPECT_EQ(wc.style, c.style);
    EXPECT_EQ(wc.cbWndExtra, c.extra);
    // A class background may be a system colour index plus one in place of a brush handle, so the
    // handle is compared as a number.
    EXPECT_EQ(static_cast<intptr_t>(handle_id(wc.hbrBackground)), c.background);
    EXPECT_EQ(wc.hCursor != nullptr, c.cursor);
  }
  EXPECT_EQ(engine_is_nt, 1);
  EXPECT_NE(engine_version_mark, 0);
}

TEST_F(engine_classes, cursors_are_the_arrow_hourglass_and_sizing_shapes) {
  struct cursor_case {
    const char16_t* name;
    LPCWSTR cursor;
  };
  for (const cursor_case& c : std::vector<cursor_case>{{u"Trevik_graphics", IDC_ARROW},
                                                       {u"Trevik_wip", IDC_WAIT},
                                                       {u"Trevik_divider", IDC_SIZENS}}) {
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(nullptr, c.name, &wc));
    // LoadCursor hands out one shared handle for a system cursor, so equal handles mean equal
    // shapes.
    EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, c.cursor));
  }
}

TEST_F(engine_classes, a_class_that_cannot_be_registered_ends_with_its_code) {
  // `taken` is a class name that is occupied beforehand, `code` the result registration must then
  // give.
  struct failure_case {
    const char16_t* taken;
    int code;
  };
  const std::vector<failure_case> cases = {
      {u"Trevik_application", -2}, {u"Trevik_text", -12}, {u"Trevik_divider", -238}, {u"Trevik_tooltip", -35}};
  for (const failure_case& c : cases) {
    // The fixture has already registered everything, so the names are freed before one of them is
    // occupied by a foreign class.
    unregister_window_classes();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = c.taken;
    ASSERT_TRUE(RegisterClassW(&wc));
    EXPECT_EQ(register_window_classes(), c.code);
    // Clears away whatever the failed call registered before it stopped, then the foreign class
    // goes, so the next round starts with no names taken.
    unregister_window_classes();
    UnregisterClassW(c.taken, nullptr);
  }
  // With all names free again registration succeeds, which also leaves the fixture the state it
  // had after its setup.
  EXPECT_EQ(register_window_classes(), 1);
}

TEST_F(engine_classes, a_tooltip_left_shown_goes_with_the_classes_so_they_register_again) {
  HWND target = window_test::make("target", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  // The tooltip is a window of one of the classes. If it stayed, its class could not be removed
  // and the second registration would fail on the taken name.
  tooltip_show(nullptr, "tip", target, 0);
  ASSERT_NE(tooltip_window(), nullptr);
  unregister_window_classes();
  EXPECT_EQ(register_window_classes(), 1);
  EXPECT_EQ(tooltip_window(), nullptr);
}

TEST_F(engine_classes, do_nothing_classes_make_no_windows_and_the_others_do) {
  // CreateWindowEx returns null when the procedure answers WM_NCCREATE with 0. That is why a class
  // whose procedure does nothing yields no window.
  struct creation_case {
    const char16_t* name;
    bool created;
  };
  const std::vector<creation_case> cases = {
      {u"Trevik_application", false}, {u"Trevik_tslider", true}, {u"Trevik_scaler", false},
      {u"Trevik_sketch_parent", true}, {u"Trevik_text", true},    {u"Trevik_divider", true},
  };
  for (const creation_case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    HWND w = CreateWindowExW(0, c.name, u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(w != nullptr, c.created);
    if (w) DestroyWindow(w);
  }
}

TEST_F(engine_classes, only_the_sketch_parent_answers_the_identify_message) {
  HWND parent = CreateWindowExW(0, u"Trevik_sketch_parent", u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
  HWND text = CreateWindowExW(0, u"Trevik_text", u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(parent && text);
  // The answer is the address of the procedure itself, so it tells which procedure a window runs;
  // other classes answer 0.
  EXPECT_EQ(SendMessageW(parent, MSG_ENGINE_IDENTIFY, 0, 0), reinterpret_cast<LRESULT>(&sketch_parent_proc));
  EXPECT_EQ(SendMessageW(text, MSG_ENGINE_IDENTIFY, 0, 0), 0);
  DestroyWindow(parent);
  DestroyWindow(text);
}

// ---- screen and monitors ----

// A system with a second monitor of 1024 x 768 left of the primary.
int two_monitor_metrics(int index) {
  switch (index) {
    case SM_XVIRTUALSCREEN: return -1024;
    case SM_YVIRTUALSCREEN: return 0;
    // The desktop is 2304 pixels wide and starts at -1024, so its right edge lies at -1024 + 2304
    // = 1280.
    case SM_CXVIRTUALSCREEN: return 1024 + 1280;
    // The height is that of the taller monitor, 1024 against 768.
    case SM_CYVIRTUALSCREEN: return 1024;
    default: return GetSystemMetrics(index);
  }
}
// Read by two_monitor_lookup at binding time, so a test sets it before it binds.
bool lookup_has_monitor_info = true;
// Finds a working GetSystemMetrics and, for the other names, the address of a do-nothing function,
// which is enough to count as found. With the flag off it leaves out GetMonitorInfoW alone, the
// case of a partly equipped system.
void* two_monitor_lookup(const char* name) {
  if (strcmp(name, "GetSystemMetrics") == 0) return reinterpret_cast<void*>(&two_monitor_metrics);
  if (strcmp(name, "GetMonitorInfoW") == 0 && !lookup_has_monitor_info) return nullptr;
  return reinterpret_cast<void*>(&no_op);  // present, never called here
}
// Stands for a system without any monitor functions.
void* no_functions_lookup(const char*) { return nullptr; }

TEST_F(engine_classes, the_screen_is_the_primary_one_without_monitor_functions) {
  plat_set_screen_size(800, 600);
  // The lookup must be replaced before measure_screen, which takes its numbers from the functions
  // bound through it.
  set_monitor_function_lookup(no_functions_lookup);
  measure_screen();
  EXPECT_EQ(bind_monitor_functions(), 0);
  EXPECT_EQ(engine_screen.origin_x, 0);
  EXPECT_EQ(engine_screen.origin_y, 0);
  EXPECT_EQ(engine_screen.width, 800);
  EXPECT_EQ(engine_screen.height, 600);
  EXPECT_EQ(engine_screen.dpi_x, 96);
  EXPECT_EQ(engine_screen.dpi_y, 96);
  // The screen size is platform state that the fixture does not reset. The two-monitor numbers
  // above count on a primary screen 1280 wide.
  plat_set_screen_size(1280, 1024);
}

TEST_F(engine_classes, a_monitor_left_of_the_primary_gives_a_negative_origin) {
  lookup_has_monitor_info = true;
  set_monitor_function_lookup(two_monitor_lookup);
  measure_screen();
  EXPECT_EQ(engine_screen.origin_x, -1024);
  EXPECT_EQ(engine_screen.width, 1280);  // the virtual width plus the origin
  EXPECT_EQ(engine_screen.height, 1024);
}

TEST_F(engine_classes, monitor_functions_bind_all_or_none_and_once) {
  lookup_has_monitor_info = false;
  set_monitor_function_lookup(two_monitor_lookup);
  EXPECT_EQ(bind_monitor_functions(), 0);
  // GetSystemMetrics was found before GetMonitorInfoW failed; a half-bound set would leave callers
  // with some functions and not others.
  EXPECT_EQ(bound_system_metrics(), nullptr);  // the ones found are cleared too
  lookup_has_monitor_info = true;
  EXPECT_EQ(bind_monitor_functions(), 0);  // bound once: not looked up again
  // Setting a lookup, even the same one, forgets the earlier result, so the next bind searches
  // again and now finds all the functions.
  set_monitor_function_lookup(two_monitor_lookup);
  EXPECT_EQ(bind_monitor_functions(), 1);
  set_monitor_function_lookup(nullptr);
  EXPECT_EQ(bind_monitor_functions(), 1);  // the platform's own functions
  plat_set_screen_size(800, 600);
  measure_screen();
  EXPECT_EQ(engine_screen.origin_x, 0);
  EXPECT_EQ(engine_screen.width, 800);
  EXPECT_EQ(engine_screen.height, 600);
  plat_set_screen_size(1280, 1024);
}

TEST_F(engine_classes, system_colours_make_brushes_and_a_pen_of_their_colours) {
  load_system_colours();
  EXPECT_EQ(engine_colours.button_face, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(engine_colours.button_shadow, GetSysColor(COLOR_BTNSHADOW));
  LOGBRUSH brush{};
  ASSERT_TRUE(GetObjectW(engine_colours.shadow_brush, sizeof brush, &brush));
  EXPECT_EQ(brush.lbColor, engine_colours.button_shadow);
  LOGPEN pen{};
  ASSERT_TRUE(GetObjectW(engine_colours.shadow_pen, sizeof pen, &pen));
  EXPECT_EQ(pen.lopnColor, engine_colours.button_shadow);
  // Kept to show that a reload deletes the old brush: GetObject on a deleted handle returns 0.
  // Callers must therefore not hold these handles across a reload.
  HBRUSH first = engine_colours.face_brush;
  load_system_colours();  // again, as when the system colours change
  EXPECT_FALSE(GetObjectW(first, sizeof brush, &brush)) << "the old brush is deleted";
}

// ---- fonts ----

LOGFONTW font_of(HFONT font) {
  // Takes the font over: it reads the record and deletes the handle, so the caller must not use it
  // again.
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  DeleteObject(font);
  return lf;
}

TEST_F(engine_classes, fonts_follow_the_record_size_style_and_scale) {
  HDC dc = CreateCompatibleDC(nullptr);
  // Heights are negative because they give the character height without internal leading. At 96
  // dots per inch 10 points are 10 * 96 / 72 = 13.3, so -13; scaled by 150 per cent they are 20,
  // and 12 points are 16. The escapement counts tenths of a degree, so 900 is a quarter turn. With
  // both turn flags set the result is 270 degrees.
  struct font_case {
    const char* name;
    int8_t size;
    uint8_t style;
    int scale;
    LONG height, weight;
    BYTE italic;
    LONG escapement;
  };
  const std::vector<font_case> cases = {
      {"10-point bold italic", 10, FONT_BOLD | FONT_ITALIC, 0, -13, 700, 1, 0},
      {"scale 100 is no scale", 10, FONT_BOLD | FONT_ITALIC, 100, -13, 700, 1, 0},
      {"scale 150", 10, 0, 150, -20, 400, 0, 0},
      {"turned a quarter", 12, FONT_TURN_90, 0, -16, 400, 0, 900},
      {"turned three quarters", 12, FONT_TURN_90 | FONT_TURN_270, 0, -16, 400, 0, 2700},
  };
  for (const font_case& c : cases) {
    SCOPED_TRACE(c.name);
    font_desc record{};
    record.size = c.size;
    record.style = c.style;
    strcpy(record.face, "Arial");
    LOGFONTW lf = font_of(create_font_from_spec(dc, &record, c.scale));
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfEscapement, c.escapement);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
  }
  DeleteDC(dc);
}

TEST_F(engine_classes, the_face_table_answers_before_the_enumeration) {
  // The table is shared by the process, so the test empties it again at its end.
  font_face_table_add("Zapf Symbols", 2);
  font_face_table_add("Alpha", 0);
  EXPECT_EQ(font_charset(nullptr, "Zapf Symbols"), 2);
  EXPECT_EQ(font_charset(nullptr, "No Such Face At All"), 0);
  font_face_table_clear();
}

// ---- modeless dialogs ----

TEST(modeless_list, adding_to_front_moves_an_entry_without_growing) {
  // The handles are only compared, so no windows are needed. The list goes from a, b, c to c, a, b
  // when c is added again at the front, and to c, b when a is removed. Adding and removing return
  // the entry's position, so a is removed at 1; a second try returns the count, 2.
  HWND a = make_handle<HWND>(0x10001), b = make_handle<HWND>(0x10002), c = make_handle<HWND>(0x10003);
  EXPECT_EQ(modeless_add(a, 1, 0), 0);
  EXPECT_EQ(modeless_add(b, 2, 0), 1);
  EXPECT_EQ(modeless_add(c, 3, 0), 2);
  EXPECT_EQ(modeless_add(c, 4, 1), 0);
  EXPECT_EQ(modeless_count(), 3);
  EXPECT_EQ(modeless_window(0), c);
  EXPECT_EQ(modeless_window(1), a);
  EXPECT_EQ(modeless_window(2), b);
  EXPECT_EQ(modeless_remove(a), 1);
  EXPECT_EQ(modeless_window(1), b);
  EXPECT_EQ(modeless_remove(a), 2) << "not found: the count";
  modeless_remove(b);
  modeless_remove(c);
  EXPECT_EQ(modeless_count(), 0);
}

TEST(modeless_list, the_list_grows_past_its_first_capacity) {
  std::vector<HWND> windows;
  for (uint32_t i = 1; i <= 25; ++i) windows.push_back(make_handle<HWND>(0x20000 + i));
  // Each call returns the new entry's position, so a lost or doubled entry shows at once while the
  // list grows.
  for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(modeless_add(windows[i], 0, 0), static_cast<int>(i));
  EXPECT_EQ(modeless_window(24), windows[24]);
  // The list is global and would carry these entries into other tests.
  for (HWND w : windows) modeless_remove(w);
  EXPECT_EQ(modeless_count(), 0);
}

// ---- divider ----

TEST_F(engine_classes, dragging_a_divider_reports_the_distance_beyond_it) {
  HWND parent = window_test::make("parent", WS_OVERLAPPED | WS_VISIBLE, {0, 0, 300, 300});
  // For a child window the menu argument is the control id; 77 comes back in the low word of
  // WM_COMMAND.
  HWND divider = CreateWindowExW(0, u"Trevik_divider", u"", WS_CHILD | WS_VISIBLE, 0, 100, 200, 20, parent,
                                 reinterpret_cast<HMENU>(intptr_t(77)), nullptr, nullptr);
  ASSERT_TRUE(divider);
  POINT top{10, 0};
  ClientToScreen(divider, &top);
  // The distance counts from the nearer edge of the 20-pixel divider: 30 below the top is 10 past
  // the bottom, 5 above the top is -5, and 12 lies inside, so nothing is sent.
  struct drag_case {
    const char* name;
    int dy;  // from the divider's top
    bool sends;
    LPARAM distance;
  };
  const std::vector<drag_case> cases = {
      {"30 below the top of a 20-pixel divider", 30, true, 10},
      {"5 above its top", -5, true, -5},
      {"inside it", 12, false, 0},
  };
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pressed 5 pixels below the top. The expected distances do not contain this 5, so they depend
    // on the divider's edges and not on where it was gripped.
    plat_inject_mouse_button(plat_mouse_button::left, true, POINT{top.x, top.y + 5});
    pump_until_idle();
    // Drops the messages of the press, so the log holds only what the move and the release cause.
    window_test::clear();
    plat_inject_mouse_move(POINT{top.x, top.y + c.dy});
    pump_until_idle();
    plat_inject_mouse_button(plat_mouse_button::left, false, POINT{top.x, top.y + c.dy});
    pump_until_idle();
    bool sent = false;
    for (const window_test::entry& e : window_test::log()) {
      if (e.hwnd == parent && e.message == WM_COMMAND) {
        sent = true;
        EXPECT_EQ(LOWORD(e.wparam), 77);
        // Narrowed to a signed 32-bit value so that a drag upwards compares as -5.
        EXPECT_EQ(static_cast<int32_t>(e.lparam), c.distance);
      }
    }
    EXPECT_EQ(sent, c.sends);
  }
}

TEST_F(engine_classes, window_positions_pack_top_over_left) {
  HWND parent = window_test::make("parent", WS_OVERLAPPED | WS_VISIBLE, {40, 30, 340, 330});
  HWND child = window_test::make("child", WS_CHILD | WS_VISIBLE, {7, 9, 50, 50}, parent);
  // The child's place counts from the parent's client area: (9 << 16) + 7 = 589831. Without a
  // parent, as in the next check, the screen is the origin: (30 << 16) + 40 = 1966120.
  EXPECT_EQ(window_pos_packed(child, parent), (9 << 16) + 7);
  EXPECT_EQ(window_pos_packed(parent, nullptr), (30 << 16) + 40);
}

}  // namespace

// libDelvoU.so as a host loads it, with the real core, controls and engine:
// a model made by the model builder, a project around it, commands run as a
// command button runs them, and texts expanded by the controls' macros. No
// stand-in takes the place of any part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/control_records.h"
#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/loader/loader.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/help.h"
#include "platform/win32/icons.h"
#include "platform/win32/loader.h"
#include "tests/support/fixture_folder.h"
#include "tests/support/platform_scope.h"
#include "platform/win32/tooltips.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "platform/tests/window_pixels.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace {

namespace fs = std::filesystem;

using init_fn = int (*)(CWinApp*, int, int);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);
using menu_fn = int (*)(COMMAND*);
using process_fn = int (*)(CString*, CString*, BOOL);
using view_fn = CWnd* (*)();
using filter_fn = int (*)(MSG*);
using route_fn = int (*)(UINT, int, void*, AFX_CMDHANDLERINFO*);

// A stock that grows by `rate` each month from 0 over ten months, and a
// constant that only commands set.
constexpr char MODEL_TEXT[] =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 0) ~ widgets ~ |\n"
    "inflow = rate ~ widgets/Month ~ |\n"
    "rate = 1 ~ widgets/Month ~ |\n"
    "reported = 0 ~ widgets ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "FINAL TIME = 10 ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n";

class host_app : public CWinApp {
 public:
  host_app() : CWinApp(u"library-test") {}
};

std::string bin_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 2 x 2 picture, 24 bits a pixel.
std::string small_bitmap() {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  u32(54 + 16);
  u32(0);
  u32(54);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  for (int row = 0; row < 2; ++row) b += std::string("\x20\x40\xC0\x20\x40\xC0\0\0", 8);
  return b;
}

class LibraryWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    const std::string builder = bin_folder() + "model-builder";
    if (!fs::exists(builder)) GTEST_SKIP() << "the model builder is not built";
    dir.write("widgets.mdl", MODEL_TEXT);
    const std::string build = "\"" + builder + "\" \"" + dir.file("widgets.mdl") + "\" \"" +
                                dir.file("widgets.qmf") + "\" > \"" + dir.file("builder.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << dir.read("builder.txt");

    lib = LoadLibraryW(u"DelvoU.dll");
    ASSERT_TRUE(lib != nullptr);
    init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
    open = reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile"));
    command = reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc"));
    menu = reinterpret_cast<menu_fn>(GetProcAddress(lib, "Dll_DoMenuCommand"));
    process = reinterpret_cast<process_fn>(GetProcAddress(lib, "Dll_ProcessString"));
    get_view = reinterpret_cast<view_fn>(GetProcAddress(lib, "Dll_GetView"));
    filter = reinterpret_cast<filter_fn>(GetProcAddress(lib, "Dll_FilterMsg"));
    route = reinterpret_cast<route_fn>(GetProcAddress(lib, "Dll_OnCmdMsg"));
    ASSERT_TRUE(init && open && command && menu && process && get_view && filter && route);
    frame.CreateEx(0, AfxRegisterWndClass(0), u"Delvo", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr);
    app.m_pMainWnd = &frame;
    ASSERT_EQ(init(&app, 5, 0), 1);
  }

  void TearDown() override {
    if (command) command(101, 0, nullptr);
    app.m_pMainWnd = nullptr;
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    if (lib) FreeLibrary(lib);
  }

  int run(int type, int sub, const char16_t* text) {
    COMMAND c;
    c.Type = type;
    c.nSubType = sub;
    c.strCmd = text;
    return menu(&c);
  }

  float value(const char16_t* name) {
    DELVOVALUE record;
    record.strName = name;
    EXPECT_EQ(command(107, reinterpret_cast<intptr_t>(&record), nullptr), 1) << CString(name).ToUtf8();
    return record.fValue;
  }

  // The view placed in the shown frame as a host places it, registered
  // with the engine.
  CWnd* show_view() {
    frame.ShowWindow(SW_SHOW);
    CWnd* view = get_view();
    RECT r{};
    GetClientRect(frame.GetSafeHwnd(), &r);
    view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, &frame, 0xE900);
    view->SendMessage(WM_USER + 21, 0, 0);
    pump();
    return view;
  }

  // The host's loop: every waiting message through the library's filter.
  void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      filter(&msg);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // A left click at a point of `window`'s client area, as the mouse makes it.
  void click(CWnd* window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window->GetSafeHwnd(), &at);
    plat_inject_click(at);
    pump();
  }

  // The sample project around the widgets model, without its start screen
  // when `start_screen` is false.
  std::string widgets_project(const std::string& name, bool start_screen = true) {
    const std::string project = dir.file(name + "/");
    delvo_test::sample_project spec;
    spec.model_stem = "widgets";
    spec.start_screen = start_screen;
    EXPECT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));
    return project;
  }

  std::string expand(const char16_t* text) {
    CString source(text), output;
    process(&output, &source, FALSE);
    return output.ToUtf8();
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  HMODULE lib = nullptr;
  init_fn init = nullptr;
  open_fn open = nullptr;
  command_fn command = nullptr;
  menu_fn menu = nullptr;
  process_fn process = nullptr;
  view_fn get_view = nullptr;
  filter_fn filter = nullptr;
  route_fn route = nullptr;
  host_app app;
  CWnd frame;
};

// A command sets a constant from a string variable through the macros of
// the engine command, the run uses it, and the run's values come back
// through the controls' macros: into the engine again, and into a text.
TEST_F(LibraryWiring, ValuesGoFromControlsToTheEngineAndBack) {
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.model_stem = "widgets";
  ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  EXPECT_EQ(value(u"rate"), 1.0f);

  EXPECT_EQ(run(10, 0, u"Assign String Variable:RATE_TEXT:5"), 1);
  // Without the macro flag the text goes as written, and the engine refuses it.
  EXPECT_NE(run(7, 0, u"SIMULATE>SETVAL|rate=@RATE_TEXT@"), 1);
  EXPECT_EQ(value(u"rate"), 1.0f);
  EXPECT_EQ(run(7, 1, u"SIMULATE>SETVAL|rate=@RATE_TEXT@"), 1);
  EXPECT_EQ(value(u"rate"), 5.0f);

  EXPECT_EQ(run(7, 0, u"MENU>RUN"), 1);
  EXPECT_EQ(value(u"stock"), 50.0f);
  EXPECT_EQ(run(7, 1, u"SIMULATE>SETVAL|reported=@stock@"), 1);
  EXPECT_EQ(value(u"reported"), 50.0f);

  // The run's series through the engine binding's data request.
  EXPECT_EQ(expand(u"Stock @%.1f,stock@, at 5: @QDF:0:%.1f,5:stock@"), "Stock 50.0, at 5: 25.0");
  EXPECT_EQ(expand(u"@TrevikStatus@"), "Idle");
}

// A screen saved by our own document, opened by name through the library,
// shows command buttons; the mouse's clicks on them run their commands in
// the real engine: the constant one sets is read back, and the run that
// the other starts used its own.
TEST_F(LibraryWiring, ClicksOnAScreensCommandButtonsChangeTheModel) {
  const std::string project = widgets_project("clicked");
  delvo_test::screen_spec screen;
  screen.buttons.resize(2);
  screen.buttons[0].caption = "Rate 7";
  screen.buttons[0].x = 30;
  screen.buttons[0].y = 40;
  screen.buttons[0].commands = {{7, 0, "SIMULATE>SETVAL|rate=7"}};
  screen.buttons[1].caption = "Rate 5 and run";
  screen.buttons[1].x = 30;
  screen.buttons[1].y = 100;
  screen.buttons[1].commands = {{7, 0, "SIMULATE>SETVAL|rate=5"}, {5, 2, ""}};
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Press.QNN", screen));

  CWnd* view = show_view();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  ASSERT_EQ(open(u"Press.QNN", 0, 0, 0), 1);
  pump();
  EXPECT_EQ(value(u"rate"), 1.0f);

  // A click beside the buttons does nothing.
  click(view, 400, 300);
  EXPECT_EQ(value(u"rate"), 1.0f);
  click(view, 30 + 60, 40 + 15);
  EXPECT_EQ(value(u"rate"), 7.0f);
  // Ten months at 5 a month (the run reads the model's constants again
  // once it is over).
  click(view, 30 + 60, 100 + 15);
  EXPECT_EQ(value(u"stock"), 50.0f);
  EXPECT_TRUE(plat_responder_unanswered().empty());
}

// An edit box laid over a table's body (the table lies below it: it came
// later onto the screen) shows its value over the table, on the screen as
// it opens and once a button's click has changed the value, where the
// edit box repainted alone and the table painted over it again (and a
// display, as the paint check sees it, shows what a full repaint does).
TEST_F(LibraryWiring, AnEditBoxLaidOverATableShowsItsValueOverIt) {
  const std::string project = widgets_project("over");
  delvo_test::screen_spec screen;
  screen.buttons.resize(1);
  screen.buttons[0].caption = "Rate 7";
  screen.buttons[0].x = 30;
  screen.buttons[0].y = 30;
  screen.buttons[0].commands = {{7, 0, "SIMULATE>SETVAL|rate=7"}};
  screen.edit_boxes.resize(1);
  delvo_test::screen_edit_box& box = screen.edit_boxes[0];
  box.parameter = "rate";
  box.x = 250;
  box.y = 260;
  screen.tables.resize(1);
  screen.tables[0].x = 100;
  screen.tables[0].y = 100;
  screen.tables[0].fill = RGB(255, 255, 160);
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Over.QNN", screen));

  CWnd* view = show_view();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  ASSERT_EQ(open(u"Over.QNN", 0, 0, 0), 1);
  pump();
  // Whether dark pixels (the value's digits) show inside the box, off its
  // edge, and none in the table's body beside it.
  auto digits_show = [&](int dx) {
    bool dark = false;
    for (int y = box.y + 3; y < box.y + box.height - 3 && !dark; ++y)
      for (int x = box.x + dx + 3; x < box.x + dx + box.width - 3 && !dark; ++x)
        dark = GetRValue(client_surface_pixel(view->GetSafeHwnd(), x, y)) < 100;
    return dark;
  };
  EXPECT_FALSE(digits_show(-120)) << "the table's body beside the box";
  EXPECT_TRUE(digits_show(0)) << "as the screen opens";
  click(view, 30 + 60, 30 + 15);
  EXPECT_EQ(value(u"rate"), 7.0f);
  EXPECT_TRUE(digits_show(0)) << "the value changed";
}

// The lines of a list box or a combo box, and the selected one (-1: none).
struct box_lines {
  std::vector<std::string> lines;
  int selected = -1;
};

box_lines lines_of(CWnd& box, bool list_box) {
  box_lines out;
  const LRESULT count = box.SendMessage(list_box ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char16_t text[256] = {};
    box.SendMessage(list_box ? LB_GETTEXT : CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    out.lines.push_back(plat_utf16_to_utf8(text));
  }
  out.selected = int(box.SendMessage(list_box ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
  return out;
}

// The message boxes shown since the log was last cleared.
std::vector<std::string> boxes_shown() {
  std::vector<std::string> texts;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) texts.push_back(plat_utf16_to_utf8(e.text));
  return texts;
}

// The property editor's listings (CommandProc 112 and 119) and the way back
// (106/103), asked of the real library with a project and two screens
// saved by our own document.
TEST_F(LibraryWiring, ListingsAndTheWayBackAnswerFromTheShownScreens) {
  const std::string project = widgets_project("listings");
  delvo_test::screen_spec first, second;
  for (const char* caption : {"Run", "Rate 7"}) {
    delvo_test::screen_button b;
    b.caption = caption;
    first.buttons.push_back(b);
  }
  second.buttons.resize(1);
  second.buttons[0].caption = "Second";
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/First.QNN", first));
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Second.QNN", second));
  CWnd* view = show_view();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  ASSERT_EQ(command(2, 0, const_cast<char16_t*>(u"First.QNN")), 1);
  EXPECT_EQ(run(10, 0, u"Assign String Variable:RATE_TEXT:5"), 1);

  CWnd combo, list;
  ASSERT_TRUE(combo.CreateEx(0, u"COMBOBOX", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 200, 200, frame.GetSafeHwnd(),
                             reinterpret_cast<HMENU>(1)));
  ASSERT_TRUE(list.CreateEx(0, u"LISTBOX", u"", WS_CHILD, 0, 0, 200, 200, frame.GetSafeHwnd(),
                            reinterpret_cast<HMENU>(2)));

  // 112: the shown screen's controls of a category into the box in pName
  // (the project's string variables into the box in pData for 7).
  struct fill_row {
    int category;
    bool list_box;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
  };
  const fill_row fills[] = {
      {8, false, {"CommandBtn: Run, 500", "CommandBtn: Rate 7, 501"}, {}},
      {0, false, {}, {"No graphs are available"}},
      {1, false, {}, {"No Trevik tools on screen"}},
      {2, false, {}, {"No multimedia controls on screen"}},
      {3, false, {}, {"No model views on screen"}},
      {9, false, {}, {"No Delvo tables on screen"}},
      {4, false, {}, {"No relevant controls on screen."}},
      {5, false, {}, {"No relevant controls on screen."}},
      {6, true, {}, {}},
      {7, false, {"@RATE_TEXT@"}, {}},
  };
  for (const fill_row& r : fills) {
    SCOPED_TRACE(r.category);
    CWnd& box = r.list_box ? list : combo;
    box.SendMessage(r.list_box ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    plat_responder_clear_log();
    GENERALCONTAINER request;
    (r.category == 7 ? request.pData : request.pName) = &box;
    EXPECT_EQ(command(112, r.category, &request), 1);
    const box_lines got = lines_of(box, r.list_box);
    EXPECT_EQ(got.lines, r.lines);
    if (r.category != 7) {
      EXPECT_EQ(got.selected, r.lines.empty() ? -1 : 0);
    }
    EXPECT_EQ(boxes_shown(), r.boxes);
  }

  // 119/0: the controls of a screen file, shown or not, into the list box.
  struct listing_row {
    const char16_t* screen;
    std::vector<std::string> lines;
  };
  const listing_row listings[] = {
      {u"First.QNN", {"Command Button Control, 500", "Command Button Control, 501"}},
      {u"Second.QNN", {"Command Button Control, 500"}},
      {u"Missing.QNN", {}},
  };
  for (const listing_row& r : listings) {
    list.SendMessage(LB_RESETCONTENT, 0, 0);
    CString name(r.screen);
    GENERALCONTAINER request;
    request.pName = &list;
    request.pData = &name;
    EXPECT_EQ(command(119, 0, &request), 1);
    EXPECT_EQ(lines_of(list, true).lines, r.lines) << name.ToUtf8();
  }

  // 119/1: the factors that fit the buttons (120 x 30 at the corner) to
  // the view go to the project.
  EXPECT_EQ(command(119, 1, nullptr), 1);
  RECT r{};
  GetWindowRect(view->GetSafeHwnd(), &r);
  float fx = 0, fy = 0;
  EXPECT_EQ(command(104, 163, &fx), 1);
  EXPECT_EQ(command(104, 164, &fy), 1);
  EXPECT_FLOAT_EQ(fx, float(r.right - r.left + 2) / 120.0f);
  EXPECT_FLOAT_EQ(fy, float(r.bottom - r.top + 2) / 30.0f);

  // 106/103: back to the screen shown before.
  auto shown_buttons = [&] {
    combo.SendMessage(CB_RESETCONTENT, 0, 0);
    GENERALCONTAINER request;
    request.pName = &combo;
    command(112, 8, &request);
    return lines_of(combo, false).lines;
  };
  ASSERT_EQ(command(2, 0, const_cast<char16_t*>(u"Second.QNN")), 1);
  const std::vector<std::string> first_screen = {"CommandBtn: Run, 500", "CommandBtn: Rate 7, 501"};
  const std::vector<std::string> start_screen = {"CommandBtn: Run, 500", "CommandBtn: Birth rate 5% and run, 501",
                                                 "CommandBtn: Birth rate 3% and run, 502",
                                                 "CommandBtn: Follow a variable, 503", "Slider: , 504",
                                                 // this model has no birth rate for the box to show
                                                 "EditBox: N/A, 505"};
  EXPECT_EQ(shown_buttons(), std::vector<std::string>{"CommandBtn: Second, 500"});
  EXPECT_EQ(command(106, 103, nullptr), 1);
  EXPECT_EQ(shown_buttons(), first_screen);
  // Then the project's start screen, where the history ends.
  EXPECT_EQ(command(106, 103, nullptr), 1);
  EXPECT_EQ(shown_buttons(), start_screen);
  EXPECT_EQ(command(106, 103, nullptr), 1);
  EXPECT_EQ(shown_buttons(), start_screen);

  // A screen that cannot be opened: the one shown before comes back, the
  // caller hears of the failure, and the way back does not gain the screen
  // that was never left.
  ASSERT_EQ(command(2, 0, const_cast<char16_t*>(u"Second.QNN")), 1);
  EXPECT_NE(command(2, 0, const_cast<char16_t*>(u"Missing.QNN")), 1);
  EXPECT_EQ(shown_buttons(), std::vector<std::string>{"CommandBtn: Second, 500"});
  EXPECT_EQ(command(106, 103, nullptr), 1);
  EXPECT_EQ(shown_buttons(), start_screen);
}

// The host's loop hands each message to Dll_FilterMsg, which relays it to
// the screen's tooltips: resting on a button shows its tip; the same moves
// not handed over show nothing.
TEST_F(LibraryWiring, TheHostsMessagesReachTheScreensTooltips) {
  const std::string project = widgets_project("tips");
  delvo_test::screen_spec screen;
  screen.buttons.resize(1);
  screen.buttons[0].caption = "Rate 7";
  screen.buttons[0].x = 30;
  screen.buttons[0].y = 40;
  screen.tooltips = {"Sets the rate to 7"};
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Tips.QNN", screen));
  CWnd* view = show_view();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  ASSERT_EQ(open(u"Tips.QNN", 0, 0, 0), 1);
  pump();
  // The view's tooltip: the one that holds the button with its text.
  const HWND button = GetWindow(view->GetSafeHwnd(), GW_CHILD);
  HWND tip = nullptr;
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w && !tip;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    char16_t text[64] = {};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = view->GetSafeHwnd();
    info.uId = reinterpret_cast<UINT_PTR>(button);
    info.lpszText = text;
    if (SendMessageW(w, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info)) > 0 &&
        std::u16string(text) == u"Sets the rate to 7")
      tip = w;
  }
  ASSERT_NE(tip, nullptr);

  delvo_test::scoped_manual_clock clock;
  auto move = [&](int x, int y, bool through_filter) {
    POINT at{x, y};
    ClientToScreen(view->GetSafeHwnd(), &at);
    plat_inject_mouse_move(at);
    if (through_filter) {
      pump();
    } else {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  };
  move(40, 50, false);
  advance(1000);
  EXPECT_FALSE(IsWindowVisible(tip));
  move(400, 300, true);
  move(41, 51, true);
  advance(1000);
  ASSERT_TRUE(IsWindowVisible(tip));
  char16_t text[64] = {};
  GetWindowTextW(tip, text, 64);
  EXPECT_EQ(plat_utf16_to_utf8(text), "Sets the rate to 7");
}

// Dll_OnCmdMsg: a command goes to the screen view when the focus is in it,
// else to a focused mini screen's view, else to whichever mini screen
// handles it, and to the screen view when none does. Save As shows whose
// screen was saved (the main screen has two buttons, the mini screen one).
TEST_F(LibraryWiring, HostCommandsGoWhereTheFocusIs) {
  // A designer host: the control menu (design mode) remembers its view.
  auto set_type = reinterpret_cast<void (*)(int)>(GetProcAddress(lib, "Dll_SetDelvoType"));
  ASSERT_TRUE(set_type);
  set_type(2);
  const std::string project = widgets_project("routes");
  delvo_test::screen_spec main_screen, mini_screen;
  main_screen.buttons.resize(2);
  main_screen.buttons[0].caption = "Run";
  main_screen.buttons[1].caption = "Rate 7";
  main_screen.buttons[1].y = 50;
  mini_screen.buttons.resize(1);
  mini_screen.buttons[0].caption = "Mini";
  fs::create_directories(project + "MINI SCREENS");
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/First.QNN", main_screen));
  ASSERT_TRUE(delvo_test::write_screen_file(project + "MINI SCREENS/Mini.QNN", mini_screen));
  CWnd* view = show_view();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  ASSERT_EQ(open(u"First.QNN", 0, 0, 0), 1);
  ASSERT_EQ(command(2, 1, const_cast<char16_t*>(u"Mini.QNN")), 1);
  pump();
  // The mini screen's frame: the window over the host's frame that holds a
  // view.
  HWND mini_frame = nullptr;
  for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w && !mini_frame;
       w = FindWindowExW(nullptr, w, nullptr, nullptr))
    if (GetWindow(w, GW_OWNER) == frame.GetSafeHwnd() && GetWindow(w, GW_CHILD)) mini_frame = w;
  ASSERT_NE(mini_frame, nullptr);
  const HWND mini_view = GetWindow(mini_frame, GW_CHILD);
  ASSERT_NE(mini_view, nullptr);
  const HWND main_button = GetWindow(view->GetSafeHwnd(), GW_CHILD);
  const HWND mini_button = GetWindow(mini_view, GW_CHILD);
  ASSERT_TRUE(main_button && mini_button);
  // The mini screen moved off the host's frame, as a user drags it aside to
  // reach the screen under it.
  RECT host{};
  GetWindowRect(frame.GetSafeHwnd(), &host);
  SetWindowPos(mini_frame, nullptr, host.left, host.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  const std::vector<std::string> main_lines = {"Command Button Control, 500", "Command Button Control, 501"};
  const std::vector<std::string> mini_lines = {"Command Button Control, 500"};
  struct row {
    const char* focus;
    HWND window;
    bool close_mini_first;
    std::vector<std::string> saved;
    HWND menu_of = nullptr;  // first: the control menu of this control (design mode)
  };
  const row rows[] = {
      {"the view", view->GetSafeHwnd(), false, main_lines},
      {"a control of the view", main_button, false, main_lines},
      {"the mini screen's view", mini_view, false, mini_lines},
      {"a control of the mini screen", mini_button, false, mini_lines},
      {"the host's frame", frame.GetSafeHwnd(), false, mini_lines},
      // The view whose control showed the menu goes before the mini screens.
      {"the host's frame after the view's control menu", frame.GetSafeHwnd(), false, main_lines, main_button},
      {"the host's frame, no mini screen", frame.GetSafeHwnd(), true, main_lines},
  };
  CWnd list;
  ASSERT_TRUE(list.CreateEx(0, u"LISTBOX", u"", WS_CHILD, 0, 0, 200, 200, frame.GetSafeHwnd(),
                            reinterpret_cast<HMENU>(2)));
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.focus);
    if (r.close_mini_first) {
      EXPECT_EQ(command(2, 5, const_cast<char16_t*>(u"Mini")), 1);
    }
    if (r.menu_of) {
      view->SendMessage(WM_COMMAND, 32815, 1);  // design mode on, as the host turns it on
      plat_ui_rule menu_rule;
      menu_rule.kind = PLAT_UI_MENU;
      menu_rule.times = 1;
      plat_ui_action nothing;
      nothing.type = plat_ui_action::choose_menu;
      menu_rule.actions.push_back(nothing);
      plat_responder_add(menu_rule);
      // A right click on the control in design mode shows its menu.
      POINT at{5, 5};
      ClientToScreen(r.menu_of, &at);
      plat_inject_mouse_move(at);
      plat_inject_click(at, plat_mouse_button::right);
      pump();
      ASSERT_FALSE(plat_responder_log().empty());
      EXPECT_EQ(plat_responder_log().back().kind, PLAT_UI_MENU);
    }
    pump();
    SetFocus(r.window);
    const std::string name = "Saved" + std::to_string(n++) + ".QNN";
    plat_ui_rule rule;
    rule.kind = PLAT_UI_FILE_SAVE;
    rule.times = 1;
    plat_ui_action pick;
    pick.type = plat_ui_action::pick_path;
    pick.text = plat_utf8_to_utf16(project + "SCREENS/" + name);
    rule.actions.push_back(pick);
    plat_responder_add(rule);
    EXPECT_NE(route(57604, 0, nullptr, nullptr), 0);
    list.SendMessage(LB_RESETCONTENT, 0, 0);
    CString screen = CString::FromUtf8(name);
    GENERALCONTAINER request;
    request.pName = &list;
    request.pData = &screen;
    EXPECT_EQ(command(119, 0, &request), 1);
    EXPECT_EQ(lines_of(list, true).lines, r.saved);
  }
}

// The windows in which external-link objects show themselves, anywhere.
std::vector<HWND> link_windows(HWND parent = nullptr) {
  std::vector<HWND> found;
  for (HWND w = FindWindowExW(parent, nullptr, nullptr, nullptr); w; w = FindWindowExW(parent, w, nullptr, nullptr)) {
    char16_t text[16] = {};
    GetWindowTextW(w, text, 16);
    if (std::u16string(text) == u"DllWnd") found.push_back(w);
    for (HWND inner : link_windows(w)) found.push_back(inner);
  }
  return found;
}

// External-link objects of the project's libraries (stand-ins that log
// every call): one starts with the project, hidden in a frame at its
// place; another shows in place of a screen until a screen opens, then in
// a mini screen of its own.
TEST_F(LibraryWiring, ExternalLinkObjectsShowInTheViewOrInFramesOfTheirOwn) {
  const std::string project = widgets_project("links");
  for (const char* variant : {"1", "2"}) {
    const std::string name = std::string("libFakeLink") + variant + "U.so";
    const std::string stand_in = delvo_test::fixture_folder("fake_links") + name;
    if (!fs::exists(stand_in)) GTEST_SKIP() << "the stand-in libraries are not built";
    fs::copy_file(stand_in, project + "MODEL/" + name);
  }
  std::ofstream(project + "MODEL/model.ini", std::ios::binary)
      << "[External Links]\r\nExternal Link 1=Gauge\r\nExternal Link 2=Dial\r\n"
         "[Gauge]\r\nDLL=FakeLink1U.dll\r\nOCXString=none\r\n"
         "[Dial]\r\nDLL=FakeLink2U.dll\r\nOCXString=none\r\nDELVOLOADONSTARTUP=YES\r\nDELVOMINISCREEN=YES\r\n"
         "DELVOCOORDINATES=10 20 210 170\r\n";
  CWnd* view = show_view();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  pump();
  auto log_of = [](const char* module) {
    auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(plat_find_module(module), "FakeLinkLog"));
    return log ? std::string(log()) : std::string("not loaded");
  };
  // The one that starts with the project: made hidden in a frame at its
  // place, not in the view.
  EXPECT_EQ(log_of("FakeLink2U.dll"), "OnLoseFocus\nCreateEmbeddedObject window callback\n");
  EXPECT_EQ(log_of("FakeLink1U.dll"), "not loaded");
  std::vector<HWND> shown = link_windows();
  ASSERT_EQ(shown.size(), 1u);
  const HWND dial = shown[0];
  EXPECT_FALSE(IsWindowVisible(dial));
  const HWND dial_frame = GetAncestor(dial, GA_ROOT);
  EXPECT_NE(dial_frame, frame.GetSafeHwnd());
  RECT r{};
  GetWindowRect(dial_frame, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 210);
  EXPECT_EQ(r.bottom, 170);

  EXPECT_EQ(open(u"Nothing", 0, 0, 0), 0);
  // In place of the screen.
  ASSERT_EQ(open(u"Gauge", 0, 0, 0), 1);
  pump();
  EXPECT_EQ(log_of("FakeLink1U.dll"), "OnLoseFocus\nCreateEmbeddedObject window callback\nOnGetFocus 0\n");
  const std::vector<HWND> in_view = link_windows(view->GetSafeHwnd());
  ASSERT_EQ(in_view.size(), 1u);
  EXPECT_TRUE(IsWindowVisible(in_view[0]));
  // A screen takes the view back.
  ASSERT_EQ(open(u"Main.QNN", 0, 0, 0), 1);
  pump();
  EXPECT_EQ(log_of("FakeLink1U.dll"),
            "OnLoseFocus\nCreateEmbeddedObject window callback\nOnGetFocus 0\nOnLoseFocus\n");
  for (HWND w : link_windows(view->GetSafeHwnd())) EXPECT_FALSE(IsWindowVisible(w));
  // As a mini screen (kind 1): in a frame of its own, shown.
  ASSERT_EQ(open(u"Gauge", 0, 1, 0), 1);
  pump();
  int visible = 0;
  for (HWND w : link_windows()) {
    if (!IsWindowVisible(w)) continue;
    ++visible;
    EXPECT_NE(GetAncestor(w, GA_ROOT), frame.GetSafeHwnd());
    EXPECT_NE(GetAncestor(w, GA_ROOT), dial_frame);
  }
  EXPECT_EQ(visible, 1);
  // The open frame of an object is shown again, whatever the kind.
  ASSERT_EQ(open(u"Dial", 0, 0, 0), 1);
  pump();
  EXPECT_TRUE(IsWindowVisible(dial));
  EXPECT_EQ(log_of("FakeLink2U.dll"), "OnLoseFocus\nCreateEmbeddedObject window callback\nOnGetFocus 0\n");
}

// A screen's own title, its macros expanded, names it in the host's title
// when it opens (as the start screen or by name); without one the screen's
// name does.
TEST_F(LibraryWiring, AScreensTitleNamesItInTheHostsTitle) {
  const struct {
    const char* title;
    const char16_t* opened;  // null: the start screen
    const char* shown;
  } rows[] = {
      {"Rate @%.0f,rate@", nullptr, "Rate 1"},
      {"Rate @%.0f,rate@", u"Main.QNN", "Rate 1"},
      {"", nullptr, "Main.QNN"},
      {"", u"Main.QNN", "Main.QNN"},
  };
  int n = 0;
  for (const auto& r : rows) {
    const std::string project = widgets_project("titled" + std::to_string(n++));
    delvo_test::screen_spec screen;
    screen.title = r.title;
    ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Main.QNN", screen));
    ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
    frame.SetWindowText(u"");
    ASSERT_EQ(open(r.opened, 0, 0, 0), 1);
    char16_t text[64] = {};
    GetWindowTextW(frame.GetSafeHwnd(), text, 64);
    EXPECT_EQ(plat_utf16_to_utf8(text), r.shown) << r.title;
  }
}

// A project opened from a package reads its string table inside the
// package, and the host's window gets the package's icon.
TEST_F(LibraryWiring, APackagedProjectReadsItsOwnStringTableAndIcon) {
  delvo_test::sample_project spec;
  spec.model_stem = "widgets";
  spec.extra_properties = "icon file=app.bmp\r\n";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("unpacked/"), dir.file("widgets.qmf"), spec));
  std::u16string table = u"\uFEFF[strings]\r\n3=Text from the package\r\n";
  const std::string table_bytes(reinterpret_cast<const char*>(table.data()), table.size() * 2);
  fs::create_directories(dir.file("library"));
  delvo_test::write_zip(dir.file("library/sample.dpk"),
                        {{"Sample.qnp", file_bytes(dir.file("unpacked/Sample.qnp"))},
                         {"model/widgets.qpm", file_bytes(dir.file("unpacked/MODEL/widgets.qpm"))},
                         {"stringtable.txt", table_bytes},
                         {"app.bmp", small_bitmap()}},
                        true);
  // A table beside the package is not the project's.
  dir.write("library/stringtable.txt", "[strings]\r\n3=Text beside the package\r\n");
  SetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICON, 0);
  SetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICONSM, 0);

  ASSERT_EQ(open(plat_utf8_to_utf16(dir.file("library/sample.dpk")).c_str(), 0, 0, 0), 1);
  EXPECT_EQ(command(104, 131, nullptr), 1);
  EXPECT_EQ(expand(u"@ST:3@"), "Text from the package");
  EXPECT_EQ(expand(u"@ST:4@"), "##");
  EXPECT_NE(GetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICONSM), 0);
}

// CommandProc code 123 through the platform's help layer: the project's
// help file, by the project's kind of help.
TEST_F(LibraryWiring, HelpRequestsReachTheProjectsHelpFile) {
  struct row {
    const char* properties;
    intptr_t data;  // 1: the address of the text "42"
    int command;
    bool shown, html;
    UINT help_command;
    DWORD_PTR help_data;
  };
  const row rows[] = {
      {"help file=guide.hlp\r\n", 1, 1, true, false, HELP_CONTEXTPOPUP, 42},
      {"help file=guide.hlp\r\n", -1, 1, true, false, HELP_CONTEXTPOPUP, DWORD_PTR(-1)},
      {"help file=guide.hlp\r\n", 0, 1, false, false, 0, 0},
      {"help file=guide.chm\r\nuse HTML help=1\r\n", 1, 1, true, true, HH_HELP_CONTEXT, 42},
      {"help file=guide.chm\r\nuse HTML help=1\r\n", 1, 2, true, true, HH_DISPLAY_TOPIC, 0},
      {"help file=guide.chm\r\nuse HTML help=1\r\n", -1, 1, true, true, HH_DISPLAY_TOPIC, 0},
      {"", -1, 1, false, false, 0, 0},  // no help file: nothing
  };
  int n = 0;
  for (const row& r : rows) {
    const std::string project = dir.file("help" + std::to_string(n++) + "/");
    delvo_test::sample_project spec;
    spec.model_stem = "widgets";
    spec.extra_properties = r.properties;
    ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));
    ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
    plat_help_clear();
    CString context(u"42");
    const intptr_t data = r.data == 1 ? reinterpret_cast<intptr_t>(&context) : r.data;
    EXPECT_EQ(command(123, data, reinterpret_cast<void*>(intptr_t(r.command))), 1);
    const std::vector<plat_help_call> calls = plat_help_calls();
    ASSERT_EQ(calls.size(), r.shown ? 1u : 0u) << r.properties << r.data;
    if (!r.shown) continue;
    EXPECT_EQ(calls[0].html, r.html);
    EXPECT_EQ(calls[0].command, r.help_command);
    EXPECT_EQ(calls[0].data, r.help_data);
    EXPECT_EQ(calls[0].owner, frame.GetSafeHwnd());
    EXPECT_EQ(plat_utf16_to_utf8(calls[0].file).substr(project.size()), r.html ? "guide.chm" : "guide.hlp");
  }
}

}  // namespace

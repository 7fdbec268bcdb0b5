// Graph windows: printing on the recording printer (text jobs and one-page
// outputs, failing printers), the date stamp, copies played back to the
// window's pixels, exports as placeable metafiles and transfer files read
// back, the export size dialog, axis dragging and picking a name.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/local_loop.h"
#include "engine/windows/output_window.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/printing.h"
#include "engine/windows/tests/printing_host_fixture.h"
#include "engine/windows/transfer_format.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/metafile.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

// One line and one filled rectangle, and a name the user can pick.
void draw_one_line(output_record* r) {
  gfx_context* c = r->context;
  gfx_line(c, RGB(0, 0, 255), 1, 10, 10, 100, 50);
}
// Draws only through the record's current context, which must be set, so the same function serves
// the window, the printed page and the copy. The line ends at (119, 89), the last pixel of the 120
// by 90 target.
void draw_picture(output_record* r) {
  gfx_context* c = r->context;
  gfx_fill_rect(c, 1, 20, 20, 80, 60);
  gfx_line(c, RGB(0, 0, 255), 1, 0, 0, 119, 89);
}
// The size matches the host rectangle set in the fixture's constructor.
int prepare_target(output_record* r) {
  return open_graph_target(r, r->context, 0, 0, 120, 90);
}

bool has_message(int number) {
  std::string text = message_text(number);
  // Cut at the first placeholder, since the shown message has values in its place. A text without
  // '%' is kept whole, because find then returns npos.
  text = text.substr(0, text.find('%'));
  // The whole list is searched, so a message shown earlier in the list counts as well.
  for (const shown_message& m : shown_messages())
    if (m.text.find(text) != std::string::npos) return true;
  return false;
}

class graph_outputs : public printing_host_fixture {
 protected:
  // Set in the constructor, which gtest runs before SetUp.
  graph_outputs() { host_rect = {0, 0, 120, 90}; }
  // Opens a graph window drawn by `draw`, or gives null after freeing the record if its target
  // cannot be prepared. The caller closes the window with OUTPUT_CMD_CLOSE.
  output_record* open_graph(output_action_fn draw) {
    output_record* r = new_output_record(0, OUTPUT_KIND_GRAPH);
    // Both callbacks are in place before prepare is called and before the record becomes drawable.
    r->prepare = prepare_target;
    r->draw = draw;
    set_output_title(r, "Graph: test");
    if (!r->prepare(r)) {
      free_output_record(r);
      return nullptr;
    }
    set_output_drawable(r);
    // Lets the waiting messages run, so that the window has been painted before a test uses it.
    pump_until_idle();
    return r;
  }
};

struct stamp_case {
  int hour, minute;
  const char* time;
};

TEST(print_timestamp, hours_on_a_twelve_hour_clock) {
  for (const stamp_case& c : {stamp_case{0, 5, "12:05AM"}, stamp_case{11, 59, "11:59AM"}, stamp_case{12, 30, "12:30PM"},
                              stamp_case{13, 7, "1:07PM"}, stamp_case{23, 0, "11:00PM"}}) {
    std::tm when{};
    // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026; weekday 5 is
    // Friday.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 4;
    when.tm_wday = 5;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    // The day is padded to two places, hence the two spaces before 4, while the hour is not: 13:07
    // gives 1:07PM. Hours 0 and 12 both show as 12, told apart by AM and PM.
    EXPECT_EQ(print_timestamp_of(when), std::string("Fri Dec  4, 2026 ") + c.time) << c.hour;
  }
}

TEST_F(graph_outputs, a_text_job_prints_pages_of_lines_between_one_inch_margins) {
  gfx_context* c = open_text_printer("Report", &engine_settings.fonts[3], nullptr);
  ASSERT_NE(c, nullptr);
  const int per_page = c->lines_per_page;
  ASSERT_GT(per_page, 5);
  // A first line with a form feed starts the first page only once.
  gfx_new_print_page(c, "\fFirst", 6, 0, true);
  // With the first line above this makes per_page + 2 lines, two more than a page holds, so
  // exactly one page break is needed.
  for (int i = 1; i < per_page + 2; ++i) {
    std::string line = "Line\t" + std::to_string(i);
    gfx_new_print_page(c, line.c_str(), int(line.size()), 0, true);
  }
  EXPECT_EQ(print_job_pages(), 2);
  close_printer(c, true);
  const std::vector<std::string> expected = {"StartDoc Trevik", "StartPage 1", "EndPage 1", "StartPage 2",
                                             "EndPage 2",       "EndDoc"};
  // Page 2 is still open after the last line; closing the printer ends it before the document.
  EXPECT_EQ(plat_recording_printer_log(), expected);
}

TEST_F(graph_outputs, a_graph_prints_on_one_page_and_failing_printers_leave_it_as_it_was) {
  output_record* r = open_graph(draw_picture);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_PRINT, 0), 1);
  const std::vector<std::string> expected = {"StartDoc Trevik", "StartPage 1", "EndPage 1", "EndDoc"};
  EXPECT_EQ(plat_recording_printer_log(), expected);
  // The flag must be back at 0 after a success as well as after the failure below.
  EXPECT_EQ(r->printing, 0);

  plat_set_printers_failing(true);
  EXPECT_EQ(SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_PRINT, 0), 0);
  EXPECT_TRUE(has_message(727));
  EXPECT_EQ(r->printing, 0);
  // The failed printer context must not stay in the record, where later drawing would find it.
  EXPECT_EQ(r->context, nullptr);
  // Taking the lock here shows that the failed print released it; the unlock below balances this
  // one.
  EXPECT_EQ(lock_output(r, 0, false), 1) << "the lock was given back";
  unlock_output(r);
  EXPECT_TRUE(IsWindow(r->window));
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

TEST_F(graph_outputs, a_document_that_does_not_start_or_end_is_reported) {
  gfx_context* c = open_printer_context(nullptr, nullptr, nullptr, HWND{}, true);
  ASSERT_NE(c, nullptr);
  // Failure is switched on only after the context is open, so that starting the document is the
  // step that fails.
  plat_set_printers_failing(true);
  EXPECT_EQ(start_print_doc(c), 0);
  EXPECT_TRUE(has_message(722));
  plat_set_printers_failing(false);
  ASSERT_EQ(start_print_doc(c), 1);
  // The document has started by now, so this failure meets the closing steps instead.
  plat_set_printers_failing(true);
  close_printer(c, true);
  EXPECT_TRUE(has_message(721));
  // The context goes back to the pool even when ending the document fails.
  EXPECT_EQ(gfx_pool_in_use(), 0);
}

TEST_F(graph_outputs, an_export_writes_a_transfer_file_or_a_placeable_metafile) {
  output_record* r = open_graph(draw_one_line);
  ASSERT_NE(r, nullptr);
  std::string gtx = prints_.file("graph.gtx");
  ASSERT_EQ(export_graph_output(r->window, r, gtx.c_str()), 1);
  transfer_file t;
  ASSERT_TRUE(read_transfer_file(gtx.c_str(), &t));
  const int screen = gfx_dpi(nullptr, 1);
  RECT client{};
  GetClientRect(r->window, &client);
  // Transfer files measure in points, 72 to the inch, with integer division: at 96 dots per inch
  // 120 pixels become 90 and 10 become 7.
  EXPECT_EQ(t.width, client.right * 72 / screen);
  // One line gives three records: the pen, the line itself and the end mark.
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.records[0].kind, TRANSFER_PEN);
  EXPECT_EQ(t.records[1].kind, TRANSFER_LINE);
  EXPECT_EQ(t.records[1].numbers, (std::vector<int>{10 * 72 / screen, 10 * 72 / screen, 100 * 72 / screen,
                                                     50 * 72 / gfx_dpi(nullptr, 0)}));
  EXPECT_EQ(t.records[2].kind, TRANSFER_END);

  std::string wmf = prints_.file("graph.wmf");
  ASSERT_EQ(export_graph_output(r->window, r, wmf.c_str()), 1);
  std::ifstream in(wmf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 22 bytes are the placeable header and 18 the metafile header behind it; a file with any
  // drawing must be longer.
  ASSERT_GT(bytes.size(), 22u + 18u);
  // Reads the i-th 16-bit word, low byte first. The casts to uint8_t keep bytes above 127 from
  // being sign-extended into the high half.
  auto word = [&](size_t i) { return uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8); };
  EXPECT_EQ(word(0) | uint32_t(word(1)) << 16, 0x9AC6CDD7u);
  // Words 5 and 6 are the right and bottom of the bounding box, and word 7 the units per inch.
  // With the screen's resolution there, one unit is one window pixel.
  EXPECT_EQ(word(5), client.right);
  EXPECT_EQ(word(6), client.bottom);
  EXPECT_EQ(word(7), screen);
  // The header's last word is a checksum, the exclusive or of the ten words before it.
  uint16_t x = 0;
  for (size_t i = 0; i < 10; ++i) x ^= word(i);
  EXPECT_EQ(word(10), x);
  HMETAFILE mf = SetMetaFileBitsEx(UINT(bytes.size() - 22), reinterpret_cast<const BYTE*>(bytes.data() + 22));
  EXPECT_NE(mf, nullptr) << "the bits after the header are a metafile";
  DeleteMetaFile(mf);

  // The folder does not exist, so the file cannot be created.
  EXPECT_EQ(export_graph_output(r->window, r, (prints_.path() + "/missing/graph.gtx").c_str()), 0);
  EXPECT_TRUE(has_message(729));
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

TEST_F(graph_outputs, a_copy_plays_back_to_the_windows_pixels) {
  output_record* r = open_graph(draw_picture);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_COPY, 0), 1);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard keeps ownership of this handle: it is played before CloseClipboard and not
  // deleted here.
  auto picture = reinterpret_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(picture, nullptr);
  RECT client{};
  GetClientRect(r->window, &client);
  HDC window_dc = GetDC(r->window);
  HDC memory = CreateCompatibleDC(window_dc);
  HBITMAP bitmap = CreateCompatibleBitmap(window_dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // A new bitmap has no defined contents, so pixels the picture leaves alone need a known colour
  // before the comparison.
  PatBlt(memory, 0, 0, client.right, client.bottom, WHITENESS);
  // Played into the client rectangle at its own size, so pixels can be compared one to one without
  // scaling.
  PlayEnhMetaFile(memory, picture, &client);
  CloseClipboard();
  // Counted instead of checked one by one, so a mismatch gives a single failure with its extent.
  int differing = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) differing += GetPixel(memory, x, y) != GetPixel(window_dc, x, y);
  EXPECT_EQ(differing, 0);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(r->window, window_dc);
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

TEST_F(graph_outputs, the_export_size_dialog_keeps_a_width_that_is_no_number) {
  output_record* r = open_graph(draw_one_line);
  ASSERT_NE(r, nullptr);
  // Makes the dialog read its sizes in centimetres.
  engine_settings.size_centimeter[0] = 1;
  gfx_context* c = gfx_open_window(r->window, nullptr, nullptr);
  c->fixed_width = 200;
  c->fixed_height = 100;
  bool stayed = false;
  // The steps run while ask_export_size is waiting in the dialog. The first OK with "wide" must
  // leave it open, which is noted before the second OK can close it; the captured locals outlive
  // the call.
  plat_ui_rule rule = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND dialog) {
                                          utf8_set_dlg_item_text(dialog, 591, "wide");
                                          SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                                          stayed = IsWindow(dialog) && IsWindowVisible(dialog);
                                          utf8_set_dlg_item_text(dialog, 591, "2.54");
                                          utf8_set_dlg_item_text(dialog, 588, "5.08");
                                          SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                                        })},
                                       {}, 1);
  rule.template_id = 163;
  plat_responder_add(std::move(rule));
  ASSERT_EQ(ask_export_size(c, r), 1);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(has_message(731));
  // 2.54 cm is one inch across and 5.08 cm two inches down, each at the resolution of its own
  // direction. At 96 dots per inch the size becomes 96 by 192, replacing 200 by 100.
  EXPECT_EQ(c->fixed_width, gfx_dpi(c, 1));
  EXPECT_EQ(c->fixed_height, 2 * gfx_dpi(c, 0));
  gfx_close(c);
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

// Kept outside the tests because the link takes a plain function, which can capture nothing. Each
// case resets them before its drag.
float y_min_seen = 0, y_max_seen = 0;
int y_requests = 0;
void note_y_range(output_record*, float minimum, float maximum) {
  ++y_requests;
  y_min_seen = minimum;
  y_max_seen = maximum;
}
std::string picked;
// `end` is one past the last character: for "(Population)" the range 1 to 11 gives the ten letters
// without the brackets.
void note_pick(const char* text, int start, int end) { picked.assign(text + start, text + end); }

// The y axis a graph's drawing records (its pixel edges), as a real
// graph's drawing does at each paint.
int16_t y_axis_top = 0, y_axis_bottom = 0;
void draw_line_with_y_axis(output_record* r) {
  draw_one_line(r);
  // Recorded at each paint, with values 0 to 100 between the two pixel edges, so the edges must be
  // set before the window is opened.
  set_output_axis_range(r, y_axis_top, y_axis_bottom, 0.f, 100.f, 0, true);
}

TEST_F(graph_outputs, dragging_on_the_y_axis_asks_for_the_range_between_the_edges) {
  // The maximum belongs to the upper edge of the drag, as pixel rows grow downwards. On the axis
  // from 10 to 90, row 30 gives (90 - 30) / 80 = 75 percent and row 70 gives 25. With equal edges
  // there is no length to scale by, so no request is expected.
  struct axis_case {
    const char* what;
    int16_t top, bottom;
    int requests;
    float maximum, minimum;
  };
  const axis_case cases[] = {
      {"an empty axis: nothing starts", 10, 10, 0, 0.f, 0.f},
      {"20 of 80 pixels from either edge", 10, 90, 1, 75.f, 25.f},
  };
  for (const axis_case& a : cases) {
    SCOPED_TRACE(a.what);
    y_axis_top = a.top;
    y_axis_bottom = a.bottom;
    output_record* r = open_graph(draw_line_with_y_axis);
    ASSERT_NE(r, nullptr);
    graph_window_links.request_y_range = note_y_range;
    y_requests = 0;
    y_min_seen = y_max_seen = 0;
    // x 5 lies beside the drawn line, which starts at x 10, and the drag uses the right button.
    delvo_test::drag(r->window, {{5, 30}, {5, 70}}, plat_mouse_button::right);
    EXPECT_EQ(y_requests, a.requests);
    EXPECT_FLOAT_EQ(y_max_seen, a.maximum);
    EXPECT_FLOAT_EQ(y_min_seen, a.minimum);
    SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  }
}

TEST_F(graph_outputs, a_click_on_a_name_offers_it_and_a_click_elsewhere_tells_the_container) {
  output_record* r = open_graph(draw_one_line);
  ASSERT_NE(r, nullptr);
  graph_window_links.select_workbench_variable = note_pick;
  picked.clear();
  r->layout_recorded = 0;
  // The name lives in the record's item block, and the hot spot refers to it by the returned
  // position.
  uint32_t text = cblock_add_string(r->items, "(Population)", 0);
  output_add_hot_spot(r, RECT{10, 10, 100, 30}, text, -1);
  // (40, 20) lies inside the spot; (110, 60) further down is right of it and below it.
  delvo_test::click(r->window, {40, 20});
  EXPECT_EQ(picked, "Population");
  HWND container = window_test::make("container", WS_POPUP, {0, 0, 10, 10});
  r->notify_window = container;
  // Cleared after the container is made, so messages from its creation are not counted.
  window_test::clear();
  delvo_test::click(r->window, {110, 60});
  bool press = false, release = false;
  for (const auto& e : window_test::log()) {
    // The log holds messages of other windows too; only those sent to the container matter.
    if (e.hwnd != container) continue;
    press = press || e.message == OUTPUT_NOTIFY_PRESS;
    release = release || e.message == OUTPUT_NOTIFY_RELEASE;
  }
  EXPECT_TRUE(press);
  EXPECT_TRUE(release);
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

// A loop waiting on a graph window ends on a key (with its code) or on a
// button release (with 0); a move alone does not end it.
TEST_F(graph_outputs, a_key_or_a_button_release_ends_a_waiting_local_loop) {
  output_record* r = open_graph(draw_one_line);
  ASSERT_NE(r, nullptr);
  // Injected mouse input takes screen coordinates, not the window's own.
  const POINT at = delvo_test::screen_point(r->window, {110, 80});
  // The value -7 is what the loop is given to return when nothing ends it. It differs from 0 and
  // from the code of 'A', so the three outcomes cannot be confused.
  struct ending_case {
    const char* name;
    std::function<void()> input;
    int32_t expected;
  } cases[] = {
      {"a key", [] { plat_inject_keypress('A'); }, int32_t('A')},
      {"a left release", [&] { plat_inject_click(at); }, 0},
      {"a right release", [&] { plat_inject_click(at, plat_mouse_button::right); }, 0},
      {"a move alone", [&] { plat_inject_mouse_move(POINT{at.x + 1, at.y}); }, -7},
  };
  for (const ending_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A key goes to the window with the focus, so it is set again for each case.
    SetFocus(r->window);
    const int32_t result = run_local_loop(r->window, -7, "local loop", [&] { c.input(); });
    EXPECT_EQ(result, c.expected);
  }
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

}  // namespace

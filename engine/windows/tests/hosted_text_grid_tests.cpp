// Text and grid outputs as output records in the host window: they open
// filling the host, close through the common command (not while frozen),
// print their pages on the recording printer with the page count the text
// rules give, come back unchanged after printing, and a click on a grid
// label selects the name in its first field only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/analysis/text_output.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/output_window.h"
#include "engine/windows/printing.h"
#include "engine/windows/tests/printing_host_fixture.h"
#include "engine/windows/text_view.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "tests/support/shown_errors.h"
#include "tests/support/user_input.h"

namespace {

using hosted_outputs = printing_host_fixture;

bool hosted_message_shown(int number) {
  // The shown text has values filled into its format, so the search uses the longest piece of the
  // format that is fixed text.
  const std::string lead = delvo_test::longest_format_literal(message_text(number));
  for (const std::string& text : delvo_test::shown_error_texts())
    if (text.find(lead) != std::string::npos) return true;
  return false;
}

int count_of(const std::vector<std::string>& log, const std::string& line) {
  return int(std::count(log.begin(), log.end(), line));
}

// Lines a text print job gets on a page, measured the way the job measures.
int text_lines_per_page() {
  // Opens a print job only to read the line count, then closes it, and gives 0 if no job can be
  // opened. The job may leave entries in the recording printer's log, so clear the log after this
  // call and before counting.
  gfx_context* c = open_text_printer("probe", nullptr, nullptr);
  if (!c) return 0;
  const int lines = c->lines_per_page;
  gfx_close(c);
  return lines;
}

std::vector<uint32_t> window_pixels(HWND window) {
  cairo_surface_t* image = plat_window_image(window);
  std::vector<uint32_t> pixels;
  if (!image) return pixels;
  // Cairo needs a flush before the pixels are read directly. The data belongs to the image, so the
  // pixels are copied out before it is destroyed.
  cairo_surface_flush(image);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    // Rows are copied one at a time because the stride may be longer than the visible width, and
    // padding must not enter the comparison.
    pixels.insert(pixels.end(), row, row + w);
  }
  cairo_surface_destroy(image);
  return pixels;
}

TEST_F(hosted_outputs, a_text_output_opens_in_the_host_prints_its_pages_and_closes_with_its_record) {
  text_output* out = open_text_output("Loops : report", -1, -1, -1, -1, 0, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out->view, nullptr);
  HWND window = out->view->window;
  EXPECT_EQ(GetParent(window), host);
  EXPECT_EQ(output_of_window(window), out->view->record);
  EXPECT_EQ(out->view->record->kind, OUTPUT_KIND_TEXT);
  int32_t placement[4] = {};
  EXPECT_EQ(output_window_placement(out->view->record, placement), 0);
  RECT client{};
  GetClientRect(window, &client);
  // The third placement value is the width. A client rectangle starts at 0, so its right edge is
  // the width of the window.
  EXPECT_EQ(placement[2], client.right);
  const int lines = 150;
  for (int i = 0; i < lines; ++i) outwin_printf(0, out, 1, "line %d\tvalue %d\n", i, i * 3);
  // Each line ends in a newline, and the last one doesn't count as the start of a further empty
  // line.
  EXPECT_EQ(text_view_line_count(out->view), lines);
  pump_until_idle();
  // Taken after the pump, so that the added lines are painted before the picture is used as the
  // reference.
  const std::vector<uint32_t> before = window_pixels(window);

  const int per_page = text_lines_per_page();
  // More than three lines leaves room for text below the heading, and also keeps the division
  // below from dividing by zero.
  ASSERT_GT(per_page, 3);
  // Cleared after the probe job, so that only the real job is counted.
  plat_clear_recording_printer_log();
  EXPECT_EQ(SendMessageW(window, WM_COMMAND, OUTPUT_CMD_PRINT, 0), 1);
  // A heading of three lines, then every line of the text.
  const int pages = (lines + 3 + per_page - 1) / per_page;
  const std::vector<std::string> log = plat_recording_printer_log();
  EXPECT_EQ(count_of(log, "StartDoc Trevik"), 1);
  // The page count is rounded up: at 60 lines a page, 153 lines give (153 + 59) / 60 = 3. Page 3
  // must then start and end once, and page 4 must not start.
  EXPECT_EQ(count_of(log, "StartPage " + std::to_string(pages)), 1);
  EXPECT_EQ(count_of(log, "EndPage " + std::to_string(pages)), 1);
  EXPECT_EQ(count_of(log, "StartPage " + std::to_string(pages + 1)), 0);
  EXPECT_EQ(count_of(log, "EndDoc"), 1);
  EXPECT_EQ(print_job_pages(), pages);
  pump_until_idle();
  EXPECT_EQ(window_pixels(window), before) << "the output paints as before after printing";

  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_FREEZE, 0);
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_TRUE(IsWindow(window));
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_UNFREEZE, 0);
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  const auto& still_open = open_text_outputs();
  // The list is searched for the address alone; out is not read through after its window has
  // closed.
  EXPECT_EQ(std::find(still_open.begin(), still_open.end(), out), still_open.end());
}

TEST_F(hosted_outputs, outputs_without_a_place_get_no_window_and_failing_printers_change_nothing) {
  // With no target window there is no place to open in. The two hosted calls give null, while the
  // text output is still created, only without a view, so the test frees it itself.
  output_target_window = 0;
  EXPECT_EQ(open_hosted_text_view("Report", nullptr), nullptr);
  EXPECT_EQ(create_hosted_grid_output("Table", nullptr, 80, 60, 0), nullptr);
  text_output* headless = open_text_output("Report", -1, -1, -1, -1, 0, nullptr);
  EXPECT_EQ(headless->view, nullptr);
  free_text_output(headless);

  output_target_window = handle_id(host);
  text_view* view = open_hosted_text_view("Report", nullptr);
  ASSERT_NE(view, nullptr);
  text_view_printf(0, view, 0, "one\ntwo\n");
  plat_set_printers_failing(true);
  EXPECT_EQ(text_view_print(view), 0);
  EXPECT_TRUE(hosted_message_shown(727));
  // A failed print must also clear the printing mark and leave both lines of text in place.
  EXPECT_EQ(view->record->printing, 0);
  EXPECT_EQ(text_view_line_count(view), 2);
  // The failing mode is a switch outside this test's objects, so it is turned off before going on.
  plat_set_printers_failing(false);
  // A second output in the same host closes the first.
  HWND first = view->window;
  grid_output* grid = create_hosted_grid_output("Table", nullptr, 80, 60, 0);
  ASSERT_NE(grid, nullptr);
  // Only the saved handle is used here: opening the grid closed the text view, so view must not be
  // touched any more.
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(GetParent(grid->window), host);
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

TEST_F(hosted_outputs, a_grid_prints_in_bands_and_paints_as_before) {
  grid_output* grid = create_hosted_grid_output("Table: Population", nullptr, 80, 60, 0);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->record->kind, OUTPUT_KIND_GRID);
  std::vector<float> values(40);
  // The values run from 0 to 58.5, forty to a line, so that each line is long.
  for (size_t i = 0; i < values.size(); ++i) values[i] = float(i) * 1.5f;
  for (int i = 0; i < 5; ++i)
    grid_add_line(grid, ("Population[r" + std::to_string(i) + "]").c_str(), nullptr, values.data(), nullptr,
                  int(values.size()), 0, nullptr, 0, 0);
  pump_until_idle();
  // The reference picture is taken after pending painting is done, and the one after printing must
  // match it pixel for pixel.
  const std::vector<uint32_t> before = window_pixels(grid->window);
  plat_clear_recording_printer_log();
  EXPECT_EQ(SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_PRINT, 0), 1);
  const std::vector<std::string> log = plat_recording_printer_log();
  EXPECT_EQ(count_of(log, "StartDoc Trevik"), 1);
  EXPECT_EQ(count_of(log, "StartPage 1"), 1);
  EXPECT_EQ(count_of(log, "EndDoc"), 1);
  pump_until_idle();
  EXPECT_EQ(window_pixels(grid->window), before);
  // An empty grid prints nothing.
  grid_output* empty = create_hosted_grid_output("Empty", nullptr, 80, 60, 1);
  // Opening this grid in the same host closes the one before, so the old pointer is not used again
  // and only this grid is closed at the end.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(grid_print(empty), 0);
  SendMessageW(empty->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

// Transposed, a label-only line prints its fields in a box of its column:
// its words wrap onto the rows below the header, beside the other lines'
// cells, none lost.
TEST_F(hosted_outputs, a_transposed_grid_prints_a_label_only_line_wrapped_in_its_column) {
  // The shell returns a non-zero status when the tool can't be found; the test is then skipped,
  // not failed.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  grid_output* grid = create_hosted_grid_output("Table: boxes", nullptr, 80, 60, 1);
  ASSERT_NE(grid, nullptr);
  const float times[] = {1, 2, 3}, values[] = {10, 20, 30};
  grid_add_line(grid, "Time", nullptr, times, nullptr, 3, 0, nullptr, 0, 0);
  grid_add_line(grid, "one two six ten", nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0);
  grid_add_line(grid, "Population", nullptr, values, nullptr, 3, 0, nullptr, 0, 0);
  // Prints to a PDF file so that the text can be read back with its positions. The recording
  // printer is chosen again straight after the print, before the checks that could end the test.
  set_chosen_printer(PLAT_PDF_PRINTER);
  EXPECT_EQ(SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_PRINT, 0), 1);
  set_chosen_printer(PLAT_RECORDING_PRINTER);
  const std::string pdf = prints_.file("Trevik.pdf");
  std::string text;
  // The -layout option keeps text that stands side by side on one output line, so a line's index
  // can stand for a row on the page. The final dash sends the text to the pipe.
  if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  std::vector<std::string> lines;
  for (size_t from = 0, at; from < text.size(); from = at + 1) {
    at = text.find('\n', from);
    // A last line without a newline ends at the end of the text; from then moves past the size and
    // the loop stops.
    if (at == std::string::npos) at = text.size();
    lines.push_back(text.substr(from, at - from));
  }
  // Gives the index of the first line that contains the word, or -1 if none does.
  const auto line_of = [&](const std::string& word) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(word) != std::string::npos) return int(i);
    return -1;
  };
  for (const char* word : {"Time", "Population", "one", "two", "six", "ten", "30"})
    EXPECT_GE(line_of(word), 0) << word << "\n" << text;
  // "one" on an earlier line than "ten" shows that the label was wrapped and not printed in one
  // row.
  EXPECT_LT(line_of("one"), line_of("ten")) << text;
  EXPECT_EQ(line_of("one"), line_of("Time")) << "the box starts on the header row\n" << text;
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

TEST_F(hosted_outputs, a_click_on_a_grid_label_selects_the_name_of_its_first_field_only) {
  grid_output* grid = create_hosted_grid_output("Table", nullptr, 80, 60, 0);
  ASSERT_NE(grid, nullptr);
  const float v[] = {1};
  grid_add_line(grid, "Time", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  grid_add_line(grid, "Population\tBirths", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  grid_add_line(grid, "Pop\tBirths", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  const int y = grid->row_height + grid->row_height / 2;
  const POINT label = delvo_test::screen_point(grid->window, POINT{3, y});
  // Injected input takes screen coordinates, hence the conversion. The move comes first so that
  // the pointer is already over the label when the button goes down.
  plat_inject_mouse_move(label);
  plat_inject_mouse_button(plat_mouse_button::left, true, label);
  pump_until_idle();
  EXPECT_EQ(grid->pressed_line, 1);
  EXPECT_EQ(grid->selection_start, 0);
  // The end lies one past the last selected character, so 0 to 10 covers the ten letters of
  // "Population" and leaves "Births" out.
  EXPECT_EQ(grid->selection_end, 10);
  plat_inject_mouse_button(plat_mouse_button::left, false, label);
  pump_until_idle();
  // Releasing the button clears the pressed line, with -1 standing for none.
  EXPECT_EQ(grid->pressed_line, -1);
  // After a short first field "Births" stands at the label width's stop: a
  // click there selects nothing.
  const POINT stop = delvo_test::screen_point(grid->window, POINT{82, y + grid->row_height});
  plat_inject_mouse_move(stop);
  plat_inject_mouse_button(plat_mouse_button::left, true, stop);
  pump_until_idle();
  EXPECT_EQ(grid->pressed_line, 2);
  EXPECT_EQ(grid->selection_start, grid->selection_end);
  plat_inject_mouse_button(plat_mouse_button::left, false, stop);
  pump_until_idle();
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

TEST_F(hosted_outputs, a_burst_of_added_lines_sets_the_scroll_bar_once_it_is_shown) {
  grid_output* grid = create_hosted_grid_output("Table", nullptr, 80, 60, 0);
  ASSERT_NE(grid, nullptr);
  const float v[] = {1};
  grid_add_line(grid, "Time", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  grid_set_follow_limit(grid);
  grid_set_follow_limit(grid);
  for (int i = 0; i < 200; ++i) grid_add_line(grid, "line", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  grid_set_follow_limit(grid);
  for (int i = 0; i < 100; ++i) grid_add_line(grid, "more", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  // The second batch scrolls until its first line tops the body.
  EXPECT_EQ(grid->first_line, 200);
  // The scroll bar is read only after the pump, once the window has handled its pending messages.
  // Its position must then agree with first_line.
  pump_until_idle();
  int low = 0, high = 0;
  GetScrollRange(grid->window, SB_VERT, &low, &high);
  EXPECT_GT(high, 0);
  EXPECT_EQ(GetScrollPos(grid->window, SB_VERT), grid->first_line);
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

TEST_F(hosted_outputs, grid_lines_take_their_colour_or_the_current_one_while_colour_output_is_on) {
  grid_output* grid = create_hosted_grid_output("Table", nullptr, 80, 60, 0);
  ASSERT_NE(grid, nullptr);
  const COLORREF red = RGB(255, 0, 0);
  // Colour numbers start at 1 and 0 means none, so a line with colour 2 uses palette entry 1.
  engine_settings.palette[1] = int32_t(red);
  const float v[] = {88888};
  grid_add_line(grid, "Time", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  // A line takes the current colour when it is added and keeps it. Setting this back to 0
  // afterwards doesn't change the second line, and the first was added before it was set.
  grid_current_line_colour = 2;
  grid_add_line(grid, "WWWWWW", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  grid_current_line_colour = 0;
  EXPECT_EQ(grid->lines[0].colour, 0);
  EXPECT_EQ(grid->lines[1].colour, 2);
  // Repaints the whole window and waits for it, so that a changed option shows in the picture. The
  // mask drops the top byte, and pure red is 0xFF0000 in these pixels, although it is 0x0000FF as
  // a COLORREF.
  auto red_pixels = [&] {
    InvalidateRect(grid->window, nullptr, TRUE);
    pump_until_idle();
    const std::vector<uint32_t> pixels = window_pixels(grid->window);
    return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFF0000; });
  };
  // The settings are shared by the whole program, so the colour option is saved here and put back
  // after the checks.
  const uint8_t colour_output = engine_settings.graphics_options[0];
  engine_settings.graphics_options[0] = 1;
  EXPECT_GT(red_pixels(), 0);
  engine_settings.graphics_options[0] = 0;
  // The line still has colour 2; with colour output off, that number no longer affects the
  // painting.
  EXPECT_EQ(red_pixels(), 0);
  engine_settings.graphics_options[0] = colour_output;
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

}  // namespace

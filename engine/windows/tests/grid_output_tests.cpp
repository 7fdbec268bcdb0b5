// Grid outputs: cells of every kind and "--" for missing values on every
// path, the copy as text and as a worksheet stream built byte by byte here,
// the transposed walk, the stream's limits, saving, following added lines
// and a frozen grid that does not close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/text_view.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "tests/support/temp_dir.h"

namespace {

// A worksheet stream written the long way.
struct expected_stream {
  std::vector<uint8_t> bytes;
  // Appends the low byte first, so 0x0042 becomes 42 00. All header and cell fields pass through
  // here.
  void word(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  // In each record the second word is the byte count of what follows it: 4 covers two words, 2
  // covers one. The last record needs 8 bytes, of which the loop writes one word and the three
  // calls below the rest. The header is 26 bytes in all, with the column count in bytes 24 and 25.
  expected_stream(uint16_t rows, uint16_t columns) {
    for (uint16_t w : {0x0009, 4, 0x0002, 0x0010, 0x0042, 2, 65001, 0x0000, 8, 0}) word(w);
    word(rows);
    word(0);
    word(columns);
  }
  // The length counts everything after itself: row, column and three zero bytes make 7, then the
  // value. The caller must append exactly the rest, or the next record starts at the wrong byte.
  void cell(uint16_t type, uint16_t length, uint16_t row, uint16_t column) {
    for (uint16_t w : {type, length, row, column}) word(w);
    bytes.insert(bytes.end(), 3, 0);
  }
  // 7 bytes of cell head plus an 8-byte double give the length 15, so the whole record takes 19
  // bytes. The double is copied in the machine's own byte order, which matches word() on a
  // little-endian machine.
  void number(uint16_t row, uint16_t column, double v) {
    cell(0x0003, 15, row, column);
    uint8_t raw[8];
    memcpy(raw, &v, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
  }
  // 7 bytes of cell head, one byte for the text's size and the text itself give 8 + size; "Stock"
  // has length 13 and takes 17 bytes in all. The size byte limits a text to 255 bytes.
  void label(uint16_t row, uint16_t column, const std::string& text) {
    cell(0x0004, uint16_t(8 + text.size()), row, column);
    bytes.push_back(uint8_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  // Appends the closing record, which has no body, and returns a copy of the bytes. Call it once,
  // after the last cell, since a second call would append another.
  std::vector<uint8_t> end() {
    word(0x000A);
    word(0);
    return bytes;
  }
};

class grid_output_test : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    // Some tests count the shown messages exactly, so those left by earlier tests are dropped
    // first.
    clear_shown_messages();
  }
  void TearDown() override {
    // Frees the grid while its window class is still registered, as a class can't be unregistered
    // while it has windows. The check reads grid->window, so a test that closes its own grid must
    // set the pointer to null.
    if (grid && IsWindow(grid->window)) grid_free(grid);
    unregister_window_classes();
    engine_ui_fixture::TearDown();
  }
  // Keeps the grid in the fixture for TearDown to free. A second call would overwrite the pointer
  // to the first grid, so each test calls it once.
  grid_output* make(bool transposed = false) {
    grid = create_grid_output("Table", nullptr, RECT{0, 0, 400, 300}, nullptr, 80, 60, transposed);
    return grid;
  }
  static std::string utf8(const std::u16string& s) { return plat_utf16_to_utf8(s); }

  grid_output* grid = nullptr;
};

TEST_F(grid_output_test, cells_show_missing_values_as_dashes_on_every_path) {
  make();
  const float na = na_value();
  const float numbers[] = {1.5f, na, 3.0f};
  const int32_t positions[] = {2, -1, 1};
  const int32_t mixed[] = {-1, 7, -1};
  grid_add_line(grid, "plain", nullptr, numbers, nullptr, 3, 0, nullptr, 0, 0);
  // With the flag after the pattern set to 1, the integers are positions in the numbers: 2 picks
  // 3.0, -1 picks nothing and shows "--", and 1 picks the missing value, also "--".
  grid_add_line(grid, "by position", nullptr, numbers, positions, 3, 0, nullptr, 1, 0);
  // With that flag at 0 an integer is itself the cell's value, and -1 falls back to the number in
  // the same slot. So 7 replaces the missing value, between 1.5 and 3.
  grid_add_line(grid, "mixed", nullptr, numbers, mixed, 3, 0, nullptr, 0, 0);
  grid_add_line(grid, "pattern", nullptr, numbers, nullptr, 1, 0, "%.2f", 0, 0);
  const char* texts[] = {"north", "south"};
  grid_add_line(grid, "names", texts, nullptr, nullptr, 2, 0, nullptr, 0, 0);
  EXPECT_EQ(grid_file_contents(grid),
            "plain\t1.5\t--\t3\t\n"
            "by position\t3\t--\t--\t\n"
            "mixed\t1.5\t7\t3\t\n"
            "pattern\t1.50\t\n"
            "names\tnorth\tsouth\t\n");
  const float all_na[] = {na};
  const int32_t none[] = {-1};
  // The -1 falls back to a number that is itself missing, so the fallback must still end in "--".
  // The cell's text is asked for directly here, not through the file contents.
  grid_add_line(grid, "na by index", nullptr, all_na, none, 1, 0, nullptr, 0, 0);
  EXPECT_EQ(grid_cell_text(grid->lines.back(), grid->lines.back().cells[0], false), "--");
}

TEST_F(grid_output_test, a_copy_gives_tabbed_text_and_a_worksheet_stream) {
  make();
  const float values[] = {2.5f, na_value()};
  // The label starts with a number between backslashes, which the copy drops, and its tab splits
  // it into the two fields "Stock" and "units".
  grid_add_line(grid, "\\1\\Stock\tunits", nullptr, values, nullptr, 2, 0, nullptr, 0, 0);
  const char* texts[] = {"a", ""};
  grid_add_line(grid, "Label", texts, nullptr, nullptr, 2, 0, nullptr, 0, 0);
  const int32_t indices[] = {4};
  const float one[] = {0};
  grid_add_line(grid, "Count", nullptr, one, indices, 1, 0, nullptr, 0, 0);

  grid_copy copy = grid_copy_contents(grid);
  EXPECT_EQ(utf8(copy.text), "Stock\tunits\t2.5\t--\t\r\nLabel\ta\t\t\r\nCount\t4\t\r\n");
  // Columns grow past the widest cell count + 1 when a row has more fields.
  expected_stream e(3, 4);
  // The widest line has two cells, which with one label would make three columns. The first row
  // has two label fields and two cells, so the stream must declare four.
  e.label(0, 0, "Stock");
  e.label(0, 1, "units");
  e.number(0, 2, 2.5);
  e.label(0, 3, "--");
  e.label(1, 0, "Label");
  e.label(1, 1, "a");
  // The second text of the "Label" row is empty: the text copy keeps its tab, but the stream has
  // no record for row 1, column 2.
  e.label(2, 0, "Count");
  e.number(2, 1, 4);
  EXPECT_EQ(copy.biff, e.end());

  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_COPY, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The worksheet format gets its number at run time, so it is registered before dde_format_biff
  // is read.
  register_spreadsheet_clipboard_formats();
  HANDLE biff = GetClipboardData(dde_format_biff);
  ASSERT_NE(biff, nullptr);
  // Only the bytes of the copy are compared, because a global memory block may be larger than the
  // size asked for. The handles belong to the clipboard, so they are read before it closes and are
  // not freed here.
  EXPECT_EQ(memcmp(GlobalLock(biff), copy.biff.data(), copy.biff.size()), 0);
  GlobalUnlock(biff);
  auto* text = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  EXPECT_EQ(std::u16string(text), copy.text);
  CloseClipboard();
}

TEST_F(grid_output_test, a_transposed_grid_copies_a_header_row_and_one_row_per_cell) {
  make(true);
  // Lines of 3, 5 and 2 cells: the longest sets the number of rows below the header, and a line
  // that has run out leaves an empty field, as in the row with only 40.
  const float a[] = {1, 2, 3}, b[] = {10, 20, 30, 40, 50}, c[] = {7, 8};
  grid_add_line(grid, "a", nullptr, a, nullptr, 3, 0, nullptr, 0, 0);
  grid_add_line(grid, "b", nullptr, b, nullptr, 5, 0, nullptr, 0, 0);
  grid_add_line(grid, "c", nullptr, c, nullptr, 2, 0, nullptr, 0, 0);
  EXPECT_EQ(utf8(grid_copy_contents(grid).text),
            "a\tb\tc\t\r\n"
            "1\t10\t7\t\r\n"
            "2\t20\t8\t\r\n"
            "3\t30\t\t\r\n"
            "\t40\t\t\r\n"
            "\t50\t\t\r\n");
}

// A label-only line's box in the transposed layout: fields one under the
// other, broken between words to the box's width, a word wider than the
// box broken inside it (never inside a character), empty fields kept.
TEST_F(grid_output_test, label_boxes_wrap_fields_between_words_and_split_only_too_wide_words) {
  HDC dc = GetDC(nullptr);
  // The low 16 bits of the packed extent are the width. Taking the box widths from the same
  // measurement keeps the cases independent of the installed font.
  const auto width_of = [&](const std::string& text) { return text_extent_packed(dc, text.c_str(), int(text.size())) & 0xFFFF; };
  const int two_words = width_of("alpha beta");
  const struct {
    const char* label;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"alpha beta", two_words, {"alpha beta"}},
      {"alpha beta gamma", two_words, {"alpha beta", "gamma"}},
      {"alpha\tbeta alpha", two_words, {"alpha", "beta alpha"}},
      {"alpha  \t\tgamma", two_words, {"alpha  ", "", "gamma"}},
      {"alpha beta", width_of("alpha"), {"alpha", "beta"}},
      {"\\3\\alpha\t\\4\\beta", two_words, {"alpha", "beta"}},
  };
  // A space at a line break is dropped, but spaces before a tab stay. Two tabs in a row leave an
  // empty line, and a numbered prefix is removed from each field, not just from the first.
  for (const auto& c : cases) EXPECT_EQ(wrap_label_fields(dc, c.label, c.width), c.lines) << c.label;
  // A word wider than the box: pieces that fit, whole characters only.
  const std::string word = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";  // six e-acute
  const std::vector<std::string> pieces = wrap_label_fields(dc, word, width_of("\xc3\xa9\xc3\xa9"));
  // Six equal characters in a box two characters wide need at least three pieces.
  ASSERT_GE(pieces.size(), 3u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(width_of(piece), width_of("\xc3\xa9\xc3\xa9")) << piece;
    // Each character here is two bytes long, so an odd size would mean half a character.
    EXPECT_EQ(piece.size() % 2, 0u) << "cut inside a character";
    joined += piece;
  }
  EXPECT_EQ(joined, word);
  // No room at all still gives one character a line.
  EXPECT_EQ(wrap_label_fields(dc, "ab", 0), (std::vector<std::string>{"a", "b"}));
  ReleaseDC(nullptr, dc);
}

// Cell counts are 16-bit in the worksheet and the layout: a line keeps at
// most 65,535 cells; a tab-split label also stops where its texts fill.
TEST_F(grid_output_test, a_line_keeps_at_most_65535_cells) {
  make();
  // 70,000 cells are more than a 16-bit count can hold, so the line must be cut.
  const std::vector<float> numbers(70000, 1.5f);
  grid_add_line(grid, "numbers", nullptr, numbers.data(), nullptr, int(numbers.size()), 0, nullptr, 0, 0);
  std::string label = "split";
  for (int i = 0; i < 70000; ++i) label += "\tx";
  // The split mode is a global function pointer. It is replaced for a single added line and put
  // back before the first ASSERT, which could otherwise leave the test with the replacement still
  // in place.
  bool (*const saved)() = grid_tab_split_mode;
  grid_tab_split_mode = [] { return true; };
  grid_add_line(grid, label.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0);
  grid_tab_split_mode = saved;
  ASSERT_EQ(grid->lines.size(), 2u);
  EXPECT_EQ(grid->lines[0].cells.size(), size_t(GRID_MAX_CELLS));
  // The split label stops earlier, where its texts reach their limit.
  EXPECT_EQ(grid->lines[1].cells.size(), GRID_TEXT_LIMIT / 2);
  EXPECT_EQ(grid->lines[1].label, "split");
  EXPECT_EQ(grid->widest, GRID_MAX_CELLS);
}

TEST_F(grid_output_test, long_labels_and_wide_grids_stay_within_the_stream_limits) {
  make();
  // 300 bytes: 149 two-byte characters and two more bytes.
  std::string label = "ab";
  for (int i = 0; i < 149; ++i) label += "\xC3\xA9";
  std::vector<float> wide(300, 1.0f);
  grid_add_line(grid, label.c_str(), nullptr, wide.data(), nullptr, 300, 0, nullptr, 0, 0);
  grid_copy copy = grid_copy_contents(grid);
  // Makes sure the single bytes read below exist; the furthest is byte 37.
  ASSERT_GT(copy.biff.size(), 40u);
  // The first cell record: the label cut to 255 bytes, before a character
  // that would not fit whole.
  EXPECT_EQ(copy.biff[26], 0x04);
  // The size byte follows the type, length, row, column and three zero bytes, 11 bytes into the
  // record. Two plain bytes and 126 two-byte characters make 254; one more character would make
  // 256, over the limit of 255.
  EXPECT_EQ(copy.biff[26 + 11], 254);
  EXPECT_TRUE(copy.biff_cut);
  // 256 cell records (the label and 255 numbers), the dimensions at the limit.
  EXPECT_EQ(copy.biff.size(), 26u + (12 + 254) + 255u * 19 + 4);
  EXPECT_EQ(copy.biff[24] | copy.biff[25] << 8, BIFF_MAX_COLUMNS);
  ASSERT_EQ(shown_messages().size(), 1u);
  // The text copy holds every field.
  const std::string text = utf8(copy.text);
  // One tab after the label and one after each of the 300 numbers: the stream's limits don't
  // shorten the text.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 301);
  EXPECT_EQ(text.substr(0, label.size()), label);
}

TEST_F(grid_output_test, save_writes_tabbed_rows_and_a_missing_folder_reports_1669) {
  make();
  // Static, so that the lambda can use it without a capture and still convert to a plain function
  // pointer. It also keeps the returned characters alive after the lambda returns.
  static std::string target;
  grid_save_name = [](HWND) { return target.c_str(); };
  delvo_test::temp_dir dir;
  target = dir.file("empty.txt");
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_EXPORT, 0);
  EXPECT_FALSE(std::ifstream(target).good()) << "a grid without lines saves nothing";
  const float v[] = {1};
  grid_add_line(grid, "x", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  target = dir.file("grid.txt");
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_EXPORT, 0);
  EXPECT_EQ(dir.read("grid.txt"), "x\t1\t\n");
  target = dir.file("missing/grid.txt");
  SendMessageW(grid->window, WM_COMMAND, OUTPUT_CMD_EXPORT, 0);
  grid_save_name = nullptr;
  // Exactly one message after three exports: the empty grid and the good path report nothing, and
  // only the missing folder does. The line count below shows that a failed save leaves the grid as
  // it was.
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].level, 8);
  EXPECT_EQ(grid->lines.size(), 1u);
}

TEST_F(grid_output_test, added_lines_are_followed_past_the_follow_limit_and_line_0_stays) {
  make();
  grid_set_follow_limit(grid);
  const float v[] = {1};
  for (int i = 0; i < 100; ++i) {
    grid_add_line(grid, ("line " + std::to_string(i)).c_str(), nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
    if (i == 0) grid_set_follow_limit(grid);
  }
  EXPECT_EQ(grid->first_line, 0) << "a new grid stays at its top while it fills";
  // Renewing the limit after the 100 lines lets the next line scroll the grid; without this the
  // view stayed at its top.
  grid_set_follow_limit(grid);
  grid_add_line(grid, "more", nullptr, v, nullptr, 1, 0, nullptr, 0, 0);
  EXPECT_EQ(grid->first_line, 101 - grid->visible_rows);
  UpdateWindow(grid->window);
  SendMessageW(grid->window, WM_VSCROLL, SB_PAGEUP, 0);
  // Below the fixed line there are visible_rows - 1 rows, and a page moves one less, so one row
  // stays in view. With 20 visible rows, 81 becomes 63.
  EXPECT_EQ(grid->first_line, 101 - grid->visible_rows - (grid->visible_rows - 2));
}

TEST_F(grid_output_test, a_frozen_grid_does_not_close) {
  make();
  // The handle is kept apart from the grid, so that the last check doesn't read through the grid
  // after closing.
  HWND window = grid->window;
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_FREEZE, 0);
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_TRUE(IsWindow(window));
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_TOGGLE_FROZEN, 0);
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  // Keeps TearDown from reading the window through the closed grid.
  grid = nullptr;
}

}  // namespace

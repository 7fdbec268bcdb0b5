// Text output windows: appending formatted lines, following the end, the
// model name under a click, copy with CR LF line ends, save and its failure,
// and closing a frozen output.
#include <gtest/gtest.h>

#include <string>

#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/text_view.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "platform/clipboard/clipboard.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/window/pump.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives a text output window by appending formatted text and sending it the window messages of
// its commands and scroll bar. The tests then compare the view's own fields, the clipboard, a
// saved file or the shown messages. Lines are stored and saved with a plain line feed, and the
// copy command turns each into CR LF. SetUp opens one view for each test after registering the
// window classes, and TearDown frees it if its window still exists, so a test that closes the
// window must clear the pointer.
class text_view_test : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    clear_shown_messages();
    view = open_text_view("Report", nullptr, RECT{0, 0, 300, 200}, nullptr);
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    if (view && IsWindow(view->window)) free_text_view(view);
    // Comes after the view is freed, since Windows does not unregister a class while a window of
    // it exists.
    unregister_window_classes();
    engine_ui_fixture::TearDown();
  }
  // Splits the stored text at its line feeds and keeps empty lines. It relies on the text ending
  // with a line feed; an empty text gives no lines.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < view->text.size()) {
      size_t nl = view->text.find('\n', from);
      out.push_back(view->text.substr(from, nl - from));
      from = nl + 1;
    }
    return out;
  }
  // Gives an empty string when the clipboard cannot be opened or holds no Unicode text. The memory
  // belongs to the clipboard, so the text is copied while it is locked and the handle is not
  // freed.
  static std::u16string clipboard_text() {
    std::u16string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      auto* p = static_cast<const char16_t*>(GlobalLock(data));
      if (p) text = p;
      GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
  }

  text_view* view = nullptr;
};

TEST_F(text_view_test, formatted_text_is_split_into_lines_exactly_as_formatted) {
  // The argument has a percent sign of its own, which would be damaged if the formatted result
  // were used as a format again.
  text_view_printf(0, view, 0, "%d%% done\n%s\n", 50, "100% sure");
  // The empty line between the two line feeds counts, and so does the b without one, which brings
  // the total to 5.
  text_view_printf(0, view, 0, "a\n\nb");
  EXPECT_EQ(lines(), (std::vector<std::string>{"50% done", "100% sure", "a", "", "b"}));
  EXPECT_EQ(text_view_line_count(view), 5);
  // A format of any length is formatted, and outside text is only ever an
  // argument.
  std::string long_format(600, 'x');
  long_format += " %d";
  text_view_printf(0, view, 0, long_format.c_str(), 7);
  EXPECT_EQ(lines().back(), std::string(600, 'x') + " 7");
}

TEST_F(text_view_test, appends_follow_the_end_with_one_repaint_per_burst) {
  // Paints whatever opening the window left to do, so that the pending flag checked below comes
  // from the appends.
  UpdateWindow(view->window);
  for (int i = 0; i < 100; ++i) text_view_printf(0, view, 1, "line %d\n", i);
  EXPECT_TRUE(view->repaint_pending);
  UpdateWindow(view->window);
  EXPECT_FALSE(view->repaint_pending);
  ASSERT_GT(view->visible_lines, 0);
  EXPECT_EQ(view->first_line, 100 - view->visible_lines);
  SendMessageW(view->window, WM_VSCROLL, SB_PAGEUP, 0);
  // A page is one line less than the window shows, so one line stays in view: with 10 visible
  // lines, 90 goes to 81.
  EXPECT_EQ(view->first_line, 100 - view->visible_lines - (view->visible_lines - 1));
}

TEST_F(text_view_test, a_click_selects_the_model_name_around_it) {
  struct bounds_case {
    const char* text;
    int position;
    const char* selected;
  };
  // Quotes, number signs and a bracketed subscript list belong to the name, including blanks and
  // commas inside them. Tabs end a name, and blanks at its edges are left out.
  const bounds_case cases[] = {
      {"x = \"total births\" + 1", 8, "\"total births\""},
      {"x = stock[region, age] + 1", 6, "stock[region, age]"},
      {"see #note one# here", 7, "#note one#"},
      {"alpha\tbeta gamma\tdelta", 7, "beta gamma"},  // blanks continue names
      {"  padded  ", 4, "padded"},
  };
  for (const bounds_case& c : cases) {
    int32_t start = -1, end = -1;
    word_bounds_at(c.text, c.position, -1, &start, &end);
    EXPECT_EQ(std::string(c.text + start, size_t(end - start)), c.selected) << c.text;
  }
}

TEST_F(text_view_test, copy_puts_the_selection_or_everything_with_cr_lf) {
  text_view_printf(0, view, 0, "first line\nsecond line\n");
  SendMessageW(view->window, WM_COMMAND, OUTPUT_CMD_COPY, 0);
  EXPECT_EQ(clipboard_text(), u"first line\r\nsecond line\r\n");
  // The offsets count in the stored text, where a line end is one character: 6 is the l of line
  // and 17 is just past second. The 11 characters become 12 on the clipboard.
  view->selection_start = 6;
  view->selection_end = 17;
  SendMessageW(view->window, WM_COMMAND, OUTPUT_CMD_COPY, 0);
  EXPECT_EQ(clipboard_text(), u"line\r\nsecond");
}

TEST_F(text_view_test, save_writes_the_buffer_and_a_missing_folder_reports_1742) {
  delvo_test::temp_dir dir;
  text_view_printf(0, view, 0, "one\ntwo\n");
  // The function below captures nothing, so it can reach this string only because it is static.
  static std::string target;
  text_view_save_name = [](HWND) { return target.c_str(); };
  target = dir.file("out.txt");
  SendMessageW(view->window, WM_COMMAND, OUTPUT_CMD_EXPORT, 0);
  EXPECT_EQ(dir.read("out.txt"), "one\ntwo\n");
  target = dir.file("missing/out.txt");
  SendMessageW(view->window, WM_COMMAND, OUTPUT_CMD_EXPORT, 0);
  // Cleared before the ASSERT, which would leave the test on failure with the function still set
  // for later tests.
  text_view_save_name = nullptr;
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].level, 8);
  EXPECT_NE(shown_messages()[0].text.find("missing/out.txt"), std::string::npos);
  EXPECT_EQ(view->text, "one\ntwo\n");
}

TEST_F(text_view_test, a_frozen_output_does_not_close) {
  // Kept apart from the view, which is not to be read once the close command has worked.
  HWND window = view->window;
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_FREEZE, 0);
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_TRUE(IsWindow(window));
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_UNFREEZE, 0);
  SendMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  // TearDown reads view->window unless the pointer is null.
  view = nullptr;
}

}  // namespace

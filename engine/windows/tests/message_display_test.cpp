// Messages below level 6: to the message destination through its writer,
// else to the designated text output line by line, else nowhere; boxes wait
// while an output window is made in a pending container. The banner and the
// bitmap copy of the small drawing services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/text_output.h"
#include "engine/windows/message_window.h"
#include "engine/windows/small_drawing.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/ui_services.h"
#include "platform/win32/gdi.h"

namespace {

class MessageDisplay : public engine_ui_fixture {
 protected:
  void TearDown() override {
    message_destination = MESSAGE_DESTINATION_NONE;
    message_window_writer = &message_window_write;
    if (designated_message_output) free_text_output(designated_message_output);
    designated_message_output = nullptr;
    output_in_pending_container = nullptr;
    engine_non_interactive = true;
    engine_ui_fixture::TearDown();
  }
};

std::vector<std::string> written;
int record_write(int level, const char* label, const char* text) {
  written.push_back(std::to_string(level) + "|" + label + "|" + text);
  return 1;
}

TEST_F(MessageDisplay, LowLevelsGoToTheDestinationElseTheDesignatedOutput) {
  // Nowhere to go: nothing is written, nothing is shown.
  EXPECT_EQ(show_message_by_level(3, "Warning: ", "one"), 0);

  designated_message_output = open_text_output("Messages", -1, -1, -1, -1, 0, nullptr);
  EXPECT_EQ(show_message_by_level(3, "Warning: ", "first line\nsecond line\n"), 2);
  EXPECT_EQ(designated_message_output->lines, (std::vector<std::string>{"Warning: first line", "second line"}));

  // A destination takes precedence; its writer gets the message whole.
  written.clear();
  message_destination = MESSAGE_DESTINATION_WINDOW;
  message_window_writer = record_write;
  show_message_by_level(2, "Note: ", "a\nb");
  EXPECT_EQ(written, (std::vector<std::string>{"2|Note: |a\nb"}));
  EXPECT_EQ(designated_message_output->lines.size(), 2u);
  // A destination without a writer writes nothing.
  message_window_writer = nullptr;
  EXPECT_EQ(show_message_by_level(2, "Note: ", "c"), 0);
}

TEST_F(MessageDisplay, BoxesWaitWhileAnOutputIsMadeInAPendingContainer) {
  engine_non_interactive = false;
  static bool pending;
  pending = true;
  output_in_pending_container = [] { return pending; };
  plat_responder_clear_log();
  show_message_by_level(8, "Error: ", "held");
  EXPECT_TRUE(plat_responder_log().empty());
  show_message_by_level(10, "Internal: ", "always shown");
  EXPECT_EQ(plat_responder_log().size(), 1u);
  pending = false;
  show_message_by_level(8, "Error: ", "shown");
  EXPECT_EQ(plat_responder_log().size(), 2u);
}

TEST_F(MessageDisplay, BannerAndBitmapCopy) {
  char banner[64];
  EXPECT_STREQ(format_engine_banner(banner, sizeof banner), "Trevik\u00ae DLL, version 6.0b");
  // Cut to the buffer, never inside a character: "Trevik" and the two bytes of
  // the mark do not fit in 8 bytes with the terminator.
  char small[8];
  EXPECT_STREQ(format_engine_banner(small, sizeof small), "Trevik");

  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(target, canvas);
  PatBlt(target, 0, 0, 8, 8, WHITENESS);
  HBITMAP red = CreateCompatibleBitmap(screen, 2, 2);
  HDC paint = CreateCompatibleDC(screen);
  HGDIOBJ old_red = SelectObject(paint, red);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 2, 2};
  FillRect(paint, &all, brush);
  SelectObject(paint, old_red);
  blit_bitmap(target, 3, 4, red);
  blit_bitmap(target, 0, 0, nullptr);  // nothing without a bitmap
  EXPECT_EQ(GetPixel(target, 3, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(target, 4, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(target, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(target, 0, 0), RGB(255, 255, 255));
  DeleteObject(brush);
  DeleteDC(paint);
  DeleteObject(red);
  SelectObject(target, old);
  DeleteObject(canvas);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(present_output_record(&banner), &banner);
}

}  // namespace

#include "engine/foundation/engine_state.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/small_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "tests/support/responder_rules.h"

namespace {

TEST_F(MessageDisplay, TheAboutBoxShowsTheBannerAndClearsThePlaceholder) {
  std::string banner, translation;
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                                         char text[256] = {};
                                                         utf8_get_dlg_item_text(d, 304, text, sizeof text);
                                                         banner = text;
                                                         utf8_get_dlg_item_text(d, 1736, text, sizeof text);
                                                         translation = text;
                                                       }),
                                                       delvo_test::act(plat_ui_action::press, IDOK)}));
  EXPECT_EQ(lang_dialog_box(TEMPLATE_ABOUT, nullptr, empty_proc, 0), IDOK);
  EXPECT_EQ(banner, "Trevik\u00ae DLL, version 6.0b");
  EXPECT_EQ(translation, "");
  // A modal operation gives its result and leaves the counters as they were.
  const int nesting = engine_call_nesting;
  int seed = 41;
  EXPECT_EQ(run_modal_operation([](void* data) { return *static_cast<int*>(data) + 1; }, &seed), 42);
  EXPECT_EQ(engine_call_nesting, nesting);
  EXPECT_EQ(show_window_safe(nullptr, SW_SHOW), FALSE);
}

}  // namespace

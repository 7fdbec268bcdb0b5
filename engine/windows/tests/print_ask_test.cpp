// The print options shown before each print job when the settings ask for
// them: OK goes on to the printer, Cancel prints nothing and reports nothing.
#include <gtest/gtest.h>

#include "engine/foundation/settings.h"
#include "engine/windows/printing.h"
#include "engine/windows/tests/printing_host_fixture.h"
#include "tests/support/responder_rules.h"
#include "tests/support/shown_errors.h"

namespace {

using print_asking = printing_host_fixture;

}  // namespace

TEST_F(print_asking, the_print_options_come_before_a_job_when_asked_and_cancel_prints_nothing) {
  int shown = 0;
  auto answer = [&](int button) {
    plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG,
                                        {delvo_test::run([&](HWND) { ++shown; }),
                                         delvo_test::act(plat_ui_action::press, button)},
                                        u"Print Options", 1));
  };
  // Not asked: straight to the printer.
  gfx_context* c = open_text_printer("job", nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  close_printer(c, false);
  EXPECT_EQ(shown, 0);
  engine_settings.print_options[1] = 1;
  answer(IDCANCEL);
  clear_shown_messages();
  EXPECT_EQ(open_text_printer("job", nullptr, nullptr), nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(delvo_test::shown_error_texts().empty());
  answer(IDOK);
  c = open_text_printer("job", nullptr, nullptr);
  EXPECT_EQ(shown, 2);
  ASSERT_NE(c, nullptr);
  close_printer(c, false);
  engine_settings.print_options[1] = 0;
}

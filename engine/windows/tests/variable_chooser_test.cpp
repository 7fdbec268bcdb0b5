// The variable chooser on a subscripted model, driven through the responder
// with typing and clicks: patterns refill the list and keep it open, first
// letters complete, the element chooser builds "name[element,element]", the
// locked group filter, and the remembered place.
#include <string>
#include <vector>

#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/variable_chooser.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/metrics.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

// Drives the modal variable chooser as a user would: choose() hands steps to the responder, opens
// the dialog and returns the name it gives back, while the steps type, click and read controls
// inside it. This small model supplies what the tests look for: two names starting with "p", one
// variable over two ranges of two elements each, and one group. The chooser keeps its pattern,
// filter and place in the global variable_dialog, so the fixture resets that around each test. The
// last tests run dialog procedures on a bare template and open the chooser from a command.
const char* const CHOOSER_MODEL =
    "{UTF-8}\n"
    "region : north, south ~~|\n"
    "age : young, old ~~|\n"
    "pop[region, age] = 1 ~~|\n"
    "price = 2 ~~|\n"
    "********************************************************\n"
    "\t.Costs\n"
    "********************************************************~\n"
    "\t\tThe costs.\n"
    "\t|\n"
    "fee = 3 ~~|\n"
    "FINAL TIME = 1 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

// These must equal the control ids of the chooser's dialog; the helpers below reach the controls
// by number alone.
constexpr int ID_LIST = 1717, ID_NAME = 1718, ID_ELEMENTS = 1721, ID_FILTER = 1722, ID_AS_TYPED = 1716;

class VariableChooser : public CommandTest {
 protected:
  // The responder's rules and log and variable_dialog outlive a test, so they are emptied here.
  // Without that, a pattern remembered by one test would be the starting pattern of the next.
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("c.qmf", settings_section(""), CHOOSER_MODEL)), 1);
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    variable_dialog = variable_dialog_state{};
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    variable_dialog = variable_dialog_state{};
    CommandTest::TearDown();
  }
  // Runs the chooser with `steps` acting on the open dialog.
  // Options bit 0 shows the element chooser (disabled until a variable with
  // subscripts is chosen); without it the chooser is hidden.
  std::string choose(std::function<void(HWND)> steps, int kind_code = 0, int options = 0) {
    // The rule has to be in place before the dialog opens: the next call is modal and comes back
    // only when the steps have closed the dialog.
    plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run(std::move(steps))}));
    const char* got = select_variable_dialog(nullptr, nullptr, kind_code, 1, options, nullptr);
    plat_responder_clear_rules();
    // A null result is what cancelling gives; "(none)" lets the tests compare it as a string.
    return got ? got : "(none)";
  }
  static void type(HWND dialog, const char16_t* text) { delvo_test::type_into(dialog, ID_NAME, text); }
  static void press(HWND dialog, int id) { delvo_test::click_item(dialog, id); }
  static std::string text_of(HWND dialog, int id) {
    char buffer[512] = {};
    utf8_get_dlg_item_text(dialog, id, buffer, sizeof buffer);
    return buffer;
  }
  static std::vector<std::string> list_of(HWND dialog) {
    std::vector<std::string> names;
    const int n = int(SendDlgItemMessageW(dialog, ID_LIST, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT is told no buffer size, so the names in the model must stay well below 512
      // bytes.
      char buffer[512] = {};
      utf8_send_dlg_item_message(dialog, ID_LIST, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
      names.push_back(buffer);
    }
    return names;
  }
  // Clicks with injected mouse input instead of LB_SETCURSEL, which would select the entry without
  // sending the dialog a selection notice. A missing name ends this helper only; the calling steps
  // go on.
  static void click_list_entry(HWND dialog, const std::string& name) {
    std::vector<std::string> names = list_of(dialog);
    auto found = std::find(names.begin(), names.end(), name);
    ASSERT_NE(found, names.end()) << name;
    HWND list = GetDlgItem(dialog, ID_LIST);
    RECT item{};
    // The rectangle is in the list's client coordinates, so its middle is turned into screen
    // coordinates before the click. The entry must be scrolled into view, or the click lands
    // beside the list's visible part.
    SendMessageW(list, LB_GETITEMRECT, WPARAM(found - names.begin()), reinterpret_cast<LPARAM>(&item));
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &at);
    plat_inject_click(at);
    // The injected click is only queued; the dialog has to handle it before the caller reads the
    // controls.
    pump_until_idle();
  }
};

TEST_F(VariableChooser, APatternRefillsTheListAndKeepsItOpen) {
  std::string got = choose([&](HWND d) {
    EXPECT_EQ(text_of(d, ID_NAME), "*");
    EXPECT_GE(list_of(d).size(), 4u);
    type(d, u"p*");
    press(d, IDOK);
    // OK on a text with a wildcard refills the list and leaves the dialog open; OK on a plain
    // name, as with "price" below, ends it.
    ASSERT_TRUE(IsWindow(d));
    EXPECT_EQ(list_of(d), (std::vector<std::string>{"pop", "price"}));
    type(d, u"price");
    press(d, IDOK);
  });
  EXPECT_EQ(got, "price");
  // The pattern is remembered for the next time.
  EXPECT_EQ(variable_dialog.pattern, "p*");
  EXPECT_EQ(choose([&](HWND d) {
              EXPECT_EQ(text_of(d, ID_NAME), "p*");
              press(d, IDCANCEL);
            }),
            "(none)");
}

TEST_F(VariableChooser, FirstLettersCompleteToTheListsItemUnlessTakenAsTyped) {
  EXPECT_EQ(choose([&](HWND d) {
              // "PR" fits "price" but not "pop", whatever the case of the letters, so the
              // completion has one candidate.
              type(d, u"PR");
              press(d, IDOK);
            }),
            "price");
  EXPECT_EQ(choose([&](HWND d) {
              type(d, u"PR");
              // The other button returns the typed text unchanged, even though a completion
              // exists.
              press(d, ID_AS_TYPED);
            }),
            "PR");
}

TEST_F(VariableChooser, TheElementChooserOffersTheRangesAndEveryCombination) {
  // Runs with options 1, which shows the element chooser; clicking "pop" gives it something to
  // offer.
  std::string got = choose([&](HWND d) {
    click_list_entry(d, "pop");
    EXPECT_EQ(text_of(d, ID_NAME), "pop");
    HWND combo = GetDlgItem(d, ID_ELEMENTS);
    ASSERT_TRUE(delvo_test::drop_combo(combo));
    std::vector<std::string> entries;
    const int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Entry 0 is passed over: it is no element choice but the entry the combo returns to after a
    // choice, as the selection check below shows.
    for (int i = 1; i < n; ++i) {
      char buffer[512] = {};
      utf8_send_dlg_item_message(d, ID_ELEMENTS, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
      entries.push_back(buffer);
    }
    // One entry with the range names, then 2 x 2 = 4 combinations in which the last subscript
    // changes fastest.
    EXPECT_EQ(entries, (std::vector<std::string>{"[region,age]", "[north,young]", "[north,old]", "[south,young]",
                                                 "[south,old]"}));
    // Counted in the combo with entry 0 included, so 2 is the second text collected above,
    // "[north,young]".
    ASSERT_TRUE(delvo_test::click_combo_entry(combo, 2));
    EXPECT_EQ(text_of(d, ID_NAME), "pop[north,young]");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    press(d, IDOK);
  }, 0, 1);
  EXPECT_EQ(got, "pop[north,young]");
  // A scalar has no element choices.
  EXPECT_TRUE(element_choices("price", 100).empty());
}

TEST_F(VariableChooser, ALockedGroupFilterReturnsTheGroupsName) {
  // The kind code 138 at the end of this call is what locks the filter, so the filter control is
  // disabled from the start.
  std::string got = choose(
      [&](HWND d) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, ID_FILTER)));
        const std::vector<std::string> groups = list_of(d);
        EXPECT_NE(std::find(groups.begin(), groups.end(), ".Costs"), groups.end());
        // Group names start with a dot, so this shows that no variable slipped into the list.
        for (const std::string& g : groups) EXPECT_EQ(g[0], '.') << g;
        click_list_entry(d, ".Costs");
        press(d, IDOK);
      },
      138);
  EXPECT_EQ(got, ".Costs");
  // The filter is the caller's for one run only.
  EXPECT_EQ(variable_dialog.kind_filter, 0);
}

TEST_F(VariableChooser, ItReopensAtItsRememberedPlaceUnlessThatIsOffTheScreen) {
  // Closing with Cancel stores the place as well; the second run only reads the window's
  // rectangle.
  choose([&](HWND d) {
    MoveWindow(d, 40, 50, 420, 380, TRUE);
    press(d, IDCANCEL);
  });
  RECT seen{};
  choose([&](HWND d) {
    GetWindowRect(d, &seen);
    press(d, IDCANCEL);
  });
  EXPECT_EQ(seen.left, 40);
  EXPECT_EQ(seen.top, 50);
  EXPECT_EQ(seen.right - seen.left, 420);

  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  // Lies wholly to the right of the screen: it starts 50 pixels past the edge and is 400 wide and
  // 380 high.
  variable_dialog.place = RECT{screen_w + 50, 50, screen_w + 450, 430};
  choose([&](HWND d) {
    GetWindowRect(d, &seen);
    press(d, IDCANCEL);
  });
  // Only the position is corrected; the remembered width and height are kept.
  EXPECT_LT(seen.left, screen_w);
  EXPECT_EQ(seen.right - seen.left, 400);
  EXPECT_EQ(seen.bottom - seen.top, 380);
}

}  // namespace

#include "engine/windows/engine_dialogs.h"
#include "engine/windows/small_dialogs.h"
#include "engine/windows/subscript_dialogs.h"

namespace {

// A template that lacks the controls a procedure expects (the list choice
// dialog holds only a prompt, a list, OK and Cancel): each procedure runs
// and ends without them.
TEST_F(VariableChooser, ProceduresRunOnATemplateWithoutTheirControls) {
  // Each case presses the button `id` and compares what the dialog returns with `expected`. The
  // two differ where a procedure turns Cancel into 0 or does not take it.
  struct proc_case {
    const char* what;
    DLGPROC proc;
    int id;
    INT_PTR expected;
  } cases[] = {
      {"chooser", variable_proc, IDOK, IDOK},
      {"chooser cancelled", variable_proc, IDCANCEL, 0},
      {"about box", empty_proc, IDOK, IDOK},
      // The subscript procedures take no cancel: the dialog stays until the
      // responder presses its default button.
      {"small subscripts outside a selection", small_sub_proc, IDCANCEL, IDOK},
      {"large subscripts outside a selection", large_sub_proc, IDCANCEL, IDOK},
  };
  for (const auto& c : cases) {
    // Rules add up, so the previous round's press must go before this round's is added.
    plat_responder_clear_rules();
    plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, c.id)}));
    EXPECT_EQ(lang_dialog_box(240, nullptr, c.proc, 0), c.expected) << c.what;
  }
}

}  // namespace

#include "engine/simulation/workbench.h"
#include "engine/windows/dialog_links.h"

namespace {

// SPECIAL>VARSELECT runs the chooser once the engine's dialogs are in place;
// the chosen name becomes the workbench variable.
TEST_F(VariableChooser, VarselectRunsTheChooser) {
  // The command reaches the chooser through these links, so they are installed first. They are
  // removed again before the first ASSERT that could end the test early.
  install_dialog_links();
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                                         type(d, u"price");
                                                         press(d, IDOK);
                                                       })}));
  EXPECT_EQ(run_command_text("SPECIAL>VARSELECT|Pick one"), 1);
  remove_dialog_links();
  EXPECT_EQ(workbench_variable_name(-1), "price");
  ASSERT_FALSE(plat_responder_log().empty());
  // The last dialog the responder logged must be the chooser's own template, 244, and not some
  // other dialog that also took the name.
  EXPECT_EQ(plat_responder_log().back().template_id, 244);
}

}  // namespace

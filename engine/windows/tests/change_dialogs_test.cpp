// The constant change dialog and the run selection dialog driven as a user
// drives them: lines clicked, values typed, buttons pressed. Edits reach the
// working copies of the coming run and never the loaded model; run files
// move between the folder's list and the displayed runs.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/constant_change_dialog.h"
#include "engine/windows/long_list.h"
#include "engine/windows/run_selection_dialog.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

using delvo_test::rule;

// Holds one variable of each kind the dialogs tell apart: a subscripted constant, a plain
// constant, a text, a stock, a computed value, a game variable and the time settings. The line
// break and extra blanks in the comment of rate are deliberate, since a test checks that they
// collapse. New constants or texts here also change the expected lists.
const char* const CHANGE_MODEL =
    "{UTF-8}\n"
    "region : north, south ~~|\n"
    "growth[region] = 0.5, 0.25 ~ 1/Year ~ How fast each region grows |\n"
    "rate = 1 ~ 1/Year ~ The   base\n rate |\n"
    "label :IS: 'first' ~~|\n"
    "stock = INTEG(rate * growth[north], 1) ~~|\n"
    "out = stock * 2 ~~|\n"
    "order = GAME(10) ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

constexpr int ID_LIST = 419, ID_VALUE = 421, ID_FILTER = 418, ID_FILTER_BUTTON = 417, ID_INFO = 515;
// The tests press 1070 by its number as their last step, to end the run selection dialog.
constexpr int ID_FILES = 1067, ID_RUNS = 1076, ID_LOAD = 1077, ID_DELETE = 1074, ID_REMOVE = 1069, ID_RUN_INFO = 1078;

// Runs each dialog through its real command while a responder rule supplies the user. SetUp needs
// the window classes and a loaded model before any dialog opens, and clears the responder's rules,
// log and input state, so that a test sees only its own events.
class ChangeDialogs : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    ASSERT_EQ(load(write_model("c.qmf", settings_section(""), CHANGE_MODEL)), 1);
    install_run_selection_links();
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_reset_input_state();
    clear_shown_messages();
  }
  void TearDown() override {
    end_game();
    // Tests put lambdas here that may refer to their own local variables, so the hook must not
    // outlive the test.
    question_responder = nullptr;
    remove_run_selection_links();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_reset_input_state();
    unregister_window_classes();
    CommandTest::TearDown();
  }

  // Opens the constant dialog by its command; `work` acts inside it.
  int change(const std::string& argument, std::function<void(HWND)> work) {
    // The rule has to be in place before the command runs, because the dialog opens and closes
    // inside run_command_text. By the time that returns, work has filled the variables it
    // captured, and the test can check them.
    plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run(std::move(work))}, u"Change*", 1));
    return run_command_text(("SIMULATE>GETCNSTCHG|" + argument).c_str());
  }
  static std::vector<std::string> lines(HWND d) {
    std::vector<std::string> all;
    HWND list = GetDlgItem(d, ID_LIST);
    const int count = int(SendMessageW(list, LL_COUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // One byte more than the text length makes room for the terminating zero, which pop_back
      // removes again. For "rate=1" that is a buffer of 7 cut back to 6, so comparisons with plain
      // strings hold.
      std::string text(size_t(SendMessageW(list, LL_TEXT_LENGTH, WPARAM(i), 0)) + 1, '\0');
      SendMessageW(list, LL_GET_TEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
      text.pop_back();
      all.push_back(text);
    }
    return all;
  }
  // Looks for the whole line, value included, and gives -1 when there is none. After an edit the
  // old text no longer matches: "rate=1" has become "rate=2.5".
  static int line_of(HWND d, const std::string& text) {
    const std::vector<std::string> all = lines(d);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == text) return int(i);
    return -1;
  }
  // A click on a line of the long list.
  static void click_line(HWND d, int index) {
    HWND list = GetDlgItem(d, ID_LIST);
    // The row offset is relative to the list; 8 pixels across and 3 down put the point inside the
    // row. Injected clicks take screen coordinates, hence the conversion, and the pump lets the
    // dialog handle the click before the next step.
    POINT at{8, int(SendMessageW(list, LL_ROW_OFFSET, WPARAM(index), 0)) + 3};
    ClientToScreen(list, &at);
    plat_inject_click(at);
    pump_until_idle();
  }
  static void press(HWND d, int id) {
    delvo_test::click_item(d, id);
  }
  static void type_into(HWND d, int id, const char16_t* text) {
    SetFocus(GetDlgItem(d, id));
    // Selecting the whole content first makes the typed text replace the old value instead of
    // being added to it.
    SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
    plat_inject_text(text);
    pump_until_idle();
  }
  static std::string text_of(HWND d, int id) {
    char buffer[512] = {};
    utf8_get_dlg_item_text(d, id, buffer, int(sizeof buffer));
    return buffer;
  }
  static std::string title_of(HWND d) {
    char buffer[256] = {};
    utf8_get_window_text(d, buffer, int(sizeof buffer));
    return buffer;
  }
  int last_result(int template_id) {
    // A later event overwrites an earlier one, so the last result for the template wins. The value
    // -100 stands for a dialog that was not logged.
    int result = -100;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.template_id == template_id) result = int(e.result);
    return result;
  }
};

TEST_F(ChangeDialogs, EditsGoToTheWorkingCopiesAndANonNumberKeepsTheEdit) {
  std::vector<std::string> listed;
  bool edit_shown = false, kept_after_error = false;
  std::string ok_while_editing, information;
  EXPECT_EQ(change("", [&](HWND d) {
              listed = lines(d);
              click_line(d, line_of(d, "rate=1"));
              information = text_of(d, ID_INFO);
              // With a line chosen, OK opens the value edit instead of closing the dialog, and its
              // caption changes to message 625. The next OK takes the typed value.
              press(d, IDOK);
              edit_shown = IsWindowVisible(GetDlgItem(d, ID_VALUE));
              ok_while_editing = text_of(d, IDOK);
              // Text that is not a number brings up message 1016. The edit stays open with the
              // text still in it, so the user can correct it.
              type_into(d, ID_VALUE, u"seven");
              press(d, IDOK);
              kept_after_error = IsWindowVisible(GetDlgItem(d, ID_VALUE)) && text_of(d, ID_VALUE) == "seven";
              type_into(d, ID_VALUE, u"2.5");
              press(d, IDOK);
              // The text constant: the text after :IS: is edited.
              click_line(d, line_of(d, "label :IS: first"));
              press(d, IDOK);
              type_into(d, ID_VALUE, u"second one");
              press(d, IDOK);
              listed = lines(d);
              press(d, IDCANCEL);
            }),
            1);
  // The logged result is IDOK although Cancel was the last button pressed, and the checks below
  // find the edited values still in place: Cancel does not undo edits already taken.
  EXPECT_EQ(last_result(152), IDOK);
  EXPECT_TRUE(edit_shown);
  EXPECT_EQ(ok_while_editing, message_text(625));
  EXPECT_EQ(information, "The base rate") << "the comment with its blanks collapsed";
  EXPECT_TRUE(kept_after_error);
  EXPECT_TRUE(shown_number(1016));
  // The order ignores case, which puts growth between FINAL TIME and INITIAL TIME. The variables
  // stock, out and order are missing because they are neither constants nor texts.
  const std::vector<std::string> expected = {"FINAL TIME=4", "growth[north]=0.5", "growth[south]=0.25",
                                             "INITIAL TIME=0", "label :IS: second one", "rate=2.5",
                                             "SAVEPER=1", "TIME STEP=1"};
  EXPECT_EQ(listed, expected) << "constants and texts only, in name order";
  EXPECT_EQ(value_of("rate"), 2.5f);
  EXPECT_EQ(model_value_of("rate"), 1.0f) << "the loaded model is never written";
  variable_slot label = resolve_reference_slot(current_model, "label");
  // The slot's place is the index of the text among the working copies. A null result ends the
  // test here, before the string comparison would read it.
  ASSERT_NE(working_text(int32_t(label.place)), nullptr);
  EXPECT_STREQ(working_text(int32_t(label.place)), "second one");

  // The next run uses the edited value.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("edited") + "&MENU>RUN").c_str()), 1);
  const int run = open_run_file(dir.file("edited.qdf").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(run_series(run, "rate").front(), 2.5f);
  close_loaded_run(run);
}

TEST_F(ChangeDialogs, AnotherLineAsksAboutTheChangeAndTheFilterListsMatches) {
  std::vector<std::string> filtered;
  bool filter_enabled_plain = true, filter_enabled_star = false;
  // "No": the change is dropped.
  std::string asked;
  // The responder stands in for the user's answer: 0 means no. It also keeps the question, so the
  // test can compare it with message 1015.
  question_responder = [&](const std::string& question) {
    asked = question;
    return 0;
  };
  EXPECT_EQ(change("", [&](HWND d) {
              click_line(d, line_of(d, "rate=1"));
              press(d, IDOK);
              type_into(d, ID_VALUE, u"9");
              // Choosing another line while the edit still holds 9 is what raises the question.
              click_line(d, line_of(d, "growth[north]=0.5"));
              // The filter button needs a pattern: "gro" leaves it disabled, while "g*" enables it
              // and then lists the two growth lines.
              type_into(d, ID_FILTER, u"gro");
              filter_enabled_plain = IsWindowEnabled(GetDlgItem(d, ID_FILTER_BUTTON));
              type_into(d, ID_FILTER, u"g*");
              filter_enabled_star = IsWindowEnabled(GetDlgItem(d, ID_FILTER_BUTTON));
              press(d, ID_FILTER_BUTTON);
              filtered = lines(d);
              press(d, IDCANCEL);
            }),
            1);
  EXPECT_EQ(asked, message_text(1015));
  EXPECT_EQ(value_of("rate"), 1.0f) << "the answer no drops the change";
  EXPECT_FALSE(filter_enabled_plain);
  EXPECT_TRUE(filter_enabled_star);
  EXPECT_EQ(filtered, (std::vector<std::string>{"growth[north]=0.5", "growth[south]=0.25"}));
}

TEST_F(ChangeDialogs, OneVariableWithoutChangeableValuesClosesAtOnce) {
  // The variable out is computed from stock and has no value to change, so the call returns 0
  // without opening a dialog. That is why no responder rule is set up for it.
  EXPECT_EQ(open_constant_change_dialog(symtab_lookup(current_model, "out")), 0);
  std::vector<std::string> listed;
  // Naming a variable limits the list to its own elements, one line for each region, and the
  // filter is disabled.
  EXPECT_EQ(change("growth", [&](HWND d) {
              listed = lines(d);
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, ID_FILTER)));
              press(d, IDCANCEL);
            }),
            1);
  EXPECT_EQ(listed, (std::vector<std::string>{"growth[north]=0.5", "growth[south]=0.25"}));
}

TEST_F(ChangeDialogs, AGameListsOnlyItsGameVariables) {
  game_interval = 0;
  // The three commands joined by & run in order: the run gets its name, the game starts, then its
  // interval is set. The check on game_state makes sure a game is really on, since that decides
  // what the dialog lists.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("played") + "&MENU>GAME&GAME>GAMEINTERVAL|2").c_str()), 1);
  ASSERT_NE(game_state, 0);
  std::vector<std::string> listed;
  std::string title;
  EXPECT_EQ(change("", [&](HWND d) {
              listed = lines(d);
              title = title_of(d);
              click_line(d, 0);
              press(d, IDOK);
              type_into(d, ID_VALUE, u"30");
              press(d, IDOK);
              press(d, IDCANCEL);
            }),
            1);
  // During a game the ordinary constants such as rate disappear, and order, defined with GAME(10),
  // is the one line left.
  EXPECT_EQ(listed, (std::vector<std::string>{"order=10"}));
  EXPECT_EQ(title, message_text(1018));
  EXPECT_EQ(value_of("order"), 30.0f);
}

// Adds run files to the same fixture. The dialog shows them in two lists: files in the folder that
// are not displayed, and the displayed runs.
class RunSelection : public ChangeDialogs {
 protected:
  // Three runs written and taken off the display again.
  void make_runs() {
    for (const char* name : {"alpha", "beta", "gamma"})
      ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN").c_str()), 1);
    // Clearing the display and closing the runs leaves the files on disk. The tests need this
    // start: runs still displayed would not be in the files list. A failed ASSERT in this helper
    // leaves only the helper, and the test body goes on.
    ASSERT_EQ(run_command_text("SPECIAL>CLEARRUNS"), 1);
    close_unkept_runs(1);
    ASSERT_TRUE(displayed_runs().empty());
  }
  int runs_dialog(std::function<void(HWND)> work) {
    plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run(std::move(work))}, u"Runs", 1));
    return run_command_text("MENU>LOAD_RUN");
  }
  static std::vector<std::string> items(HWND d, int id) {
    std::vector<std::string> all;
    const int count = int(SendDlgItemMessageW(d, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char buffer[256] = {};
      utf8_send_dlg_item_message(d, id, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
      all.push_back(buffer);
    }
    return all;
  }
  static void select_all(HWND d, int id) {
    // In a list box with multiple selection, index -1 applies the change to every line.
    SendDlgItemMessageW(d, id, LB_SETSEL, TRUE, -1);
  }
};

TEST_F(RunSelection, LoadedFilesMoveToTheDisplayedRunsAndBack) {
  make_runs();
  std::vector<std::string> files_before, files_after, runs_after, files_removed, runs_removed;
  EXPECT_EQ(runs_dialog([&](HWND d) {
              files_before = items(d, ID_FILES);
              select_all(d, ID_FILES);
              press(d, ID_LOAD);
              files_after = items(d, ID_FILES);
              runs_after = items(d, ID_RUNS);
              // The first displayed run taken out again.
              SendDlgItemMessageW(d, ID_RUNS, LB_SETSEL, FALSE, -1);
              // The selection was cleared just before, so Remove acts on this one run and not on
              // others that loading may have left selected.
              SendDlgItemMessageW(d, ID_RUNS, LB_SETSEL, TRUE, 0);
              press(d, ID_REMOVE);
              files_removed = items(d, ID_FILES);
              runs_removed = items(d, ID_RUNS);
              press(d, 1070);
            }),
            1);
  EXPECT_EQ(files_before, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_TRUE(files_after.empty());
  EXPECT_EQ(runs_after.size(), 3u);
  ASSERT_EQ(runs_removed.size(), 2u);
  // The expected name is taken from the list itself, so the test does not depend on the order in
  // which the runs are displayed.
  EXPECT_EQ(files_removed, (std::vector<std::string>{runs_after[0]}));
  EXPECT_EQ(displayed_runs().size(), 2u);
  EXPECT_LT(find_loaded_run(dir.file(runs_after[0] + ".qdf").c_str()), 0) << "a run taken out is closed";
}

TEST_F(RunSelection, DeletingOnlyLoadedRunsIsRefusedAndOthersAreDeletedOnYes) {
  make_runs();
  // Opens alpha without displaying it, so it still stands in the files list, at index 0, but
  // counts as loaded.
  const int kept = open_run_file(dir.file("alpha.qdf").c_str());
  ASSERT_GE(kept, 0);
  question_responder = [](const std::string&) { return 1; };
  std::vector<std::string> files_after;
  EXPECT_EQ(runs_dialog([&](HWND d) {
              SendDlgItemMessageW(d, ID_FILES, LB_SETSEL, TRUE, 0);  // alpha, loaded
              // With nothing but a loaded run selected, the deletion is refused with message 1034.
              press(d, ID_DELETE);
              SendDlgItemMessageW(d, ID_FILES, LB_SETSEL, TRUE, 1);  // and beta
              // The test does not deselect alpha, so the selection now mixes a loaded run with
              // beta. After the yes from the responder beta's file is gone, while alpha stays on
              // disk and in the list.
              press(d, ID_DELETE);
              files_after = items(d, ID_FILES);
              press(d, 1070);
            }),
            1);
  EXPECT_TRUE(shown_number(1034));
  EXPECT_TRUE(std::filesystem::exists(dir.file("alpha.qdf")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("beta.qdf")));
  EXPECT_EQ(files_after, (std::vector<std::string>{"alpha", "gamma"}));
  close_loaded_run(kept);
}

TEST_F(RunSelection, InformationNamesTheRunAndWithoutASelectionAsksForOne) {
  make_runs();
  ASSERT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file("beta")).c_str()), 1);
  // Forgets messages shown while the run was loading, so the checks below see only those the
  // dialog causes.
  clear_shown_messages();
  EXPECT_EQ(runs_dialog([&](HWND d) {
              // Pressed with no run selected, the button asks for one with message 1037. The
              // second press, with beta selected, shows the run's name and command summary.
              press(d, ID_RUN_INFO);
              SendDlgItemMessageW(d, ID_RUNS, LB_SETSEL, TRUE, 0);
              press(d, ID_RUN_INFO);
              press(d, 1070);
            }),
            1);
  EXPECT_TRUE(shown_number(1037));
  EXPECT_TRUE(shown_text("Run: beta"));
  EXPECT_TRUE(shown_text("sim ")) << "the command summary of the run";
}

}  // namespace

// The sensitivity and save-list dialogs driven as a user would: a constant
// chosen, its distribution and arguments, the sampling, a save list of two
// variables; the files they write run a sensitivity series. Opening, editing
// and the questions about fields still filled; files that cannot be written
// keep the dialog open; the wizard writes both pages and remembers them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sensitivity_at_time.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/long_list.h"
#include "engine/windows/sensitivity_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/variable_chooser.h"
#include "engine/windows/window_classes.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"
#include "tests/support/shown_errors.h"
#include "tests/support/user_input.h"

namespace {

using delvo_test::shown_errors_text;

// y grows with k; w is never saved.
const char* const SENS_DIALOG_MODEL =
    "{UTF-8}\n"
    "k = 1 ~~|\n"
    "m = 3 ~~|\n"
    "y = k * Time ~~|\n"
    "z = m + y ~~|\n"
    "w = 2 * y ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

enum : int {
  S_ADD = 1134, S_VALUE = 1135, S_NEW = 1136, S_DISTRIBUTION = 1138, S_CONTROL_FILE = 1142, S_LATIN = 1144,
  S_LIST = 1145, S_EDIT = 1146, S_MULTIVARIATE = 1147, S_SEED = 1149, S_COUNT = 1150, S_COUNT_LABEL = 1151,
  S_CONSTANT = 1152, S_CHOOSE = 1153, S_ARGUMENT_1 = 1156, S_LABEL_3 = 1164, S_GRID = 1143,
  L_ADD = 1082, L_FILE = 1085, L_LIST = 1086, L_VARIABLE = 1089,
  W_FINISH = 1075, W_NEXT = 1080, W_BACK = 1081,
  CHOOSER_NAME = 1718,
};

class SensitivityDialogs : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The long lists of the dialogs are the engine's own class.
    WNDCLASSW wc{};
    if (!GetClassInfoW(nullptr, u"Trevik_longlist", &wc)) {
      ASSERT_EQ(register_window_classes(), 1);
      registered = true;
    }
    model_path = write_model("grow.qmf", settings_section(""), SENS_DIALOG_MODEL);
    ASSERT_EQ(load(model_path), 1);
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    sensitivity_dialog = sensitivity_dialog_state{};
    variable_dialog = variable_dialog_state{};
    clear_shown_messages();
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    sensitivity_dialog = sensitivity_dialog_state{};
    variable_dialog = variable_dialog_state{};
    clear_sensitivity_settings();
    if (registered) unregister_window_classes();
    registered = false;
    CommandTest::TearDown();
  }
  // `steps` act on the dialog of template `id` when it opens (once).
  static void on_dialog(int id, std::function<void(HWND)> steps) {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run(std::move(steps))}, {}, 1);
    r.template_id = id;
    plat_responder_add(std::move(r));
  }
  static void press(HWND dialog, int id) {
    delvo_test::click_item(dialog, id);
  }
  static void type(HWND dialog, int id, const char16_t* text) { delvo_test::type_into(dialog, id, text); }
  static void set(HWND dialog, int id, const char* text) { type(dialog, id, plat_utf8_to_utf16(text).c_str()); }
  static std::string text_of(HWND dialog, int id) {
    char buffer[512] = {};
    utf8_get_dlg_item_text(dialog, id, buffer, sizeof buffer);
    return buffer;
  }
  static void choose_distribution(HWND dialog, int row) { EXPECT_TRUE(delvo_test::choose_entry(dialog, S_DISTRIBUTION, row)); }
  static std::vector<std::string> lines_of(HWND dialog, int id) {
    std::vector<std::string> lines;
    HWND list = GetDlgItem(dialog, id);
    const int n = int(SendMessageW(list, 1079 /* count */, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[512] = {};
      SendMessageW(list, 1081 /* text */, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
      lines.push_back(buffer);
    }
    return lines;
  }
  // Line `index` of a long list clicked (it is in view).
  static void select_line(HWND dialog, int id, int index) {
    longlist_view_info v{};
    ASSERT_TRUE(longlist_view(GetDlgItem(dialog, id), &v));
    delvo_test::click(GetDlgItem(dialog, id), POINT{5, (index - v.top) * v.row_height + v.row_height / 2});
  }
  static bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
  std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Questions answered in order; the texts asked are kept.
  void answer_questions(std::vector<int> answers) {
    questions.clear();
    question_responder = [this, answers, next = size_t(0)](const std::string& q) mutable {
      questions.push_back(q);
      return next < answers.size() ? answers[next++] : 1;
    };
  }
  bool registered = false;
  std::string model_path;
  std::vector<std::string> questions;
};

// The statistics a sensitivity graph reports: mean, standard deviation and
// the 5, 50 and 95 % percentiles (nearest rank).
std::vector<double> summary(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  double sum = 0, squares = 0;
  for (float x : v) sum += x;
  const double mean = sum / double(v.size());
  for (float x : v) squares += (x - mean) * (x - mean);
  auto percentile = [&](double p) { return double(v[size_t(std::ceil(p * double(v.size()))) - 1]); };
  return {mean, std::sqrt(squares / double(v.size() - 1)), percentile(0.05), percentile(0.5), percentile(0.95)};
}

TEST_F(SensitivityDialogs, WrittenFilesRunTwoHundredLatinHypercubeSimulations) {
  const std::string control = dir.file("grow.qsc"), keep = dir.file("keep.lst");
  // The sensitivity dialog: k chosen through the chooser (held to
  // Constants), uniform on [0, 2], Latin hypercube, 200 simulations.
  std::vector<std::string> chooser_list;
  on_dialog(251, [&](HWND d) {
    EXPECT_EQ(text_of(d, S_COUNT), "200");
    EXPECT_EQ(text_of(d, S_SEED), "1234");
    EXPECT_EQ(text_of(d, S_DISTRIBUTION), "RANDOM_UNIFORM");
    on_dialog(244, [&](HWND chooser) {
      type(chooser, CHOOSER_NAME, u"*");
      press(chooser, IDOK);
      const int n = int(SendDlgItemMessageW(chooser, 1717, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char name[128] = {};
        utf8_send_dlg_item_message(chooser, 1717, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
        chooser_list.push_back(name);
      }
      type(chooser, CHOOSER_NAME, u"k");
      press(chooser, IDOK);
    });
    press(d, S_CHOOSE);
    EXPECT_EQ(text_of(d, S_CONSTANT), "k");
    EXPECT_EQ(text_of(d, S_VALUE), "1") << "the constant's compiled value";
    type(d, S_ARGUMENT_1, u"0");
    type(d, S_ARGUMENT_1 + 1, u"2");
    press(d, S_ADD);
    EXPECT_EQ(text_of(d, S_CONSTANT), "");
    press(d, S_LATIN);
    type(d, S_COUNT, u"200");
    press(d, IDOK);
  });
  const char* written = sensitivity_control_dialog(control.c_str());
  ASSERT_NE(written, nullptr) << shown_errors_text(0);
  EXPECT_EQ(std::string(written), control);
  // Only Constants are offered.
  EXPECT_NE(std::find(chooser_list.begin(), chooser_list.end(), "k"), chooser_list.end());
  for (const char* other : {"y", "z", "w"})
    EXPECT_EQ(std::find(chooser_list.begin(), chooser_list.end(), other), chooser_list.end()) << other;
  EXPECT_EQ(file_text(control), "200,L,1234,,0\nk=RANDOM_UNIFORM(0,2)\n");

  // The save list: y added, z left in the field and taken at OK.
  answer_questions({1});
  on_dialog(196, [&](HWND d) {
    EXPECT_EQ(text_of(d, L_FILE), keep);
    type(d, L_VARIABLE, u"y");
    press(d, L_ADD);
    type(d, L_VARIABLE, u"z");
    press(d, IDOK);
  });
  written = save_list_dialog(dir.file("keep").c_str());
  ASSERT_NE(written, nullptr) << shown_errors_text(0);
  EXPECT_EQ(std::string(written), keep);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("z is still in the variable field"), std::string::npos) << questions[0];
  EXPECT_EQ(file_text(keep), "y\nz\n");

  ASSERT_EQ(run_command_text(("SIMULATE>SENSSAVELIST|" + keep + "&SIMULATE>SENSITIVITY|" + control +
                              "&SIMULATE>RUNNAME|" + dir.file("sens") + "&MENU>RUN_SENSITIVITY")
                                 .c_str()),
            1)
      << shown_errors_text(0);
  const int run = open_run_file(dir.file("sens.qdf").c_str());
  ASSERT_GE(run, 0);
  std::vector<std::vector<float>> y, z, w;
  ASSERT_EQ(read_sensitivity_series(run, "y", y), 11);
  ASSERT_EQ(read_sensitivity_series(run, "z", z), 11);
  EXPECT_EQ(read_sensitivity_series(run, "w", w), 0) << "only the listed variables are stored";
  ASSERT_EQ(y.size(), 200u);
  std::vector<float> final_y, strata;
  for (const std::vector<float>& s : y) final_y.push_back(s.back());
  for (int i = 0; i < 200; ++i) strata.push_back(float(2.0 / 200 * (i + 0.5)) * 10.0f);
  const std::vector<double> got = summary(final_y), expected = summary(strata);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5 * (1 + std::fabs(expected[i]))) << i;
}

// Opening a file whose first line is a parameter, the argument fields of
// the distributions, editing a line with bracketed commas, and OK with a
// constant left in the fields.
TEST_F(SensitivityDialogs, OpensEditsAndAsksAboutFieldsStillFilled) {
  const std::string control = dir.file("first.qsc");
  std::ofstream(control) << "k=RANDOM_NORMAL(0,2,1,0.5)\nm=RANDOM_TRIANGULAR(lo[a,b],hi[a,b],1,2,3)\n";
  struct seen_state {
    std::string count, seed, label;
    bool multivariate = false;
    std::vector<std::string> lines;
    std::vector<bool> normal, uniform;
    std::vector<std::string> edited;
    bool open_after_cancel = false;
  } seen;
  answer_questions({-1, 0});
  on_dialog(251, [&](HWND d) {
    seen.count = text_of(d, S_COUNT);
    seen.seed = text_of(d, S_SEED);
    seen.multivariate = IsDlgButtonChecked(d, S_MULTIVARIATE) == BST_CHECKED;
    seen.lines = lines_of(d, S_LIST);
    choose_distribution(d, 6);  // RANDOM_NORMAL
    seen.label = text_of(d, S_LABEL_3);
    for (int k = 2; k < 6; ++k) seen.normal.push_back(enabled(d, S_ARGUMENT_1 + k));
    choose_distribution(d, 9);  // RANDOM_UNIFORM
    for (int k = 2; k < 6; ++k) seen.uniform.push_back(enabled(d, S_ARGUMENT_1 + k));
    select_line(d, S_LIST, 1);
    press(d, S_EDIT);
    seen.edited.push_back(text_of(d, S_CONSTANT));
    seen.edited.push_back(text_of(d, S_DISTRIBUTION));
    for (int k = 0; k < 6; ++k) seen.edited.push_back(text_of(d, S_ARGUMENT_1 + k));
    // The first question is cancelled: the dialog stays; then No clears
    // the fields and the file is written.
    press(d, IDOK);
    seen.open_after_cancel = IsWindow(d) != 0;
    press(d, IDOK);
  });
  ASSERT_NE(sensitivity_control_dialog(control.c_str()), nullptr) << shown_errors_text(0);
  EXPECT_EQ(seen.count, "200");
  EXPECT_EQ(seen.seed, "1234");
  EXPECT_TRUE(seen.multivariate);
  EXPECT_EQ(seen.lines,
            (std::vector<std::string>{"k=RANDOM_NORMAL(0,2,1,0.5)", "m=RANDOM_TRIANGULAR(lo[a,b],hi[a,b],1,2,3)"}));
  EXPECT_EQ(seen.label, "Mean");
  EXPECT_EQ(seen.normal, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(seen.uniform, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(seen.edited, (std::vector<std::string>{"m", "RANDOM_TRIANGULAR", "lo[a,b]", "hi[a,b]", "1", "2", "3",
                                                   ""}));
  EXPECT_TRUE(seen.open_after_cancel);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].find("parameter for m is still in the fields"), std::string::npos) << questions[0];
  // The edited line was taken out and the No dropped it.
  EXPECT_EQ(file_text(control), "200,M,1234,,0\nk=RANDOM_NORMAL(0,2,1,0.5)\n");
}

// Incomplete fields, no name and a file that cannot be written are shown
// and the dialog stays; a typed name over an existing file asks first, and
// No keeps the old file.
TEST_F(SensitivityDialogs, FailuresKeepTheDialogOpen) {
  const std::string old_file = dir.file("old.qsc");
  std::ofstream(old_file) << "old\n";
  answer_questions({0});
  struct seen_state {
    std::vector<std::string> lines;
    bool after_incomplete = false, after_no_name = false, after_unwritable = false, after_no = false;
    std::string count_label;
  } seen;
  on_dialog(251, [&](HWND d) {
    press(d, S_GRID);
    seen.count_label = text_of(d, S_COUNT_LABEL);
    set(d, S_CONSTANT, "k");
    set(d, S_ARGUMENT_1, "1");
    press(d, S_ADD);  // the maximum is missing
    seen.lines = lines_of(d, S_LIST);
    seen.after_incomplete = IsWindow(d) != 0;
    set(d, S_ARGUMENT_1 + 1, "3");
    press(d, S_ADD);
    set(d, S_CONTROL_FILE, "");
    press(d, IDOK);
    seen.after_no_name = IsWindow(d) != 0;
    set(d, S_CONTROL_FILE, dir.file("missing/folder/x.qsc").c_str());
    press(d, IDOK);
    seen.after_unwritable = IsWindow(d) != 0;
    set(d, S_CONTROL_FILE, old_file.c_str());
    press(d, IDOK);  // replace? No
    seen.after_no = IsWindow(d) != 0;
    press(d, IDCANCEL);
  });
  EXPECT_EQ(sensitivity_control_dialog(nullptr), nullptr);
  EXPECT_EQ(seen.count_label, "Points per parameter:");
  EXPECT_TRUE(seen.lines.empty());
  EXPECT_TRUE(seen.after_incomplete && seen.after_no_name && seen.after_unwritable && seen.after_no);
  for (int number : {1282, 1275, 1277}) EXPECT_TRUE(shown_number(number)) << number << shown_errors_text(0);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("already exists"), std::string::npos) << questions[0];
  EXPECT_EQ(file_text(old_file), "old\n");
}

// Without a name the dialog starts on the model's name; the wizard writes
// the control file on Next and the save list on Finish, and the model
// remembers both for its sensitivity runs.
TEST_F(SensitivityDialogs, TheWizardWritesBothPagesAndRemembersThem) {
  struct seen_state {
    bool finish_first = true, back_first = true, finish_second = false, next_second = true;
    std::string shown_name, page_two_name;
  } seen;
  on_dialog(252, [&](HWND d) {
    HWND page = FindWindowExW(d, nullptr, nullptr, nullptr);
    while (page && !GetDlgItem(page, S_CONTROL_FILE)) page = FindWindowExW(d, page, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    seen.finish_first = enabled(d, W_FINISH);
    seen.back_first = enabled(d, W_BACK);
    seen.shown_name = text_of(page, S_CONTROL_FILE);
    set(page, S_CONTROL_FILE, dir.file("wizard").c_str());
    set(page, S_CONSTANT, "m");
    set(page, S_ARGUMENT_1, "1");
    set(page, S_ARGUMENT_1 + 1, "5");
    press(page, S_ADD);
    press(d, W_NEXT);
    HWND list_page = FindWindowExW(d, nullptr, nullptr, nullptr);
    while (list_page && !GetDlgItem(list_page, L_LIST)) list_page = FindWindowExW(d, list_page, nullptr, nullptr);
    ASSERT_NE(list_page, nullptr);
    seen.finish_second = enabled(d, W_FINISH);
    seen.next_second = enabled(d, W_NEXT);
    seen.page_two_name = text_of(list_page, L_FILE);
    set(list_page, L_FILE, dir.file("wizard").c_str());
    set(list_page, L_VARIABLE, "z");
    press(list_page, L_ADD);
    press(d, W_FINISH);
  });
  EXPECT_EQ(sensitivity_wizard(), 1) << shown_errors_text(0);
  EXPECT_FALSE(seen.finish_first) << "no save list remembered yet";
  EXPECT_FALSE(seen.back_first);
  EXPECT_EQ(seen.shown_name, dir.file("grow.qsc"));
  EXPECT_TRUE(seen.finish_second);
  EXPECT_FALSE(seen.next_second);
  EXPECT_EQ(seen.page_two_name, dir.file("grow.lst"));
  EXPECT_EQ(file_text(dir.file("wizard.qsc")), "200,M,1234,,0\nm=RANDOM_UNIFORM(1,5)\n");
  EXPECT_EQ(file_text(dir.file("wizard.lst")), "z\n");
  EXPECT_EQ(run().sensitivity_control, dir.file("wizard.qsc"));
  EXPECT_EQ(run().sensitivity_save_list, dir.file("wizard.lst"));
  EXPECT_EQ(sensitivity_dialog.page, 0);
}

}  // namespace

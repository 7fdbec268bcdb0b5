// The model settings pages run modeless under a test sheet: passwords are
// taken only when both entries agree and fit (a longer one is refused, the
// page stays with its error mark), flags go to their bits (three inverted),
// entries are added with one leading "?".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/model_settings_actions.h"
#include "engine/windows/model_settings_pages.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "platform/tests/window_test_log.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "tests/support/shown_errors.h"
#include "tests/support/user_input.h"

namespace {

// Tests in this fixture create a page with open() under a bare sheet, change its controls with
// set() or window messages, call apply(), and then read the outcome from record_. The page gets no
// creation parameter, so the global settings_pages_record is the link to that record: it has to be
// set before a page is created and stay valid until the page is destroyed.
class SettingsPages : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    clear_shown_messages();
    settings_pages_record = &record_;
    sheet_ = window_test::make("sheet", WS_OVERLAPPED, RECT{0, 0, 400, 300});
  }
  // The page goes before its sheet, and both go while settings_pages_record still points to
  // record_, because destroying a dialog can send messages to its procedure. IsWindow covers a
  // handle whose window has already closed.
  void TearDown() override {
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    if (IsWindow(sheet_)) DestroyWindow(sheet_);
    window_test::names().clear();
    settings_pages_record = nullptr;
    engine_ui_fixture::TearDown();
  }
  // Replaces the page shown before, so one test can open several templates on the same record.
  // page_ is nulled first so that a failed creation returns null and not the handle of the
  // destroyed page.
  HWND open(int template_id) {
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    page_ = nullptr;
    lang_dialog_create(template_id, model_password_proc, sheet_, &page_, 0);
    return page_;
  }
  // SendMessageW returns only once the page has handled the apply. The verdict is then read from
  // the dialog's DWLP_MSGRESULT slot: 1 for accepted, 0 for refused.
  LRESULT apply() {
    SendMessageW(page_, WM_COMMAND, SETTINGS_APPLY, 0);
    return GetWindowLongPtrW(page_, DWLP_MSGRESULT);
  }
  void set(int id, const std::string& text) { utf8_set_dlg_item_text(page_, id, text.c_str()); }
  model_settings_record record_;
  HWND sheet_ = nullptr, page_ = nullptr;
};

// The four cases run on one page in table order. The two refusals come first, so "old" must
// survive both before 99 characters, the longest entry tried that is accepted, replace it.
TEST_F(SettingsPages, PasswordsMustAgreeAndFit) {
  record_.password = "old";
  // State 1 must outlast the filling of the page; the loop below expects 2 once the fields have
  // been set from outside.
  record_.password_state = 1;
  ASSERT_NE(open(TEMPLATE_SETTINGS_INFORMATION), nullptr);
  EXPECT_EQ(record_.password_state, 1) << "filling the page is no change";
  // A null stored means the first entry itself is expected in the record. It is used for the
  // 99-character case, which pairs with the refused 100 to pin the length limit.
  struct password_case {
    std::string first, second;
    LRESULT applied;
    const char* stored;
  } cases[] = {
      {"secret", "other", 0, "old"},
      {std::string(100, 'p'), std::string(100, 'p'), 0, "old"},
      {std::string(99, 'p'), std::string(99, 'p'), 1, nullptr},
      {"secret", "secret", 1, "secret"},
  };
  // Messages are cleared per case because the count below is exact: one for a refusal, none for an
  // accepted password.
  for (const auto& c : cases) {
    clear_shown_messages();
    set(867, c.first);
    set(875, c.second);
    // Checked before the apply: changing the fields is already enough to mark the password as
    // edited.
    EXPECT_EQ(record_.password_state, 2);
    EXPECT_EQ(apply(), c.applied) << c.first.size();
    EXPECT_EQ(record_.password, c.stored ? c.stored : c.first) << c.first.size();
    // The third case follows a refusal on the same page, so this also proves that an accepted
    // apply takes the error mark away again.
    EXPECT_EQ(record_.error, c.applied == 0);
    EXPECT_EQ(shown_messages().size(), c.applied ? 0u : 1u);
  }
  set(861, "About this model");
  // BM_SETCHECK sends the page no click notification, so bit 1 can reach the record only if the
  // apply reads the box itself. The password fields still hold the matching pair of the last case,
  // so they do not block this apply.
  SendDlgItemMessageW(page_, 863, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(apply(), 1);
  EXPECT_EQ(record_.information, "About this model");
  EXPECT_EQ(record_.flags & 1, 1);
}

// Both halves share record_: open() destroys the flags page before it creates the entries page.
TEST_F(SettingsPages, FlagsAndEntries) {
  record_.flags = 2 | 16;
  ASSERT_NE(open(TEMPLATE_SETTINGS_FLAGS), nullptr);
  EXPECT_FALSE(IsDlgButtonChecked(page_, 870));
  EXPECT_TRUE(IsDlgButtonChecked(page_, 871));
  EXPECT_TRUE(IsDlgButtonChecked(page_, 866));
  // CheckDlgButton changes a box without a click notification, so these four changes count only
  // when the apply reads the boxes.
  CheckDlgButton(page_, 870, BST_CHECKED);
  CheckDlgButton(page_, 872, BST_UNCHECKED);
  CheckDlgButton(page_, 865, BST_CHECKED);
  CheckDlgButton(page_, 862, BST_CHECKED);
  EXPECT_EQ(apply(), 1);
  // The start value 2 + 16 = 18 loses the 2, keeps the 16 and gains 64 and 128, which makes 208.
  // The remaining change lands in second_flags, so the page has to write both words.
  EXPECT_EQ(record_.flags, 16 | 64 | 128);
  EXPECT_EQ(record_.second_flags, 1);

  // Set before the page is created, since the page fills its list from the record.
  record_.entries = {"?first=a.xls"};
  ASSERT_NE(open(TEMPLATE_SETTINGS_ENTRIES), nullptr);
  set(1734, "??second");
  set(1730, "b.xls");
  SendMessageW(page_, WM_COMMAND, 1728, 0);
  // The pending entry is added by the apply too.
  set(1734, "third");
  set(1730, "c.xls");
  EXPECT_EQ(apply(), 1);
  EXPECT_EQ(record_.entries, (std::vector<std::string>{"?first=a.xls", "?second=b.xls", "?third=c.xls"}));
  EXPECT_TRUE(record_.entries_edited);
}

}  // namespace

// The pages over a real model, driven by a user's clicks, typing and
// double clicks in a shown sheet; the file dialogs and questions answered
// by their buttons.
namespace {

// A model with a constant, a data variable and a graph definition in its
// text section.
const char* const SETTINGS_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(flow, 10) ~~|\n"
    "flow = rate * stock ~~|\n"
    "rate = 0.1 ~~|\n"
    "counted ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";
// It lacks the bare "counted" line of the other model, which leaves the names button with no data
// variable to list.
const char* const PLAIN_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(1, 10) ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

// Drives the same page procedure through injected input. A step first queues the answer for the
// box its click will open, then clicks and checks the controls, the written files or the
// responder's log.
class SettingsPagesByHand : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // The questions are asked in boxes a user answers.
    engine_non_interactive = false;
    settings_pages_record = &record_;
    sheet_ = window_test::make("sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 700, 500});
  }
  // The graph sets are released only after the page and the global pointer to the record are gone.
  // Rules and log are emptied so that the next test inherits no answers.
  void TearDown() override {
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    if (IsWindow(sheet_)) DestroyWindow(sheet_);
    window_test::names().clear();
    settings_pages_record = nullptr;
    free_settings_graph_sets(record_);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    CommandTest::TearDown();
  }
  // Writes a model with a graph definition after its equations and loads it. The marker is copied
  // by its array size, so its length does not depend on a terminating zero.
  void load_model(const char* text) {
    const std::string section = "///---\\\\\\\r\n:GRAPH growth\r\n:VAR stock\r\n" +
                                std::string(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) + "\r\n";
    ASSERT_EQ(load(write_model("grow.qmf", section, text)), 1) << delvo_test::shown_errors_text();
  }
  HWND open(int template_id) {
    lang_dialog_create(template_id, model_password_proc, sheet_, &page_, 0);
    if (page_) ShowWindow(page_, SW_SHOW);
    return page_;
  }
  // Must be called before the click it serves: the box is modal, so it opens and has to be
  // answered while that click is still being handled.
  static void answer(const char* kind, plat_ui_action action) {
    plat_responder_add(delvo_test::rule(kind, {std::move(action)}, {}, 1));
  }
  static plat_ui_action pick(const std::string& path) {
    return delvo_test::act(plat_ui_action::pick_path, 0, plat_utf8_to_utf16(path));
  }
  std::string text(int id) const {
    char buffer[512] = {};
    utf8_get_dlg_item_text(page_, id, buffer, sizeof buffer);
    return buffer;
  }
  // LB_GETTEXT is given no buffer size, so the entries have to stay shorter than 512 bytes. A
  // missing or empty list box gives an empty vector.
  std::vector<std::string> list(int id) const {
    std::vector<std::string> lines;
    const int n = int(SendDlgItemMessageW(page_, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[512] = {};
      utf8_send_dlg_item_message(page_, id, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
      lines.push_back(buffer);
    }
    return lines;
  }
  // The item rectangle is in the list's own client coordinates, which is why the click goes to the
  // list window and not to the page.
  void double_click_entry(int id, int index) {
    HWND list = GetDlgItem(page_, id);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    delvo_test::double_click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Read in binary, so line ends are compared exactly. A file that cannot be opened reads as an
  // empty string and fails the content checks.
  std::string file_text(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  model_settings_record record_;
  HWND sheet_ = nullptr, page_ = nullptr;
};

TEST_F(SettingsPagesByHand, EveryPageDoesWhatItsControlsSay) {
  struct page_case {
    const char* name;
    const char* model;  // null: no model loaded
    int page;
    // The steps capture the fixture and not a handle, so the table can be built before a page
    // exists; page_ is read when they run.
    std::function<void()> steps;
  };
  const std::vector<page_case> cases = {
      // The graph sets the model brings, by the model they came with.
      {"graph sets", SETTINGS_MODEL, TEMPLATE_SETTINGS_GRAPHS,
       [this] { EXPECT_EQ(list(1006), (std::vector<std::string>{"grow.qmf"})); }},
      // A file for the entry's value, named from the model's folder; a
      // double click takes an entry back, after asking when the fields hold
      // one (No keeps both, Yes swaps).
      {"entries", SETTINGS_MODEL, TEMPLATE_SETTINGS_ENTRIES,
       [this] {
         std::filesystem::create_directories(dir.file("inputs"));
         dir.write("inputs/b.qmf", "model");
         delvo_test::type_into(page_, 1734, u"first");
         answer(PLAT_UI_FILE_OPEN, pick(dir.file("inputs/b.qmf")));
         ASSERT_TRUE(delvo_test::click_item(page_, 1731));
         EXPECT_EQ(text(1730), "inputs/b.qmf");
         ASSERT_TRUE(delvo_test::click_item(page_, 1728));
         EXPECT_EQ(list(1732), (std::vector<std::string>{"?first=inputs/b.qmf"}));
         delvo_test::type_into(page_, 1734, u"second");
         // "second" is pending in the fields, so the double click must ask. No leaves the fields
         // and the single list entry as they were.
         answer(PLAT_UI_MESSAGE_BOX, delvo_test::act(plat_ui_action::answer, IDNO));
         double_click_entry(1732, 0);
         EXPECT_EQ(text(1734), "second");
         EXPECT_EQ(list(1732).size(), 1u);
         // Yes moves the entry out of the list into the fields, its "?" included, and the pending
         // "second" is dropped.
         answer(PLAT_UI_MESSAGE_BOX, delvo_test::act(plat_ui_action::answer, IDYES));
         double_click_entry(1732, 0);
         EXPECT_EQ(text(1734), "?first");
         EXPECT_EQ(text(1730), "inputs/b.qmf");
         EXPECT_TRUE(list(1732).empty());
         size_t asked = 0;
         for (const plat_ui_event& e : plat_responder_log())
           asked += e.kind == PLAT_UI_MESSAGE_BOX && e.text.find(u"second") != std::u16string::npos;
         EXPECT_EQ(asked, 2u);
       }},
      // The figures of a compiled model; every constant as a change file,
      // the data variables' names one a line.
      {"information", SETTINGS_MODEL, TEMPLATE_SETTINGS_INFORMATION,
       [this] {
         const std::string figures = text(860);
         EXPECT_NE(figures.find("value slots"), std::string::npos) << figures;
         EXPECT_NE(figures.find("Stores: model "), std::string::npos) << figures;
         answer(PLAT_UI_FILE_SAVE, pick(dir.file("all.cin")));
         ASSERT_TRUE(delvo_test::click_item(page_, 873));
         EXPECT_NE(file_text(dir.file("all.cin")).find("rate"), std::string::npos);
         answer(PLAT_UI_FILE_SAVE, pick(dir.file("names.cin")));
         ASSERT_TRUE(delvo_test::click_item(page_, 874));
         EXPECT_EQ(file_text(dir.file("names.cin")), "counted\n");
         // A folder that is not there: the file cannot be written.
         answer(PLAT_UI_FILE_SAVE, pick(dir.file("gone/names.cin")));
         ASSERT_TRUE(delvo_test::click_item(page_, 874));
         EXPECT_TRUE(shown_number(1870));
       }},
      // No data variable: nothing to write, and no file asked for.
      {"no data", PLAIN_MODEL, TEMPLATE_SETTINGS_INFORMATION,
       [this] {
         ASSERT_TRUE(delvo_test::click_item(page_, 874));
         EXPECT_TRUE(shown_number(1868));
       }},
      // Without a compiled model neither button writes, nor asks for a
      // file.
      {"no model", nullptr, TEMPLATE_SETTINGS_INFORMATION,
       [this] {
         EXPECT_EQ(text(860), "");
         // Messages are cleared for each button, so the second cannot pass on the 1878 raised by
         // the first.
         for (int button : {873, 874}) {
           clear_shown_messages();
           ASSERT_TRUE(delvo_test::click_item(page_, button));
           EXPECT_TRUE(shown_number(1878)) << button;
         }
       }},
  };
  for (const page_case& c : cases) {
    SCOPED_TRACE(c.name);
    free_settings_graph_sets(record_);
    if (c.model)
      load_model(c.model);
    else
      discard_current_model();
    // Cleared after loading, so that only what the page itself shows is judged below.
    clear_shown_messages();
    plat_responder_clear_log();
    ASSERT_NE(open(c.page), nullptr);
    c.steps();
    for (const plat_ui_event& e : plat_responder_log())
      EXPECT_TRUE(e.kind == PLAT_UI_MESSAGE_BOX || e.answered) << e.kind << " was not answered";
    // Compares pointers, not text, so the null of the case without a model is fine here. It holds
    // for PLAIN_MODEL and for null.
    if (c.model != SETTINGS_MODEL) {
      for (const plat_ui_event& e : plat_responder_log()) EXPECT_NE(e.kind, PLAT_UI_FILE_SAVE) << "no file is asked for";
    }
  }
}

}  // namespace

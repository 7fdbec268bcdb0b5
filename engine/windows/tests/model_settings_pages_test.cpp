// The model settings pages run modeless under a test sheet: passwords are
// taken only when both entries agree and fit (a longer one is refused, the
// page stays with its error mark), flags go to their bits (three inverted),
// entries are added with one leading "?".
#include <gtest/gtest.h>

#include <string>

#include "engine/windows/engine_dialogs.h"
#include "engine/windows/model_settings_pages.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"

namespace {

class SettingsPages : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    clear_shown_messages();
    settings_pages_record = &record_;
    sheet_ = window_test::make("sheet", WS_OVERLAPPED, RECT{0, 0, 400, 300});
  }
  void TearDown() override {
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    if (IsWindow(sheet_)) DestroyWindow(sheet_);
    window_test::names().clear();
    settings_pages_record = nullptr;
    engine_ui_fixture::TearDown();
  }
  HWND open(int template_id) {
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    page_ = nullptr;
    lang_dialog_create(template_id, model_password_proc, sheet_, &page_, 0);
    return page_;
  }
  LRESULT apply() {
    SendMessageW(page_, WM_COMMAND, SETTINGS_APPLY, 0);
    return GetWindowLongPtrW(page_, DWLP_MSGRESULT);
  }
  void set(int id, const std::string& text) { utf8_set_dlg_item_text(page_, id, text.c_str()); }
  model_settings_record record_;
  HWND sheet_ = nullptr, page_ = nullptr;
};

TEST_F(SettingsPages, PasswordsMustAgreeAndFit) {
  record_.password = "old";
  record_.password_state = 1;
  ASSERT_NE(open(TEMPLATE_SETTINGS_INFORMATION), nullptr);
  EXPECT_EQ(record_.password_state, 1) << "filling the page is no change";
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
  for (const auto& c : cases) {
    clear_shown_messages();
    set(867, c.first);
    set(875, c.second);
    EXPECT_EQ(record_.password_state, 2);
    EXPECT_EQ(apply(), c.applied) << c.first.size();
    EXPECT_EQ(record_.password, c.stored ? c.stored : c.first) << c.first.size();
    EXPECT_EQ(record_.error, c.applied == 0);
    EXPECT_EQ(shown_messages().size(), c.applied ? 0u : 1u);
  }
  set(861, "About this model");
  SendDlgItemMessageW(page_, 863, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(apply(), 1);
  EXPECT_EQ(record_.information, "About this model");
  EXPECT_EQ(record_.flags & 1, 1);
}

TEST_F(SettingsPages, FlagsAndEntries) {
  record_.flags = 2 | 16;
  ASSERT_NE(open(TEMPLATE_SETTINGS_FLAGS), nullptr);
  EXPECT_FALSE(IsDlgButtonChecked(page_, 870));
  EXPECT_TRUE(IsDlgButtonChecked(page_, 871));
  EXPECT_TRUE(IsDlgButtonChecked(page_, 866));
  CheckDlgButton(page_, 870, BST_CHECKED);
  CheckDlgButton(page_, 872, BST_UNCHECKED);
  CheckDlgButton(page_, 865, BST_CHECKED);
  CheckDlgButton(page_, 862, BST_CHECKED);
  EXPECT_EQ(apply(), 1);
  EXPECT_EQ(record_.flags, 16 | 64 | 128);
  EXPECT_EQ(record_.second_flags, 1);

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

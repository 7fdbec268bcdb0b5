// The message window: opened by the first message (in hosted mode only by
// the router's empty level-0 message or a message above level 7), and with
// an error log open it stops at the first write that reaches 120,001 bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/report.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_scanf.h"
#include "engine/foundation/model_db.h"
#include "engine/windows/error_list.h"
#include "engine/windows/message_window.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/text_view.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "tests/support/temp_dir.h"

namespace {

class message_window_test : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
  }
  void TearDown() override {
    if (text_view* w = message_window_now()) SendMessageW(w->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
    message_window_hosted = false;
    error_log_control(LOG_CLOSE);
    unregister_window_classes();
    engine_ui_fixture::TearDown();
  }
};

TEST_F(message_window_test, hosted_mode_opens_the_window_only_when_asked) {
  message_window_hosted = true;
  EXPECT_EQ(message_window_write(3, "Warning: ", "quiet"), 3);
  EXPECT_EQ(message_window_now(), nullptr);
  EXPECT_EQ(message_window_write(0, "", ""), 0) << "opened, and nothing to write";
  ASSERT_NE(message_window_now(), nullptr);
  message_window_write(3, "Warning: ", "now shown");
  EXPECT_EQ(message_window_now()->text, "Warning: now shown\n");
}

// Low-level messages sent to the window destination reach this window
// without anyone wiring the two together.
TEST_F(message_window_test, the_window_destination_writes_into_it) {
  message_destination = MESSAGE_DESTINATION_WINDOW;
  show_message_by_level(3, "Warning: ", "routed");
  message_destination = MESSAGE_DESTINATION_NONE;
  ASSERT_NE(message_window_now(), nullptr);
  EXPECT_EQ(message_window_now()->text, "Warning: routed\n");
}

TEST_F(message_window_test, with_an_error_log_the_window_stops_growing) {
  delvo_test::temp_dir log_dir;
  delvo_test::scoped_env env("TREVIKERROR", log_dir.path());
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  const std::string line(999, 'x');
  int used = 0;
  int writes = 0;
  while (!message_window_truncated() && writes < 200) {
    used = message_window_write(2, "", line.c_str());
    ++writes;
  }
  ASSERT_TRUE(message_window_truncated());
  EXPECT_EQ(writes, 121) << "the write that reaches 120,001 bytes is the last";
  const std::string& text = message_window_now()->text;
  EXPECT_EQ(text.rfind("TRUNCATED ", std::string::npos), size_t(121 * 1000));
  EXPECT_EQ(message_window_write(2, "", "later"), 2);
  EXPECT_EQ(int(message_window_now()->text.size()), used);
}

// Messages routed to a model's error list open one list per model, titled
// after it, and keep writing there until the list is closed; a list that
// cannot be opened is reported and nothing is written.
TEST_F(message_window_test, error_lists_are_titled_after_their_model_and_unlink_when_closed) {
  struct list_case {
    const char* model_name;
    std::string title;
  } cases[] = {
      {"Population.qmf", std::string(message_text(1746)) + "population"},
      {"", message_text(1747)},
  };
  message_destination = MESSAGE_DESTINATION_ERROR_LIST;
  for (const list_case& c : cases) {
    model_db model = model_create(c.model_name, 1);
    error_list_model = model;
    show_message_by_level(3, "Warning: ", "first");
    show_message_by_level(5, "Error: ", "second");
    text_view* list = error_list_of(model);
    ASSERT_NE(list, nullptr) << c.model_name;
    EXPECT_EQ(list->title, c.title);
    EXPECT_EQ(error_list_owner(list), model);
    EXPECT_EQ(list->text, "Warning: first\nError: second\n");
    EXPECT_EQ(message_window_now(), nullptr) << "the message window stays out of it";
    SendMessageW(list->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
    EXPECT_EQ(error_list_of(model), nullptr);
    show_message_by_level(3, "", "after closing");
    list = error_list_of(model);
    ASSERT_NE(list, nullptr) << "a later message opens a new list";
    EXPECT_EQ(list->text, "after closing\n");
    SendMessageW(list->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
    error_list_model = 0;
    model_free(model);
  }

  // A freed model's list stays open but unlinked: a model given the same
  // handle later must not write into the old model's list.
  {
    model_db model = model_create("gone", 1);
    error_list_model = model;
    show_message_by_level(3, "", "before");
    text_view* list = error_list_of(model);
    ASSERT_NE(list, nullptr);
    error_list_model = 0;
    model_free(model);
    EXPECT_EQ(error_list_of(model), nullptr);
    EXPECT_EQ(error_list_owner(list), 0u);
    EXPECT_EQ(list->text, "before\n");
    SendMessageW(list->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  }

  // No window can be made (its parent is gone): message 1745, no list.
  HWND parent = CreateWindowExW(0, u"Trevik_text", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  DestroyWindow(parent);
  message_window_parent = parent;
  model_db model = model_create("lost", 1);
  error_list_model = model;
  clear_shown_messages();
  EXPECT_EQ(message_window_write(3, "", "nowhere"), 3);
  message_window_parent = nullptr;
  EXPECT_EQ(error_list_of(model), nullptr);
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_EQ(shown_messages().back().level, 8);
  EXPECT_NE(shown_messages().back().text.find(message_text(1745)), std::string::npos);
  error_list_model = 0;
  model_free(model);
  message_destination = MESSAGE_DESTINATION_NONE;
}

}  // namespace

namespace {

// The window opens under the title a command file or a game gave it, and
// under its own without one.
TEST_F(message_window_test, the_window_takes_the_kept_title) {
  for (const char* title : {"Game", ""}) {
    SCOPED_TRACE(title);
    set_message_window_title(*title ? title : nullptr);
    message_window_write(3, "Warning: ", "titled");
    ASSERT_NE(message_window_now(), nullptr);
    EXPECT_EQ(message_window_now()->title, *title ? std::string(title) : std::string(message_text(1744)));
    SendMessageW(message_window_now()->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  }
  set_message_window_title(nullptr);
}

}  // namespace

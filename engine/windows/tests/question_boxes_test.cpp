// The engine's questions and its messages of levels 6 to 10 are message
// boxes when the engine is interactive (and level 10 always); the platform's
// responder answers them headless and records what they showed.
#include <gtest/gtest.h>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/ui_services.h"
#include "platform/responder/responder.h"
#include "platform/win32/message_box.h"
#include "tests/support/responder_rules.h"

namespace {

using delvo_test::act;
using delvo_test::rule;
using delvo_test::run;

// Runs the engine's questions and levelled messages against scripted box answers and checks three
// things: the value returned, the boxes the responder logged, and the list of shown messages.
// Answers must be queued before the engine call, because the box is opened and closed inside it.
// SetUp makes the engine interactive so that boxes appear at all, and TearDown switches that off
// again before the base fixture cleans up.
class QuestionBoxes : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    clear_shown_messages();
    engine_non_interactive = false;
  }
  void TearDown() override {
    engine_non_interactive = true;
    engine_ui_fixture::TearDown();
  }
  static void answer_boxes_with(int id) { plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::press, id)})); }
};

TEST_F(QuestionBoxes, QuestionsAskABoxAndMapItsButtons) {
  struct question_case {
    bool with_cancel;
    int press;  // 0: nobody answers
    int expected;
  } cases[] = {
      {false, IDYES, 1}, {false, IDNO, 0}, {false, 0, 1},
      {true, IDYES, 1},  {true, IDNO, 0},  {true, IDCANCEL, -1}, {true, 0, 1},
  };
  // Rules and log both start empty for each case: a button rule left from the case before would
  // answer the one where nobody presses, and an old entry would break the count of one box.
  for (const auto& c : cases) {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    if (c.press) answer_boxes_with(c.press);
    // With no rule queued both questions come back as 1, the same as Yes; only the three-button
    // form can give -1.
    int answer = c.with_cancel ? ask_yes_no_cancel("Save %s?", "run1") : ask_yes_no("Save %s?", "run1");
    EXPECT_EQ(answer, c.expected) << c.with_cancel << " " << c.press;
    auto log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, u"Question");
    EXPECT_EQ(log[0].text, u"Save run1?");
    EXPECT_EQ(log[0].icon, MB_ICONQUESTION);
    EXPECT_EQ(log[0].buttons.size(), c.with_cancel ? 3u : 2u);
    EXPECT_EQ(engine_modal_count, 0);
  }
}

TEST_F(QuestionBoxes, MessagesOfLevelsSixToTenAreBoxes) {
  struct level_case {
    int level;
    bool interactive;
    const char16_t* caption;  // null: no box
    UINT icon;
  } cases[] = {
      {5, true, nullptr, 0},
      {6, true, u"Message", MB_ICONINFORMATION},
      {7, true, u"Warning", MB_ICONEXCLAMATION},
      {8, true, u"Error", MB_ICONSTOP},
      {9, true, u"Fatal Error", MB_ICONSTOP},
      {7, false, nullptr, 0},
      {10, false, u"Internal Error", MB_ICONSTOP},
  };
  for (const auto& c : cases) {
    plat_responder_clear_log();
    // Level 7 appears both ways: a box when interactive, none when not. Level 10 is tried
    // non-interactive and still opens one.
    engine_non_interactive = !c.interactive;
    show_message_by_level(c.level, "Model", "has no equations");
    auto log = plat_responder_log();
    if (!c.caption) {
      EXPECT_TRUE(log.empty()) << c.level;
      continue;
    }
    ASSERT_EQ(log.size(), 1u) << c.level;
    EXPECT_EQ(log[0].caption, c.caption);
    EXPECT_EQ(log[0].text, u"Model\nhas no equations");
    EXPECT_EQ(log[0].icon, c.icon);
  }
  EXPECT_EQ(shown_messages().size(), sizeof cases / sizeof cases[0]) << "every message is recorded, box or not";
}

TEST_F(QuestionBoxes, AMessageRaisedWhileABoxIsOpenIsOnlyRecorded) {
  int inner = -1;
  // The rule's first action runs while the outer box is still open, and only then is OK pressed.
  // The inner call returns 0 without a second box; starting from -1 proves that it ran.
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([&](HWND) { inner = show_message_by_level(8, "", "second"); }),
                                                act(plat_ui_action::press, IDOK)}));
  EXPECT_EQ(show_message_by_level(8, "", "first"), IDOK);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(plat_responder_log().size(), 1u);
  EXPECT_EQ(shown_messages().size(), 2u);
}

}  // namespace

// The scripted responder picks from a dropped list as a user would, by index
// or by text, and every drop is recorded.
#include "platform/controls/combobox/tests/combobox_test_support.h"
#include "platform/responder/responder.h"

namespace {

using namespace combo_test;
using notes_t = std::vector<std::string>;

class ComboResponder : public fixture {
 protected:
  // Rules and log are kept outside the fixture, so they are cleared here and again in TearDown,
  // lest one test's rule answer another's combo.
  void SetUp() override {
    fixture::SetUp();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    combo = make_combo(CBS_DROPDOWNLIST, RECT{10, 10, 160, 210}, 1139);
    ASSERT_TRUE(combo);
    add(combo, {u"Black", u"Maroon", u"Green", u"Olive"});
    pump_until_idle();
    window_test::clear();
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    fixture::TearDown();
  }
  HWND combo{};
};

TEST_F(ComboResponder, ARulePicksTheNamedEntryWithTheUsersNotifications) {
  struct rule_case {
    const char* what;
    int template_id;
    int index;
    std::u16string text;
    int selection;
    notes_t expected;
    bool answered;
  };
  // The entries are Black 0, Maroon 1, Green 2, Olive 3. Index -1 leaves the choice to the text. A
  // rule for another id, or for an entry past the end, picks nothing: the list stays open after
  // DROPDOWN and the selection stays 0.
  const rule_case cases[] = {
      {"by index", 1139, 2, u"", 2, {"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}, true},
      {"by text, without regard to case", 1139, -1, u"olive", 3, {"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"},
       true},
      {"a rule for another combo", 77, 1, u"", 0, {"DROPDOWN"}, false},
      {"an entry that does not exist", 1139, 9, u"", 0, {"DROPDOWN"}, false},
  };
  // Focused once before the loop, so that SETFOCUS is not among a case's notifications.
  SetFocus(combo);
  pump_until_idle();
  for (const rule_case& c : cases) {
    SCOPED_TRACE(c.what);
    // An unanswered case leaves its list open, and it must be closed for the next click to drop it
    // again.
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_ui_rule rule;
    rule.kind = PLAT_UI_DROPDOWN;
    rule.template_id = c.template_id;
    plat_ui_action pick;
    pick.type = plat_ui_action::choose_item;
    pick.id = c.template_id;
    pick.index = c.index;
    pick.text = c.text;
    rule.actions.push_back(pick);
    plat_responder_add(rule);
    window_test::clear();
    plat_inject_click(centre(combo));
    pump_until_idle();
    EXPECT_EQ(cursel(combo), c.selection);
    EXPECT_EQ(notes(combo), c.expected);
    EXPECT_EQ(dropped(combo), !c.answered);
    std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u) << "one drop, one record";
    EXPECT_EQ(log[0].kind, PLAT_UI_DROPDOWN);
    // The record carries the combo's own id, even when the rule named another.
    EXPECT_EQ(log[0].template_id, 1139);
    EXPECT_EQ(log[0].caption, u"1139");
    EXPECT_EQ(log[0].answered, c.answered);
    // Moves the clock on so that the next case's click is not taken as a double click.
    advance(1000);
  }
}

}  // namespace

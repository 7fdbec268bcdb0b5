// The spreadsheet link's built-ins against a window posing as the
// spreadsheet program, and with nobody to answer: channels, execute
// commands, item values, closing, and the question after a lost
// conversation.
#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "platform/win32/message_box.h"
#include "script/tests/script_fixture.h"
#include "tests/support/dde_spreadsheet_server.h"

namespace {

using script_test::script_fixture;

std::string script(const std::string& body, const std::string& name = "main") {
  return "sub " + name + "() as string\ndim s as string\n" + body + "\nreturn s\nend sub\n";
}

// Puts the real clock back however the test ends.
struct manual_clock : plat_manual_clock {
  manual_clock() { plat_set_clock(this); }
  ~manual_clock() { plat_set_clock(nullptr); }
};

TEST(SpreadsheetLink, ChannelsCommandsAndValues) {
  script_fixture f;
  delvo_test::dde_spreadsheet_server sheet({u"Microsoft Excel"});  // answers the second name tried
  sheet.topics = {u"Book1.xls", u"Sheet2"};
  sheet.cells = {{u"R1C1", "1234.5"}, {u"R1C2", "caf\xe9, \"quoted\""}, {u"R1C3", "a value longer than thirty-two bytes"}};
  const struct {
    const char* body;
    std::u16string result;
  } cases[] = {
      {"s = ExcelDDEConnect(\"Book1.xls\")", u"0"},
      {"s = ExcelDDEInitiate(\"BOOK1.XLS\")", u"0"},  // the open conversation, again
      {"s = ExcelDDEConnect(\"Sheet2\")", u"1"},
      {"s = ExcelDDEConnect(\"Missing.xls\")", u"-1"},
      {"s = ExcelDDEGetString(0, \"R1C1\")", u"1234.5"},
      {"s = ExcelDDEGetInt(0, \"R1C1\")", u"1234.5"},  // the text, not a number
      {"s = ExcelDDEGetString(0, \"R1C2\")", u"caf\u00e9, \"quoted\""},
      {"s = ExcelDDEGetString(0, \"R1C3\")", u"a value longer than thirty-two bytes"},
      {"s = ExcelDDEGetString(7, \"R1C1\")", u""},
      {"s = ExcelDDEExecute(1, \"[Calculate()]\")", u"1"},
      {"s = ExcelDDEExecute(5, \"[Calculate()]\")", u"-1"},
      {"dim ch as integer\nch = 1\ns = ExcelDDEClose(ch)", u"1"},
      {"s = ExcelDDEClose(1)", u"-1"},
      {"s = ExcelDDEConnect(\"Sheet2\")", u"1"},  // numbers from the count of open ones up
      {"s = ExcelDDETerminate(0)", u"1"},
      {"s = ExcelDDEConnect(\"Book1.xls\")", u"2"},
      {"s = ExcelDDEConnect(\"Book1.xls\")", u"2"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(i++) + ".qst";
    ASSERT_EQ(f.load(script(c.body), name), 1);
    EXPECT_EQ(f.run("main"), c.result) << c.body;
    f.table.ResetTable();
  }
  // The line language folds a line's case, quoted texts too.
  EXPECT_EQ(sheet.executed, std::vector<std::u16string>{u"[calculate()]"});
  EXPECT_EQ(sheet.initiated.front(), u"Excel|book1.xls");  // the first of the names tried
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(sheet.conversations_open, 2);
}

TEST(SpreadsheetLink, ALostConversationAsksBeforeReconnecting) {
  script_fixture f;
  delvo_test::dde_spreadsheet_server sheet;
  sheet.topics = {u"Book1.xls"};
  sheet.cells = {{u"A1", "7"}};
  ASSERT_EQ(f.load(script("s = ExcelDDEConnect(\"Book1.xls\")")), 1);
  ASSERT_EQ(f.run("main"), u"0");
  ASSERT_EQ(f.load(script("s = ExcelDDEGetString(0, \"A1\")", "value"), "get.qst"), 1);

  // Declined: no value.
  sheet.mode = delvo_test::dde_spreadsheet_server::hang_up;
  f.answer_boxes(IDNO);
  EXPECT_EQ(f.run("value"), u"");
  EXPECT_EQ(f.boxes(), std::vector<std::u16string>{u"DDE Connection lost to book1.xls. Attempt reconnection?"});

  // Accepted, with the program answering again: the value.
  plat_responder_clear_rules();
  plat_responder_clear_log();
  sheet.mode = delvo_test::dde_spreadsheet_server::answer;
  f.answer_boxes(IDYES);
  EXPECT_EQ(f.run("value"), u"7");
  EXPECT_EQ(f.boxes().size(), 1u);

  // Gone for good: ten paused attempts, then the second question.
  plat_responder_clear_rules();
  plat_responder_clear_log();
  manual_clock clock;
  sheet.mode = delvo_test::dde_spreadsheet_server::hang_up;
  sheet.topics.clear();  // it no longer answers the topic
  f.answer_boxes(IDNO);  // rules are tried newest first: Yes once, then No
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)}, u"", 1));
  EXPECT_EQ(f.run("value"), u"");
  const std::vector<std::u16string> boxes = f.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], u"Connection to book1.xls not reestablished after 10 attempts. Try again?");
  EXPECT_GE(clock.now, 9 * 500u);
}

TEST(SpreadsheetLink, NobodyToAnswer) {
  script_fixture f;
  ASSERT_EQ(f.load(script("dim a as string\ndim b as string\ndim c as string\ns = ExcelDDEConnect(\"Book1.xls\")\n"
                          "a = ExcelDDEExecute(0, x)\nb = ExcelDDEGetString(0, A1)\nc = ExcelDDEClose(0)\n"
                          "s = strcat(s, \"|\", a, \"|\", b, \"|\", c)")),
            1);
  EXPECT_EQ(f.run("main"), u"-1|-1||-1");
  EXPECT_TRUE(f.boxes().empty());
}

}  // namespace

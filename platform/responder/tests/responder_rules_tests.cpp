// Which rule answers: patterns, selectors, precedence and `times`; and rules
// read from a file.
#include <fstream>

#include "platform/responder/tests/responder_fixture.h"
#include "tests/support/temp_dir.h"

using namespace responder_test;

// Checks which rule answers an event and how rules are read from text. The pattern test calls the
// matcher directly, while the others add rules, by hand or through a file, and send events to
// plat_responder_consult to see which actions come back. Consulting is not a mere look: it logs
// the event and uses up a limited rule, so the order of calls within a test matters. The Responder
// fixture clears rules, log and strict mode around each of its tests.
TEST(ResponderPattern, StarsQuestionMarksAndCase) {
  struct row {
    std::u16string pattern, text;
    bool match;
  } rows[] = {
      {u"", u"", true},
      {u"*", u"", true},
      {u"*", u"anything at all", true},
      {u"Save*", u"save as", true},
      {u"Save*", u"Sav", false},
      {u"*.csv", u"DATA.CSV", true},
      {u"*.csv", u"data.csv.bak", false},
      {u"a*b*c", u"axxbyyc", true},
      {u"a*b*c", u"axxbyy", false},
      {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},
      {u"?", u"", false},
      {u"**a", u"a", true},
      {u"*a*", u"bbb", false},
      {u"\u00C9c*", u"\u00E9cran", true},  // folding reaches beyond ASCII
  };
  // For "a*b*c" on "axxbyyc", the first star takes "xx" and the second "yy", leaving c to match.
  // On "axxbyy" the text ends with c still unmatched, so it fails.
  for (const row& r : rows)
    EXPECT_EQ(plat_responder_pattern_match(r.pattern, r.text), r.match)
        << plat_utf16_to_utf8(r.pattern) << " / " << plat_utf16_to_utf8(r.text);
}

namespace {

// The constructor's defaults let a table row name only the leading fields it needs, as in
// {"dialog", u"", u"", 241}. The order is kind, caption, text, template and module.
struct shown {
  shown(std::string k, std::u16string c = {}, std::u16string t = {}, int tmpl = 0, std::string m = {})
      : kind(std::move(k)), caption(std::move(c)), text(std::move(t)), template_id(tmpl), module(std::move(m)) {}
  std::string kind;
  std::u16string caption;
  std::u16string text;
  int template_id = 0;
  std::string module;
};

// The id of the first action of the rule that answers `s` (0: none does).
int answer_to(const shown& s) {
  plat_ui_event e;
  e.kind = s.kind;
  e.caption = s.caption;
  e.text = s.text;
  e.template_id = s.template_id;
  e.module = s.module;
  // Takes one use from the rule that matches, which the row about times depends on.
  std::vector<plat_ui_action> actions = plat_responder_consult(e, nullptr);
  return actions.empty() ? 0 : actions[0].id;
}

// Each rule carries one action whose id serves as its mark, so answer_to can tell which rule
// replied. That id must not be 0, which answer_to returns when no rule does. An empty or zero
// selector is left open, and times of -1 means no limit.
plat_ui_rule full_rule(std::string kind, int tmpl, std::string module, std::u16string caption, std::u16string text,
                       int id, int times = -1) {
  plat_ui_rule r = rule(std::move(kind), {act(plat_ui_action::answer, id)}, std::move(caption), times);
  r.template_id = tmpl;
  r.module = std::move(module);
  r.text = std::move(text);
  return r;
}

}  // namespace

// The steps of a row share the same rules, so one step can change what the next one gets. In the
// row with times 2, the newer rule answers twice with 2 and is then spent, so the third event gets
// 1 from the older rule.
TEST_F(Responder, RulePrecedence) {
  struct step {
    shown event;
    int expected;
  };
  struct row {
    const char* name;
    std::vector<plat_ui_rule> rules;  // added in this order
    std::vector<step> steps;          // shown in this order
  } rows[] = {
      {"the newest rule wins",
       {full_rule("message box", 0, "", u"", u"", 1), full_rule("message box", 0, "", u"", u"", 2)},
       {{{"message box"}, 2}}},
      {"kind selects; an empty kind takes any",
       {full_rule("", 0, "", u"", u"", 1), full_rule("dialog", 0, "", u"", u"", 2)},
       {{{"message box"}, 1}, {{"dialog"}, 2}}},
      {"template number",
       {full_rule("dialog", 0, "", u"", u"", 1), full_rule("dialog", 241, "", u"", u"", 2)},
       {{{"dialog", u"", u"", 241}, 2}, {{"dialog", u"", u"", 242}, 1}}},
      {"module without case",
       {full_rule("", 0, "Prop.dll", u"", u"", 3)},
       {{{"dialog", u"", u"", 0, "PROP.DLL"}, 3}, {{"dialog", u"", u"", 0, "delvo"}, 0}}},
      {"caption pattern",
       {full_rule("", 0, "", u"Save*", u"", 6)},
       {{{"message box", u"save as"}, 6}, {{"message box", u"Open"}, 0}}},
      {"text pattern",
       {full_rule("", 0, "", u"", u"Line ?", 7)},
       {{{"message box", u"", u"line 5"}, 7}, {{"message box", u"", u"line 12"}, 0}}},
      {"every selector must match",
       {full_rule("dialog", 5, "", u"X*", u"", 9)},
       {{{"dialog", u"Xy", u"", 5}, 9}, {{"dialog", u"Xy", u"", 6}, 0}, {{"menu", u"Xy", u"", 5}, 0}}},
      {"times runs out, then the older rule answers",
       {full_rule("", 0, "", u"", u"", 1), full_rule("", 0, "", u"", u"", 2, 2)},
       {{{"dialog"}, 2}, {{"dialog"}, 2}, {{"dialog"}, 1}}},
      {"times 0 never acts",
       {full_rule("", 0, "", u"", u"", 4, 0)},
       {{{"dialog"}, 0}}},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without this, a rule left from an earlier row could answer the events that should get 0.
    plat_responder_clear_rules();
    for (plat_ui_rule& x : r.rules) plat_responder_add(x);
    for (const step& s : r.steps) EXPECT_EQ(answer_to(s.event), s.expected) << plat_utf16_to_utf8(s.event.caption);
  }
}

// The index that consult hands out is the record's serial and is passed back unchanged to set the
// result. The second event differs only in its kind, which is enough for the "file open" rule to
// pass it over.
TEST_F(Responder, ConsultRecordsEveryEventAndItsResult) {
  plat_responder_add(full_rule("file open", 0, "", u"", u"", 1));
  plat_ui_event e;
  e.kind = "file open";
  e.caption = u"Open";
  size_t index = 0;
  EXPECT_FALSE(plat_responder_consult(e, &index).empty());
  plat_responder_set_result(index, 1, true);
  e.kind = "colour";
  size_t other = 0;
  EXPECT_TRUE(plat_responder_consult(e, &other).empty());
  plat_responder_set_result(other, 0, false);

  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, "file open");
  EXPECT_EQ(log[0].caption, u"Open");
  EXPECT_TRUE(log[0].answered);
  EXPECT_EQ(log[0].result, 1);
  EXPECT_EQ(log[1].kind, "colour");
  EXPECT_FALSE(log[1].answered);
  // A result for a record that was cleared away changes nothing.
  plat_responder_clear_log();
  plat_responder_set_result(index, 5, true);
  EXPECT_TRUE(plat_responder_log().empty());
}

namespace {

// Returns "ok", or the error cut after its last slash, so that the temporary folder's path drops
// out and a row can expect "rules.txt:1: ...". The uncut error goes to the caller's string if one
// is given.
std::string load(const std::string& text, std::string* error) {
  delvo_test::temp_dir dir;
  dir.write("rules.txt", text);
  std::string err;
  bool ok = plat_responder_load_file(dir.file("rules.txt").c_str(), &err);
  if (error) *error = err;
  return ok ? "ok" : err.substr(err.rfind('/') + 1);
}

}  // namespace

// The text mixes both kinds of line ending, a comment and a blank line, so one load covers them
// all. Each rule is then checked by consulting an event that it should answer.
TEST_F(Responder, RulesFromAFile) {
  std::string error;
  ASSERT_EQ(load("# answers for a command-line run\r\n"
                 "strict on\r\n"
                 "\r\n"
                 "when message box caption \"Save*\" press IDYES\r\n"
                 "when dialog template 241 set 515 \"a \\\"quoted\\\" text\" choose 516 2 choose 517 \"Red\" press 1\n"
                 "when file open pick \"C:/data/a.csv\"\n"
                 "when file open text \"*.txt*\" times 1 pick \"dir\\0a\\0b\"\n"
                 "when colour pick colour 0x0000FF\n"
                 "when font pick font \"Arial\" -16 700\n"
                 "when menu module prop.dll menu 0x8005\n"
                 "when any caption \"Oops\" answer 2",
                 &error),
            "ok")
      << error;
  EXPECT_TRUE(plat_responder_strict());

  auto consult = [](std::string kind, std::u16string caption, std::u16string text = {}, int tmpl = 0,
                    std::string module = {}) {
    plat_ui_event e;
    e.kind = std::move(kind);
    e.caption = std::move(caption);
    e.text = std::move(text);
    e.template_id = tmpl;
    e.module = std::move(module);
    return plat_responder_consult(e, nullptr);
  };
  auto box = consult("message box", u"Save changes");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].type, plat_ui_action::press);
  EXPECT_EQ(box[0].id, IDYES);

  auto dlg = consult("dialog", u"Anything", {}, 241);
  // One line may hold several actions, and they come back in the order written: set, choose by
  // number, choose by text, press.
  ASSERT_EQ(dlg.size(), 4u);
  EXPECT_EQ(dlg[0].type, plat_ui_action::set_text);
  EXPECT_EQ(dlg[0].id, 515);
  EXPECT_EQ(dlg[0].text, u"a \"quoted\" text");
  EXPECT_EQ(dlg[1].type, plat_ui_action::choose_item);
  // A bare number after the item id chooses by index, while a quoted text chooses by entry, as in
  // the action after this one.
  EXPECT_EQ(dlg[1].index, 2);
  EXPECT_EQ(dlg[2].text, u"Red");
  EXPECT_EQ(dlg[3].type, plat_ui_action::press);

  // The newer, once-only rule for text filters first, then the older one.
  auto multi = consult("file open", u"Open", u"Text|*.txt");
  ASSERT_EQ(multi.size(), 1u);
  // The explicit length of 7 keeps the two embedded nulls; without it the expected string would
  // stop after "dir".
  EXPECT_EQ(multi[0].text, std::u16string(u"dir\0a\0b", 7));
  auto single = consult("file open", u"Open", u"Text|*.txt");
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].text, u"C:/data/a.csv");

  auto colour = consult("colour", u"Color");
  ASSERT_EQ(colour.size(), 1u);
  EXPECT_EQ(colour[0].type, plat_ui_action::pick_colour);
  EXPECT_EQ(colour[0].value, 0x0000FFu);
  auto font = consult("font", u"Font");
  ASSERT_EQ(font.size(), 1u);
  EXPECT_EQ(font[0].text, u"Arial");
  // The cast brings back the sign of the -16 written in the file.
  EXPECT_EQ(int32_t(font[0].value), -16);
  EXPECT_EQ(font[0].id, 700);
  auto menu = consult("menu", u"", {}, 0, "PROP.DLL");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].id, 0x8005);
  // No rule names this kind, so only the "any" rule with its caption can answer.
  auto any = consult("overwrite prompt", u"Oops");
  ASSERT_EQ(any.size(), 1u);
  EXPECT_EQ(any[0].id, IDCANCEL);
}

TEST_F(Responder, BadFilesNameTheLineAndAddNothing) {
  struct row {
    std::string text;
    std::string error;
  } rows[] = {
      {"when message box prss 6", "rules.txt:1: unknown action \"prss\""},
      {"strict maybe", "rules.txt:1: strict takes on or off"},
      {"# fine\nwhen gadget press 1", "rules.txt:2: unknown kind \"gadget\""},
      {"when dialog caption Save press 1", "rules.txt:1: expected a quoted caption pattern, found \"Save\""},
      {"when dialog template 241", "rules.txt:1: a rule without actions"},
      {"when dialog set 5 \"abc", "rules.txt:1: a quoted text is not closed"},
      {"when dialog press", "rules.txt:1: missing an id"},
      {"when dialog press OK", "rules.txt:1: \"OK\" is not a number (an id)"},
      {"when message box press 1\nhello", "rules.txt:2: a line starts with \"when\" or \"strict\", not \"hello\""},
  };
  for (const row& r : rows) {
    std::string error;
    EXPECT_EQ(load(r.text, &error), r.error) << r.text;
    plat_ui_event e;
    e.kind = "message box";
    // The last row shows why this matters: its first line is a valid message box rule that would
    // answer this event, but the bad second line keeps it from being added.
    EXPECT_TRUE(plat_responder_consult(e, nullptr).empty()) << "a failed file adds no rule: " << r.text;
  }
  std::string error;
  EXPECT_FALSE(plat_responder_load_file("/no/such/folder/rules.txt", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  // A null path is refused like an unreadable one, by returning false.
  EXPECT_FALSE(plat_responder_load_file(nullptr, &error));
}

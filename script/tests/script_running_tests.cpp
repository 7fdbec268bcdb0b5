// Running functions: statements, conditions, loops, calls and the messages
// of a failing line, as tables of small scripts with their results and the
// message boxes they showed.
#include <gtest/gtest.h>

#include <string>

#include "platform/script_control/script_stop.h"
#include "platform/time/clock.h"
#include "platform/win32/message_box.h"
#include "script/tests/script_fixture.h"

namespace {

using script_test::script_fixture;

// The texts are plain pointers, so a script built at run time must outlive the call to run_cases.
// boxes is the exact list in order of appearance, and an empty list means that no box may appear.
struct run_case {
  const char* what;
  const char* script;  // defines main
  const char* args;
  const char16_t* result;
  std::vector<std::u16string> boxes;
};

// Used where a block or a loop header is faulty or a counter cannot advance. Other stops carry
// their own message.
const char16_t kAbort[] = u"Error during script execution. Aborting.";

// Each case gets its own fixture, so functions, globals and logged boxes do not reach the next
// one. A script that fails to load ends this helper and skips the remaining cases, but the calling
// test goes on.
void run_cases(const std::vector<run_case>& cases) {
  for (const run_case& c : cases) {
    script_fixture f;
    ASSERT_EQ(f.load(c.script), 1) << c.what;
    EXPECT_EQ(f.run("main", c.args), c.result) << c.what;
    EXPECT_EQ(f.boxes(), c.boxes) << c.what;
  }
}

// The declared type shapes the result: 3.7 returned as integer gives "3" and 2 as float gives
// "2.000000". An integer variable takes the leading number, so "42abc" reads as 42. "returnvalue =
// 1" starts with "return", and what follows that word, "value = 1", is the result. With three
// arguments for two parameters none is bound, so b still has its starting value 0.
TEST(ScriptRunning, StatementsAndValues) {
  run_cases({
      {"dim and return", "sub main() as integer\ndim n as integer\nn = 5\nreturn n\nend sub\n", "", u"5", {}},
      {"integer return of a decimal", "sub main() as integer\nreturn 3.7\nend sub\n", "", u"3", {}},
      {"float return", "sub main() as float\nreturn 2\nend sub\n", "", u"2.000000", {}},
      {"untyped return keeps quotes", "sub main()\nreturn \"a b\"\nend sub\n", "", u"\"a b\"", {}},
      {"assignment strips quotes",
       "sub main() as string\ndim s as string\ns = \"a, b\"\nreturn s\nend sub\n", "", u"a, b", {}},
      {"integer variable resolves its number",
       "sub main() as string\ndim n as integer\nn = 42abc\ndim s as string\ns = n\nreturn s\nend sub\n", "",
       u"42", {}},
      {"float variable", "sub main() as string\ndim x as float\nx = 1e3\ndim s as string\ns = x\nreturn s\nend sub\n",
       "", u"1000.000000", {}},
      {"answer names", "sub main() as string\ndim s as string\ns = idyes\nreturn s\nend sub\n", "", u"6", {}},
      {"parameters bound and resolved",
       "sub main(input a as integer, input b as string) as string\nreturn b\nend sub\n", "1, \"x, y\"", u"x, y", {}},
      {"a wrong argument count binds nothing",
       "sub main(input a as integer, input b as integer) as string\nreturn b\nend sub\n", "1, 2, 3", u"0", {}},
      {"answer name as an argument", "sub main(input a as integer) as string\nreturn a\nend sub\n", "IDOK", u"1", {}},
      {"returnvalue is a return", "sub main()\nreturnvalue = 1\nend sub\n", "", u"value = 1", {}},
      {"exit ends the function", "sub main() as integer\nreturn 1\nexit \nreturn 2\nend sub\n", "", u"1", {}},
      {"a comment line is skipped", "sub main() as integer\n' nothing\nreturn 4\nend sub\n", "", u"4", {}},
      {"globals keep their value",
       "global total as integer\nsub main() as integer\ntotal = 9\nreturn total\nend sub\n", "", u"9", {}},
      {"an unknown line shows its error and the run goes on", "sub main() as integer\nfoo\nreturn 3\nend sub\n", "",
       u"3", {u"Error executing function \nmain : \n\nLine is : \nfoo"}},
      {"assignment to no variable", "sub main() as integer\nq = 1\nreturn 2\nend sub\n", "", u"2",
       {u"Error executing function \nmain : \n\nLine is : \nq = 1"}},
  });
}

TEST(ScriptRunning, Conditions) {
  // r is "no" before the if and becomes "yes" only inside the block, so a condition that is false
  // and one that cannot be evaluated look the same in the result.
  auto script = [](const char* declare, const char* set, const char* condition) {
    return std::string("sub main() as string\n") + declare + "\n" + set + "\ndim r as string\nr = no\nif (" +
           condition + ")\nr = yes\nend if\nreturn r\nend sub\n";
  };
  // n = 3 against 10 tells numbers from texts, because as text "3" sorts after "10". A plain
  // assignment is stored in lower case, so StrCat(ABC) is used to get capitals into s. That same
  // value is both less than abc, as A is 65 and a is 97, and equal to it, since equality ignores
  // case.
  const struct {
    const char* declare;
    const char* set;
    const char* condition;
    bool truth;
  } cases[] = {
      {"dim n as integer", "n = 3", "n >= 3", true},
      {"dim n as integer", "n = 3", "n>=3", false},  // the operand before ">=" loses its last character
      {"dim n as integer", "n = 3", "3 <= n", false},  // a literal on the left of a variable
      {"dim n as integer", "n = 3", "n <> 4", true},
      {"dim n as integer", "n = 3", "n < 10", true},  // numbers, not texts
      {"dim x as float", "x = 2.5", "x > 2", true},
      {"dim s as string", "s = ABC", "s = abc", true},
      {"dim s as string", "s = StrCat(ABC)", "s < abc", true},  // capitals have lower codes
      {"dim s as string", "s = StrCat(ABC)", "s = abc", true},
      {"dim b as boolean", "b = TRUE", "b = true", true},
      {"dim b as boolean", "b = TRUE", "b > FALSE", true},
      {"dim b as boolean", "b = FALSE", "b >= TRUE", false},
      {"dim s as string", "s = x", "s", false},  // no operator
      {"dim s as string", "s = x", "1 = 1", false},  // two literals
  };
  for (const auto& c : cases) {
    script_fixture f;
    ASSERT_EQ(f.load(script(c.declare, c.set, c.condition)), 1);
    EXPECT_EQ(f.run("main"), c.truth ? u"yes" : u"no") << c.condition;
    // Even the conditions without an operator or without a variable are false silently, with no
    // message box.
    EXPECT_TRUE(f.boxes().empty()) << c.condition;
  }
}

// The end value is included: from 1 to 3 in steps of 0.5 the counter takes 1, 1.5, 2, 2.5 and 3,
// which makes 5 passes. A return inside for sets the result and goes on with the next pass, so n
// is returned as 1, 2 and then 3, and the last one stands. Inside an if, return ends the function.
// In the nested case only the pass with i = 2 reaches the inner blocks, so "in" appears once. A
// counter needs no dim of its own.
TEST(ScriptRunning, LoopsAndBlocks) {
  run_cases({
      {"for passes and the counter's text",
       "sub main() as string\ndim s as string\ndim i as float\nfor (i = 1, 3, 1)\ns = strcat(s, i, \";\")\nend "
       "for\nreturn s\nend sub\n",
       "", u"1.000000;2.000000;3.000000;", {}},
      {"half steps",
       "sub main() as string\ndim n as integer\ndim i as float\nfor (i = 1, 3, 0.5)\nn = addint(n, 1)\nend for\nreturn "
       "n\nend sub\n",
       "", u"5", {}},
      {"a start above the end runs no pass",
       "sub main() as string\ndim n as integer\nfor (i = 5, 1, 1)\nn = 1\nend for\nreturn n\nend sub\n", "", u"0", {}},
      {"return inside for ends only the pass",
       "sub main() as integer\ndim n as integer\nfor (i = 1, 3, 1)\nn = addint(n, 1)\nreturn n\nend for\nend sub\n",
       "", u"3", {}},
      {"nested blocks find their own ends",
       "sub main() as string\ndim s as string\ndim i as float\nfor (i = 1, 2, 1)\nif (i = 2)\nfor (j = 1, 1, "
       "1)\nif (i > 1)\ns = strcat(s, \"in\")\nend if\nend for\nend if\nend for\nreturn s\nend sub\n",
       "", u"in", {}},
      {"return inside if ends the function",
       "sub main() as integer\ndim n as integer\nn = 1\nif (n = 1)\nreturn 1\nend if\nreturn 2\nend sub\n", "", u"1",
       {}},
      {"an if without end if",
       "sub main() as integer\ndim n as integer\nif (n = 0)\nn = 1\nend sub\n", "", u"", {kAbort}},
      {"a for header with two parts", "sub main()\nfor (i = 1, 2)\nend for\nend sub\n", "", u"", {kAbort}},
  });
}

// The assignment strips the quotes, so t holds x, y with a bare comma when echo(t) is called. Its
// value must not be split again, or echo would get two arguments for one parameter and bind
// neither. An unknown function leaves its text as the value, and "callinit()" is treated as an
// unknown line, which shows a box and lets the run go on.
TEST(ScriptRunning, CallsBetweenFunctions) {
  run_cases({
      {"call runs the other function to its end",
       "global g as integer\nsub init()\ng = 4\nend sub\nsub main() as integer\ncall init()\nreturn g\nend sub\n", "",
       u"4", {}},
      {"a function in an expression with two arguments",
       "sub twice(input a as float, input b as float) as float\nreturn add(a, b)\nend sub\nsub main() as "
       "string\ndim s as string\ns = twice(1, 2)\nreturn s\nend sub\n",
       "", u"3.000000", {}},
      {"a value with a comma arrives whole",
       "sub echo(input a as string) as string\nreturn a\nend sub\nsub main() as string\ndim s as string\ndim t as "
       "string\nt = \"x, y\"\ns = echo(t)\nreturn s\nend sub\n",
       "", u"x, y", {}},
      {"a function built-in in a call statement is dropped",
       "sub main() as integer\ncall strlen(abc)\nreturn 1\nend sub\n", "", u"1", {}},
      {"an unknown name leaves the operand",
       "sub main() as string\ndim s as string\ns = nothing(1)\nreturn s\nend sub\n", "", u"nothing(1)", {}},
      {"call without a blank is no call statement", "sub main() as integer\ncallinit()\nreturn 1\nend sub\n", "",
       u"1", {u"Error executing function \nmain : \n\nLine is : \ncallinit()"}},
  });
}

TEST(ScriptRunning, MessageBoxesAnswerIntoVariables) {
  script_fixture f;
  // The rule must be in place before the run, because the script takes its answer while the box is
  // handled. IDYES is 6, which ends up in x.
  f.answer_boxes(IDYES);
  ASSERT_EQ(f.load("sub main() as integer\ndim x as integer\nx = MsgBox(\"Go on?\", \"Question\", MB_YESNO)\nreturn "
                   "x\nend sub\n"),
            1);
  EXPECT_EQ(f.run("main"), u"6");
  // Reads the whole log, as boxes() gives only the texts and the caption and buttons are checked
  // too.
  const std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, u"Go on?");
  EXPECT_EQ(log[0].caption, u"Question");
  EXPECT_EQ(log[0].buttons, (std::vector<int>{IDYES, IDNO}));
}

// Faulty scripts stop with a message after a bounded amount of work.
TEST(ScriptRunning, RunawayScriptsAreStopped) {
  // Each call of main opens 150 blocks before it calls itself, so calls and blocks add up and the
  // nesting message comes before the one for calls alone. The x = x conditions hold, so the
  // innermost line is reached.
  std::string nested_recursion = "global x as integer\nsub main()\n";
  for (int i = 0; i < 150; ++i) nested_recursion += "if (x = x)\n";
  nested_recursion += "call main()\n";
  for (int i = 0; i < 150; ++i) nested_recursion += "end if\n";
  nested_recursion += "end sub\n";
  // Expected once per run, although many calls are open when the stop comes: the callers end
  // without a box of their own.
  const std::u16string deep = u"The script calls its functions too deeply (without end?) and was stopped.";
  const std::u16string long_run = u"The script ran too long (without end?) and was stopped.";
  // The large ranges rest on single precision, which has 24 bits. At 100,000,000 neighbouring
  // values are 8 apart, so adding 1 changes nothing; counting from 0, the same happens at
  // 16,777,216. The doubled text starts with 2 characters, has 16,777,216 after 23 passes and
  // would pass the limit on the 24th, well before the 40 that the loop asks for.
  run_cases({
      {"endless recursion", "sub main()\ncall main()\nend sub\n", "", u"", {deep}},
      {"two functions calling each other",
       "sub ping() as integer\ndim x as integer\nx = pong()\nreturn 1\nend sub\nsub pong() as integer\ndim x as "
       "integer\nx = ping()\nreturn 2\nend sub\nsub main() as integer\ndim r as integer\nr = ping()\nreturn 9\nend "
       "sub\n",
       "", u"", {deep}},
      {"a step of zero", "sub main() as integer\nfor (i = 1, 3, 0)\nend for\nreturn 1\nend sub\n", "", u"", {kAbort}},
      {"a negative step", "sub main() as integer\nfor (i = 1, 3, -1)\nend for\nreturn 1\nend sub\n", "", u"",
       {kAbort}},
      {"a step too small to move the counter",
       "sub main() as integer\nfor (i = 100000000, 200000000, 1)\nend for\nreturn 1\nend sub\n", "", u"", {kAbort}},
      {"division by zero", "sub main() as string\ndim s as string\ns = divide(1, 0)\nreturn s\nend sub\n", "", u"",
       {u"Division by zero in the function \"divide\".\n\nError during script execution. Aborting."}},
      {"a counter that stops moving with no line to run",
       "sub main() as integer\nfor (i = 0, 100000000, 1)\nend for\nreturn 1\nend sub\n", "", u"", {kAbort}},
      {"blocks nested around a recursive call", nested_recursion.c_str(), "", u"",
       {u"The script nests its calls and blocks too deeply and was stopped."}},
      {"a text doubled without end",
       "sub main() as integer\ndim s as string\ns = \"ab\"\nfor (i = 1, 40, 1)\ns = strcat(s, s)\nend for\n"
       "return 1\nend sub\n",
       "", u"", {u"The script made a text longer than 16,777,216 characters and was stopped."}},
  });
  script_fixture f;
  // Low limits let a loop of 1,000,000 passes reach the stop quickly. Its step of 1 does move the
  // counter, so the message is about the length of the run and not the abort text.
  f.table.SetLimits(50, 10000);
  ASSERT_EQ(f.load("sub main() as integer\ndim n as integer\nfor (i = 1, 1000000, 1)\nn = 1\nend for\nreturn 1\nend "
                   "sub\n"),
            1);
  EXPECT_EQ(f.run("main"), u"");
  EXPECT_EQ(f.boxes(), (std::vector<std::u16string>{long_run}));
  // The stop is over once the run has ended: the next run works.
  plat_responder_clear_log();
  // Loaded into the same table, with the low limits still set, to show that the stop does not
  // stick to the table. The log was cleared first, or the earlier box would fail the last check.
  ASSERT_EQ(f.load("sub quick() as integer\nreturn 2\nend sub\n", "quick.qst"), 1);
  EXPECT_EQ(f.run("quick"), u"2");
  EXPECT_TRUE(f.boxes().empty());
}

// Sleeps are the script's time: past the call's time limit the run stops,
// however long each sleep asked for.
TEST(ScriptRunning, SleepsAreChargedToTheTimeLimit) {
  // With a manual clock the sleeps move clock.now and the test does not wait.
  plat_manual_clock clock;
  plat_set_clock(&clock);
  script_fixture f;
  // One sleep asks for 100,000,000, far more than the limit of 30,000, so the first one already
  // has to be cut short.
  f.table.SetTimeLimit(30000);
  ASSERT_EQ(f.load("sub main() as integer\nfor (i = 1, 1000, 1)\ncall Sleep(100000000)\nend for\nreturn 1\nend sub\n"),
            1);
  EXPECT_EQ(f.run("main"), u"");
  EXPECT_EQ(f.boxes(), (std::vector<std::u16string>{kPlatScriptTimeLimit}));
  // A sleep carried out in full would leave the clock near 100,000,000. The margin of 1,000 allows
  // for a little overshoot.
  EXPECT_LT(clock.now, 31000u);
  // The clock is a local variable, so the pointer to it has to be withdrawn before the test
  // returns.
  plat_set_clock(nullptr);
}

// A function that resets the table while it runs (opening another project)
// keeps its lines until the outermost run has ended.
TEST(ScriptRunning, AResetWhileRunningDefersDeletion) {
  script_fixture f;
  // The callback captures nothing, so it reaches the table through this static pointer. It is
  // valid only while f lives and is set again on each run of the test.
  static CDelvoScriptFunctionManager* table = nullptr;
  table = &f.table;
  // Replaces the fixture's recording callback, so these calls are not logged. OpenProject arrives
  // as type 20 while inner and main are both still running. Deleting the retired functions at that
  // point must not free their lines, as main still has "return 3" to read.
  f.table.SetScriptCallback([](intptr_t type, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                               intptr_t, intptr_t) -> int {
    if (type == 20) {
      table->ResetTable();
      table->DeleteRetiredFunctions();
    }
    return 1;
  });
  ASSERT_EQ(f.load("sub inner()\ncall OpenProject(\"other.qnp\")\nmsgbox(\"never\", \"x\", MB_OK)\nend sub\n"
                   "sub main() as integer\ncall inner()\nreturn 3\nend sub\n"),
            1);
  // main goes on after the reset and returns its value, while the rest of inner is skipped: its
  // message box after OpenProject must not appear.
  EXPECT_EQ(f.run("main"), u"3");
  // The reset itself takes effect at once for the table, which holds no functions after the run.
  EXPECT_EQ(f.table.GetFunctionCount(), 0);
  EXPECT_TRUE(f.boxes().empty());
}

}  // namespace
